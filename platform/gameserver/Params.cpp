/*
 * Stores typed values under string keys in a vector, in insertion order, and looks them up by
 * linear scan. Set, the typed getters and equality all go through Find; Set replaces the value of
 * a key it finds, which keeps keys unique. The typed setters fix the variant alternative by their
 * parameter type, and the getters accept exactly that alternative. Comparison ignores order and
 * recurses through nested objects, with floating-point values compared by their bits.
 */
#include "platform/gameserver/Params.h"

#include <algorithm>
#include <cstring>

namespace gs {

namespace {

// Two NaNs with different bit patterns are therefore unequal, although a NaN equals its own copy.
template <class F>
bool BitsEqual(F a, F b) {
    return std::memcmp(&a, &b, sizeof(F)) == 0;
}

template <class F>
bool BitsEqual(const std::vector<F>& a, const std::vector<F>& b) {
    // Sizes are compared first so that memcmp stays within both arrays. Empty vectors skip it
    // because their data() may be null, which memcmp does not allow even for zero bytes.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(F)) == 0);
}

}  // namespace

// The switch has no default, so compilers can warn when an enumerator is added without a name; the
// final return covers values outside the enum. The views point to string literals and stay valid.
std::string_view TypeName(ValueType type) {
    switch (type) {
        case ValueType::Null:
            return "null";
        case ValueType::Bool:
            return "bool";
        case ValueType::Byte:
            return "byte";
        case ValueType::Short:
            return "short";
        case ValueType::Int:
            return "int";
        case ValueType::Long:
            return "long";
        case ValueType::Float:
            return "float";
        case ValueType::Double:
            return "double";
        case ValueType::UtfString:
            return "utf_string";
        case ValueType::Object:
            return "object";
        case ValueType::BoolArray:
            return "bool_array";
        case ValueType::ByteArray:
            return "byte_array";
        case ValueType::ShortArray:
            return "short_array";
        case ValueType::IntArray:
            return "int_array";
        case ValueType::LongArray:
            return "long_array";
        case ValueType::FloatArray:
            return "float_array";
        case ValueType::DoubleArray:
            return "double_array";
        case ValueType::UtfStringArray:
            return "utf_string_array";
        case ValueType::ObjectArray:
            return "object_array";
    }
    return "unknown";
}

std::string_view ToText(GetError error) {
    switch (error) {
        case GetError::Missing:
            return "missing key";
        case GetError::TypeMismatch:
            return "type mismatch";
    }
    return "unknown";
}

// Values of different types are unequal even when the numbers match: an int 1 differs from a long
// 1. The index check also guarantees that the std::get calls below cannot throw.
bool ValuesEqual(const Value& a, const Value& b) {
    if (a.index() != b.index()) {
        return false;
    }
    switch (gs::TypeOf(a)) {
        case ValueType::Float:
            return BitsEqual(std::get<float>(a), std::get<float>(b));
        case ValueType::Double:
            return BitsEqual(std::get<double>(a), std::get<double>(b));
        case ValueType::FloatArray:
            return BitsEqual(std::get<std::vector<float>>(a), std::get<std::vector<float>>(b));
        case ValueType::DoubleArray:
            return BitsEqual(std::get<std::vector<double>>(a), std::get<std::vector<double>>(b));
        // Nested objects and arrays of them compare through Params' own operator==, which returns
        // to this function for each value, so the bit rule also holds at depth.
        default:
            return a == b;
    }
}

// Defined here because std::vector<Entry> needs the complete Entry, which is only declared where
// the class is defined. Copies are deep: nested objects and arrays are duplicated.
Params::Params() = default;
Params::~Params() = default;
Params::Params(const Params&) = default;
Params::Params(Params&&) noexcept = default;
Params& Params::operator=(const Params&) = default;
Params& Params::operator=(Params&&) noexcept = default;

// A key that holds null counts as present.
bool Params::Contains(std::string_view key) const { return Find(key) != nullptr; }
void Params::Clear() { entries_.clear(); }
void Params::Reserve(size_t count) { entries_.reserve(count); }

// Erasing shifts the later entries down and keeps their order, so pointers and references to those
// values no longer refer to the same entries.
bool Params::Remove(std::string_view key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.key == key; });
    if (it == entries_.end()) {
        return false;
    }
    entries_.erase(it);
    return true;
}

