// The automation interface end to end: the real `ludo` binary driven over pipes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/DriverClient.h"

namespace drivertest {
namespace {

// GoogleTest builds a new fixture object for each test, so a test gets its own folder and its own
// client process. A scene change or a quit in one test cannot reach the next.
class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test sends requests to
        // a client that did not start.
        ASSERT_FALSE(dir_.path().empty());
        ASSERT_TRUE(ludo_.Start()) << ludo_.error();
    }

    // The single object a target names (fails the test when there is not exactly one).
    Json One(const Json& target) {
        // The checks here are EXPECTs because ASSERT macros need a function that returns void. A
        // wrong count is therefore recorded and the function still returns a value.
        const Json answer = ludo_.Find(target);
        EXPECT_TRUE(answer["ok"]) << answer.dump();
        EXPECT_EQ(answer["objects"].size(), 1u) << target.dump() << " -> " << answer.dump();
        // With several matches the first is returned, and with none an empty object, so the index
        // stays in range and a caller comparing a field sees a mismatch.
        return answer["objects"].empty() ? Json::object() : answer["objects"][0];
    }

    // Must stay declared before the client: Options() reads the folder's path while the client
    // member is being initialised. Destruction runs the other way, so the client goes before its
    // folder.
    TempDir dir_;
    DriverClient ludo_{Options()};

  private:
    DriverOptions Options() const {
        DriverOptions options = OptionsFor(dir_.path());
        options.stderrFile = dir_.File("stderr.log");
        // A small fixed scene, so that these tests do not follow the real screens.
        options.args = {"--scene", "DriverProbe"};
        return options;
    }
};

TEST_F(DriverTest, StartsInTheSceneItIsGiven) { EXPECT_EQ(ludo_.Scene(), "DriverProbe"); }

TEST_F(DriverTest, TreeListsObjectsDepthFirstWithTheirFields) {
    const Json answer = ludo_.Command("tree");
    ASSERT_TRUE(answer["ok"]);
    const Json& objects = answer["objects"];
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects[0]["path"], "/Canvas");
    // Returns a copy of the first entry with that path. An unknown path is recorded as a failure
    // and gives an empty object, as a lambda with a return value cannot use ASSERT.
    auto byPath = [&](const std::string& path) {
        for (const auto& o : objects)
            if (o["path"] == path) return o;
        ADD_FAILURE() << "no object " << path;
        return Json::object();
    };
    const Json bar = byPath("/Canvas/loadingBarBack/loadingBar");
    EXPECT_EQ(bar["name"], "loadingBar");
    EXPECT_EQ(bar["components"], Json::array({"Image"}));
    EXPECT_TRUE(bar["active"]);
    EXPECT_TRUE(bar["visible"]);
    // The bar is still empty because no step has been requested yet.
    EXPECT_EQ(bar["fill"], 0.0);
    EXPECT_EQ(bar["color"].size(), 4u);
    EXPECT_EQ(bar["position"].size(), 2u);
    EXPECT_EQ(bar["scale"], Json::array({1.0, 1.0}));
    // Fields that do not apply to an object are left out rather than sent as null, so the check is
    // for the key itself.
    EXPECT_FALSE(bar.contains("text"));
    EXPECT_FALSE(bar.contains("sprite"));  // a plain shape
    EXPECT_FALSE(bar.contains("alpha"));   // no fade group above it
    EXPECT_EQ(byPath("/Canvas/logo")["sprite"], "logo");
    const Json text = byPath("/Canvas/loadingText");
    EXPECT_EQ(text["text"], "Loading...");
    EXPECT_FALSE(text.contains("fill"));
    EXPECT_FALSE(text.contains("interactable"));
    // Depth first: a parent comes right before its first child.
    for (std::size_t i = 0; i + 1 < objects.size(); ++i)
        if (objects[i]["path"] == "/Canvas/loadingBarBack") {
            // The loop bound keeps i + 1 inside the list. The lookup of the child above has
            // already failed the test if that branch of the tree is missing.
            EXPECT_EQ(objects[i + 1]["path"], "/Canvas/loadingBarBack/loadingBar");
        }
}

