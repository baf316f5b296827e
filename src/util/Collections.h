#pragma once

#include <algorithm>
#include <charconv>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Helpers over lists and dictionaries: safe reads, small edits and one-line dumps for logs.
namespace CollectionExt {

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
// Owning and callable handles that can be empty.
template <class T>
struct IsNullableHandle : std::false_type {};
template <class T>
struct IsNullableHandle<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsNullableHandle<std::unique_ptr<T, D>> : std::true_type {};
template <class F>
struct IsNullableHandle<std::function<F>> : std::true_type {};
template <class T>
concept Named = requires(const T& t) {
    { t.name() } -> std::convertible_to<std::string>;
};
template <class T>
concept Streamable = requires(std::ostream& os, const T& t) {
    os << t;
};
}  // namespace detail

// An entry that stands for "nothing": a null pointer or an empty optional.
template <class T>
bool IsMissing(const T& item) {
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T> || detail::IsNullableHandle<T>::value) {
        return item == nullptr;
    } else if constexpr (detail::IsOptional<T>::value) {
        return !item.has_value();
    } else {
        return false;
    }
}

// The text of one item for dumps: "NULL" for a missing one, the name of a named object.
template <class T>
std::string ToText(const T& item) {
    if (IsMissing(item)) return "NULL";
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(item));
    } else if constexpr (std::is_same_v<T, bool>) {
        return item ? "true" : "false";
    } else if constexpr (std::is_arithmetic_v<T>) {
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, item);
        return std::string(buffer, r.ptr);
    } else if constexpr (detail::IsOptional<T>::value) {
        return ToText(*item);
    } else if constexpr (std::is_pointer_v<T> || detail::IsNullableHandle<T>::value) {
        if constexpr (requires { *item; }) {
            return ToText(*item);
        } else {
            return "function";
        }
    } else if constexpr (detail::Named<T>) {
        return std::string(item.name());
    } else if constexpr (detail::Streamable<T>) {
        std::ostringstream os;
        os << item;
        return os.str();
    } else {
        return "?";
    }
}

// The item at `index`, or a default value when the index is out of range.
template <class T>
T GetSafe(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return T{};
    return list[static_cast<std::size_t>(index)];
}

template <class Map, class K, class V>
void SetOrAdd(Map& dictionary, const K& key, V&& value) {
    dictionary.insert_or_assign(key, std::forward<V>(value));
}

// `length` items from `start`, cut to what the list holds.
template <class T>
std::vector<T> SubArray(const std::vector<T>& items, int start, int length) {
    const std::size_t from = static_cast<std::size_t>(std::clamp(start, 0, static_cast<int>(items.size())));
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)), items.size() - from);
    return std::vector<T>(items.begin() + static_cast<std::ptrdiff_t>(from),
                          items.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Moves every item `offset` places toward the end (negative: toward the start); items that
// fall off one end come back at the other.
template <class T>
void ShiftElements(std::vector<T>& items, int offset) {
    if (items.empty()) return;
    const int n = static_cast<int>(items.size());
    const int k = ((offset % n) + n) % n;
    std::rotate(items.rbegin(), items.rbegin() + k, items.rend());
}

// The index of the first equal item, -1 when there is none.
template <class T, class U>
int IndexOf(const std::vector<T>& items, const U& item) {
    const auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

template <class T, class U>
bool HasItem(const std::vector<T>& items, const U& item) {
    return IndexOf(items, item) >= 0;
}

template <class T, class U>
bool Contains(const std::vector<T>& items, const U& item) {
    return IndexOf(items, item) >= 0;
}

// The last item, or a default value for an empty list.
template <class T>
T GetLast(const std::vector<T>& items) {
    return items.empty() ? T{} : items.back();
}

// The indexes of the items in ascending order of the items (equal items keep their order).
template <class T>
std::vector<int> SortedIndexes(const std::vector<T>& items) {
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&items](int a, int b) {
        return items[static_cast<std::size_t>(a)] < items[static_cast<std::size_t>(b)];
    });
    return order;
}

template <class T>
T GetSum(const std::vector<T>& items) {
    return std::accumulate(items.begin(), items.end(), T{});
}

template <class T>
std::vector<std::string> ToStringArray(const std::vector<T>& items) {
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const T& item : items) out.push_back(ToText(item));
    return out;
}

template <class Collection, class Action>
void ForEachItem(Collection& items, Action action) {
    for (auto& item : items) action(item);
}

// Calls `action` on each item that is not missing; the length is read again after each call,
// so the action may add or remove items.
template <class T, class Action>
void ForEachSafe(std::vector<T>& items, Action action) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (IsMissing(items[i])) continue;
        T item = items[i];
        action(item);
    }
}

// Each item followed by a line break, "NULL" for a missing one.
template <class Collection>
std::string GetDump(const Collection& items) {
    std::string out;
    for (const auto& item : items) {
        out += ToText(item);
        out += '\n';
    }
    return out;
}

// `prefix`, the items with `separator` between them, `suffix`.
template <class Collection>
std::string GetDumpFormatted(const Collection& items, std::string_view separator, std::string_view prefix = "",
                             std::string_view suffix = "") {
    std::string out(prefix);
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += separator;
        out += ToText(item);
        first = false;
    }
    out += suffix;
    return out;
}

// "[a,b,c]".
template <class Collection>
std::string GetDumpSL(const Collection& items) {
    return GetDumpFormatted(items, ",", "[", "]");
}

// Each key and value separated by a space, one entry per line.
template <class K, class V, class... Rest>
std::string GetDump(const std::map<K, V, Rest...>& dictionary) {
    std::string out;
    for (const auto& [key, value] : dictionary) out += ToText(key) + " " + ToText(value) + "\n";
    return out;
}

template <class K, class V, class... Rest>
std::string GetDump(const std::unordered_map<K, V, Rest...>& dictionary) {
    std::string out;
    for (const auto& [key, value] : dictionary) out += ToText(key) + " " + ToText(value) + "\n";
    return out;
}

}  // namespace CollectionExt

// A dictionary over two keys (a dictionary of dictionaries).
template <class K1, class K2, class V>
class MultiKeyDictionary {
  public:
    // The value under both keys, made (default) when missing.
    V& operator()(const K1& key1, const K2& key2) { return entries_[key1][key2]; }
    bool ContainsKey(const K1& key1, const K2& key2) const {
        const auto outer = entries_.find(key1);
        return outer != entries_.end() && outer->second.contains(key2);
    }
    // False when there was no such entry.
    bool Remove(const K1& key1, const K2& key2) {
        const auto outer = entries_.find(key1);
        if (outer == entries_.end() || !outer->second.erase(key2)) return false;
        if (outer->second.empty()) entries_.erase(outer);
        return true;
    }
    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& [key, inner] : entries_) n += inner.size();
        return n;
    }
    const std::map<K1, std::map<K2, V>>& entries() const { return entries_; }

  private:
    std::map<K1, std::map<K2, V>> entries_;
};
