/*
 * Seals and opens sensitive column values, makes files and folders owner-only, and supplies the
 * key that sealing uses. The key from LoadOrCreateKey goes into a FieldCipher, and
 * SealPlainColumns uses that cipher to convert values still stored plain. The "enc1:" prefix tells
 * the two forms apart both in FieldCipher and in the SQL patterns here, so these must change
 * together. A sealing pass that fails partway changes nothing in the database.
 */
#include "server/store/AtRest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace server::store {

namespace {

constexpr std::string_view kSealedPrefix = "enc1:";

std::string Errno() { return std::strerror(errno); }

// The columns that hold the numbers; a row is named by its integer key and, where the table has one, its
// text key.
struct SealedColumn {
    const char* table;
    const char* intKey;
    const char* textKey;  // empty: none
    const char* column;
};
// These names are pasted into the SQL text, since a table or column cannot be a bound parameter,
// so they must stay fixed literals. A missing text key is "" and not null, because
// SealPlainColumns dereferences it.
constexpr SealedColumn kSealedColumns[] = {
    {"kyc", "account_id", "", "pan_number"},
    {"payout_methods", "account_id", "kind", "vpa"},
    {"payout_methods", "account_id", "kind", "account_number"},
    {"withdrawals", "id", "", "destination"},
};

}  // namespace

// Text that already has the prefix would be sealed a second time, and Open removes one layer only,
// so pass plain text. A box of n bytes becomes 5 + 2n characters.
std::string FieldCipher::Seal(std::string_view plain) const {
    if (!key_ || plain.empty()) {
        return std::string(plain);
    }
    const auto box = ludo::crypto::SecretBoxSeal(
        *key_, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
    return std::string(kSealedPrefix) + ludo::crypto::ToHex(box);
}

// The prefix is tested before the key, so a cipher without a key still reads plain values, while a
// sealed one gives nullopt and not its raw text. Bad hex ends the same way.
std::optional<std::string> FieldCipher::Open(std::string_view stored) const {
    if (!IsSealed(stored)) {
        return std::string(stored);
    }
    if (!key_) {
        return std::nullopt;
    }
    auto box = ludo::crypto::FromHex(stored.substr(kSealedPrefix.size()));
    if (!box) {
        return std::nullopt;
    }
    auto plain = ludo::crypto::SecretBoxOpen(*key_, *box);
    if (!plain) {
        return std::nullopt;
    }
    return std::string(plain->begin(), plain->end());
}

// substr stops at the end of a shorter text, so "enc" compares unequal and counts as plain.
bool FieldCipher::IsSealed(std::string_view stored) { return stored.substr(0, kSealedPrefix.size()) == kSealedPrefix; }

gs::Expected<void, std::string> MakePrivateFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        return gs::MakeUnexpected("cannot create " + path + ": " + ec.message());
    }
    // create_directories leaves the mode of an existing folder alone, so it is set here in both
    // cases.
    if (::chmod(path.c_str(), 0700) != 0) {
        return gs::MakeUnexpected("cannot make " + path + " owner-only: " + Errno());
    }
    return {};
}

gs::Expected<void, std::string> MakePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return gs::MakeUnexpected("cannot open " + path + ": " + Errno());
    }
    // The mode given to open counts only when the file is created, so fchmod also tightens one
    // that already exists. Without O_TRUNC its contents stay.
    const int changed = ::fchmod(fd, 0600);
    ::close(fd);
    if (changed != 0) {
        return gs::MakeUnexpected("cannot make " + path + " owner-only: " + Errno());
    }
    return {};
}

