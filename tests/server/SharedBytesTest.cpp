// The shared bytes of a broadcast: one copy, counted references, freed by the last reader on any thread.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "server/net/Session.h"
#include "server/net/SharedBytes.h"

namespace server::test {
namespace {

// Follows the count through copy, move and release. A move hands its reference on, so it must
// leave the count alone, while a copy adds one.
TEST(SharedBytesTest, CopiesShareOneBlockUntilTheLastGoes) {
    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5};
    net::SharedBytes first = net::SharedBytes::Copy(bytes);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(first.data(), first.data() + first.size()), bytes);
    EXPECT_NE(first.data(), bytes.data());
    // Four copies and the original make five.
    std::vector<net::SharedBytes> readers(4, first);
    EXPECT_EQ(first.UseCount(), 5u);
    for (const auto& reader : readers) {
        EXPECT_EQ(reader.data(), first.data());  // the same bytes, not a copy per reader
    }
    net::SharedBytes moved = std::move(readers.back());
    // Removes the emptied source of the move, which no longer holds a reference, so the count
    // stays at five.
    readers.pop_back();
    EXPECT_EQ(first.UseCount(), 5u);
    // Drops the three readers left; the next line drops the moved one, and 5 - 3 - 1 leaves the
    // original.
    readers.clear();
    moved = net::SharedBytes();
    EXPECT_EQ(first.UseCount(), 1u);
    // Empty input gives an object that tests false, as a default one does.
    EXPECT_FALSE(net::SharedBytes::Copy({}));
    EXPECT_EQ(net::SharedBytes().size(), 0u);
}

TEST(SharedBytesTest, ReadersOnOtherThreadsReleaseTheirReferences) {
    const std::vector<uint8_t> bytes(1000, 7);
    net::SharedBytes shared = net::SharedBytes::Copy(bytes);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread owns a copy and takes and drops another 10000 times. An update lost between
        // threads would leave a wrong count at the end.
        threads.emplace_back([copy = shared]() mutable {
            for (int i = 0; i < 10000; ++i) {
                net::SharedBytes again = copy;
                ASSERT_EQ(again.data()[999], 7);
            }
        });
    }
    for (auto& thread : threads) {
        // The count is certain only after the joins, when the threads' own copies are gone.
        thread.join();
    }
    EXPECT_EQ(shared.UseCount(), 1u);
}

// Reads the bytes back with the ordinary frame reader. An empty buffer afterwards shows that the
// block held exactly one frame and nothing behind it.
TEST(SharedBytesTest, EncodeSharedHoldsTheWholeFrame) {
    gs::Params params;
    params.SetUtfString("reason", "idle");
    net::SharedBytes bytes = net::EncodeShared(gs::ToWire(gs::ServerOp::Disconnect), params);
    ASSERT_TRUE(bytes);
    gs::FrameReader reader;
    reader.Append(std::span<const uint8_t>(bytes.data(), bytes.size()));
    gs::Frame frame;
    ASSERT_EQ(reader.Next(frame), gs::FrameReader::Status::Frame);
    EXPECT_EQ(frame.op, gs::ToWire(gs::ServerOp::Disconnect));
    EXPECT_EQ(frame.params, params);
    EXPECT_EQ(reader.Buffered(), 0u);
}

}  // namespace
}  // namespace server::test
