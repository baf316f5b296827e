#pragma once

// The network core's limits and timings, taken from the server's settings.

#include <cstddef>
#include <cstdint>
#include <string>

namespace server::net {

struct NetConfig {
    std::string serverName = "ludo-server 0.1";
    uint32_t maxFrame = 1048576;
    int idleTimeoutSeconds = 600;
    int handshakeTimeoutSeconds = 10;
    // A client whose unsent frames pile up beyond this is dropped rather than holding memory.
    size_t maxOutboundBytes = 4 * 1024 * 1024;
    // Token bucket per connection: frames per second and the burst above it.
    double messagesPerSecond = 40;
    double burst = 80;
    // Refused frames within one second after which the client is dropped with "kick".
    int kickAfterRefused = 400;
    int maxUserVariables = 64;
    size_t maxMessageLength = 1000;
    // What one session may publish to the users it shares rooms with, in bytes as encoded (key included):
    // one user variable, a user's variables in all, one entry and the whole of a public message's
    // parameters, and a budget per second (with its burst) for variables and messages together.
    size_t maxVariableBytes = 4096;
    size_t maxVariablesBytes = 32768;
    size_t maxMessageParamBytes = 4096;
    size_t maxMessageParamsBytes = 32768;
    double publishBytesPerSecond = 16384;
    double publishBurstBytes = 65536;
    // Public messages (table chat, emoji) one user may send, however small: a budget per second with its
    // burst, so that nobody can fill the screens of a table with bubbles.
    double publishMessagesPerSecond = 2;
    double publishMessageBurst = 6;
    // Largest frame body of a connection not signed in to an account (anonymous sessions included).
    uint32_t maxFrameBeforeLogin = 16384;
    // A frame must arrive whole within this time after its first byte.
    int frameTimeoutSeconds = 10;
    // Live connections from one remote address; 0 is no cap.
    int maxConnectionsPerAddress = 64;
    int roomTickMilliseconds = 250;
    // How long a closing connection may take to flush its last frames before it is cut.
    int closeGraceMilliseconds = 2000;
    // 0: a connection's queued frames go out at the end of its thread's turn; more: at most one send per
    // connection per this many microseconds (more frames per send under load, at that much latency).
    int flushMicroseconds = 0;
};

}  // namespace server::net