TEST_F(DriverTest, FindsByEveryTargetForm) {
    struct Case {
        Json target;
        std::string path;
    };
    // A leading slash anchors the path at the root, a string without one matches the end of a
    // path, and an object selects by component.
    const Case cases[] = {
        {"loadingBar", "/Canvas/loadingBarBack/loadingBar"},
        {"/Canvas/loadingBarBack/loadingBar", "/Canvas/loadingBarBack/loadingBar"},
        {"loadingBarBack/loadingBar", "/Canvas/loadingBarBack/loadingBar"},
        {{{"component", "StartLoader"}}, "/Canvas"},
        {{{"component", "Text"}}, "/Canvas/loadingText"},
    };
    for (const auto& c : cases) EXPECT_EQ(One(c.target)["path"], c.path) << c.target.dump();
    // A well-formed target that matches nothing is a success with an empty list. "/loadingBar"
    // fails to match because the bar is not at the root, "Other/loadingBar" because its parent has
    // another name. Only a target of the wrong type, or none at all, is refused.
    for (const Json& none : {Json("nothing"), Json("/loadingBar"), Json("Other/loadingBar"), Json{{"label", "Ok"}}}) {
        const Json answer = ludo_.Find(none);
        EXPECT_TRUE(answer["ok"]);
        EXPECT_TRUE(answer["objects"].empty()) << none.dump();
    }
    EXPECT_FALSE(ludo_.Find(42)["ok"]);
    EXPECT_FALSE(ludo_.Command("find")["ok"]);
}

TEST_F(DriverTest, TopMostMatchesComeFirst) {
    // A find answer runs from the last drawn object to the first drawn, unlike the tree, which
    // lists a parent before its children.
    const Json answer = ludo_.Find({{"component", "Image"}});
    ASSERT_TRUE(answer["ok"]);
    // With a single match the first and last entries would be the same object and the order would
    // go unchecked.
    ASSERT_GE(answer["objects"].size(), 2u);
    // The bar is drawn after (over) the background.
    EXPECT_EQ(answer["objects"][0]["name"], "loadingBar");
    EXPECT_EQ(answer["objects"].back()["name"], "Background");
}

TEST_F(DriverTest, StepRunsGameTimeAndWaitReachesLogin) {
    const Json step = ludo_.Step(1.0);
    EXPECT_TRUE(step["ok"]);
    // One second of game time is 60 frames, so a frame advances the game by 1/60 s.
    EXPECT_EQ(step["frames"], 60);
    EXPECT_EQ(ludo_.Scene(), "DriverProbe");
    // The bar takes 1.5 s to fill, so after 1 s it stands near 0.667. One frame adds (1/60)/1.5,
    // about 0.011, so the tolerance allows for being one frame off.
    EXPECT_NEAR(One("loadingBar")["fill"].get<double>(), 1.0 / 1.5, 0.02);

    const Json wait = ludo_.WaitScene("Login");
    EXPECT_TRUE(wait["ok"]) << wait.dump();
    // The scene was still DriverProbe after the step, so reaching Login must have taken further
    // frames.
    EXPECT_GT(wait["frames"].get<int>(), 0);
    EXPECT_EQ(ludo_.Scene(), "Login");
    // A condition that already holds needs no frame.
    EXPECT_EQ(ludo_.WaitScene("Login")["frames"], 0);
}

TEST_F(DriverTest, WaitConditionsOnTargets) {
    struct Case {
        Json request;
        bool ok;
    };
    // "text" compares the whole string, so "Load" times out against "Loading...", while "contains"
    // accepts it. An object that does not exist counts as not visible, which is why waiting for
    // "nothing" to be invisible succeeds.
    const Case cases[] = {
        {{{"target", "loadingText"}}, true},
        {{{"target", "loadingText"}, {"text", "Loading..."}}, true},
        {{{"target", "loadingText"}, {"contains", "Load"}}, true},
        {{{"target", "nothing"}, {"visible", false}}, true},
        {{{"target", "loadingText"}, {"text", "Load"}, {"timeout", 0.1}}, false},
        {{{"target", "loadingText"}, {"visible", false}, {"timeout", 0.1}}, false},
    };
    for (const auto& c : cases) {
        const Json answer = ludo_.Command("wait", c.request);
        EXPECT_EQ(answer["ok"], c.ok) << c.request.dump() << " -> " << answer.dump();
        if (!c.ok) {
            EXPECT_EQ(answer["error"], "timeout");
        }
        // The frame count is part of the answer on a timeout too.
        EXPECT_TRUE(answer.contains("frames"));
    }
    EXPECT_FALSE(ludo_.Command("wait")["ok"]);  // no condition
}

