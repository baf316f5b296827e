// The parameter object: typed getters, setters, order, equality and the dump with its redaction.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gameserver/Params.h"
#include "platform/gameserver/ParamsDump.h"

namespace gs {
namespace {

// Fills parameter objects through chained setters and checks what the typed getters, the
// comparison and the text dump make of them. A getter returns a result that holds either the value
// or a GetError, so the tests read it with Value(), Error() or ValueOr(). The later tests pass
// such objects to Dump, whose text follows the order and types of the entries, while a Redaction
// decides which values turn into ***. Each test builds its own objects, so they share no state and
// can run in any order.
TEST(ParamsTest, GettersReturnTheValueOfTheirOwnTypeOnly) {
    Params p;
    p.SetInt("n", 7).SetDouble("d", 1.5).SetLong("l", 5).SetNull("z").SetUtfString("s", "hi");

    EXPECT_EQ(p.GetInt("n").Value(), 7);
    EXPECT_EQ(p.GetDouble("d").Value(), 1.5);
    EXPECT_EQ(p.GetUtfString("s").Value(), "hi");

    // No widening, narrowing or reinterpretation: an int is not a long or a double, a double not an int.
    EXPECT_EQ(p.GetLong("n").Error(), GetError::TypeMismatch);
    EXPECT_EQ(p.GetDouble("n").Error(), GetError::TypeMismatch);
    EXPECT_EQ(p.GetInt("d").Error(), GetError::TypeMismatch);
    EXPECT_EQ(p.GetInt("l").Error(), GetError::TypeMismatch);
    // A key that holds null is present, so a typed getter reports a wrong type here and not a
    // missing key. IsNull is the way to ask for this case.
    EXPECT_EQ(p.GetInt("z").Error(), GetError::TypeMismatch);
    EXPECT_EQ(p.GetParams("s").Error(), GetError::TypeMismatch);
    EXPECT_EQ(p.GetIntArray("n").Error(), GetError::TypeMismatch);

    EXPECT_EQ(p.GetInt("missing").Error(), GetError::Missing);
    EXPECT_EQ(p.GetUtfString("missing").Error(), GetError::Missing);
    // The absent key falls back to -1, while on the next line the stored 7 wins over the same
    // fallback.
    EXPECT_EQ(p.GetInt("missing").ValueOr(-1), -1);
    EXPECT_EQ(p.GetInt("n").ValueOr(-1), 7);
    EXPECT_TRUE(p.IsNull("z"));
    EXPECT_FALSE(p.IsNull("n"));
}

TEST(ParamsTest, EveryTypeHasASetterAndAGetter) {
    Params inner;
    inner.SetBool("b", true);
    Params p;
    // Each key is spelled exactly as TypeName prints the type stored under it. The loop below
    // depends on that, so a new type needs a key named after it and a higher count.
    p.SetBool("bool", true)
        .SetByte("byte", -3)
        .SetShort("short", 300)
        .SetInt("int", 1)
        .SetLong("long", 1LL << 40)
        .SetFloat("float", 0.5f)
        .SetDouble("double", 2.5)
        .SetUtfString("utf_string", "x")
        .SetParams("object", inner)
        .SetBoolArray("bool_array", {true})
        .SetByteArray("byte_array", {1})
        .SetShortArray("short_array", {2})
        .SetIntArray("int_array", {3})
        .SetLongArray("long_array", {4})
        .SetFloatArray("float_array", {5.f})
        .SetDoubleArray("double_array", {6.})
        .SetUtfStringArray("utf_string_array", {"7"})
        .SetParamsArray("object_array", {inner});
    // Nine single values and nine arrays, one entry for each setter called above; null has no
    // entry here.
    ASSERT_EQ(p.Size(), 18u);
    for (const Entry& e : p) {
        EXPECT_EQ(TypeName(TypeOf(e.value)), e.key);
    }
    EXPECT_EQ(p.GetByte("byte").Value(), -3);
    EXPECT_EQ(p.GetShort("short").Value(), 300);
    // 1 << 40 does not fit in 32 bits, so a setter or getter that passed through an int would lose
    // it.
    EXPECT_EQ(p.GetLong("long").Value(), 1LL << 40);
    EXPECT_EQ(p.GetFloat("float").Value(), 0.5f);
    EXPECT_TRUE(p.GetParams("object")->GetBool("b").Value());
    EXPECT_EQ(p.GetBoolArray("bool_array").Value(), std::vector<bool>{true});
    EXPECT_EQ(p.GetByteArray("byte_array").Value(), std::vector<int8_t>{1});
    EXPECT_EQ(p.GetShortArray("short_array").Value(), std::vector<int16_t>{2});
    EXPECT_EQ(p.GetIntArray("int_array").Value(), std::vector<int32_t>{3});
    EXPECT_EQ(p.GetLongArray("long_array").Value(), std::vector<int64_t>{4});
    EXPECT_EQ(p.GetFloatArray("float_array").Value(), std::vector<float>{5.f});
    EXPECT_EQ(p.GetDoubleArray("double_array").Value(), std::vector<double>{6.});
    EXPECT_EQ(p.GetUtfStringArray("utf_string_array").Value(), std::vector<std::string>{"7"});
    EXPECT_EQ(p.GetParamsArray("object_array")->size(), 1u);
}

TEST(ParamsTest, SettingAnExistingKeyReplacesItInPlace) {
    Params p;
    p.SetInt("a", 1).SetInt("b", 2).SetInt("c", 3);
    // The new value has another type as well: the int 2 becomes a string, yet "b" keeps its place
    // between "a" and "c".
    p.SetUtfString("b", "two");
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(p.GetUtfString("b").Value(), "two");
    EXPECT_EQ(p.TypeOf("b"), ValueType::UtfString);
    // An absent key gives an empty optional, which keeps it apart from a key that holds null.
    EXPECT_EQ(p.TypeOf("nope"), std::nullopt);
}

TEST(ParamsTest, RemoveAndContains) {
    Params p;
    p.SetInt("a", 1).SetInt("b", 2);
    EXPECT_TRUE(p.Contains("a"));
    EXPECT_TRUE(p.Remove("a"));
    // Remove tells whether it found the key, so repeating it gives false and leaves the other
    // entries alone.
    EXPECT_FALSE(p.Remove("a"));
    EXPECT_FALSE(p.Contains("a"));
    EXPECT_EQ(p.Keys(), std::vector<std::string>{"b"});
    p.Clear();
    EXPECT_TRUE(p.Empty());
}

TEST(ParamsTest, KeysAreCaseSensitive) {
    Params p;
    p.SetInt("s", 1).SetInt("S", 2);
    EXPECT_EQ(p.Size(), 2u);
    EXPECT_EQ(p.GetInt("S").Value(), 2);
}

TEST(ParamsTest, EqualityIgnoresOrderButNotTypesOrValues) {
    Params a;
    a.SetInt("x", 1).SetUtfString("y", "t");
    Params b;
    // The same two entries are set in reverse, so the objects differ in key order and in nothing
    // else.
    b.SetUtfString("y", "t").SetInt("x", 1);
    EXPECT_EQ(a, b);

    Params otherType;
    // The number is still 1, but a long is not an int: the stored type takes part in the
    // comparison.
    otherType.SetLong("x", 1).SetUtfString("y", "t");
    EXPECT_NE(a, otherType);

    Params otherValue = a;
    otherValue.SetInt("x", 2);
    EXPECT_NE(a, otherValue);

    Params extraKey = a;
    // Even a null value makes the objects differ, because the key itself counts.
    extraKey.SetNull("z");
    EXPECT_NE(a, extraKey);
}

TEST(ParamsTest, FloatsCompareByTheirBits) {
    Params nan1;
    nan1.SetDouble("d", std::nan(""));
    // NaN is not equal to itself under ==, so a comparison by value would make this copy differ
    // from its source. Comparing bits keeps a copy equal.
    Params nan2 = nan1;
    EXPECT_EQ(nan1, nan2);

    Params zero;
    zero.SetDouble("d", 0.0);
    Params negativeZero;
    // The reverse case: 0.0 == -0.0 holds for doubles, but the sign bit differs, so the objects do
    // too.
    negativeZero.SetDouble("d", -0.0);
    EXPECT_NE(zero, negativeZero);
}

TEST(ParamsDumpTest, PrintsTypeKeyAndValuePerLine) {
    Params room;
    room.SetInt("id", 3).SetUtfString("n", "r3");
    Params user;
    user.SetInt("id", 1);
    Params p;
    p.SetInt("n", 7)
        .SetDouble("a", 1.5)
        .SetBool("s", true)
        .SetNull("z")
        .SetUtfString("m", "Hi")
        .SetIntArray("pt", {1, 3})
        .SetParams("room", room)
        .SetParamsArray("users", {user});
    // A single value stands on the line of its key. An array starts on the next line with one item
    // per line, a nested object is indented by four spaces, and each object of an array is wrapped
    // in braces. The space after the colon stays even when the line ends there.
    EXPECT_EQ(Dump(p),
              "[int] n: 7\n"
              "[double] a: 1.5\n"
              "[bool] s: true\n"
              "[null] z: null\n"
              "[utf_string] m: Hi\n"
              "[int_array] pt: \n1\n3\n"
              "[object] room: \n    [int] id: 3\n    [utf_string] n: r3\n"
              "[object_array] users: \n{\n    [int] id: 1\n}\n");
}

TEST(ParamsDumpTest, DefaultRedactionMasksSecretsAtAnyDepth) {
    Params verify;
    verify.SetUtfString("num", "1234 5678 9012");
    Params p;
    p.SetUtfString("pw", "hunter2")
        .SetUtfString("otp", "123456")
        .SetUtfString("tk", "token")
        .SetUtfString("ftkn", "push")
        .SetParams("v", verify)
        .SetUtfString("p", "not secret here")
        .SetUtfString("un", "alice");
    const std::string dump = Dump(p);
    // Searching for the bare values finds a leak in any part of the dump, whatever the line around
    // it looks like. For this to work, the values meant to stay visible must not contain one of
    // these words.
    for (const char* secret : {"hunter2", "123456", "token", "push", "1234 5678 9012"}) {
        EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(dump.find("[utf_string] pw: ***\n"), std::string::npos);
    EXPECT_NE(dump.find("    [utf_string] num: ***\n"), std::string::npos);
    EXPECT_NE(dump.find("[utf_string] p: not secret here\n"), std::string::npos);
    EXPECT_NE(dump.find("[utf_string] un: alice\n"), std::string::npos);
}

TEST(ParamsDumpTest, KeyInsideANamedObjectIsMaskedOnlyThere) {
    Params login;
    login.SetUtfString("p", "session-token").SetUtfString("u", "alice");
    Params outer;
    // Both objects have a key "p"; what tells them apart is the name of the object around them.
    outer.SetParams("l", login).SetUtfString("p", "plain");

    const std::string nested = Dump(outer);
    EXPECT_EQ(nested.find("session-token"), std::string::npos);
    EXPECT_NE(nested.find("plain"), std::string::npos);

    // The parameters of the command "l" dumped on their own, named by the caller.
    EXPECT_EQ(Dump(login, Redaction::Default(), "l"), "[utf_string] p: ***\n[utf_string] u: alice\n");
    // Under a name other than "l" the same "p" is printed in full.
    EXPECT_EQ(Dump(login, Redaction::Default(), "ud"), "[utf_string] p: session-token\n[utf_string] u: alice\n");
}

TEST(ParamsDumpTest, RedactionListIsAParameter) {
    Params p;
    p.SetUtfString("pw", "x").SetIntArray("secret", {1, 2});
    EXPECT_EQ(Dump(p, Redaction::None()), "[utf_string] pw: x\n[int_array] secret: \n1\n2\n");
    // A custom list replaces the default one instead of adding to it: "pw" becomes readable again.
    // A masked array shrinks to a single *** on its key's line, so not even its length shows.
    Redaction custom{{"secret"}, {}};
    EXPECT_EQ(Dump(p, custom), "[utf_string] pw: x\n[int_array] secret: ***\n");
}

}  // namespace
}  // namespace gs
