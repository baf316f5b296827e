// The strict decoder of the wire format. Every length and count is checked against the bytes that remain
// before anything is allocated, so a hostile length can cost at most the size of the input.

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Utf8.h"
#include "platform/gameserver/WireTags.h"

namespace gs {

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
// Objects of up to this many keys look for duplicates by comparing with the keys before; larger ones
// sort the keys once, so that a hostile count cannot make decoding quadratic.
constexpr uint32_t kLinearDuplicateCheck = 16;
// The smallest encoding of one key-value pair that is worth reading on: a key length and a tag. (A valid
// pair takes 3 bytes; with 2 an empty key is reported as such rather than as a short input.)
constexpr size_t kMinEntrySize = 2;
// Containers reserve at most this many elements ahead of decoding them. A count is only a claim: reserving
// all of it at each of 32 nesting levels would let a 1 MiB input allocate far more than its size.
constexpr uint32_t kReserveLimit = 64;

template <class T>
T LoadLittle(const uint8_t* p) {
    T value;
    if constexpr (kLittleEndian) {
        std::memcpy(&value, p, sizeof(T));
    } else {
        uint8_t swapped[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) {
            swapped[i] = p[sizeof(T) - 1 - i];
        }
        std::memcpy(&value, swapped, sizeof(T));
    }
    return value;
}

// Each step takes the cursor by value and returns it advanced, or null after recording an error. Keeping
// the cursor out of memory matters: it changes after every few bytes, and a cursor held in a member would
// be stored and reloaded around each step.
class Decoder {
  public:
    Decoder(const uint8_t* begin, const uint8_t* end) : begin_(begin), end_(end) {}

    const uint8_t* VarUint(const uint8_t* p, uint32_t& value) {
        const uint8_t* const end = end_;
        uint32_t result = 0;
        for (int i = 0; i < 5; ++i) {
            if (p == end) {
                return Fail(p, "truncated varuint");
            }
            const uint8_t byte = *p++;
            if (i == 4 && byte > 0x0F) {
                // A fifth byte can only carry the top four bits of a 32-bit value, without continuation.
                return Fail(p, byte & 0x80 ? "varuint longer than 5 bytes" : "varuint above 2^32");
            }
            result |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
            if ((byte & 0x80) == 0) {
                if (byte == 0 && i > 0) {
                    return Fail(p, "overlong varuint");
                }
                value = result;
                return p;
            }
        }
        return Fail(p, "varuint longer than 5 bytes");
    }

    const uint8_t* Object(const uint8_t* p, Params& out, int depth) {
        const uint8_t* const end = end_;
        if (depth > kMaxObjectDepth) {
            return Fail(p, "nesting deeper than 32");
        }
        uint32_t count;
        if (!(p = VarUint(p, count))) {
            return nullptr;
        }
        if (count > static_cast<size_t>(end - p) / kMinEntrySize) {
            return Fail(p, "count larger than the bytes left");
        }
        out.Reserve(std::min(count, kReserveLimit));
        uint64_t seen = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (p == end) {
                return Fail(p, "truncated key");
            }
            const size_t keyLength = *p++;
            if (keyLength == 0) {
                return Fail(p, "empty key");
            }
            if (keyLength > static_cast<size_t>(end - p)) {
                return Fail(p, "truncated key");
            }
            if (!IsValidUtf8(p, keyLength)) {
                return Fail(p, "invalid UTF-8 in a key");
            }
            const std::string_view key(reinterpret_cast<const char*>(p), keyLength);
            if (count <= kLinearDuplicateCheck) {
                // One bit per key from a cheap hash: keys are compared only when their bit was seen before.
                const uint64_t bit = uint64_t{1} << ((p[0] * 31u + p[keyLength - 1] + keyLength) & 63);
                if ((seen & bit) != 0) {
                    for (const Entry& e : out) {
                        if (e.key == key) {
                            return Fail(p, "duplicate key");
                        }
                    }
                }
                seen |= bit;
            }
            p += keyLength;
            if (!(p = Value(p, out.AppendUnchecked(key), depth))) {
                return nullptr;
            }
        }
        if (count > kLinearDuplicateCheck && HasDuplicateKey(out)) {
            return Fail(p, "duplicate key");
        }
        return p;
    }

    size_t OffsetOf(const uint8_t* p) const { return static_cast<size_t>(p - begin_); }
    bool AtEnd(const uint8_t* p) const { return p == end_; }
    CodecError Error(size_t base = 0) const { return CodecError{error_, base + OffsetOf(errorAt_)}; }

  private:
    // Records the error and where it was found; returns null for the caller to pass up.
    const uint8_t* Fail(const uint8_t* at, const char* reason) {
        error_ = reason;
        errorAt_ = at;
        return nullptr;
    }

