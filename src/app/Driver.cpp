/*
 * Drives the app from a stream of JSON requests, one per line, and writes one JSON answer line for
 * each. Run reads a line, HandleLine parses it, Handle picks the command by name, and a
 * RequestError thrown while it is carried out becomes an answer with "ok" false. Commands that act
 * on the scene run frames through the frame function given to the constructor; no frame runs
 * between requests. Once a frame or the quit command sets finished_, the loop ends after the
 * current answer.
 */
#include "app/Driver.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <stdexcept>
#include <thread>

#include "app/DriverQuery.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Toggle.h"

namespace app {
namespace {

using json = nlohmann::ordered_json;
constexpr double kFrameSeconds = 1.0 / 60;

// A request that cannot be carried out; its text becomes the answer's "error".
struct RequestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

json Ok() { return json{{"ok", true}}; }
json Fail(const std::string& error) { return json{{"ok", false}, {"error", error}}; }

driver::Target TargetOf(const json& req) {
    driver::Target target;
    std::string error;
    if (!driver::ParseTarget(req.contains("target") ? req["target"] : json(), target, &error))
        throw RequestError(error);
    return target;
}

// An absent key gives the fallback; a present one must be a finite number of at least 0, so a bad
// value is refused rather than replaced.
double NumberOr(const json& req, const char* key, double fallback) {
    if (!req.contains(key)) return fallback;
    if (!req[key].is_number()) throw RequestError(std::string("\"") + key + "\" must be a number");
    const double v = req[key].get<double>();
    if (!std::isfinite(v) || v < 0) throw RequestError(std::string("\"") + key + "\" must not be negative");
    return v;
}

bool BoolField(const json& req, const char* key) {
    if (!req.contains(key) || !req[key].is_boolean())
        throw RequestError(std::string("\"") + key + "\" must be true or false");
    return req[key].get<bool>();
}

std::string StringField(const json& req, const char* key) {
    if (!req.contains(key) || !req[key].is_string())
        throw RequestError(std::string("\"") + key + "\" must be a string");
    return req[key].get<std::string>();
}

// The control of type T on the first visible match, usable by a person right now.
template <class T>
T* UsableControl(const engine::Engine& engine, const json& req, const char* what) {
    // The checks go from a visible match to the control on it and then to whether it accepts
    // input, and each failure throws its own text. The result holds for this moment only: a frame
    // may destroy the control, which is why the queued actions ask StillThere first.
    std::string error;
    engine::GameObject* object = driver::FirstVisibleMatch(engine, TargetOf(req), &error);
    if (!object) throw RequestError(error);
    T* control = object->GetComponent<T>();
    if (!control) throw RequestError(std::string("not ") + what);
    if (!control->isActiveAndEnabled() || !control->IsInteractable() || !driver::GroupsAllowInput(*object))
        throw RequestError("not interactable");
    return control;
}

// Whether `component` is still attached to a live object (it may have gone since it was found).
bool StillThere(engine::Component* component, engine::GameObject* object) {
    // IsAlive is asked before the object is dereferenced, and the component pointer is only
    // compared by address, so a control that has gone is not read.
    if (!engine::GameObject::IsAlive(object) || object->destroyed()) return false;
    for (auto& c : object->components())
        if (c.get() == component) return !c->destroyed();
    return false;
}

// The action is taken by value so that it lives in the coroutine's own frame across the wait; a
// reference to a caller's temporary would dangle by then.
engine::Routine RunInNextFrame(std::function<void()> action) {
    co_await engine::NextFrame();
    action();
}

}  // namespace

Driver::Driver(engine::Engine& engine, FrameFn frame, std::string analyticsFile)
    : engine_(engine), frame_(std::move(frame)), analyticsFile_(std::move(analyticsFile)) {}

json Driver::HandleLine(std::string_view line) {
    json request;
    try {
        request = json::parse(line);
    } catch (const json::parse_error& e) {
        return Fail(std::string("bad JSON: ") + e.what());
    }
    return Handle(request);
}

json Driver::Handle(const json& req) {
    if (!req.is_object()) return Fail("a request is a JSON object");
    if (!req.contains("cmd") || !req["cmd"].is_string()) return Fail("missing \"cmd\"");
    const std::string cmd = req["cmd"].get<std::string>();
    // Catching std::exception covers RequestError and the JSON library's own errors alike, so one
    // bad request costs an error answer and the loop goes on.
    try {
        if (cmd == "scene") return json{{"ok", true}, {"scene", engine_.activeSceneName()}};
        if (cmd == "tree") return Tree();
        if (cmd == "find") return Find(req);
        if (cmd == "tap") return Tap(req);
        if (cmd == "type") return Type(req);
        if (cmd == "toggle") return SetToggle(req);
        if (cmd == "select") return Select(req);
        if (cmd == "key") return Key(req);
        if (cmd == "step") return Step(req);
        if (cmd == "wait") return Wait(req);
        if (cmd == "pause" || cmd == "resume") {
            engine_.SetPaused(cmd == "pause");
            return Ok();
        }
        if (cmd == "focus") {
            engine_.SetFocused(BoolField(req, "on"));
            return Ok();
        }
        if (cmd == "store") return Store();
        if (cmd == "log") return LogLines(req);
        if (cmd == "links") return Links();
        if (cmd == "events") return Events();
        if (cmd == "screenshot") return Screenshot(req);
        if (cmd == "quit") return Quit();
        return Fail("unknown command \"" + cmd + "\"");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

json Driver::Tree() const {
    json objects = json::array();
    for (auto* o : driver::ObjectsInDrawingOrder(engine_)) objects.push_back(driver::DescribeObject(*o));
    return json{{"ok", true}, {"objects", std::move(objects)}};
}

json Driver::Find(const json& req) const {
    json objects = json::array();
    for (auto* o : driver::FindTargets(engine_, TargetOf(req))) objects.push_back(driver::DescribeObject(*o));
    return json{{"ok", true}, {"objects", std::move(objects)}};
}

json Driver::Tap(const json& req) {
    const driver::TapTarget tap = driver::ResolveTap(engine_, TargetOf(req));
    if (!tap.handler) {
        json answer = Fail(tap.error);
        if (!tap.by.empty()) answer["by"] = tap.by;
        return answer;
    }
    // A finger goes down and up at that point in the next frame; the engine's input does the rest
    // (press feedback, the click, the keyboard focus).
    engine_.input().QueueTap(tap.point);
    Frame(kFrameSeconds);
    return Ok();
}

json Driver::Type(const json& req) {
    auto* field = UsableControl<engine::InputField>(engine_, req, "an input field");
    const std::string text = StringField(req, "text");
    engine::GameObject* owner = field->gameObject();
    FrameWith([field, owner, text] {
        if (!StillThere(field, owner)) return;
        const std::string before = field->text();
        field->SetText(text);
        // Typing raises the change even when the result equals what was there.
        if (field->text() == before) field->onValueChanged.Invoke(field->text());
        // An unfocused field has no focus to give up, so its end-of-edit event is raised by hand.
        if (field->isFocused())
            field->DeactivateInputField();
        else
            field->onEndEdit.Invoke(field->text());
    });
    return Ok();
}

json Driver::SetToggle(const json& req) {
    auto* toggle = UsableControl<engine::Toggle>(engine_, req, "a toggle");
    const bool on = BoolField(req, "on");
    engine::GameObject* owner = toggle->gameObject();
    FrameWith([toggle, owner, on] {
        if (StillThere(toggle, owner)) toggle->SetIsOn(on);
    });
    // The frame has run by now: a live toggle reports the state it really has, which may differ
    // from the request if something set it back; a toggle that has gone gives the requested value.
    return json{{"ok", true}, {"on", StillThere(toggle, owner) ? toggle->isOn() : on}};
}

json Driver::Select(const json& req) {
    auto* dropdown = UsableControl<engine::Dropdown>(engine_, req, "a drop-down");
    if (!req.contains("index") || !req["index"].is_number_integer()) throw RequestError("\"index\" must be an integer");
    const long long index = req["index"].get<long long>();
    // With three options 0 to 2 pass, while -1 and 3 are refused; the range is checked before the
    // cast to int below.
    if (index < 0 || index >= static_cast<long long>(dropdown->options.size()))
        throw RequestError("no option " + std::to_string(index));
    engine::GameObject* owner = dropdown->gameObject();
    FrameWith([dropdown, owner, index] {
        if (StillThere(dropdown, owner)) dropdown->SetValue(static_cast<int>(index));
    });
    return Ok();
}

json Driver::Key(const json& req) {
    const std::string key = StringField(req, "key");
    if (key != "back") throw RequestError("unknown key \"" + key + "\"");
    engine_.input().QueueKey(engine::KeyCode::Escape);
    Frame(kFrameSeconds);
    return Ok();
}

json Driver::Step(const json& req) {
    const double seconds = NumberOr(req, "seconds", kFrameSeconds);
    if (seconds > 24 * 3600) throw RequestError("\"seconds\" is more than a day");
    // Rounds up to whole frames; the small subtraction keeps rounding noise from adding one. 0.05
    // seconds is 3 frames, 0.02 is 1.2 and becomes 2, and 0 runs none.
    const auto frames = static_cast<long long>(std::ceil(seconds / kFrameSeconds - 1e-6));
    long long ran = 0;
    // The frames run back to back with a fixed length, without waiting for real time; a quit stops
    // them early, so "frames" may be lower than asked for.
    while (ran < frames && !finished_) {
        Frame(kFrameSeconds);
        ++ran;
    }
    return json{{"ok", true}, {"frames", ran}};
}

json Driver::Wait(const json& req) {
    driver::Condition condition;
    std::string error;
    if (!driver::ParseCondition(req, condition, &error)) throw RequestError(error);
    const double timeout = NumberOr(req, "timeout", 10);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration<double>(timeout);
    const auto frameLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    auto last = start;
    long long frames = 0;
    while (true) {
        // The order of the tests matters: a condition that already holds succeeds with 0 frames
        // even at a timeout of 0, and one met by the frame that quits the app still counts as met.
        if (driver::ConditionHolds(engine_, condition)) return json{{"ok", true}, {"frames", frames}};
        if (finished_) return json{{"ok", false}, {"error", "the app quit"}, {"frames", frames}};
        if (Clock::now() >= deadline) return json{{"ok", false}, {"error", "timeout"}, {"frames", frames}};
        std::this_thread::sleep_until(last + frameLength);
        const auto now = Clock::now();
        // Unlike Step, each frame gets the real time since the last one, so a slow frame is
        // followed by a longer delta and the app's time keeps pace with the timeout.
        Frame(std::chrono::duration<double>(now - last).count());
        last = now;
        ++frames;
    }
}

json Driver::Store() const {
    const auto& store = engine::KeyValueStore::Instance();
    json entries = json::object();
    for (const auto& [key, value] : store.entries()) {
        // Secret entries keep their key but not their value, so a reader can still see that one
        // exists.
        if (store.IsSecret(key)) {
            entries[key] = "***";
            continue;
        }
        std::visit([&](const auto& v) { entries[key] = v; }, value);
    }
    return json{{"ok", true}, {"store", std::move(entries)}};
}

json Driver::LogLines(const json& req) const {
    std::size_t since = 0;
    if (req.contains("since")) {
        // The JSON parser stores whole numbers from 0 up as unsigned, so -1, 1.5 and "3" are all
        // refused here.
        if (!req["since"].is_number_unsigned()) throw RequestError("\"since\" must be a line number");
        since = req["since"].get<std::size_t>();
    }
    std::size_t next = 0;
    auto lines = engine::Log::Lines(since, &next);
    return json{{"ok", true}, {"lines", std::move(lines)}, {"next", next}};
}

json Driver::Links() const { return json{{"ok", true}, {"links", engine::Application::openedLinks()}}; }

json Driver::Events() const {
    json events = json::array();
    // A file that does not exist just fails to open, and the answer is an empty list.
    std::ifstream in(analyticsFile_);
    std::string line;
    while (in && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions off, broken text gives a discarded value, for which is_object is false.
        auto event = json::parse(line, nullptr, false);
        // A line cut short by a crash of the writer is skipped.
        if (event.is_object()) events.push_back(std::move(event));
    }
    return json{{"ok", true}, {"events", std::move(events)}};
}

json Driver::Screenshot(const json& req) const {
    const std::string file = StringField(req, "file");
    if (file.empty()) throw RequestError("\"file\" must not be empty");
    std::error_code ec;
    const auto parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string error;
    if (!engine::WriteScreenshot(engine_, file, &error)) return Fail(error.empty() ? "cannot write " + file : error);
    return json{{"ok", true}, {"file", file}};
}

json Driver::Quit() {
    engine::Application::Quit();
    // The answer goes out after the store is on disk, so that a reader of the data folder sees it.
    engine::KeyValueStore::Instance().Save();
    finished_ = true;
    return Ok();
}

void Driver::FrameWith(std::function<void()> action) {
    // Starting the routine before the frame lets that one frame carry out the action; SetToggle
    // relies on this when it reads the state afterwards.
    engine_.scheduler().Start(RunInNextFrame(std::move(action)), nullptr);
    Frame(kFrameSeconds);
}

void Driver::Frame(double realSeconds) {
    frame_(realSeconds);
    // Checked after each frame, since a quit can come from the scene or from a stop signal handled
    // inside the frame.
    if (engine_.quitRequested() || engine::Application::quitRequested()) finished_ = true;
}

void Driver::Run(std::istream& in, std::FILE* out) {
    std::string line;
    while (!finished_ && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json answer = HandleLine(line);
        if (finished_) answer["quit"] = true;
        // The replace handler turns invalid UTF-8 into a replacement character; the default would
        // throw, and nothing in Run catches that. The indent of -1 keeps the answer on one line.
        const std::string text = answer.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
        // Without the flush an answer could sit in the buffer while the other side waits for it.
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
            engine::Log::Warning("driver: the answer stream is closed; quitting");
            break;
        }
    }
}

}  // namespace app
