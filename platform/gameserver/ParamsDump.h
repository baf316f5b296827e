#pragma once

// Readable multi-line text of a parameter object for logs, with secrets masked.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gameserver/Params.h"

namespace gs {

// Which values a dump replaces with "***".
struct Redaction {
    // Keys whose values are masked wherever they appear, at any depth.
    std::vector<std::string> keys;
    // {scope, key}: the key is masked only inside an object named scope, that is, an object stored under the
    // key scope, or the dumped object itself when the caller names it so (e.g. the parameters of the
    // extension command "l").
    std::vector<std::pair<std::string, std::string>> keysInside;

    // "pw", "otp", "tk", "ftkn" and "num" everywhere, and "p" inside "l".
    static const Redaction& Default();
    // Masks nothing (for tests and for dumps that never leave the process).
    static const Redaction& None();
};

// One line "[type] key: value" per key in insertion order, each ending with "\n". Scalars print as text
// (strings without quotes, bools as true/false, null as null); arrays put each element on a line of its
// own; nested objects print their entries indented by four spaces. `scope` names the dumped object for
// Redaction::keysInside.
std::string Dump(const Params& object, const Redaction& redaction = Redaction::Default(), std::string_view scope = {});

// The text of one value as Dump prints it after "key: ".
std::string ValueText(const Value& value, const Redaction& redaction = Redaction::Default());

}  // namespace gs
