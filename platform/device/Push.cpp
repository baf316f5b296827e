/*
 * Acts as a push client without a remote service: it keeps a random token in a file and sends its
 * answers and events through Later, which waits one frame, or runs the work at once when there is
 * no engine. Status, listeners and the announcement flag share one process-wide state. The token
 * is not cached there but read from its file when needed, so it follows the current data folder.
 */
#include "platform/device/Push.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"

namespace device {
namespace {

struct PushState {
    Push::DependencyStatus status = Push::DependencyStatus::Available;
    engine::Event<std::string> tokenReceived;
    engine::Event<Push::Message> messageReceived;
    bool announced = false;  // the token was announced to the first listener
};

PushState& State() {
    static PushState s;
    return s;
}

std::string TokenPath() { return engine::Application::persistentDataPath() + "/" + Push::kTokenFileName; }

std::string MakeToken() {
    std::random_device rd;
    static const char* kHex = "0123456789abcdef";
    std::string token = "dsk:";
    // Each digit takes four random bits, giving 68 characters with the prefix. None is white
    // space, so StoredToken's >> reads the token back whole.
    for (int i = 0; i < 64; ++i) token += kHex[rd() & 0xF];
    return token;
}

void WriteToken(const std::string& token) {
    const std::string path = TokenPath();
    {
        // The enclosing block closes the file, and so flushes it, before its permissions are set.
        std::ofstream out(path, std::ios::trunc);
        out << token << '\n';
        if (!out) engine::Log::Warning("push: cannot keep the token in " + path);
    }
    // Passing an error code keeps a failed permission change from throwing; the token stays
    // usable.
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
}

// Runs `fn` in the next frame of the current engine (at once when no engine runs).
engine::Routine NextFrameThen(std::function<void()> fn) {
    // The by-value parameter lives in the coroutine's frame, so the function is still there after
    // the wait.
    co_await engine::NextFrame();
    fn();
}

void Later(std::function<void()> fn) {
    if (auto* e = engine::Engine::Current()) {
        e->scheduler().Start(NextFrameThen(std::move(fn)), nullptr);
    } else {
        fn();
    }
}

}  // namespace

const char* ToString(Push::DependencyStatus status) {
    switch (status) {
        case Push::DependencyStatus::Available:
            return "Available";
        case Push::DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case Push::DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case Push::DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

std::string Push::StoredToken() {
    std::string token;
    // A missing file and an empty one both leave the token empty, which leads to a new one.
    std::ifstream(TokenPath()) >> token;
    if (token.empty()) {
        token = MakeToken();
        WriteToken(token);
    }
    return token;
}

void Push::CheckDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // Read at the time of the call, so a later SetDependencyStatus does not alter an answer
    // already on its way.
    const DependencyStatus status = State().status;
    Later([done = std::move(done), status] {
        if (done) done(status);
    });
}

std::shared_ptr<Push::TokenRequest> Push::GetTokenAsync() {
    auto request = std::make_shared<TokenRequest>();
    Later([request] {
        // The result is set before the flag, so a completed request has its token. The captured
        // pointer keeps the request alive even if the caller drops it.
        request->result = StoredToken();
        request->isCompleted = true;
    });
    return request;
}

int Push::AddTokenReceivedListener(std::function<void(const std::string&)> listener) {
    const int id = State().tokenReceived.AddListener([fn = std::move(listener)](std::string t) { fn(t); });
    if (!State().announced) {
        // Set before the announcement runs, so a second listener added in the same frame shares
        // that one event instead of causing another. Listeners added after it hear only of
        // refreshes.
        State().announced = true;
        Later([] { State().tokenReceived.Invoke(StoredToken()); });
    }
    return id;
}

void Push::RemoveTokenReceivedListener(int id) { State().tokenReceived.RemoveListener(id); }

int Push::AddMessageReceivedListener(std::function<void(const Message&)> listener) {
    return State().messageReceived.AddListener([fn = std::move(listener)](Message m) { fn(m); });
}

void Push::RemoveMessageReceivedListener(int id) { State().messageReceived.RemoveListener(id); }

void Push::SetDependencyStatus(DependencyStatus status) { State().status = status; }

void Push::DeliverMessage(Message message) {
    // Listeners are looked up when the event is raised, so one added before then still gets the
    // message.
    Later([message = std::move(message)] { State().messageReceived.Invoke(message); });
}

void Push::RefreshToken() {
    const std::string token = MakeToken();
    WriteToken(token);
    Later([token] { State().tokenReceived.Invoke(token); });
}

// The token file is left alone, so the same token is announced again to the next first listener.
void Push::ResetForTests() {
    State().tokenReceived.RemoveAllListeners();
    State().messageReceived.RemoveAllListeners();
    State().announced = false;
    State().status = DependencyStatus::Available;
}

}  // namespace device
