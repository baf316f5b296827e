// Frames: the size limit on both sides, and the reader that cuts a byte stream into frames.

#include <gtest/gtest.h>

#include "platform/gameserver/Codec.h"
#include "tests/support/Hex.h"

namespace gs {
namespace {

using test::FromHex;
using test::ToHex;

// Tests framing: four length bytes, high byte first, then a body of op and object, which is what
// the length counts. EncodeFrame and AppendFrame build frames, DecodeFrame takes exactly one whole
// frame, and FrameReader collects bytes through Append and hands out one frame per Next call until
// it answers NeedMore. A limit on the body length applies on both the writing and the reading
// side. Frame8 is the common sample: length 0x12, or 18, then op 8 and an object of three keys.
std::vector<uint8_t> Frame8() { return FromHex("0000001208030163200170017212ffffffff01703000"); }

// A frame whose body is exactly `length` bytes: op 7, one key "s" holding a string of filler.
std::vector<uint8_t> FrameOfLength(uint32_t length) {
    // body = op(1) + count(1) + key(2) + tag(1) + varuint length(3, for strings of 16 KiB..2 MiB) + text
    const size_t text = length - 8;
    Params p;
    p.SetUtfString("s", std::string(text, 'x'));
    auto frame = EncodeFrame(7, p);
    EXPECT_TRUE(frame);
    return frame ? *frame : std::vector<uint8_t>();
}

TEST(FrameTest, FrameOfTheLargestLengthIsAcceptedAndOneByteMoreIsRefused) {
    auto largest = FrameOfLength(kMaxFrameLength);
    ASSERT_EQ(largest.size(), kFrameHeaderSize + kMaxFrameLength);
    EXPECT_TRUE(DecodeFrame(largest));

    Params p;
    // Eight bytes surround the text, so this body is 8 + kMaxFrameLength - 7, one over the limit.
    p.SetUtfString("s", std::string(kMaxFrameLength - 7, 'x'));
    auto tooLong = EncodeFrame(7, p);
    ASSERT_FALSE(tooLong);
    EXPECT_NE(tooLong.Error().reason.find("limit"), std::string::npos);
}

TEST(FrameTest, EncoderHonoursASmallerPeerLimit) {
    Params p;
    p.SetUtfString("s", std::string(100, 'x'));
    // The body is 6 + 100 = 106 bytes, over 50 and under 200; the length of a 100-byte text takes
    // one varuint byte.
    EXPECT_FALSE(EncodeFrame(7, p, 50));
    EXPECT_TRUE(EncodeFrame(7, p, 200));
}

TEST(FrameTest, DecodeFrameRefusesBadLengths) {
    // "length smaller than the bytes" declares 1 and carries 2, and DecodeFrame must not ignore
    // the surplus. In "body with trailing bytes" the length 3 is right, yet the op and empty
    // object end after 08 00.
    const std::pair<const char*, const char*> cases[] = {
        {"zero length", "00000000"},
        {"above the limit", "00100001"},
        {"length larger than the bytes", "0000000308"},
        {"length smaller than the bytes", "000000010800"},
        {"body with trailing bytes", "00000003080000"},
        {"op without object", "0000000108"},
        {"header cut short", "000000"},
    };
    for (const auto& [name, hex] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DecodeFrame(FromHex(hex)));
    }
}

TEST(FrameReaderTest, YieldsFramesFedOneByteAtATime) {
    FrameReader reader;
    std::vector<uint8_t> stream = Frame8();
    // Op 200 is c8 01, so even the op arrives split over two appends.
    std::vector<uint8_t> second = FromHex("00000003c80100");
    stream.insert(stream.end(), second.begin(), second.end());
    std::vector<uint32_t> ops;
    Frame frame;
    for (uint8_t byte : stream) {
        // The span points at a loop variable that is gone after this turn, so the reader has to
        // keep its own copy of the byte.
        reader.Append(std::span<const uint8_t>(&byte, 1));
        while (true) {
            auto status = reader.Next(frame);
            // Being fatal, this also ends the loop: errors are sticky, so Next would go on
            // returning one and the break would never be reached.
            ASSERT_NE(status, FrameReader::Status::Error) << reader.Error().reason;
            if (status == FrameReader::Status::NeedMore) {
                break;
            }
            ops.push_back(frame.op);
        }
    }
    EXPECT_EQ(ops, (std::vector<uint32_t>{8, 200}));
    EXPECT_EQ(reader.Buffered(), 0u);
}

TEST(FrameReaderTest, YieldsSeveralFramesFromOneChunkInOrder) {
    FrameReader reader;
    std::vector<uint8_t> stream;
    for (int i = 0; i < 5; ++i) {
        Params p;
        p.SetInt("i", i);
        ASSERT_TRUE(AppendFrame(100 + i, p, stream));
    }
    reader.Append(stream);
    Frame frame;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(reader.Next(frame), FrameReader::Status::Frame);
        EXPECT_EQ(frame.op, static_cast<uint32_t>(100 + i));
        EXPECT_EQ(frame.params.GetInt("i").Value(), i);
    }
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::NeedMore);
}

