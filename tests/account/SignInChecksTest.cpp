// The form checks of the sign-in screen and the session token's keeping.

#include <gtest/gtest.h>

#include "account/SessionToken.h"
#include "account/SignInChecks.h"
#include "platform/engine/KeyValueStore.h"
#include "util/SessionRecords.h"

namespace {

using SignInChecks::Phone;

// Runs the form checks over tables of inputs and expected results, then follows the session token
// between memory and the key-value store. The form checks depend on their arguments alone. The
// token is shared by the whole process, so its tests clear both places before and after. Reading
// it prefers memory and falls back to the store, and only an explicit save writes it there.
struct PhoneCase {
    const char* text;
    const char* testNumber;
    Phone expected;
};

class PhoneCheckTest : public testing::TestWithParam<PhoneCase> {};

// An empty text is reported as empty even when a test number is configured. "98765 4321" passes
// because the blank counts as the tenth character, and letters pass as well.
TEST_P(PhoneCheckTest, OnlyTheLengthIsChecked) {
    const PhoneCase& c = GetParam();
    EXPECT_EQ(SignInChecks::CheckPhoneNumber(c.text, c.testNumber), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, PhoneCheckTest,
    testing::Values(PhoneCase{"", "", Phone::Empty}, PhoneCase{"", "123456789", Phone::Empty},
                    PhoneCase{"987654321", "", Phone::WrongLength}, PhoneCase{"98765432101", "", Phone::WrongLength},
                    PhoneCase{"9876543210", "", Phone::Ok}, PhoneCase{"abcdefghij", "", Phone::Ok},
                    PhoneCase{"98765 4321", "", Phone::Ok},
                    // The nine-digit test number passes; compared ignoring case.
                    PhoneCase{"123456789", "123456789", Phone::Ok}, PhoneCase{"TEST12345", "test12345", Phone::Ok},
                    PhoneCase{"123456788", "123456789", Phone::WrongLength},
                    // Ten characters counted as characters, not bytes.
                    PhoneCase{"\u0966\u0967\u0968\u0969\u096A\u096B\u096C\u096D\u096E\u096F", "", Phone::Ok}));

struct EmailCase {
    const char* text;
    bool valid;
};

class EmailCheckTest : public testing::TestWithParam<EmailCase> {};

// The whole text must fit, so a leading blank is enough to fail. The last part of a name may have
// two or three letters, as in "co" and "com", but not one or seven; a numeric address passes too.
TEST_P(EmailCheckTest, MatchesThePattern) {
    const EmailCase& c = GetParam();
    EXPECT_EQ(SignInChecks::validateEmail(c.text), c.valid) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Addresses, EmailCheckTest,
                         testing::Values(EmailCase{"asha@example.com", true}, EmailCase{"a.b-c@mail.example.in", true},
                                         EmailCase{"x@example.co", true}, EmailCase{"ab@10.0.0.1", true},
                                         EmailCase{"", false}, EmailCase{"asha", false}, EmailCase{"asha@", false},
                                         EmailCase{"@example.com", false}, EmailCase{"asha@example", false},
                                         EmailCase{"asha@example.c", false}, EmailCase{"asha@example.company", false},
                                         EmailCase{" asha@example.com", false}, EmailCase{"as ha@example.com", false},
                                         EmailCase{"asha@@example.com", false}));

// Blanks must be removed before the address is validated: the same text with its leading blank is
// refused in the table above. Tabs and line breaks count as blanks.
TEST(WithoutBlanksTest, RemovesEveryBlankSoALeadingBlankStillPasses) {
    EXPECT_EQ(SignInChecks::WithoutBlanks(" as ha@exa\tmple.com\n"), "asha@example.com");
    EXPECT_TRUE(SignInChecks::validateEmail(SignInChecks::WithoutBlanks(" asha@example.com")));
}

class SessionTokenTest : public testing::Test {
  protected:
    void SetUp() override {
        store.DeleteAll();
        // Deleting the stored key alone would not do, since a token remembered by an earlier test
        // would still be returned from memory.
        SessionToken::ForgetInMemory();
    }
    void TearDown() override {
        store.DeleteAll();
        SessionToken::ForgetInMemory();
    }
    engine::KeyValueStore& store = engine::KeyValueStore::Instance();
};

TEST_F(SessionTokenTest, IsKeptInMemoryAndWrittenToTheStoreOnlyWhenSaved) {
    EXPECT_EQ(SessionToken::Current(), "");
    SessionToken::Remember("tok-1");
    EXPECT_EQ(SessionToken::Current(), "tok-1");
    // A token that is only remembered would be lost with the process.
    EXPECT_FALSE(store.HasKey(StoreKeys::kSessionToken));
    SessionToken::Save();
    EXPECT_EQ(store.GetString(StoreKeys::kSessionToken), "tok-1");
    EXPECT_TRUE(store.IsSecret(StoreKeys::kSessionToken));
    SessionToken::Remember("");  // an answer without a token keeps the one there is
    EXPECT_EQ(SessionToken::Current(), "tok-1");
}

TEST_F(SessionTokenTest, FallsBackToTheStoreAndForgetsBoth) {
    store.SetString(StoreKeys::kSessionToken, "stored");
    EXPECT_EQ(SessionToken::Current(), "stored");
    // Secrecy belongs to the key: the value was written with a plain SetString and is still
    // treated as secret.
    EXPECT_TRUE(store.IsSecret(StoreKeys::kSessionToken));
    SessionToken::Remember("newer");
    EXPECT_EQ(SessionToken::Current(), "newer");
    // Both copies have to go. If only memory were cleared, the next read would fall back to
    // "stored".
    SessionToken::Forget();
    EXPECT_EQ(SessionToken::Current(), "");
    EXPECT_FALSE(store.HasKey(StoreKeys::kSessionToken));
}

}  // namespace
