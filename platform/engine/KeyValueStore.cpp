/*
 * Keeps typed values in memory and persists them as one JSON object. Open fills the map from the
 * file, setters and deletions touch only the map and mark it dirty, and Save writes the whole map
 * back if it is dirty. Each entry carries a type tag beside its value, which keeps ints and floats
 * apart across a restart.
 */
#include "platform/engine/KeyValueStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Log.h"

namespace engine {

KeyValueStore& KeyValueStore::Instance() {
    static KeyValueStore store;
    return store;
}

bool KeyValueStore::Open(const std::string& path, std::string* error) {
    // Kept even when the file turns out damaged, so a Save after the next change replaces that
    // file.
    path_ = path;
    entries_.clear();
    dirty_ = false;
    std::ifstream in(path);
    if (!in) return true;  // a first start has no file yet
    std::stringstream buf;
    buf << in.rdbuf();
    // With exceptions turned off by the last argument, bad text yields a discarded value.
    auto doc = nlohmann::json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = "the store file " + path + " is damaged; starting empty";
        Log::Warning("the store file " + path + " is damaged; starting empty");
        return false;
    }
    for (auto& [key, v] : doc.items()) {
        // Malformed entries and unknown tags are skipped one by one; the rest still loads.
        if (!v.is_object() || !v.contains("t") || !v.contains("v")) continue;
        const std::string t = v["t"].is_string() ? v["t"].get<std::string>() : "";
        if (t == "i" && v["v"].is_number_integer())
            entries_[key] = v["v"].get<int>();
        else if (t == "f" && v["v"].is_number())
            entries_[key] = v["v"].get<float>();
        else if (t == "s" && v["v"].is_string())
            entries_[key] = v["v"].get<std::string>();
    }
    return true;
}

void KeyValueStore::SetInt(const std::string& key, int value) {
    entries_[key] = value;
    dirty_ = true;
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
    entries_[key] = value;
    dirty_ = true;
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    entries_[key] = value;
    dirty_ = true;
}

int KeyValueStore::GetInt(const std::string& key, int fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    // No conversion between types: a key set with SetFloat gives the fallback here.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

float KeyValueStore::GetFloat(const std::string& key, float fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

bool KeyValueStore::HasKey(const std::string& key) const { return entries_.contains(key); }

void KeyValueStore::DeleteKey(const std::string& key) {
    // Deleting an absent key causes no write.
    if (entries_.erase(key) > 0) dirty_ = true;
}

void KeyValueStore::DeleteAll() {
    entries_.clear();
    dirty_ = true;
}

bool KeyValueStore::Save(std::string* error) {
    if (!dirty_) return true;
    // Without a path the store lives in memory only, and saving counts as done.
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : entries_) {
        if (auto* i = std::get_if<int>(&value))
            doc[key] = {{"t", "i"}, {"v", *i}};
        else if (auto* f = std::get_if<float>(&value))
            doc[key] = {{"t", "f"}, {"v", *f}};
        else
            doc[key] = {{"t", "s"}, {"v", std::get<std::string>(value)}};
    }
    const std::string text = doc.dump(1);
    // The text goes to a neighbouring file that is then renamed over the old one, so a failed
    // write leaves the old store intact. dirty_ also stays set, and the next Save tries again.
    const std::string tmp = path_ + ".tmp";
    auto fail = [&](const std::string& what) {
        const std::string msg = "cannot write the store " + path_ + ": " + what + " (" + std::strerror(errno) + ")";
        if (error) *error = msg;
        Log::Error(msg);
        return false;
    };
    // The mode applies only when open creates the file; fchmod also covers a leftover temporary
    // one.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("open");
    ::fchmod(fd, 0600);
    std::size_t done = 0;
    while (done < text.size()) {
        // write may accept fewer bytes than asked, so the loop continues from `done`.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return fail("write");
        }
        done += static_cast<std::size_t>(n);
    }
    // Synced before the rename, so that the final name does not come to refer to data still
    // unwritten at a crash.
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("sync");
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path_.c_str()) != 0) return fail("rename");
    dirty_ = false;
    return true;
}

}  // namespace engine
