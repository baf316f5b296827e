/*
 * Checks the string predicates of Validation against literal inputs. The password rule runs from a
 * table in which each row becomes a test of its own, while the character and e-mail checks are
 * plain lists that set accepted inputs beside refused ones. The tests share no state, so they can
 * run in any order or alone.
 */
#include <gtest/gtest.h>

#include "util/Validation.h"

namespace {

struct PasswordCase {
    const char* password;
    bool strong;
};

class StrongPasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(StrongPasswordTest, FollowsTheRule) {
    // The table has no name generator, so the streamed password is what identifies a failing row
    // at a glance.
    EXPECT_EQ(Validation::IsStrongPassword(GetParam().password), GetParam().strong) << GetParam().password;
}

INSTANTIATE_TEST_SUITE_P(Rule, StrongPasswordTest,
                         ::testing::Values(PasswordCase{"Abcdef12", true},           // 8: the shortest
                                           PasswordCase{"Abcdefghijklm12", true},    // 15: the longest
                                           PasswordCase{"Abcdefghijklmn12", false},  // 16, else fine
                                           PasswordCase{"Abcde12", false},           // 7
                                           PasswordCase{"abcdef12", false},          // no upper case
                                           PasswordCase{"ABCDEF12", false},          // no lower case
                                           PasswordCase{"Abcdefgh", false},          // no digit
                                           PasswordCase{"Abc def12", false},         // space
                                           PasswordCase{"Abcdef12\n", false},        // line feed
                                           PasswordCase{"Abcd\fef12", false},        // form feed
                                           PasswordCase{"Abcd\bef12", false},        // backspace
                                           PasswordCase{"Abc\tdef12", true},         // a tab is allowed
                                           PasswordCase{"P@ss\u20B9word1", true}));  // ₹ is one character

TEST(Validation, CharacterChecks) {
    EXPECT_TRUE(Validation::HasSpecialChar("abc#"));
    EXPECT_FALSE(Validation::HasSpecialChar("abc 123"));
    EXPECT_TRUE(Validation::HasUpperCaseAlphabet("aB"));
    EXPECT_FALSE(Validation::HasUpperCaseAlphabet("ab1"));
    EXPECT_TRUE(Validation::HasLowerCaseAlphabet("Ab"));
    EXPECT_TRUE(Validation::HasNumber("a1"));
    EXPECT_FALSE(Validation::HasNumber("abc"));
    EXPECT_TRUE(Validation::HasEmptyChars("a b"));
    EXPECT_FALSE(Validation::HasEmptyChars("ab"));
    // Both bounds are inclusive: a length of 3 fits the range 3 to 3, while a length of 4 misses 1
    // to 3.
    EXPECT_TRUE(Validation::HasLengthBetween("abc", 3, 3));
    EXPECT_FALSE(Validation::HasLengthBetween("abcd", 1, 3));
    EXPECT_TRUE(Validation::IsNullOrEmpty(""));
    // A lone space counts as content here, although HasEmptyChars reports a space.
    EXPECT_TRUE(Validation::IsNotEmpty(" "));
}

TEST(Validation, SimpleEmailNeedsExactlyOneAddress) {
    EXPECT_TRUE(Validation::IsEmail("player@mail.com"));
    // The address is looked for inside the text, so words around it do no harm, but a second
    // address does.
    EXPECT_TRUE(Validation::IsEmail("write to player@mail.com today"));
    EXPECT_FALSE(Validation::IsEmail("a@b.c"));
    EXPECT_FALSE(Validation::IsEmail("one@mail.com two@mail.com"));
    EXPECT_FALSE(Validation::IsEmail("no address"));
}

TEST(Validation, FullEmail) {
    for (const char* ok : {"user.name@example.com", "a@bb.co", "x_y-z@mail.server.info", "x@192.168.0.1"})
        EXPECT_TRUE(Validation::IsValidEmail(ok)) << ok;
    for (const char* bad : {"a@b.co", "user@example", "user@example.toolong", "x@256.1.1.1", "@mail.com",
                            "user name@mail.com", "user@mail.com "})
        EXPECT_FALSE(Validation::IsValidEmail(bad)) << bad;
}

}  // namespace
