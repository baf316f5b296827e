#pragma once

#include <string>
#include <vector>

#include "tests/support/DriverClient.h"

// Checks of a screen as a person looks at it, over the objects of the automation interface's
// "tree" answer (in drawing order). Each returns the findings, one line each; none: the screen
// passes.
//
//     const drivertest::Json tree = ludo.Command("tree");
//     EXPECT_EQ(screenchecks::EnglishLeft(tree["objects"]), std::vector<std::string>{});
//     EXPECT_EQ(screenchecks::Overlaps(tree["objects"]), std::vector<std::string>{});
namespace screenchecks {

// The visible texts that still show English words on a screen in another language. Names, numbers
// and data are no wording: user names ("LD1234567890"), e-mail addresses, codes in capitals and
// digits, single letters, the acronyms written in Latin letters in Indian languages too (OTP, UPI,
// PAN, ...) and the names in `allowedWords`.
std::vector<std::string> EnglishLeft(const drivertest::Json& objects,
                                     const std::vector<std::string>& allowedWords = {});

// Pairs of visible controls or texts of different groups whose rectangles overlap where nothing
// means them to. A label inside a control belongs to the control; objects with the same parent
// are one group, except that two controls are never meant to overlap; what lies wholly under a plain picture drawn later (a card over a list, a veil
// under a popup, a page's background) is covered on purpose and not looked at. The overlaps that
// are meant to be are listed in the implementation, each with its reason.
std::vector<std::string> Overlaps(const drivertest::Json& objects);

}  // namespace screenchecks