TEST_F(DriverTest, BadRequestsAreAnsweredAndTheLoopGoesOn) {
    // The five lines fail at different depths: not JSON, JSON but not an object, no command, an
    // unknown command, and a command that is not a string.
    for (const std::string line : {"not json", "[1,2]", "{\"nocmd\":1}", "{\"cmd\":\"dance\"}", "{\"cmd\":7}"}) {
        const Json answer = ludo_.SendLine(line);
        EXPECT_EQ(answer["ok"], false) << line;
        EXPECT_TRUE(answer["error"].is_string()) << line;
    }
    // A normal answer here shows that the client still reads requests after the five refusals.
    EXPECT_EQ(ludo_.Scene(), "DriverProbe");
}

TEST_F(DriverTest, TapAndControlErrors) {
    // A target that matches nothing and a target of the wrong kind give different error texts, and
    // the tests compare these texts exactly.
    EXPECT_EQ(ludo_.Tap("nothing")["error"], "not found");
    EXPECT_EQ(ludo_.Tap("loadingText")["error"], "not interactable");
    EXPECT_EQ(ludo_.Command("type", {{"target", "loadingText"}, {"text", "x"}})["error"], "not an input field");
    EXPECT_EQ(ludo_.Command("toggle", {{"target", "nothing"}, {"on", true}})["error"], "not found");
    EXPECT_EQ(ludo_.Command("select", {{"target", "loadingBar"}, {"index", 0}})["error"], "not a drop-down");
    EXPECT_FALSE(ludo_.Command("key", {{"key", "home"}})["ok"]);
    EXPECT_TRUE(ludo_.Command("key", {{"key", "back"}})["ok"]);
}

TEST_F(DriverTest, AppStateRequests) {
    for (const char* cmd : {"pause", "resume"}) EXPECT_TRUE(ludo_.Command(cmd)["ok"]) << cmd;
    EXPECT_TRUE(ludo_.Command("focus", {{"on", false}})["ok"]);
    EXPECT_TRUE(ludo_.Command("focus", {{"on", true}})["ok"]);
    // Unlike pause and resume, focus has no meaning without its "on" value, so leaving it out is
    // an error.
    EXPECT_FALSE(ludo_.Command("focus")["ok"]);
    // With nothing recorded, these answers hold an empty array and an empty object, not null.
    EXPECT_EQ(ludo_.Command("links")["links"], Json::array());
    EXPECT_EQ(ludo_.Command("store")["store"], Json::object());
}

TEST_F(DriverTest, LogLinesAreNumbered) {
    const Json all = ludo_.Command("log");
    ASSERT_TRUE(all["ok"]);
    ASSERT_FALSE(all["lines"].empty());
    // Lines are numbered from zero, so "next" equals the count: after five lines, 0 to 4, it is 5.
    // Passing it back as "since" asks only for lines that came later.
    EXPECT_EQ(all["next"], all["lines"].size());
    const Json later = ludo_.Command("log", {{"since", all["next"]}});
    EXPECT_TRUE(later["lines"].empty());
    EXPECT_EQ(later["next"], all["next"]);
    EXPECT_FALSE(ludo_.Command("log", {{"since", -1}})["ok"]);
}

TEST_F(DriverTest, EventsComeFromTheAnalyticsFile) {
    EXPECT_EQ(ludo_.Command("events")["events"], Json::array());
    {
        // The inner block closes the stream, so the text is on disk before the client is asked to
        // read it.
        std::ofstream out(dir_.File("analytics.jsonl"));
        out << R"({"name":"dice:roll","value":6,"fields":{"seat":0}})"
            << "\n"
            << R"({"name":"game:end","value":1,"fields":{}})"
            << "\n"
            << R"({"name":"cut sh)";  // a line cut short is skipped
    }
    const Json events = ludo_.Command("events")["events"];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "dice:roll");
    EXPECT_EQ(events[0]["value"], 6);
    EXPECT_EQ(events[0]["fields"]["seat"], 0);
    EXPECT_EQ(events[1]["name"], "game:end");
}

