#pragma once

#include <string>

// The session token of the signed-in account. The server issues a new random token with every
// successful sign-in answer (key "tk"); the client keeps it in memory and, when the account is
// remembered on the device (the store holds "username"), in the device store under "tk", an
// entry marked secret (shown as "***", never logged). Every zone login under an account name
// sends it as the password, reconnection logins included, and the automatic sign-in "l" sends it
// as "p":
//
//     ServerLink::Login(UserStats::userDetail->username, SessionToken::Current(), GameStats::zone, ...);
class SessionToken {
  public:
    // The token in memory, else the one in the device store; empty when there is none.
    static std::string Current();
    // Keeps a token from a sign-in answer in memory (an empty token is ignored).
    static void Remember(const std::string& token);
    // Writes the token in memory to the device store (nothing when there is none).
    static void Save();
    // Drops the token from memory and from the device store.
    static void Forget();
    // Drops the token from memory only (the store no longer holds the account, e.g. after logout).
    static void ForgetInMemory();
    // Marks the store entry as a secret; every function here does it too.
    static void Protect();
};