// The pointer leads into entries_, so appending or removing a key can invalidate it. If
// AppendUnchecked was given a key that already exists, the first entry is the one found.
const Value* Params::Find(std::string_view key) const {
    for (const Entry& e : entries_) {
        if (e.key == key) {
            return &e.value;
        }
    }
    return nullptr;
}

// as_const selects the const overload; without it this function would call itself without end.
// Casting const away is valid because the object is not const here.
Value* Params::Find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }

std::optional<ValueType> Params::TypeOf(std::string_view key) const {
    const Value* v = Find(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    // Qualified because the member TypeOf hides the free function of the same name.
    return gs::TypeOf(*v);
}

// A missing key gives false, so this tells a stored null from an absent key.
bool Params::IsNull(std::string_view key) const {
    const Value* v = Find(key);
    return v != nullptr && std::holds_alternative<Null>(*v);
}

// Returns copies, so the list stays usable while the caller adds or removes keys.
std::vector<std::string> Params::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) {
        keys.push_back(e.key);
    }
    return keys;
}

// Replacing may also change the type: SetInt("a", 1), SetInt("b", 2), then SetLong("a", 3) leaves
// "a" first, now holding the long 3.
Params& Params::Set(std::string key, Value value) {
    if (Value* existing = Find(key)) {
        *existing = std::move(value);
    } else {
        // The key is moved from on this branch only, after the search is over. Growing the vector
        // can invalidate references that getters returned earlier.
        entries_.push_back(Entry{std::move(key), std::move(value)});
    }
    return *this;
}

Params& Params::SetNull(std::string key) { return Set(std::move(key), Null{}); }
// The parameter type is an exact match for one alternative of Value, so a byte 5 is stored as a
// byte and not widened to an int.
Params& Params::SetBool(std::string key, bool value) { return Set(std::move(key), value); }
Params& Params::SetByte(std::string key, int8_t value) { return Set(std::move(key), value); }
Params& Params::SetShort(std::string key, int16_t value) { return Set(std::move(key), value); }
Params& Params::SetInt(std::string key, int32_t value) { return Set(std::move(key), value); }
Params& Params::SetLong(std::string key, int64_t value) { return Set(std::move(key), value); }
Params& Params::SetFloat(std::string key, float value) { return Set(std::move(key), value); }
Params& Params::SetDouble(std::string key, double value) { return Set(std::move(key), value); }
Params& Params::SetUtfString(std::string key, std::string value) { return Set(std::move(key), std::move(value)); }
// The object is taken by value and moved in, so changes the caller later makes to its own copy do
// not show up here.
Params& Params::SetParams(std::string key, Params value) { return Set(std::move(key), std::move(value)); }
Params& Params::SetBoolArray(std::string key, std::vector<bool> value) { return Set(std::move(key), std::move(value)); }
Params& Params::SetByteArray(std::string key, std::vector<int8_t> value) {
    return Set(std::move(key), std::move(value));
}
Params& Params::SetShortArray(std::string key, std::vector<int16_t> value) {
    return Set(std::move(key), std::move(value));
}
Params& Params::SetIntArray(std::string key, std::vector<int32_t> value) {
    return Set(std::move(key), std::move(value));
}
Params& Params::SetLongArray(std::string key, std::vector<int64_t> value) {
    return Set(std::move(key), std::move(value));
}
Params& Params::SetFloatArray(std::string key, std::vector<float> value) {
    return Set(std::move(key), std::move(value));
}
Params& Params::SetDoubleArray(std::string key, std::vector<double> value) {
    return Set(std::move(key), std::move(value));
}
Params& Params::SetUtfStringArray(std::string key, std::vector<std::string> value) {
    return Set(std::move(key), std::move(value));
}
Params& Params::SetParamsArray(std::string key, std::vector<Params> value) {
    return Set(std::move(key), std::move(value));
}

