#pragma once

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace app {

// The automation interface: one JSON request per line in, one JSON answer per line out. The
// game clock moves only through the requests: "step" runs frames of 1/60 s as fast as possible,
// "wait" runs frames that follow real time, and the actions (tap, type, toggle, select, key)
// happen inside one frame of 1/60 s, as a person's input would. Every answer has "ok"; a false
// answer has "error". An answer after which the app ends carries "quit": true.
class Driver {
  public:
    // Runs one frame of the app in which that much real time passed (the app's frame: engine
    // step, store save).
    using FrameFn = std::function<void(double realSeconds)>;
    // Where "events" reads the analytics design events from (JSON lines).
    Driver(engine::Engine& engine, FrameFn frame, std::string analyticsFile);

    // Answers one request line; a line that is not a JSON object gets ok false.
    nlohmann::ordered_json HandleLine(std::string_view line);
    nlohmann::ordered_json Handle(const nlohmann::ordered_json& request);
    // True once the app quit (a "quit" request, or the app asked to quit during a frame).
    bool finished() const { return finished_; }

    // Reads requests from `in` until its end or until the app quits, writing each answer as one
    // line to `out` and flushing it. Blank lines are skipped. At the end of `in` the app quits.
    void Run(std::istream& in, std::FILE* out);

  private:
    nlohmann::ordered_json Tree() const;
    nlohmann::ordered_json Find(const nlohmann::ordered_json& req) const;
    nlohmann::ordered_json Tap(const nlohmann::ordered_json& req);
    nlohmann::ordered_json Type(const nlohmann::ordered_json& req);
    nlohmann::ordered_json SetToggle(const nlohmann::ordered_json& req);
    nlohmann::ordered_json Select(const nlohmann::ordered_json& req);
    nlohmann::ordered_json Key(const nlohmann::ordered_json& req);
    nlohmann::ordered_json Step(const nlohmann::ordered_json& req);
    nlohmann::ordered_json Wait(const nlohmann::ordered_json& req);
    nlohmann::ordered_json Store() const;
    nlohmann::ordered_json LogLines(const nlohmann::ordered_json& req) const;
    nlohmann::ordered_json Links() const;
    nlohmann::ordered_json Events() const;
    nlohmann::ordered_json Screenshot(const nlohmann::ordered_json& req) const;
    nlohmann::ordered_json Quit();
    // Runs one frame of 1/60 s in which `action` runs (from the frame's routines).
    void FrameWith(std::function<void()> action);
    // Runs one frame and notes whether the app asked to quit in it.
    void Frame(double realSeconds);

    engine::Engine& engine_;
    FrameFn frame_;
    std::string analyticsFile_;
    bool finished_ = false;
};

}  // namespace app