TEST_F(DriverTest, ScreenshotWritesAPng) {
    const std::string file = dir_.File("shots/start.png");  // the folder is created
    const Json answer = ludo_.Command("screenshot", {{"file", file}});
    ASSERT_TRUE(answer["ok"]) << answer.dump();
    const std::string png = ReadFile(file);
    // A PNG's signature (8 bytes), header chunk (25) and end chunk (12) take 45 bytes, so a size
    // above 100 means there is more than an empty frame.
    ASSERT_GT(png.size(), 100u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_FALSE(ludo_.Command("screenshot")["ok"]);
}

TEST_F(DriverTest, QuitExitsWithZeroAndNothingFollowsTheAnswers) {
    ludo_.SendLine("garbage");
    ludo_.Step(0.1);
    const Json answer = ludo_.Command("quit");
    EXPECT_TRUE(answer["ok"]);
    EXPECT_EQ(answer["quit"], true);
    // Output is drained to its end before the wait for the exit, since a process can block while
    // writing to a full pipe.
    EXPECT_EQ(ludo_.ReadRemainingOutput(), "");
    EXPECT_EQ(ludo_.WaitExit(), 0);
    for (const auto& line : ludo_.rawAnswers()) {
        // Parsing without exceptions turns a stray line into a discarded value, which fails the
        // next check and prints the line.
        const Json parsed = Json::parse(line, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << line;
        EXPECT_TRUE(parsed.contains("ok")) << line;
    }
    // One answer per request, the refused line included: garbage, step and quit.
    EXPECT_EQ(ludo_.rawAnswers().size(), 3u);
}

TEST_F(DriverTest, EndOfInputQuits) {
    // Closing the input ends the client as quit does, but with no request there is no answer to
    // read.
    ludo_.CloseInput();
    EXPECT_EQ(ludo_.ReadRemainingOutput(), "");
    EXPECT_EQ(ludo_.WaitExit(), 0);
}

// Runs of the client over the same data folder.
class DriverRunsTest : public ::testing::Test {
  protected:
    // The answer to `request` from a fresh run of the client over the data folder.
    Json AnswerOfOneRun(const Json& request, std::vector<std::string> args = {}) {
        // No scene is named unless the caller passes one, so these runs start the way the program
        // does by itself.
        DriverOptions options = OptionsFor(dir_.path());
        options.args = std::move(args);
        options.stderrFile = dir_.File("stderr.log");
        DriverClient ludo(options);
        EXPECT_TRUE(ludo.Start()) << ludo.error();
        const Json answer = ludo.Send(request);
        // The process has ended before the answer is returned, so runs follow one another and a
        // later one finds what the earlier one left in the folder.
        EXPECT_EQ(ludo.Quit(), 0);
        return answer;
    }
    // Returns the first log line that names the device, or an empty string if there is none.
    std::string DeviceLine(std::vector<std::string> args = {}) {
        const Json answer = AnswerOfOneRun({{"cmd", "log"}}, std::move(args));
        for (const auto& line : answer["lines"])
            if (line.get<std::string>().find(", device ") != std::string::npos) return line;
        return "";
    }
    TempDir dir_;
};

TEST_F(DriverRunsTest, StoreSurvivesRuns) {
    {
        std::ofstream out(dir_.File("prefs.json"));
        // With "apeff" present the sound switches read at start write no defaults.
        out << R"({"username":{"t":"s","v":"asha"},"Vibrr":{"t":"i","v":1},"apeff":{"t":"i","v":1},)"
            << R"("apmus":{"t":"f","v":0.5}})";
    }
    // The file tags each value with a type, as in {"t":"f","v":0.5}, while the store answer gives
    // the bare value, 0.5.
    const Json expected = {{"Vibrr", 1}, {"apeff", 1}, {"apmus", 0.5}, {"username", "asha"}};
    EXPECT_EQ(AnswerOfOneRun({{"cmd", "store"}})["store"], expected);
    // The second run reads the file as the first run left it, so a value lost or changed on the
    // way out would show here.
    EXPECT_EQ(AnswerOfOneRun({{"cmd", "store"}})["store"], expected);
}

TEST_F(DriverRunsTest, DeviceIdIsKeptInTheDataFolder) {
    const std::string first = DeviceLine();
    ASSERT_FALSE(first.empty());
    const std::string id = ReadFile(dir_.File("device-id"));
    ASSERT_EQ(id.size(), 33u);  // 32 hex digits and a newline
    EXPECT_NE(first.find(id.substr(0, 32)), std::string::npos);
    // Whole lines are compared, so the line must hold nothing that differs from run to run.
    EXPECT_EQ(DeviceLine(), first);
    // The comma in the search text marks the end of the id, so a longer id such as "phone-21"
    // would not match.
    EXPECT_NE(DeviceLine({"--device-id", "phone-2"}).find("device phone-2,"), std::string::npos);
}

TEST_F(DriverRunsTest, ServerOptionOverridesTheSettings) {
    // The log line that names the device also names the game server, so the same helper serves
    // here.
    const std::string line = DeviceLine({"--server", "10.1.2.3:7000"});
    EXPECT_NE(line.find("game server 10.1.2.3:7000"), std::string::npos) << line;
}

}  // namespace
}  // namespace drivertest
