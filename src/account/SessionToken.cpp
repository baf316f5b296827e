/*
 * Keeps the token in two places, a function-local string and the device store, with memory taking
 * precedence on reading. Remember changes memory only, so a new token reaches the device only if
 * Save follows it.
 */
#include "account/SessionToken.h"

#include "platform/engine/KeyValueStore.h"
#include "util/SessionRecords.h"

namespace {

std::string& Memory() {
    static std::string token;
    return token;
}

engine::KeyValueStore& Store() {
    auto& store = engine::KeyValueStore::Instance();
    store.MarkSecret(StoreKeys::kSessionToken);
    return store;
}

}  // namespace

std::string SessionToken::Current() {
    if (!Memory().empty()) return Memory();
    return Store().GetString(StoreKeys::kSessionToken);
}

void SessionToken::Remember(const std::string& token) {
    Protect();
    if (!token.empty()) Memory() = token;
}

void SessionToken::Save() {
    auto& store = Store();
    // With no token in memory the stored one stays as it is.
    if (!Memory().empty()) store.SetString(StoreKeys::kSessionToken, Memory());
}

void SessionToken::Forget() {
    Memory().clear();
    Store().DeleteKey(StoreKeys::kSessionToken);
}

void SessionToken::ForgetInMemory() {
    Protect();
    Memory().clear();
}

void SessionToken::Protect() { Store(); }