    static bool HasDuplicateKey(const Params& object) {
        std::vector<std::string_view> keys;
        keys.reserve(object.Size());
        for (const Entry& e : object) {
            keys.push_back(e.key);
        }
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
    }

    template <class T>
    const uint8_t* Scalar(const uint8_t* p, gs::Value& out) {
        if (static_cast<size_t>(end_ - p) < sizeof(T)) {
            return Fail(p, "truncated value");
        }
        out.emplace<T>(LoadLittle<T>(p));
        return p + sizeof(T);
    }

    const uint8_t* Text(const uint8_t* p, std::string& out) {
        uint32_t length;
        if (!(p = VarUint(p, length))) {
            return nullptr;
        }
        if (length > static_cast<size_t>(end_ - p)) {
            return Fail(p, "string longer than the bytes left");
        }
        if (!IsValidUtf8(p, length)) {
            return Fail(p, "invalid UTF-8 in a string");
        }
        out.assign(reinterpret_cast<const char*>(p), length);
        return p + length;
    }

    template <class T>
    const uint8_t* Array(const uint8_t* p, gs::Value& out) {
        uint32_t count;
        if (!(p = VarUint(p, count))) {
            return nullptr;
        }
        if (count > static_cast<size_t>(end_ - p) / sizeof(T)) {
            return Fail(p, "array longer than the bytes left");
        }
        auto& items = out.emplace<std::vector<T>>(count);
        if constexpr (kLittleEndian) {
            if (count != 0) {
                std::memcpy(items.data(), p, count * sizeof(T));
            }
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                items[i] = LoadLittle<T>(p + i * sizeof(T));
            }
        }
        return p + count * sizeof(T);
    }

    const uint8_t* BoolArray(const uint8_t* p, gs::Value& out) {
        uint32_t count;
        if (!(p = VarUint(p, count))) {
            return nullptr;
        }
        if (count > static_cast<size_t>(end_ - p)) {
            return Fail(p, "array longer than the bytes left");
        }
        auto& items = out.emplace<std::vector<bool>>(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t b = p[i];
            if (b > 1) {
                return Fail(p + i, "bool array element other than 0 or 1");
            }
            items[i] = b == 1;
        }
        return p + count;
    }

    const uint8_t* TextArray(const uint8_t* p, gs::Value& out) {
        uint32_t count;
        if (!(p = VarUint(p, count))) {
            return nullptr;
        }
        if (count > static_cast<size_t>(end_ - p)) {  // each element needs at least its length byte
            return Fail(p, "array longer than the bytes left");
        }
        auto& items = out.emplace<std::vector<std::string>>();
        items.reserve(std::min(count, kReserveLimit));
        for (uint32_t i = 0; i < count; ++i) {
            if (!(p = Text(p, items.emplace_back()))) {
                return nullptr;
            }
        }
        return p;
    }

    const uint8_t* ObjectArray(const uint8_t* p, gs::Value& out, int depth) {
        uint32_t count;
        if (!(p = VarUint(p, count))) {
            return nullptr;
        }
        if (count > static_cast<size_t>(end_ - p)) {  // each element needs at least its count byte
            return Fail(p, "array longer than the bytes left");
        }
        auto& items = out.emplace<std::vector<Params>>();
        items.reserve(std::min(count, kReserveLimit));
        for (uint32_t i = 0; i < count; ++i) {
            if (!(p = Object(p, items.emplace_back(), depth + 1))) {
                return nullptr;
            }
        }
        return p;
    }

    const uint8_t* Value(const uint8_t* p, gs::Value& out, int depth) {
        if (p == end_) {
            return Fail(p, "truncated value");
        }
        const uint8_t tag = *p;
        ++p;
        switch (tag) {
            case wire::kTagNull:
                return p;  // the value starts as null
            case wire::kTagFalse:
                out.emplace<bool>(false);
                return p;
            case wire::kTagTrue:
                out.emplace<bool>(true);
                return p;
            case wire::kTagByte:
                return Scalar<int8_t>(p, out);
            case wire::kTagShort:
                return Scalar<int16_t>(p, out);
            case wire::kTagInt:
                return Scalar<int32_t>(p, out);
            case wire::kTagLong:
                return Scalar<int64_t>(p, out);
            case wire::kTagFloat:
                return Scalar<float>(p, out);
            case wire::kTagDouble:
                return Scalar<double>(p, out);
            case wire::kTagUtfString:
                return Text(p, out.emplace<std::string>());
            case wire::kTagObject:
                return Object(p, out.emplace<Params>(), depth + 1);
            case wire::kTagBoolArray:
                return BoolArray(p, out);
            case wire::kTagByteArray:
                return Array<int8_t>(p, out);
            case wire::kTagShortArray:
                return Array<int16_t>(p, out);
            case wire::kTagIntArray:
                return Array<int32_t>(p, out);
            case wire::kTagLongArray:
                return Array<int64_t>(p, out);
            case wire::kTagFloatArray:
                return Array<float>(p, out);
            case wire::kTagDoubleArray:
                return Array<double>(p, out);
            case wire::kTagUtfStringArray:
                return TextArray(p, out);
            case wire::kTagObjectArray:
                return ObjectArray(p, out, depth);
            default:
                return Fail(p - 1, "unknown tag");
        }
    }

    const uint8_t* const begin_;
    const uint8_t* const end_;
    const char* error_ = "";
    const uint8_t* errorAt_ = nullptr;
};

}  // namespace

