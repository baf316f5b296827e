/*
 * Runs tables of input and expected text through three string helpers: removing HTML tags,
 * sentence case and capitals on each word. The three fixture classes share one Case type and are
 * empty; they are separate so that each table is bound to its own test.
 */
#include <gtest/gtest.h>

#include "util/TextExt.h"

namespace {

struct Case {
    const char* input;
    const char* expected;
};

class RemoveHtmlTagsTest : public ::testing::TestWithParam<Case> {};

TEST_P(RemoveHtmlTagsTest, Strips) { EXPECT_EQ(util::RemoveHTMLTags(GetParam().input), GetParam().expected); }

// White space, or a comma with spaces around it, is dropped when it stands alone between two tags,
// but the comma inside "1, 2" stays. A "<" that is never closed removes the rest of the text.
INSTANTIATE_TEST_SUITE_P(Examples, RemoveHtmlTagsTest,
                         ::testing::Values(Case{"<p>Hello</p>\n  <p>World</p>", "HelloWorld"},
                                           Case{"a<br>b<BR/>c<br />d", "a\nb\nc\nd"},
                                           Case{"<b>Bold</b> text", "Bold text"}, Case{"keep <i>this", "keep this"},
                                           Case{"cut <unclosed", "cut "},
                                           Case{"<p>\u0928\u092E\u0938\u094D\u0924\u0947</p>",
                                                "\u0928\u092E\u0938\u094D\u0924\u0947"},  // other scripts stay
                                           Case{"<p>1, 2</p> , <p>3</p>", "1, 23"}, Case{"no tags", "no tags"}));

class SentenceCaseTest : public ::testing::TestWithParam<Case> {};

TEST_P(SentenceCaseTest, Cases) { EXPECT_EQ(util::ToSentenceCase(GetParam().input), GetParam().expected); }

// A capital follows ".", "?" or ":" only when white space comes next, and other letters are
// lowered, so ARE becomes are. A leading digit uses up the sentence start, so "1st" stays.
INSTANTIATE_TEST_SUITE_P(Examples, SentenceCaseTest,
                         ::testing::Values(Case{"hello. how ARE you? fine", "Hello. How are you? Fine"},
                                           Case{"note: ready", "Note: Ready"},
                                           Case{"a.b c", "A.b c"},  // no white space after "."
                                           Case{"", ""}, Case{"1st place", "1st place"}));

class CamelCaseTest : public ::testing::TestWithParam<Case> {};

TEST_P(CamelCaseTest, Cases) { EXPECT_EQ(util::ToCamelCase(GetParam().input), GetParam().expected); }

// Here ":", "." and "!" start a new word even without white space after them. The rest of a word
// is lowered, so BIG becomes Big, and repeated spaces are kept.
INSTANTIATE_TEST_SUITE_P(Examples, CamelCaseTest,
                         ::testing::Values(Case{"hello BIG world", "Hello Big World"},
                                           Case{"ludo:king.of!dice", "Ludo:King.Of!Dice"},
                                           Case{"  two  spaces", "  Two  Spaces"}, Case{"x1 y", "X1 Y"}));

}  // namespace
