#pragma once

#include <map>
#include <set>
#include <string>
#include <variant>

namespace engine {

// The device key-value store: int, float and string entries kept in the data folder.
// Changes are written at the end of the frame in which they happen (and by Save), through a
// temporary file and a rename, so that a crash leaves either the old or the new file. The file
// is readable by its owner only, because some entries (session tokens) are secrets.
class KeyValueStore {
  public:
    using Value = std::variant<int, float, std::string>;

    // The store of the running app (a memory-only one until Open is called).
    static KeyValueStore& Instance();

    // Reads the store from `path` (missing: empty). False with a reason if the file is unreadable.
    bool Open(const std::string& path, std::string* error = nullptr);
    const std::string& path() const { return path_; }

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    // The stored value, or `fallback` when the key is missing or holds another type.
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Keys whose values the automation interface and dumps show as "***".
    void MarkSecret(const std::string& key) { secrets_.insert(key); }
    bool IsSecret(const std::string& key) const { return secrets_.contains(key); }
    const std::map<std::string, Value>& entries() const { return entries_; }

    // Writes pending changes now. False with a reason on failure (the changes stay pending).
    bool Save(std::string* error = nullptr);
    bool dirty() const { return dirty_; }

  private:
    std::map<std::string, Value> entries_;
    std::set<std::string> secrets_;
    std::string path_;
    bool dirty_ = false;
};

}  // namespace engine
