// Saving a player's own profile over loopback: "uud" with a nickname, an e-mail address or an avatar, and
// "av"; what is refused (with "s" false and the text in "m") and what the next user record shows.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/zone/Texts.h"
#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using Json = nlohmann::json;
namespace text = zone::text;

// gtest builds a new fixture object for each test, so the tests start from a freshly signed-up
// account with nothing edited yet, and a change saved by one test is not seen by the next.
class ProfileTest : public ServerFixture {
  protected:
    // The base SetUp has to come first because SignUp talks to the running server as a client.
    void SetUp() override {
        ServerFixture::SetUp();
        account_ = SignUp("9123411001", "first@example.com");
    }
    // Asks the server with "ud" instead of trusting the answer to the edit, so a check on the
    // result covers what was really stored. The last argument of parse turns exceptions off: text
    // that is not JSON comes back as a discarded value.
    Json Record(TestClient& client) {
        auto details = client.Call("ud", {});
        EXPECT_TRUE(details);
        return Json::parse(details ? details->GetUtfString("d").ValueOr("") : "", nullptr, false);
    }
    SignedUp account_;
};

// One edit and its outcome. For a refused edit, shown is the value the field had before, so the
// same check proves that a refusal changes nothing.
struct Case {
    const char* what;
    gs::Params request;
    const char* refusal;  // null: saved
    const char* field;
    Json shown;
};

gs::Params Nick(const std::string& n) { return gs::Params().SetUtfString("n", n); }
gs::Params Mail(const std::string& e) { return gs::Params().SetUtfString("e", e); }
gs::Params Avatar(int a) { return gs::Params().SetInt("av", a); }

TEST_F(ProfileTest, EditsAreCheckedThenSavedAndShownInTheNextRecord) {
    // The rows run in order on one account and build on each other, so moving or removing a saving
    // row breaks those after it. "Asha_99" is stored by the third row and is still expected after
    // the eight refused nicknames below it. The limits are tested from both sides: 20 letters are
    // saved and 21 refused, avatar 11 is saved and 12 refused.
    const Case cases[] = {
        {"plain nickname", Nick("Ravi Kumar"), nullptr, "nickName", "Ravi Kumar"},
        {"longest nickname", Nick("abcdefghijklmnopqrst"), nullptr, "nickName", "abcdefghijklmnopqrst"},
        {"blanks around are dropped", Nick("  Asha_99 "), nullptr, "nickName", "Asha_99"},
        {"too short", Nick("ab"), text::kNicknameLength, "nickName", "Asha_99"},
        {"too long", Nick("abcdefghijklmnopqrstu"), text::kNicknameLength, "nickName", "Asha_99"},
        {"only blanks", Nick("   "), text::kNicknameLength, "nickName", "Asha_99"},
        {"markup", Nick("<b>boss</b>"), text::kNicknameCharacters, "nickName", "Asha_99"},
        {"double space", Nick("Ravi  K"), text::kNicknameCharacters, "nickName", "Asha_99"},
        {"letters outside ASCII", Nick("R\xC3\xA1vi"), text::kNicknameCharacters, "nickName", "Asha_99"},
        {"no letter", Nick("12345"), text::kNicknameLetter, "nickName", "Asha_99"},
        {"nickname of another type", gs::Params().SetInt("n", 5), text::kBadRequest, "nickName", "Asha_99"},
        {"new address, lower-cased", Mail("Ravi.K@Example.COM"), nullptr, "email", "ravi.k@example.com"},
        {"no at sign", Mail("ravi.example.com"), text::kBadEmail, "email", "ravi.k@example.com"},
        {"no dotted domain", Mail("ravi@example"), text::kBadEmail, "email", "ravi.k@example.com"},
        {"two at signs", Mail("a@b@example.com"), text::kBadEmail, "email", "ravi.k@example.com"},
        {"avatar", Avatar(11), nullptr, "avatar", 11},
        {"avatar below range", Avatar(-1), text::kBadAvatar, "avatar", 11},
        {"avatar past the catalogue", Avatar(12), text::kBadAvatar, "avatar", 11},
        {"no key", gs::Params(), text::kBadRequest, "avatar", 11},
        {"two keys", Nick("Ravi").SetInt("av", 2), text::kBadRequest, "avatar", 11},
    };
    TestClient client = ConnectAccount(account_);
    for (const Case& c : cases) {
        // Adds the row's description to the failure messages below, which would otherwise all
        // point at the same lines.
        SCOPED_TRACE(c.what);
        auto answer = client.Call("uud", c.request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->GetBool("s").ValueOr(!c.refusal), c.refusal == nullptr);
        // A saved edit is answered with a text too, so "m" is compared in both outcomes.
        EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), c.refusal ? c.refusal : text::kProfileSaved);
        EXPECT_EQ(Record(client)[c.field], c.shown);
    }
}

// The second account holds its address in lower case and the request spells it with capitals, so
// the refusal shows that the comparison does not depend on case.
TEST_F(ProfileTest, AnotherPlayersAddressIsRefusedAndTheOwnAddressStays) {
    SignUp("9123411002", "taken@example.com");
    TestClient client = ConnectAccount(account_);
    auto answer = client.Call("uud", Mail("TAKEN@example.com"));
    ASSERT_TRUE(answer);
    // The fallback is the opposite of the expected value, so an answer without "s" fails here as
    // well.
    EXPECT_FALSE(answer->GetBool("s").ValueOr(true));
    EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), text::kEmailTaken);
    EXPECT_EQ(Record(client)["email"], "first@example.com");
    // Saving one's own address again is no conflict.
    answer = client.Call("uud", Mail("first@example.com"));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->GetBool("s").ValueOr(false));
}

// The refusal is tested first, while the avatar is still the 0 of a new account; 40 must leave
// that 0 in place before 7 replaces it. The choice travels under "id" here, not under "av" as in
// "uud".
TEST_F(ProfileTest, AvatarCommandSavesAChoiceOfTheCatalogueOnly) {
    TestClient client = ConnectAccount(account_);
    auto refused = client.Call("av", gs::Params().SetInt("id", 40));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->GetBool("s").ValueOr(true));
    EXPECT_EQ(refused->GetUtfString("m").ValueOr(""), text::kBadAvatar);
    EXPECT_EQ(Record(client)["avatar"], 0);
    auto saved = client.Call("av", gs::Params().SetInt("id", 7));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->GetBool("s").ValueOr(false));
    EXPECT_EQ(Record(client)["avatar"], 7);
}

TEST_F(ProfileTest, AProfileCardAskedOutsideATableIsRefused) {
    TestClient client = ConnectAccount(account_);
    // The player asks for their own username, which certainly exists, so the refusal comes from
    // not sitting at a table and not from an unknown name.
    auto answer = client.Call("gp", gs::Params().SetUtfString("u", account_.username));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->GetBool("s").ValueOr(true));
    EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), text::kNoSuchPlayer);
    EXPECT_FALSE(answer->Contains("d"));
}

// The session is logged in with a device id and no account. The nickname itself keeps the rules
// tested above, so the missing account is the only reason left to refuse it.
TEST_F(ProfileTest, AnAnonymousSessionCannotEditAProfile) {
    TestClient guest = ConnectAnonymous("device-profile-1");
    auto answer = guest.Call("uud", Nick("Hacker"));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->GetBool("s").ValueOr(true));
    EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), text::kSignInFirst);
}

}  // namespace
}  // namespace server::test
