#include "platform/gameserver/Codec.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/gameserver/Utf8.h"
#include "platform/gameserver/WireTags.h"

namespace gs {

namespace {

using namespace wire;

// When this holds, numbers in memory already have the wire's byte order, so whole arrays can be
// copied as one block.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

template <class T>
void StoreLittle(T value, uint8_t* p) {
    // The copy goes through memcpy because p follows keys of any length and may be unaligned. An
    // int16_t of 0x0102 becomes 02 01 on either kind of host.
    if constexpr (kLittleEndian) {
        std::memcpy(p, &value, sizeof(T));
    } else {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) {
            p[i] = bytes[sizeof(T) - 1 - i];
        }
    }
}

// Keys and most strings are a few bytes; for those a call to memcpy costs more than the copy itself.
[[gnu::always_inline]] inline uint8_t* CopyBytes(uint8_t* dst, const void* source, size_t n) {
    const auto* src = static_cast<const uint8_t*>(source);
    // Two fixed-size copies cover a range of lengths without a loop: for n = 11 they take bytes
    // 0-7 and 3-10, and bytes 3-7 are simply written twice with the same values.
    if (n >= 8 && n <= 16) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + n - 8, 8);  // the two words overlap when n < 16
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a;
        uint32_t b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n < 4) {
        // Also takes n = 0 without touching either pointer, so the null data() of an empty vector
        // is fine here.
        for (size_t i = 0; i < n; ++i) {
            dst[i] = src[i];
        }
    } else {
        std::memcpy(dst, src, n);
    }
    return dst + n;
}

// The type is known from the switch on TypeOf; get_if skips std::get's second check and its throw path.
template <class T>
const T& As(const Value& value) {
    // get_if returns null on a mismatch, so a case label paired with the wrong T would dereference
    // null.
    return *std::get_if<T>(&value);
}

