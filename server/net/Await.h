#pragma once

// The completion token that turns an asio operation into an awaitable returning (error_code, results...)
// instead of throwing, so that an expected failure (a closed socket, a cancelled timer) is a value.

#include <asio/experimental/as_tuple.hpp>
#include <asio/use_awaitable.hpp>

namespace server::net {

inline constexpr auto kAsTuple = asio::experimental::as_tuple(asio::use_awaitable);

}  // namespace server::net
