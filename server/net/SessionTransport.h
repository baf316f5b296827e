#pragma once

// The far end of a session that has no socket of its own: a player whose connection is held by another
// node of a cluster, its frames carried over the bus. Such a session is handled exactly as any other (the
// handshake, the login with its token, the rate limit, the idle timeout); only the bytes travel elsewhere:
// what it is sent goes to Write, what it receives is handed to Session::Receive.

#include <span>

#include "server/net/SharedBytes.h"

namespace server::net {

class SessionTransport {
  public:
    virtual ~SessionTransport() = default;
    // On the session's lane thread, once per turn of it: the frames sent to the session since the last call,
    // in order, as encoded (a broadcast's bytes are shared, not copied).
    virtual void Write(std::span<const SharedBytes> frames) = 0;
    // Once, on the session's lane thread: the session has ended (after its last frame went to Write when it
    // closed gracefully).
    virtual void Closed() = 0;
};

}  // namespace server::net