// Must give exactly the number of bytes WriteVarUint produces: one per started group of 7 bits,
// and one for zero. So 127 takes 1 byte, 128 takes 2 and UINT32_MAX takes 5.
size_t VarUintSize(uint32_t value) {
    size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

// Writes the low 7 bits first and sets the high bit on each byte that has a successor: 300 becomes
// AC 02. The caller provides the room, at most 5 bytes, and continues at the returned pointer.
uint8_t* WriteVarUint(uint32_t value, uint8_t* p) {
    while (value >= 0x80) {
        *p++ = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    *p++ = static_cast<uint8_t>(value);
    return p;
}

// ---- Encoding: a sizing pass that also validates, then a writing pass that cannot fail. ----

class Sizer {
  public:
    // The outermost object comes in with depth 1. The limit also bounds the recursion here and in
    // Writer, which does not count depth itself. After a false result size_ is only a partial sum.
    bool Object(const Params& object, int depth) {
        if (depth > kMaxObjectDepth) {
            return Fail("nesting deeper than 32");
        }
        if (!Count(object.Size())) {
            return false;
        }
        for (const Entry& e : object) {
            if (e.key.empty()) {
                return Fail("empty key");
            }
            // The key length is a single plain byte, not a varuint, so 255 is the most it can
            // express.
            if (e.key.size() > 255) {
                return Fail("key longer than 255 bytes");
            }
            if (!IsValidUtf8(e.key)) {
                return Fail("invalid UTF-8 in a key");
            }
            // One length byte plus the key. An object with the single key "hp" holding an Int
            // takes 1 (count) + 1 + 2 (key) + 1 (tag) + 4 = 9 bytes.
            size_ += 1 + e.key.size();
            if (!Value(e.value, depth)) {
                return false;
            }
        }
        return true;
    }

    // Exact size of the encoded object, without op or frame header. It only ever grows, so each
    // Sizer serves a single top-level object.
    size_t size_ = 0;
    std::string error_;

  private:
    bool Fail(const char* reason) {
        error_ = reason;
        return false;
    }

    bool Count(size_t count) {
        // Counts are 32-bit on the wire. Writer casts the same sizes without checking and relies
        // on this refusal to avoid truncating them.
        if (count > UINT32_MAX) {
            return Fail("count too large");
        }
        size_ += VarUintSize(static_cast<uint32_t>(count));
        return true;
    }

    // The length is in bytes, not characters, and is the same number Writer puts in front of the
    // text.
    bool Text(const std::string& text) {
        if (!IsValidUtf8(text)) {
            return Fail("invalid UTF-8 in a string");
        }
        if (!Count(text.size())) {
            return false;
        }
        size_ += text.size();
        return true;
    }

    template <class T>
    bool Array(const std::vector<T>& items) {
        if (!Count(items.size())) {
            return false;
        }
        // Relies on sizeof(T) being the element's width on the wire. Three int16_t values add 1 +
        // 6 bytes here, after the tag counted in Value.
        size_ += items.size() * sizeof(T);
        return true;
    }

  public:
    bool Value(const gs::Value& value, int depth) {
        size_ += 1;  // tag
        switch (TypeOf(value)) {
            // True and false have tags of their own, so no payload follows.
            case ValueType::Null:
            case ValueType::Bool:
                return true;
            case ValueType::Byte:
                size_ += 1;
                return true;
            case ValueType::Short:
                size_ += 2;
                return true;
            case ValueType::Int:
            case ValueType::Float:
                size_ += 4;
                return true;
            case ValueType::Long:
            case ValueType::Double:
                size_ += 8;
                return true;
            case ValueType::UtfString:
                return Text(As<std::string>(value));
            case ValueType::Object:
                return Object(As<Params>(value), depth + 1);
            // vector<bool> packs its bits and has no data(), so it cannot go through Array; the
            // wire spends a whole byte on each element.
            case ValueType::BoolArray: {
                const auto& items = As<std::vector<bool>>(value);
                if (!Count(items.size())) {
                    return false;
                }
                size_ += items.size();
                return true;
            }
            case ValueType::ByteArray:
                return Array(As<std::vector<int8_t>>(value));
            case ValueType::ShortArray:
                return Array(As<std::vector<int16_t>>(value));
            case ValueType::IntArray:
                return Array(As<std::vector<int32_t>>(value));
            case ValueType::LongArray:
                return Array(As<std::vector<int64_t>>(value));
            case ValueType::FloatArray:
                return Array(As<std::vector<float>>(value));
            case ValueType::DoubleArray:
                return Array(As<std::vector<double>>(value));
            case ValueType::UtfStringArray: {
                const auto& items = As<std::vector<std::string>>(value);
                if (!Count(items.size())) {
                    return false;
                }
                for (const std::string& s : items) {
                    if (!Text(s)) {
                        return false;
                    }
                }
                return true;
            }
            case ValueType::ObjectArray: {
                const auto& items = As<std::vector<Params>>(value);
                if (!Count(items.size())) {
                    return false;
                }
                for (const Params& p : items) {
                    // The array itself adds no level: its objects are one deeper than the object
                    // that holds the array, as for a directly nested object.
                    if (!Object(p, depth + 1)) {
                        return false;
                    }
                }
                return true;
            }
        }
        return Fail("unknown value type");
    }
};

// Works only on an object that a Sizer has accepted and that has not changed since, with p
// pointing at size_ writable bytes. Anything else would write past the end of the buffer.
class Writer {
  public:
    explicit Writer(uint8_t* p) : p_(p) {}

    void Object(const Params& object) {
        p_ = WriteVarUint(static_cast<uint32_t>(object.Size()), p_);
        for (const Entry& e : object) {
            *p_++ = static_cast<uint8_t>(e.key.size());
            Bytes(e.key.data(), e.key.size());
            Value(e.value);
        }
    }

    // The next byte to write; each step leaves it just past its own output.
    uint8_t* p_;

  private:
    void Bytes(const void* data, size_t size) { p_ = CopyBytes(p_, data, size); }

    void Text(const std::string& text) {
        p_ = WriteVarUint(static_cast<uint32_t>(text.size()), p_);
        Bytes(text.data(), text.size());
    }

    template <class T>
    void Scalar(uint8_t tag, T value) {
        *p_++ = tag;
        StoreLittle(value, p_);
        p_ += sizeof(T);
    }

    template <class T>
    void Array(uint8_t tag, const std::vector<T>& items) {
        *p_++ = tag;
        p_ = WriteVarUint(static_cast<uint32_t>(items.size()), p_);
        // The block copy takes a size in bytes, not elements. The other branch has to reverse each
        // element separately.
        if constexpr (kLittleEndian) {
            Bytes(items.data(), items.size() * sizeof(T));
        } else {
            for (T item : items) {
                StoreLittle(item, p_);
                p_ += sizeof(T);
            }
        }
    }

    // Each case must advance p_ by exactly what the same case in Sizer::Value added, so a new type
    // or a changed layout has to be made in both switches.
    void Value(const gs::Value& value) {
        switch (TypeOf(value)) {
            case ValueType::Null:
                *p_++ = kTagNull;
                return;
            case ValueType::Bool:
                *p_++ = As<bool>(value) ? kTagTrue : kTagFalse;
                return;
            case ValueType::Byte:
                return Scalar(kTagByte, As<int8_t>(value));
            case ValueType::Short:
                return Scalar(kTagShort, As<int16_t>(value));
            case ValueType::Int:
                return Scalar(kTagInt, As<int32_t>(value));
            case ValueType::Long:
                return Scalar(kTagLong, As<int64_t>(value));
            case ValueType::Float:
                return Scalar(kTagFloat, As<float>(value));
            case ValueType::Double:
                return Scalar(kTagDouble, As<double>(value));
            case ValueType::UtfString:
                *p_++ = kTagUtfString;
                return Text(As<std::string>(value));
            case ValueType::Object:
                *p_++ = kTagObject;
                return Object(As<Params>(value));
            case ValueType::BoolArray: {
                const auto& items = As<std::vector<bool>>(value);
                *p_++ = kTagBoolArray;
                p_ = WriteVarUint(static_cast<uint32_t>(items.size()), p_);
                // Expands each packed bit to a byte of 0 or 1, the only values the decoder
                // accepts.
                for (bool b : items) {
                    *p_++ = b ? 1 : 0;
                }
                return;
            }
            case ValueType::ByteArray:
                return Array(kTagByteArray, As<std::vector<int8_t>>(value));
            case ValueType::ShortArray:
                return Array(kTagShortArray, As<std::vector<int16_t>>(value));
            case ValueType::IntArray:
                return Array(kTagIntArray, As<std::vector<int32_t>>(value));
            case ValueType::LongArray:
                return Array(kTagLongArray, As<std::vector<int64_t>>(value));
            case ValueType::FloatArray:
                return Array(kTagFloatArray, As<std::vector<float>>(value));
            case ValueType::DoubleArray:
                return Array(kTagDoubleArray, As<std::vector<double>>(value));
            case ValueType::UtfStringArray: {
                const auto& items = As<std::vector<std::string>>(value);
                *p_++ = kTagUtfStringArray;
                p_ = WriteVarUint(static_cast<uint32_t>(items.size()), p_);
                for (const std::string& s : items) {
                    Text(s);
                }
                return;
            }
            case ValueType::ObjectArray: {
                const auto& items = As<std::vector<Params>>(value);
                *p_++ = kTagObjectArray;
                p_ = WriteVarUint(static_cast<uint32_t>(items.size()), p_);
                for (const Params& p : items) {
                    Object(p);
                }
                return;
            }
        }
    }
};

}  // namespace

void AppendVarUint(uint32_t value, std::vector<uint8_t>& out) {
    // 32 bits in groups of 7 need at most 5 bytes.
    uint8_t bytes[5];
    uint8_t* end = WriteVarUint(value, bytes);
    out.insert(out.end(), bytes, end);
}

size_t EncodedSize(const Params& object) {
    Sizer sizer;
    return sizer.Object(object, 1) ? sizer.size_ : 0;
}

size_t EncodedEntrySize(const Entry& entry) {
    Sizer sizer;
    // An entry of an outermost object: its value's objects start at depth 2.
    if (entry.key.empty() || entry.key.size() > 255 || !IsValidUtf8(entry.key) || !sizer.Value(entry.value, 1)) {
        return 0;
    }
    return 1 + entry.key.size() + sizer.size_;
}

Expected<void, CodecError> EncodeObject(const Params& object, std::vector<uint8_t>& out) {
    Sizer sizer;
    if (!sizer.Object(object, 1)) {
        return MakeUnexpected(CodecError{std::move(sizer.error_), 0});
    }
    const size_t start = out.size();
    // The start is kept as an index because resize may move the buffer; the pointer for Writer is
    // taken only afterwards. Bytes already in out stay in front.
    out.resize(start + sizer.size_);
    Writer writer(out.data() + start);
    writer.Object(object);
    return {};
}

Expected<std::vector<uint8_t>, CodecError> EncodeObject(const Params& object) {
    std::vector<uint8_t> out;
    auto status = EncodeObject(object, out);
    if (!status) {
        return MakeUnexpected(status.Error());
    }
    return out;
}

Expected<void, CodecError> AppendFrame(uint32_t op, const Params& object, std::vector<uint8_t>& out,
                                       uint32_t maxLength) {
    Sizer sizer;
    if (!sizer.Object(object, 1)) {
        return MakeUnexpected(CodecError{std::move(sizer.error_), 0});
    }
    // The length covers op and object but not the 4 header bytes. Op 5 with an empty object has a
    // body of 2 and goes out as 00 00 00 02 05 00.
    const size_t body = VarUintSize(op) + sizer.size_;
    // Comes before out grows, so a refused frame leaves no partial bytes behind. As maxLength is
    // 32-bit, it also ensures that body fits the four length bytes.
    if (body > maxLength) {
        return MakeUnexpected(CodecError{"frame longer than the limit", 0});
    }
    const size_t start = out.size();
    out.resize(start + kFrameHeaderSize + body);
    uint8_t* p = out.data() + start;
    // Shifts give the big-endian order on any host, so StoreLittle is not used here.
    p[0] = static_cast<uint8_t>(body >> 24);
    p[1] = static_cast<uint8_t>(body >> 16);
    p[2] = static_cast<uint8_t>(body >> 8);
    p[3] = static_cast<uint8_t>(body);
    // The op is written while the argument is evaluated, and the object starts right behind it.
    Writer writer(WriteVarUint(op, p + kFrameHeaderSize));
    writer.Object(object);
    return {};
}

Expected<std::vector<uint8_t>, CodecError> EncodeFrame(uint32_t op, const Params& object, uint32_t maxLength) {
    std::vector<uint8_t> out;
    auto status = AppendFrame(op, object, out, maxLength);
    if (!status) {
        return MakeUnexpected(status.Error());
    }
    return out;
}

}  // namespace gs
