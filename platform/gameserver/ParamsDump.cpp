/*
 * Turns a parameter object into indented log text by walking it recursively. Object writes one
 * line for each entry and either masks the value or passes it to Value, whose visit picks the
 * Write overload for the stored type. Nested objects come back to Object through Entries, with the
 * key they are stored under as their scope, so the masking rules hold at any depth. Output is only
 * ever appended to the string the caller supplied.
 */
#include "platform/gameserver/ParamsDump.h"

#include <algorithm>
#include <charconv>

namespace gs {

namespace {

constexpr std::string_view kMask = "***";
constexpr std::string_view kIndentStep = "    ";

// Holds references only: the Redaction and the output string must outlive it. Every use here is a
// temporary that ends with its statement.
class Dumper {
  public:
    Dumper(const Redaction& redaction, std::string& out) : redaction_(redaction), out_(out) {}

    void Object(const Params& object, std::string_view scope, const std::string& indent) {
        for (const Entry& e : object) {
            out_ += indent;
            out_ += '[';
            out_ += TypeName(TypeOf(e.value));
            out_ += "] ";
            out_ += e.key;
            out_ += ": ";
            // The check comes before the value is visited, so a masked object or array is replaced
            // as a whole and nothing below it is printed. Its type and key still show.
            if (IsSecret(e.key, scope)) {
                out_ += kMask;
            } else {
                Value(e.value, e.key, indent);
            }
            out_ += '\n';
        }
    }

    // `name` is the key the value is stored under; it is the scope of nested objects.
    void Value(const gs::Value& value, std::string_view name, const std::string& indent) {
        std::visit([&](const auto& v) { Write(v, name, indent); }, value);
    }

  private:
    bool IsSecret(std::string_view key, std::string_view scope) const {
        if (std::find(redaction_.keys.begin(), redaction_.keys.end(), key) != redaction_.keys.end()) {
            return true;
        }
        // Both halves of a rule must match: with {"l", "p"}, a key "p" is masked directly inside
        // "l" but printed inside an object nested deeper under another key.
        return std::any_of(redaction_.keysInside.begin(), redaction_.keysInside.end(),
                           [&](const auto& rule) { return rule.first == scope && rule.second == key; });
    }

    template <class T>
    void Number(T value) {
        // 32 characters are enough for every type passed in: an int64_t needs at most 20 and the
        // shortest exact form of a double at most 24, so the result needs no error check.
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
        out_.append(buffer, result.ptr);
    }

    void Write(Null, std::string_view, const std::string&) { out_ += "null"; }
    void Write(bool b, std::string_view, const std::string&) { out_ += b ? "true" : "false"; }
    void Write(int8_t v, std::string_view, const std::string&) { Number(static_cast<int>(v)); }
    void Write(int16_t v, std::string_view, const std::string&) { Number(v); }
    void Write(int32_t v, std::string_view, const std::string&) { Number(v); }
    void Write(int64_t v, std::string_view, const std::string&) { Number(v); }
    void Write(float v, std::string_view, const std::string&) { Number(v); }
    void Write(double v, std::string_view, const std::string&) { Number(v); }
    void Write(const std::string& s, std::string_view, const std::string&) { out_ += s; }

    // Entries of a nested object, each on a line of its own at `indent`, without the last line break.
    void Entries(const Params& object, std::string_view name, const std::string& indent) {
        // A buffer of its own lets the final line break be dropped, since the enclosing Object
        // adds one after the value. An empty object leaves the buffer empty and adds nothing, not
        // even a break.
        std::string nested;
        Dumper(redaction_, nested).Object(object, name, indent);
        if (!nested.empty()) {
            nested.pop_back();
            out_ += '\n';
            out_ += nested;
        }
    }

    void Write(const Params& object, std::string_view name, const std::string& indent) {
        Entries(object, name, indent + std::string(kIndentStep));
    }

    // Being no template, this overload wins over the generic vector one below. Each element is
    // scoped by the array's key, so keysInside rules apply within every element.
    void Write(const std::vector<Params>& objects, std::string_view name, const std::string& indent) {
        const std::string inner = indent + std::string(kIndentStep);
        for (const Params& object : objects) {
            out_ += '\n';
            out_ += indent;
            out_ += '{';
            Entries(object, name, inner);
            out_ += '\n';
            out_ += indent;
            out_ += '}';
        }
    }

    template <class T>
    void Write(const std::vector<T>& items, std::string_view name, const std::string& indent) {
        for (const auto& item : items) {
            out_ += '\n';
            out_ += indent;
            // std::vector<bool> may yield a proxy instead of a bool, and the cast makes sure the
            // bool overload is chosen.
            if constexpr (std::is_same_v<T, bool>) {
                Write(static_cast<bool>(item), name, indent);
            } else {
                Write(item, name, indent);
            }
        }
    }

    const Redaction& redaction_;
    std::string& out_;
};

}  // namespace

const Redaction& Redaction::Default() {
    static const Redaction redaction{{"pw", "otp", "tk", "ftkn", "num"}, {{"l", "p"}}};
    return redaction;
}

const Redaction& Redaction::None() {
    static const Redaction redaction;
    return redaction;
}

std::string Dump(const Params& object, const Redaction& redaction, std::string_view scope) {
    std::string out;
    Dumper(redaction, out).Object(object, scope, std::string());
    return out;
}

std::string ValueText(const Value& value, const Redaction& redaction) {
    std::string out;
    // No key is known here, so the value itself is never masked; keys inside it still are.
    Dumper(redaction, out).Value(value, std::string_view(), std::string());
    return out;
}

}  // namespace gs
