#pragma once

// The store's schema as an ordered list of migrations; a new version appends a step, never edits one.

#include <span>
#include <string_view>

namespace server::store {

std::span<const std::string_view> Migrations();

}  // namespace server::store
