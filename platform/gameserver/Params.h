#pragma once

// The typed key-value parameter object that every request and answer of the game server carries.
// Keys keep their insertion order (the encoder writes them in that order); values have one of the
// wire types and are read back only as the type they hold.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gameserver/Expected.h"

namespace gs {

// Same order as the alternatives of Value, so that Value::index() converts to ValueType.
enum class ValueType : uint8_t {
    Null,
    Bool,
    Byte,
    Short,
    Int,
    Long,
    Float,
    Double,
    UtfString,
    Object,
    BoolArray,
    ByteArray,
    ShortArray,
    IntArray,
    LongArray,
    FloatArray,
    DoubleArray,
    UtfStringArray,
    ObjectArray,
};

// The lower-case wire name of the type ("int", "utf_string_array", ...), as dumps print it.
std::string_view TypeName(ValueType type);

struct Null {
    friend bool operator==(Null, Null) { return true; }
};

class Params;
struct Entry;

using Value =
    std::variant<Null, bool, int8_t, int16_t, int32_t, int64_t, float, double, std::string, Params, std::vector<bool>,
                 std::vector<int8_t>, std::vector<int16_t>, std::vector<int32_t>, std::vector<int64_t>,
                 std::vector<float>, std::vector<double>, std::vector<std::string>, std::vector<Params>>;

inline ValueType TypeOf(const Value& value);

// Why a typed getter found nothing to return.
enum class GetError : uint8_t { Missing, TypeMismatch };
std::string_view ToText(GetError error);

template <class T>
using Got = Expected<T, GetError>;

class Params {
  public:
    Params();
    ~Params();
    Params(const Params&);
    Params(Params&&) noexcept;
    Params& operator=(const Params&);
    Params& operator=(Params&&) noexcept;

    size_t Size() const;
    bool Empty() const;
    bool Contains(std::string_view key) const;
    // Returns whether the key was there.
    bool Remove(std::string_view key);
    void Clear();
    void Reserve(size_t count);

    // The value of the key, or null when it is missing.
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);
    // The type of the key's value, or nothing when it is missing.
    std::optional<ValueType> TypeOf(std::string_view key) const;
    bool IsNull(std::string_view key) const;
    std::vector<std::string> Keys() const;

    // Entries in insertion order.
    const Entry* begin() const;
    const Entry* end() const;

    // Setters replace the value of an existing key in place (it keeps its position) or append a new key.
    // Keys must be 1 to 255 bytes of UTF-8 to be encodable; the encoder refuses others.
    Params& Set(std::string key, Value value);
    Params& SetNull(std::string key);
    Params& SetBool(std::string key, bool value);
    Params& SetByte(std::string key, int8_t value);
    Params& SetShort(std::string key, int16_t value);
    Params& SetInt(std::string key, int32_t value);
    Params& SetLong(std::string key, int64_t value);
    Params& SetFloat(std::string key, float value);
    Params& SetDouble(std::string key, double value);
    Params& SetUtfString(std::string key, std::string value);
    Params& SetParams(std::string key, Params value);
    Params& SetBoolArray(std::string key, std::vector<bool> value);
    Params& SetByteArray(std::string key, std::vector<int8_t> value);
    Params& SetShortArray(std::string key, std::vector<int16_t> value);
    Params& SetIntArray(std::string key, std::vector<int32_t> value);
    Params& SetLongArray(std::string key, std::vector<int64_t> value);
    Params& SetFloatArray(std::string key, std::vector<float> value);
    Params& SetDoubleArray(std::string key, std::vector<double> value);
    Params& SetUtfStringArray(std::string key, std::vector<std::string> value);
    Params& SetParamsArray(std::string key, std::vector<Params> value);

    // Appends the key without looking for it and returns its value (null) for the caller to fill in place.
    // The caller guarantees the key is new: the decoder checks duplicates itself, faster than a search per key.
    Value& AppendUnchecked(std::string_view key);

    // Typed getters: the value when the key holds exactly that type; GetError::Missing when the key is
    // absent, GetError::TypeMismatch when it holds another type (an int is never read as a long or a
    // double, and null is a value of its own type). References stay valid until the object changes.
    Got<bool> GetBool(std::string_view key) const;
    Got<int8_t> GetByte(std::string_view key) const;
    Got<int16_t> GetShort(std::string_view key) const;
    Got<int32_t> GetInt(std::string_view key) const;
    Got<int64_t> GetLong(std::string_view key) const;
    Got<float> GetFloat(std::string_view key) const;
    Got<double> GetDouble(std::string_view key) const;
    Got<const std::string&> GetUtfString(std::string_view key) const;
    Got<const Params&> GetParams(std::string_view key) const;
    Got<const std::vector<bool>&> GetBoolArray(std::string_view key) const;
    Got<const std::vector<int8_t>&> GetByteArray(std::string_view key) const;
    Got<const std::vector<int16_t>&> GetShortArray(std::string_view key) const;
    Got<const std::vector<int32_t>&> GetIntArray(std::string_view key) const;
    Got<const std::vector<int64_t>&> GetLongArray(std::string_view key) const;
    Got<const std::vector<float>&> GetFloatArray(std::string_view key) const;
    Got<const std::vector<double>&> GetDoubleArray(std::string_view key) const;
    Got<const std::vector<std::string>&> GetUtfStringArray(std::string_view key) const;
    Got<const std::vector<Params>&> GetParamsArray(std::string_view key) const;

    // Equal when both hold the same keys with equal values, in any order. Floating-point values compare
    // by their bits, so that an object equals its decoded copy (NaN included) and 0.0 differs from -0.0.
    friend bool operator==(const Params& a, const Params& b);

  private:
    template <class T>
    Got<T> GetScalar(std::string_view key) const;
    template <class T>
    Got<const T&> GetRef(std::string_view key) const;

    std::vector<Entry> entries_;
};

struct Entry {
    Entry() = default;
    Entry(std::string k, Value v) : key(std::move(k)), value(std::move(v)) {}
    // A key with a null value, the key built straight from the bytes (the decoder's case).
    explicit Entry(std::string_view k) : key(k) {}

    std::string key;
    Value value;
};

inline ValueType TypeOf(const Value& value) { return static_cast<ValueType>(value.index()); }

// Inline because the codec calls them for every object and entry.
inline size_t Params::Size() const { return entries_.size(); }
inline bool Params::Empty() const { return entries_.empty(); }
inline const Entry* Params::begin() const { return entries_.data(); }
inline const Entry* Params::end() const { return entries_.data() + entries_.size(); }

inline Value& Params::AppendUnchecked(std::string_view key) {
    // Built in place: moving a finished key or value into the vector costs a copy or a visit per entry.
    return entries_.emplace_back(key).value;
}

// Value equality with the same floating-point rule as Params.
bool ValuesEqual(const Value& a, const Value& b);

}  // namespace gs