TEST(FrameReaderTest, RefusesAnOversizedLengthBeforeItsBodyArrives) {
    FrameReader reader;
    // Only the header is given. Answering NeedMore here would mean buffering a body that is going
    // to be refused anyway.
    reader.Append(FromHex("00100001"));
    Frame frame;
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::Error);
    EXPECT_NE(reader.Error().reason.find("limit"), std::string::npos);
}

TEST(FrameReaderTest, ErrorsAreStickyAndFrameContentErrorsAreReported) {
    // In the malformed object, 61 stands where the key length belongs and reads as 97, with one
    // byte left.
    const std::pair<const char*, const char*> cases[] = {
        {"zero length", "00000000"},
        {"malformed object", "000000040801610f"},
        {"body longer than its object", "00000003080000"},
    };
    for (const auto& [name, hex] : cases) {
        SCOPED_TRACE(name);
        FrameReader reader;
        reader.Append(FromHex(hex));
        Frame frame;
        EXPECT_EQ(reader.Next(frame), FrameReader::Status::Error);
        EXPECT_FALSE(reader.Error().reason.empty());
        // A valid frame after the bad one must not revive the reader.
        reader.Append(Frame8());
        EXPECT_EQ(reader.Next(frame), FrameReader::Status::Error);
    }
}

TEST(FrameReaderTest, ReaderWithASmallerLimitRefusesLargerFrames) {
    FrameReader reader(16);
    reader.Append(Frame8());  // body of 18 bytes
    Frame frame;
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::Error);
}

TEST(FrameReaderTest, GivesBackTheMemoryOfALargeFrameOnceItIsOut) {
    FrameReader reader;
    const auto large = FrameOfLength(kMaxFrameLength);
    Frame frame;
    for (size_t at = 0; at < large.size(); at += 4096) {
        reader.Append(std::span<const uint8_t>(large).subspan(at, std::min<size_t>(4096, large.size() - at)));
        ASSERT_NE(reader.Next(frame), FrameReader::Status::Error);
    }
    EXPECT_EQ(frame.op, 7u);
    EXPECT_GE(reader.Capacity(), kMaxFrameLength);
    // The order matters: the buffer is still large right after the frame is handed out, and it
    // must have shrunk by the time this call returns.
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::NeedMore);
    EXPECT_LE(reader.Capacity(), 16384u);
    // It goes on reading as before.
    reader.Append(Frame8());
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::Frame);
    EXPECT_EQ(frame.op, 8u);
}

TEST(FrameReaderTest, TheLimitCanChangeBetweenFrames) {
    FrameReader reader(64);
    const auto frame100 = FrameOfLength(100);
    // Raised before the bytes are appended, so the starting limit of 64 no longer counts; lowering
    // it again makes the same bytes fail.
    reader.SetMaxLength(200);
    reader.Append(frame100);
    Frame frame;
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::Frame);
    reader.SetMaxLength(64);
    reader.Append(frame100);
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::Error);
    EXPECT_NE(reader.Error().reason.find("limit"), std::string::npos);
}

}  // namespace
}  // namespace gs