gs::Expected<ludo::crypto::SecretKey, std::string> LoadOrCreateKey(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only a missing file leads to a new key. After another error a key may still be there,
        // and values sealed under it would not open with a new one.
        if (errno != ENOENT) {
            return gs::MakeUnexpected("cannot read the key file " + path + ": " + Errno());
        }
        ludo::crypto::SecretKey key{};
        ludo::crypto::RandomBytes(key);
        const std::string text = ludo::crypto::ToHex(key) + "\n";
        // O_EXCL: two servers starting at once never overwrite each other's key.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            return gs::MakeUnexpected("cannot create the key file " + path + ": " + Errno());
        }
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // The key must reach the disk before values are sealed with it, or a crash could leave
        // them without their key.
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        if (!written || !synced) {
            return gs::MakeUnexpected("cannot write the key file " + path);
        }
        return key;
    }
    // A permission bit for group or others refuses the file: 0640 & 077 is 040, while 0600 & 077
    // is 0.
    if ((info.st_mode & 077) != 0) {
        return gs::MakeUnexpected("the key file " + path + " may be read by others; make it owner-only (chmod 600)");
    }
    std::ifstream in(path);
    std::string text;
    in >> text;
    auto bytes = ludo::crypto::FromHex(text);
    if (!bytes || bytes->size() != ludo::crypto::kSecretBoxKeyBytes) {
        return gs::MakeUnexpected("the key file " + path + " does not hold a key (64 hex digits)");
    }
    ludo::crypto::SecretKey key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

DbResult<int> SealPlainColumns(Database& db, const FieldCipher& cipher) {
    if (!cipher.HasKey()) {
        return 0;
    }
    // One transaction covers all the columns, so an early return below also rolls back the columns
    // already sealed.
    Transaction txn(db);
    if (!txn.Began()) {
        return gs::MakeUnexpected(txn.BeginError());
    }
    int sealed = 0;
    for (const SealedColumn& c : kSealedColumns) {
        const std::string column = c.column;
        // A key that does not open what was sealed before is the wrong key: refused before anything is
        // written under it.
        auto check = db.Prepare("SELECT " + column + " FROM " + c.table + " WHERE " + column + " LIKE 'enc1:%'");
        if (!check) {
            return gs::MakeUnexpected(check.Error());
        }
        for (;;) {
            auto row = check->Step();
            if (!row) {
                return gs::MakeUnexpected(row.Error());
            }
            if (!*row) {
                break;
            }
            if (!cipher.Open(check->Text(0))) {
                return gs::MakeUnexpected(
                    DbError{std::string("a sealed value of ") + c.table + "." + column + " does not open under this key"});
            }
        }
        // Without a text key the query selects the literal '', which keeps the value at index 2 in
        // both cases.
        const std::string textKey = *c.textKey ? std::string(c.textKey) : std::string("''");
        auto select = db.Prepare("SELECT " + std::string(c.intKey) + ", " + textKey + ", " + column + " FROM " +
                                 c.table + " WHERE " + column + " != '' AND " + column + " NOT LIKE 'enc1:%'");
        if (!select) {
            return gs::MakeUnexpected(select.Error());
        }
        struct Plain {
            int64_t intKey;
            std::string textKey, value;
        };
        // The rows are collected first, so the updates do not change the table while the select is
        // still walking it.
        std::vector<Plain> plain;
        for (;;) {
            auto row = select->Step();
            if (!row) {
                return gs::MakeUnexpected(row.Error());
            }
            if (!*row) {
                break;
            }
            plain.push_back(Plain{select->Int(0), select->Text(1), select->Text(2)});
        }
        // ?3 is in the text only when there is a text key, and it is bound below under the same
        // condition. For payout_methods this gives account_id = ?1 AND kind = ?3.
        const std::string where = std::string(c.intKey) + " = ?1" + (*c.textKey ? " AND " + textKey + " = ?3" : "");
        for (const Plain& p : plain) {
            auto update = db.Prepare("UPDATE " + std::string(c.table) + " SET " + column + " = ?2 WHERE " + where);
            if (!update) {
                return gs::MakeUnexpected(update.Error());
            }
            update->Bind(1, p.intKey).Bind(2, cipher.Seal(p.value));
            if (*c.textKey) {
                update->Bind(3, p.textKey);
            }
            if (auto ran = update->Run(); !ran) {
                return gs::MakeUnexpected(ran.Error());
            }
            ++sealed;
        }
    }
    if (auto committed = txn.Commit(); !committed) {
        return gs::MakeUnexpected(committed.Error());
    }
    return sealed;
}

}  // namespace server::store
