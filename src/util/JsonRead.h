#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// Reading JSON records by field name: a key that is missing, null or of another type leaves the
// field as it is (its default in a fresh record); keys a record does not read are ignored.
namespace json_read {

inline const nlohmann::json* Find(const nlohmann::json& j, std::string_view key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

inline void Field(const nlohmann::json& j, std::string_view key, std::string& out) {
    if (auto* v = Find(j, key); v && v->is_string()) out = v->get<std::string>();
}
inline void Field(const nlohmann::json& j, std::string_view key, bool& out) {
    if (auto* v = Find(j, key); v && v->is_boolean()) out = v->get<bool>();
}
inline void Field(const nlohmann::json& j, std::string_view key, int& out) {
    if (auto* v = Find(j, key); v && v->is_number_integer()) out = v->get<int>();
}
inline void Field(const nlohmann::json& j, std::string_view key, long long& out) {
    if (auto* v = Find(j, key); v && v->is_number_integer()) out = v->get<long long>();
}
inline void Field(const nlohmann::json& j, std::string_view key, double& out) {
    if (auto* v = Find(j, key); v && v->is_number()) out = v->get<double>();
}
inline void Field(const nlohmann::json& j, std::string_view key, std::vector<std::string>& out) {
    auto* v = Find(j, key);
    if (!v || !v->is_array()) return;
    out.clear();
    for (auto& e : *v) out.push_back(e.is_string() ? e.get<std::string>() : e.dump());
}

// Parses text into a JSON value; a discarded value (is_discarded) when the text is not JSON.
inline nlohmann::json Parse(std::string_view text) { return nlohmann::json::parse(text, nullptr, false); }

}  // namespace json_read