// Returns a copy, so the result does not depend on the object's later changes. With an int 5 under
// "t", asking for a long finds the key, but get_if gives null, and the answer is TypeMismatch
// rather than Missing.
template <class T>
Got<T> Params::GetScalar(std::string_view key) const {
    const Value* v = Find(key);
    if (v == nullptr) {
        return MakeUnexpected(GetError::Missing);
    }
    const T* typed = std::get_if<T>(v);
    if (typed == nullptr) {
        return MakeUnexpected(GetError::TypeMismatch);
    }
    return *typed;
}

// The same lookup as GetScalar, but it returns a reference to the stored value, which spares
// copying strings, arrays and nested objects.
template <class T>
Got<const T&> Params::GetRef(std::string_view key) const {
    const Value* v = Find(key);
    if (v == nullptr) {
        return MakeUnexpected(GetError::Missing);
    }
    const T* typed = std::get_if<T>(v);
    if (typed == nullptr) {
        return MakeUnexpected(GetError::TypeMismatch);
    }
    return *typed;
}

Got<bool> Params::GetBool(std::string_view key) const { return GetScalar<bool>(key); }
Got<int8_t> Params::GetByte(std::string_view key) const { return GetScalar<int8_t>(key); }
Got<int16_t> Params::GetShort(std::string_view key) const { return GetScalar<int16_t>(key); }
Got<int32_t> Params::GetInt(std::string_view key) const { return GetScalar<int32_t>(key); }
Got<int64_t> Params::GetLong(std::string_view key) const { return GetScalar<int64_t>(key); }
Got<float> Params::GetFloat(std::string_view key) const { return GetScalar<float>(key); }
Got<double> Params::GetDouble(std::string_view key) const { return GetScalar<double>(key); }
Got<const std::string&> Params::GetUtfString(std::string_view key) const { return GetRef<std::string>(key); }
Got<const Params&> Params::GetParams(std::string_view key) const { return GetRef<Params>(key); }
Got<const std::vector<bool>&> Params::GetBoolArray(std::string_view key) const {
    return GetRef<std::vector<bool>>(key);
}
Got<const std::vector<int8_t>&> Params::GetByteArray(std::string_view key) const {
    return GetRef<std::vector<int8_t>>(key);
}
Got<const std::vector<int16_t>&> Params::GetShortArray(std::string_view key) const {
    return GetRef<std::vector<int16_t>>(key);
}
Got<const std::vector<int32_t>&> Params::GetIntArray(std::string_view key) const {
    return GetRef<std::vector<int32_t>>(key);
}
Got<const std::vector<int64_t>&> Params::GetLongArray(std::string_view key) const {
    return GetRef<std::vector<int64_t>>(key);
}
Got<const std::vector<float>&> Params::GetFloatArray(std::string_view key) const {
    return GetRef<std::vector<float>>(key);
}
Got<const std::vector<double>&> Params::GetDoubleArray(std::string_view key) const {
    return GetRef<std::vector<double>>(key);
}
Got<const std::vector<std::string>&> Params::GetUtfStringArray(std::string_view key) const {
    return GetRef<std::vector<std::string>>(key);
}
Got<const std::vector<Params>&> Params::GetParamsArray(std::string_view key) const {
    return GetRef<std::vector<Params>>(key);
}

// With equal sizes and unique keys, finding every key of a in b is enough; b cannot hold an extra
// one. For {x:1, y:2} against {y:2, x:1}, position 0 has different keys, so Find looks up x and
// gets 1; y is found the same way and the result is true. Objects in very different orders cost a
// scan per key.
bool operator==(const Params& a, const Params& b) {
    if (a.entries_.size() != b.entries_.size()) {
        return false;
    }
    for (size_t i = 0; i < a.entries_.size(); ++i) {
        const Entry& ea = a.entries_[i];
        // Most comparisons are of objects in the same order, so try the same position first.
        const Value* vb = i < b.entries_.size() && b.entries_[i].key == ea.key ? &b.entries_[i].value : b.Find(ea.key);
        if (vb == nullptr || !ValuesEqual(ea.value, *vb)) {
            return false;
        }
    }
    return true;
}

}  // namespace gs
