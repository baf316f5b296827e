#pragma once

// Encoder and strict decoder of the game-server wire format: typed objects and length-prefixed frames.
// Nothing here depends on the network layer, so that the client and the server share it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gameserver/Expected.h"
#include "platform/gameserver/Params.h"

namespace gs {

// Largest frame body in bytes; also the default largest frame a peer accepts.
inline constexpr uint32_t kMaxFrameLength = 1048576;
// Deepest nesting of objects. The outermost object (a frame's arguments, or what DecodeObject
// reads) is depth 1; an object held by a value of an object at depth d, directly or as an element
// of an object_array, is depth d + 1. Arrays themselves add no level. So 32 objects inside one
// another decode, 33 do not. The encoder counts the same way and refuses what the decoder would.
inline constexpr int kMaxObjectDepth = 32;
// Size of the big-endian length in front of each frame body.
inline constexpr size_t kFrameHeaderSize = 4;

struct CodecError {
    std::string reason;  // short text, e.g. "duplicate key"
    size_t offset = 0;   // byte offset in the input where decoding stopped (0 for encoding errors)
};

struct Frame {
    uint32_t op = 0;
    Params params;
};

// Appends the encoding of the object to out. Refuses (leaving out unchanged) empty keys, keys longer than
// 255 bytes, invalid UTF-8 in keys or strings, and nesting deeper than kMaxObjectDepth.
Expected<void, CodecError> EncodeObject(const Params& object, std::vector<uint8_t>& out);
Expected<std::vector<uint8_t>, CodecError> EncodeObject(const Params& object);

// Bytes the encoding of the object takes, or 0 when it cannot be encoded (what EncodeObject refuses).
size_t EncodedSize(const Params& object);
// Bytes one entry (key and value) of an object takes in the object's encoding, or 0 when it cannot be
// encoded. The object's own count is not included.
size_t EncodedEntrySize(const Entry& entry);

// A whole frame: length prefix, op and object. Refuses what EncodeObject refuses and bodies longer than
// maxLength bytes.
Expected<void, CodecError> AppendFrame(uint32_t op, const Params& object, std::vector<uint8_t>& out,
                                       uint32_t maxLength = kMaxFrameLength);
Expected<std::vector<uint8_t>, CodecError> EncodeFrame(uint32_t op, const Params& object,
                                                       uint32_t maxLength = kMaxFrameLength);

// Decodes bytes that hold exactly one object (trailing bytes are an error).
Expected<Params, CodecError> DecodeObject(std::span<const uint8_t> bytes);
// Decodes a frame body (op and object, without the length prefix) of exactly these bytes.
Expected<Frame, CodecError> DecodeFrameBody(std::span<const uint8_t> body);
// Decodes one whole frame, length prefix included, that spans exactly these bytes.
Expected<Frame, CodecError> DecodeFrame(std::span<const uint8_t> bytes, uint32_t maxLength = kMaxFrameLength);

// Unsigned LEB128 as the wire uses it for ops, counts and lengths.
void AppendVarUint(uint32_t value, std::vector<uint8_t>& out);

// Accumulates bytes from a stream and cuts them into frames. After an error it stays failed: the
// connection has to be closed because the stream can no longer be resynchronised.
class FrameReader {
  public:
    enum class Status { Frame, NeedMore, Error };

    explicit FrameReader(uint32_t maxLength = kMaxFrameLength);

    // The largest frame body accepted from the next frame on (a peer may be allowed more once it is
    // known). A frame whose length is already buffered is judged by the new limit too.
    void SetMaxLength(uint32_t maxLength) { maxLength_ = maxLength; }
    uint32_t MaxLength() const { return maxLength_; }
    // Drops every buffered byte and the memory that held them (a closing connection reads no more).
    void Release();

    void Append(std::span<const uint8_t> bytes);
    // Frame: a whole frame was moved into `frame`. NeedMore: the buffered bytes do not hold a whole frame
    // yet. Error: a length out of 1..maxLength or a body that does not decode; see Error().
    Status Next(Frame& frame);
    const CodecError& Error() const { return error_; }
    // Bytes received but not yet returned as frames.
    size_t Buffered() const { return buffer_.size() - start_; }
    // Bytes the reader holds in memory, used or not.
    size_t Capacity() const { return buffer_.capacity(); }

  private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    uint32_t maxLength_;
    bool failed_ = false;
    CodecError error_;
};

}  // namespace gs
