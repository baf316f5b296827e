// Every vector of the shared wire vectors file: objects encode to the exact bytes and decode back, frames
// decode and re-encode unchanged, malformed inputs are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/gameserver/Codec.h"
#include "tests/support/Hex.h"

namespace gs {
namespace {

using nlohmann::json;
using test::FromHex;
using test::ToHex;

// Runs the codec against byte vectors from a JSON file, in both directions. Vectors loads the file
// on first use and hands the same parsed document to the tests. A vector's typed description
// becomes a Params through ParamsFromJson and ValueFromJson, which call each other for nested
// objects, while its hex text becomes the bytes for the decoder. The tests then compare decoded
// objects with described ones and encoded bytes with the hex, and expect malformed bytes to be
// refused with a reason.
json LoadVectors() {
    const std::filesystem::path candidates[] = {
        std::filesystem::path(LUDO_SOURCE_DIR) / "tests/gameserver/data/wire-vectors.json",
        std::filesystem::path(LUDO_SOURCE_DIR) / "../shared/wire-vectors.json",
        "/work/shared/wire-vectors.json",
    };
    for (const auto& path : candidates) {
        std::ifstream in(path);
        // A path that does not open only moves the loop on to the next one. A file that opens but
        // holds bad JSON makes the parser throw, and later paths are not tried.
        if (in) {
            return json::parse(in);
        }
    }
    // This marks the running test as failed but does not stop it. The empty object returned next
    // makes the caller's at() throw for the missing group.
    ADD_FAILURE() << "wire-vectors.json not found";
    return json::object();
}

const json& Vectors() {
    // A function-local static is initialised once, on the first call, so the reference stays valid
    // for later tests.
    static const json vectors = LoadVectors();
    return vectors;
}

Params ParamsFromJson(const json& description);

template <class T>
std::vector<T> ArrayOf(const json& items) {
    // The element type comes from the caller, so an empty JSON array still becomes a vector of the
    // right type.
    std::vector<T> out;
    for (const json& item : items) {
        out.push_back(item.get<T>());
    }
    return out;
}

Value ValueFromJson(const json& typed) {
    // JSON does not tell a byte from an int or a long, so the tag picks the C++ type. It has to be
    // exact, because Params compares types as well as values.
    const std::string type = typed.at("type").get<std::string>();
    // Read before the type is looked at, so an entry of type "null" needs a "value" too.
    const json& v = typed.at("value");
    if (type == "null") return Null{};
    if (type == "bool") return v.get<bool>();
    // get does not check the range: 300 tagged as a byte would become 44 without an error.
    if (type == "byte") return v.get<int8_t>();
    if (type == "short") return v.get<int16_t>();
    if (type == "int") return v.get<int32_t>();
    if (type == "long") return v.get<int64_t>();
    if (type == "float") return v.get<float>();
    if (type == "double") return v.get<double>();
    if (type == "utf_string") return v.get<std::string>();
    if (type == "object") return ParamsFromJson(v);
    if (type == "bool_array") return ArrayOf<bool>(v);
    if (type == "byte_array") return ArrayOf<int8_t>(v);
    if (type == "short_array") return ArrayOf<int16_t>(v);
    if (type == "int_array") return ArrayOf<int32_t>(v);
    if (type == "long_array") return ArrayOf<int64_t>(v);
    if (type == "float_array") return ArrayOf<float>(v);
    if (type == "double_array") return ArrayOf<double>(v);
    if (type == "utf_string_array") return ArrayOf<std::string>(v);
    if (type == "object_array") {
        std::vector<Params> objects;
        for (const json& o : v) {
            // Objects inside an array carry no type tag of their own; each item is directly a map
            // from key to typed value.
            objects.push_back(ParamsFromJson(o));
        }
        return objects;
    }
    ADD_FAILURE() << "unknown type in vectors: " << type;
    return Null{};
}

// nlohmann::json keeps object keys sorted, so the key order comes from the encoding under test instead:
// the decoded object must equal this one regardless of order, and its re-encoding must be the vector.
Params ParamsFromJson(const json& description) {
    Params p;
    for (const auto& [key, typed] : description.items()) {
        p.Set(key, ValueFromJson(typed));
    }
    return p;
}

TEST(WireVectorsTest, FileHasEveryGroup) {
    const json& v = Vectors();
    // Lower bounds, so that an emptied or shortened file cannot let the loops below pass with
    // little or nothing checked. Adding vectors does not break them.
    EXPECT_GE(v.at("objects").size(), 12u);
    EXPECT_GE(v.at("frames").size(), 4u);
    EXPECT_GE(v.at("malformed_objects").size(), 9u);
}

TEST(WireVectorsTest, ObjectsDecodeToTheirValuesAndReencodeToTheSameBytes) {
    for (const json& vector : Vectors().at("objects")) {
        const std::string description = vector.at("description").get<std::string>();
        SCOPED_TRACE(description);
        const std::vector<uint8_t> bytes = FromHex(vector.at("hex").get<std::string>());
        auto decoded = DecodeObject(bytes);
        // Fatal, because the lines below dereference the result. The first vector that fails
        // therefore ends the test, and the trace names it.
        ASSERT_TRUE(decoded) << decoded.Error().reason;
        EXPECT_EQ(*decoded, ParamsFromJson(vector.at("object")));
        auto reencoded = EncodeObject(*decoded);
        ASSERT_TRUE(reencoded);
        // Params keeps its keys in order, so encoding the decoded object can be compared byte for
        // byte with the vector.
        EXPECT_EQ(ToHex(*reencoded), vector.at("hex").get<std::string>());
    }
}

TEST(WireVectorsTest, ObjectsWithOneKeyEncodeFromTheirDescription) {
    // With a single key the order question does not arise, so these check the encoder on its own.
    int checked = 0;
    for (const json& vector : Vectors().at("objects")) {
        // Objects with no key at all pass this filter too.
        if (vector.at("object").size() > 1) {
            continue;
        }
        SCOPED_TRACE(vector.at("description").get<std::string>());
        auto encoded = EncodeObject(ParamsFromJson(vector.at("object")));
        ASSERT_TRUE(encoded);
        EXPECT_EQ(ToHex(*encoded), vector.at("hex").get<std::string>());
        ++checked;
    }
    // Without this count the test would pass even if every vector had been skipped.
    EXPECT_GE(checked, 4);
}

TEST(WireVectorsTest, FramesDecodeToTheirOpAndReencodeToTheSameBytes) {
    for (const json& vector : Vectors().at("frames")) {
        SCOPED_TRACE(vector.at("description").get<std::string>());
        const std::vector<uint8_t> bytes = FromHex(vector.at("hex").get<std::string>());
        auto frame = DecodeFrame(bytes);
        ASSERT_TRUE(frame) << frame.Error().reason;
        EXPECT_EQ(frame->op, vector.at("op").get<uint32_t>());
        auto reencoded = EncodeFrame(frame->op, frame->params);
        ASSERT_TRUE(reencoded);
        EXPECT_EQ(ToHex(*reencoded), vector.at("hex").get<std::string>());
    }
}

TEST(WireVectorsTest, HandshakeFrameCarriesVersionAndClientName) {
    // Relies on the handshake being the first entry of the "frames" group, so that place in the
    // file must be kept.
    const json& handshake = Vectors().at("frames").at(0);
    auto frame = DecodeFrame(FromHex(handshake.at("hex").get<std::string>()));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->op, 1u);
    EXPECT_EQ(frame->params.GetUtfString("v").Value(), "1");
    EXPECT_EQ(frame->params.GetUtfString("cl").Value(), "ludo 1.0.0");
}

TEST(WireVectorsTest, ExtensionFrameMatchesTheDocumentedExample) {
    Params p;
    // The order of the setters is part of the expectation: "c", "r", "p" appear in the bytes in
    // that order, and swapping two of them would change the text. The expected bytes stand here,
    // so this test needs no vectors file.
    p.SetUtfString("c", "p").SetInt("r", -1).SetParams("p", Params());
    auto frame = EncodeFrame(8, p);
    ASSERT_TRUE(frame);
    EXPECT_EQ(ToHex(*frame), "0000001208030163200170017212ffffffff01703000");
}

TEST(WireVectorsTest, MalformedObjectsAreRefused) {
    for (const json& vector : Vectors().at("malformed_objects")) {
        SCOPED_TRACE(vector.at("description").get<std::string>());
        auto decoded = DecodeObject(FromHex(vector.at("hex").get<std::string>()));
        // The error may be read only once decoding is known to have failed. The test wants some
        // reason but leaves its wording open.
        ASSERT_FALSE(decoded);
        EXPECT_FALSE(decoded.Error().reason.empty());
    }
}

}  // namespace
}  // namespace gs
