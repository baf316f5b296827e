// Fuzz target of the wire codec: arbitrary bytes decoded as one object and as a stream of frames.
// Whatever decodes must re-encode to the same bytes (the encoding is canonical) and decode to an equal value.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/ParamsDump.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void FuzzObject(std::span<const uint8_t> bytes) {
    auto decoded = gs::DecodeObject(bytes);
    if (!decoded) {
        Check(!decoded.Error().reason.empty());
        Check(decoded.Error().offset <= bytes.size());
        return;
    }
    auto encoded = gs::EncodeObject(*decoded);
    Check(encoded.HasValue());
    Check(std::vector<uint8_t>(bytes.begin(), bytes.end()) == *encoded);
    auto again = gs::DecodeObject(*encoded);
    Check(again.HasValue());
    Check(*again == *decoded);
    (void)gs::Dump(*decoded);
}

// Feeds the stream in chunks whose sizes come from the input itself, so that frames split at every
// position get exercised, and checks each frame against its own re-encoding.
void FuzzFrames(std::span<const uint8_t> bytes) {
    gs::FrameReader chunked;
    gs::FrameReader whole;
    whole.Append(bytes);
    size_t pos = 0;
    size_t step = bytes.empty() ? 1 : bytes[0] % 17 + 1;
    gs::Frame frame;
    gs::Frame reference;
    while (true) {
        auto status = chunked.Next(frame);
        if (status == gs::FrameReader::Status::NeedMore) {
            if (pos == bytes.size()) {
                break;
            }
            const size_t n = std::min(step, bytes.size() - pos);
            chunked.Append(bytes.subspan(pos, n));
            pos += n;
            step = step * 5 % 23 + 1;
            continue;
        }
        // Chunking must not change what the stream means.
        Check(whole.Next(reference) == status);
        if (status == gs::FrameReader::Status::Error) {
            Check(!chunked.Error().reason.empty());
            return;
        }
        Check(frame.op == reference.op && frame.params == reference.params);
        auto encoded = gs::EncodeFrame(frame.op, frame.params);
        Check(encoded.HasValue());
        auto decoded = gs::DecodeFrame(*encoded);
        Check(decoded.HasValue());
        Check(decoded->op == frame.op && decoded->params == frame.params);
    }
    Check(whole.Next(reference) == gs::FrameReader::Status::NeedMore);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    FuzzObject(bytes);
    FuzzFrames(bytes);
    return 0;
}
