#pragma once

// Saving what a player changes of their own profile: nickname, e-mail address and avatar number. The values
// arrive checked (server/zone/ProfileChecks.h); the store keeps e-mail addresses unique.

#include <cstdint>
#include <string_view>

#include "server/store/Store.h"

namespace server::store {

enum class ProfileSave : uint8_t { Saved, EmailTaken, NoAccount };

DbResult<ProfileSave> SaveNickname(Store& store, int64_t account, std::string_view nickname);
// Another account's address (compared ignoring case) is refused with EmailTaken.
DbResult<ProfileSave> SaveEmail(Store& store, int64_t account, std::string_view email);
DbResult<ProfileSave> SaveAvatar(Store& store, int64_t account, int avatar);

}  // namespace server::store