Expected<Params, CodecError> DecodeObject(std::span<const uint8_t> bytes) {
    Decoder decoder(bytes.data(), bytes.data() + bytes.size());
    Params object;
    const uint8_t* p = decoder.Object(bytes.data(), object, 1);
    if (p == nullptr) {
        return MakeUnexpected(decoder.Error());
    }
    if (!decoder.AtEnd(p)) {
        return MakeUnexpected(CodecError{"trailing bytes after the object", decoder.OffsetOf(p)});
    }
    return object;
}

Expected<Frame, CodecError> DecodeFrameBody(std::span<const uint8_t> body) {
    Decoder decoder(body.data(), body.data() + body.size());
    Frame frame;
    const uint8_t* p = decoder.VarUint(body.data(), frame.op);
    if (p != nullptr) {
        p = decoder.Object(p, frame.params, 1);
    }
    if (p == nullptr) {
        return MakeUnexpected(decoder.Error());
    }
    if (!decoder.AtEnd(p)) {
        return MakeUnexpected(CodecError{"frame body longer than its object", decoder.OffsetOf(p)});
    }
    return frame;
}

namespace {

uint32_t LoadLength(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

bool LengthAllowed(uint32_t length, uint32_t maxLength) { return length >= 1 && length <= maxLength; }

}  // namespace

Expected<Frame, CodecError> DecodeFrame(std::span<const uint8_t> bytes, uint32_t maxLength) {
    if (bytes.size() < kFrameHeaderSize) {
        return MakeUnexpected(CodecError{"truncated frame length", 0});
    }
    const uint32_t length = LoadLength(bytes.data());
    if (!LengthAllowed(length, maxLength)) {
        return MakeUnexpected(CodecError{"frame length out of range", 0});
    }
    if (bytes.size() - kFrameHeaderSize != length) {
        return MakeUnexpected(CodecError{"frame length differs from the bytes given", 0});
    }
    auto frame = DecodeFrameBody(bytes.subspan(kFrameHeaderSize));
    if (!frame) {
        CodecError error = frame.Error();
        error.offset += kFrameHeaderSize;
        return MakeUnexpected(std::move(error));
    }
    return frame;
}

namespace {

// Memory a reader keeps between frames. More is given back once every buffered frame is out, so that
// a connection that once sent a large frame does not hold that much while it is idle.
constexpr size_t kIdleCapacity = 16384;

}  // namespace

FrameReader::FrameReader(uint32_t maxLength) : maxLength_(maxLength) {}

void FrameReader::Release() {
    std::vector<uint8_t>().swap(buffer_);
    start_ = 0;
}

void FrameReader::Append(std::span<const uint8_t> bytes) {
    if (failed_ || bytes.empty()) {
        return;
    }
    // Drop consumed bytes before growing, so the buffer stays near one frame's size.
    if (start_ > 0 && (start_ == buffer_.size() || start_ >= buffer_.size() / 2)) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

FrameReader::Status FrameReader::Next(Frame& frame) {
    if (failed_) {
        return Status::Error;
    }
    if (Buffered() == 0) {
        if (buffer_.capacity() > kIdleCapacity) {
            Release();
        } else {
            buffer_.clear();
            start_ = 0;
        }
        return Status::NeedMore;
    }
    if (Buffered() < kFrameHeaderSize) {
        return Status::NeedMore;
    }
    const uint32_t length = LoadLength(buffer_.data() + start_);
    if (!LengthAllowed(length, maxLength_)) {
        // Refused as soon as the length is known, without waiting for a body that may never fit.
        failed_ = true;
        error_ = CodecError{length == 0 ? "frame length 0" : "frame longer than the limit", 0};
        return Status::Error;
    }
    if (Buffered() - kFrameHeaderSize < length) {
        return Status::NeedMore;
    }
    auto decoded = DecodeFrameBody(std::span<const uint8_t>(buffer_.data() + start_ + kFrameHeaderSize, length));
    if (!decoded) {
        failed_ = true;
        error_ = decoded.Error();
        return Status::Error;
    }
    frame = std::move(*decoded);
    start_ += kFrameHeaderSize + length;
    return Status::Frame;
}

}  // namespace gs
