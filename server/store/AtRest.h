#pragma once

// Data at rest: owner-only files and folders, the store's key file, and the sealing of the columns that
// must not be readable from a copy of the database (full PAN, bank account numbers, UPI ids). A sealed
// value is "enc1:" followed by the hex of a secretbox (nonce, ciphertext, tag) under the key; a value
// without that prefix is one written before sealing existed and is read as it is (and sealed by
// SealPlainColumns at the next start), so nothing stored becomes unreadable.

#include <optional>
#include <string>
#include <string_view>

#include "common/ludo/Crypto.h"
#include "platform/gameserver/Expected.h"
#include "server/store/Database.h"

namespace server::store {

class FieldCipher {
  public:
    FieldCipher() = default;
    explicit FieldCipher(const ludo::crypto::SecretKey& key) : key_(key) {}

    bool HasKey() const { return key_.has_value(); }
    // The sealed form of `plain`; an empty text stays empty (nothing to hide). Without a key: `plain`.
    std::string Seal(std::string_view plain) const;
    // The plain text of a stored value: a sealed one opened, an unsealed one as it is; nullopt when a
    // sealed value does not open under the key (a wrong key file, or a changed row).
    std::optional<std::string> Open(std::string_view stored) const;
    // Open, or empty when it does not open.
    std::string OpenOrEmpty(std::string_view stored) const { return Open(stored).value_or(""); }
    static bool IsSealed(std::string_view stored);

  private:
    std::optional<ludo::crypto::SecretKey> key_;
};

// Makes the folder (and missing parents) owner-only (0700), creating it when missing.
gs::Expected<void, std::string> MakePrivateFolder(const std::string& path);
// Makes an existing file owner-only (0600), or creates it empty with that mode.
gs::Expected<void, std::string> MakePrivateFile(const std::string& path);

// Reads the key file, or creates it (owner-only, 32 random bytes as hex) when it does not exist. A key
// file that others may read, or that holds no key, is refused with the reason.
gs::Expected<ludo::crypto::SecretKey, std::string> LoadOrCreateKey(const std::string& path);

// Seals every value of the sensitive columns that is still plain; returns how many were sealed.
DbResult<int> SealPlainColumns(Database& db, const FieldCipher& cipher);

}  // namespace server::store
