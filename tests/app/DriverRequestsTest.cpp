// The requests of the automation interface on an engine built in memory, frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/DriverClient.h"
#include "app/Driver.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;
using engine::GameObject;

// Shows `target` after `frames` frames; counts back keys and quit callbacks; can ask the app to
// quit in a given frame.
class Probe : public engine::Component {
    LUDO_COMPONENT(Probe)
  public:
    GameObject* target = nullptr;
    // Updates are counted from 1, so the target appears during the third frame.
    int frames = 3;
    // The count starts at 1 and rises, so -1 is not reached and the app keeps running unless a
    // test sets a frame.
    int quitInFrame = -1;
    int backKeys = 0;
    int quits = 0;
    void VisitRefs(const engine::RefVisitor& v) override { v(target); }

  protected:
    void Update() override {
        // Counted before the comparisons, so the first update is frame 1. Comparing for equality
        // makes the reveal and the quit happen once each.
        ++seen_;
        if (seen_ == frames && target) target->SetActive(true);
        if (seen_ == quitInFrame) engine::Application::Quit();
        if (engine::Engine::Current()->input().GetKeyDown(engine::KeyCode::Escape)) ++backKeys;
    }
    void OnApplicationQuit() override { ++quits; }

  private:
    int seen_ = 0;
};

class DriverRequestsTest : public ::testing::Test {
  protected:
    // The application's state is static and outlives the fixture, so it is reset before the scene
    // loads and again in TearDown. Otherwise recorded links or a quit request would carry over to
    // the next test.
    void SetUp() override {
        engine::Application::ResetForTests();
        engine_.RegisterScene("Test", [this] { Build(); });
        engine_.LoadScene("Test");
    }
    void TearDown() override {
        engine::Application::ResetForTests();
        engine::KeyValueStore::Instance().Open("");
    }

    void Build() {
        GameObject* canvas = engine::NewObject("Canvas");
        canvas->Stretch();
        // The controls side by side, each with a picture that takes the finger.
        GameObject* ok = engine::NewObject("okButton", canvas);
        // The four controls are placed 200 units apart, at y 300, 100, -100 and -300. They must
        // not overlap, since a tap is refused when another object lies over its target.
        ok->rect().anchoredPosition = {0, 300};
        ok->AddComponent<engine::Image>();
        // All controls write to the same list, so a test can check the order of events across
        // controls as well as their number.
        ok->AddComponent<engine::Button>()->onClick.AddListener([this] { events_.push_back("click"); });
        engine::NewObject("Label", ok)->AddComponent<engine::Text>()->text = "Ok";

        GameObject* field = engine::NewObject("nameField", canvas);
        field->rect().anchoredPosition = {0, 100};
        field->AddComponent<engine::Image>();
        field_ = field->AddComponent<engine::InputField>();
        field_->onValueChanged.AddListener([this](const std::string& t) { events_.push_back("changed:" + t); });
        field_->onEndEdit.AddListener([this](const std::string& t) { events_.push_back("end:" + t); });

        GameObject* toggle = engine::NewObject("soundToggle", canvas);
        toggle->rect().anchoredPosition = {0, -100};
        toggle->AddComponent<engine::Image>();
        toggle_ = toggle->AddComponent<engine::Toggle>();
        toggle_->onValueChanged.AddListener([this](bool on) { events_.push_back(on ? "on" : "off"); });

        GameObject* dropdown = engine::NewObject("stateDropdown", canvas);
        dropdown->rect().anchoredPosition = {0, -300};
        dropdown->AddComponent<engine::Image>();
        dropdown_ = dropdown->AddComponent<engine::Dropdown>();
        dropdown_->options = {"Goa", "Kerala", "Punjab"};
        dropdown_->onValueChanged.AddListener([this](int i) { events_.push_back("select:" + std::to_string(i)); });

        GameObject* banner = engine::NewObject("banner", canvas);
        banner->SetActive(false);
        // Placed on the canvas, which stays active, and not on the banner: it has to go on
        // counting frames while the banner is still hidden.
        probe_ = canvas->AddComponent<Probe>();
        probe_->target = banner;
    }

    // Hands the request straight to the driver, without the stream loop. The frames the request
    // needs have run by the time the answer returns.
    Json Do(const Json& request) { return driver_.Handle(request); }

    drivertest::TempDir dir_;
    engine::Engine engine_;
    // Built from `engine_` and `dir_`, so it must stay declared after both. The callback is how
    // the driver advances time; each call steps the engine by one frame.
    Driver driver_{engine_, [this](double dt) { engine_.Step(dt); }, dir_.File("analytics.jsonl")};
    std::vector<std::string> events_;
    engine::InputField* field_ = nullptr;
    engine::Toggle* toggle_ = nullptr;
    engine::Dropdown* dropdown_ = nullptr;
    Probe* probe_ = nullptr;
};

TEST_F(DriverRequestsTest, TapActsInsideOneFrame) {
    // The frame count pins the cost of a tap: press, release and click all fit into a single
    // frame, so one request moves the counter by exactly one.
    const auto before = engine_.time().frameCount;
    EXPECT_TRUE(Do({{"cmd", "tap"}, {"target", "okButton"}})["ok"]);
    EXPECT_EQ(engine_.time().frameCount, before + 1);
    EXPECT_TRUE(Do({{"cmd", "tap"}, {"target", "okButton/Label"}})["ok"]);  // the label's button
    EXPECT_TRUE(Do({{"cmd", "tap"}, {"target", {{"label", "Ok"}}}})["ok"]);
    EXPECT_EQ(events_, (std::vector<std::string>{"click", "click", "click"}));
}

TEST_F(DriverRequestsTest, TapFlipsTogglesAndFocusesFields) {
    Do({{"cmd", "tap"}, {"target", "soundToggle"}});
    EXPECT_TRUE(toggle_->isOn());
    Do({{"cmd", "tap"}, {"target", "nameField"}});
    EXPECT_TRUE(field_->isFocused());
    // A tap elsewhere ends the edit.
    Do({{"cmd", "tap"}, {"target", "okButton"}});
    EXPECT_FALSE(field_->isFocused());
    // Focusing the field raises no event. The later tap on the button first ends the edit, with
    // the text still empty, and then clicks, so "end:" must come before "click".
    EXPECT_EQ(events_, (std::vector<std::string>{"on", "end:", "click"}));
}

TEST_F(DriverRequestsTest, ATapUnderTheBusyVeilAnswersCoveredAndClicksNothing) {
    GameObject* veil = engine::NewObject("LoadingIndicator", engine_.FindObject("Canvas"));
    // Added last under the canvas and stretched over it, so it is drawn above the button and
    // covers it.
    veil->Stretch();
    // The picture is what stops the tap, even at an opacity of 0.35. The button stays visible and
    // interactable, so the answer must be "covered" and name the object in the way.
    veil->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.35f);
    const Json answer = Do({{"cmd", "tap"}, {"target", "okButton"}});
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"], "covered");
    EXPECT_EQ(answer["by"], "/Canvas/LoadingIndicator");
    // Once the veil goes, as a person would wait for it, the tap goes through.
    veil->SetActive(false);
    EXPECT_EQ(Do({{"cmd", "tap"}, {"target", "okButton"}})["ok"], true);
    EXPECT_EQ(events_, (std::vector<std::string>{"click"}));
}

TEST_F(DriverRequestsTest, TapRespectsInteractable) {
    toggle_->interactable = false;
    EXPECT_EQ(Do({{"cmd", "tap"}, {"target", "soundToggle"}})["error"], "not interactable");
    // The probe shows the banner in its third frame, so this check relies on fewer frames having
    // run before it.
    EXPECT_EQ(Do({{"cmd", "tap"}, {"target", "banner"}})["error"], "not visible");
    EXPECT_FALSE(toggle_->isOn());
    EXPECT_TRUE(events_.empty());
}

// Typing is a complete edit: it sets the text, reports the change and closes the edit. Typing the
// same text again still raises both events, unlike a repeated toggle request.
TEST_F(DriverRequestsTest, TypeRaisesValueChangedThenEndOfEdit) {
    EXPECT_TRUE(Do({{"cmd", "type"}, {"target", "nameField"}, {"text", "asha"}})["ok"]);
    EXPECT_EQ(field_->text(), "asha");
    EXPECT_TRUE(Do({{"cmd", "type"}, {"target", "nameField"}, {"text", "asha"}})["ok"]);  // the same text
    EXPECT_EQ(events_, (std::vector<std::string>{"changed:asha", "end:asha", "changed:asha", "end:asha"}));

    events_.clear();
    // Starts from a field that already has the focus. The request must end that edit once, not
    // twice, and leave the input without a focused object.
    Do({{"cmd", "tap"}, {"target", "nameField"}});
    Do({{"cmd", "type"}, {"target", "nameField"}, {"text", "ravi"}});
    EXPECT_FALSE(field_->isFocused());
    EXPECT_EQ(engine_.input().focus(), nullptr);
    EXPECT_EQ(events_, (std::vector<std::string>{"changed:ravi", "end:ravi"}));
    // A request without text is refused instead of being taken as an empty string.
    EXPECT_FALSE(Do({{"cmd", "type"}, {"target", "nameField"}})["ok"]);  // no text
}

TEST_F(DriverRequestsTest, ToggleAndSelectSetControls) {
    Json answer = Do({{"cmd", "toggle"}, {"target", "soundToggle"}, {"on", true}});
    EXPECT_EQ(answer["on"], true);
    Do({{"cmd", "toggle"}, {"target", "soundToggle"}, {"on", true}});  // no change, no event
    EXPECT_TRUE(Do({{"cmd", "select"}, {"target", "stateDropdown"}, {"index", 2}})["ok"]);
    EXPECT_EQ(dropdown_->value(), 2);
    // Three options give the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(Do({{"cmd", "select"}, {"target", "stateDropdown"}, {"index", 3}})["error"], "no option 3");
    // An index must be a number; the string "1" is not converted.
    EXPECT_FALSE(Do({{"cmd", "select"}, {"target", "stateDropdown"}, {"index", "1"}})["ok"]);
    EXPECT_EQ(Do({{"cmd", "toggle"}, {"target", "stateDropdown"}, {"on", true}})["error"], "not a toggle");
    // The repeated toggle and the refused requests leave no trace here: two events for six
    // requests.
    EXPECT_EQ(events_, (std::vector<std::string>{"on", "select:2"}));
}

TEST_F(DriverRequestsTest, BackKeyGoesDownInTheNextFrame) {
    EXPECT_TRUE(Do({{"cmd", "key"}, {"key", "back"}})["ok"]);
    // The request runs the frame itself, so the probe has already seen the key when the answer
    // arrives.
    EXPECT_EQ(probe_->backKeys, 1);
    // A step of 0.1 seconds runs several more frames. The count must stay at 1, which shows that
    // the key is not reported as newly pressed again.
    Do({{"cmd", "step"}, {"seconds", 0.1}});
    EXPECT_EQ(probe_->backKeys, 1);
}

TEST_F(DriverRequestsTest, StepRunsFramesOfASixtiethOfASecond) {
    // Half a second at 60 frames a second makes 30 frames. Without "seconds" one frame runs, and
    // with 0 none; a negative number or a string is refused.
    const Json answer = Do({{"cmd", "step"}, {"seconds", 0.5}});
    EXPECT_EQ(answer["frames"], 30);
    // Compared with a tolerance because 1/60 has no exact binary form and the sum of 30 steps may
    // be slightly off.
    EXPECT_NEAR(engine_.time().time, 0.5, 1e-6);
    EXPECT_EQ(Do({{"cmd", "step"}})["frames"], 1);
    EXPECT_EQ(Do({{"cmd", "step"}, {"seconds", 0}})["frames"], 0);
    EXPECT_FALSE(Do({{"cmd", "step"}, {"seconds", -1}})["ok"]);
    EXPECT_FALSE(Do({{"cmd", "step"}, {"seconds", "1"}})["ok"]);
}

TEST_F(DriverRequestsTest, WaitRunsFramesUntilTheConditionHolds) {
    const Json answer = Do({{"cmd", "wait"}, {"target", "banner"}});
    EXPECT_TRUE(answer["ok"]) << answer.dump();
    // The probe shows the banner in its third update, and the wait stops with that frame instead
    // of running one more.
    EXPECT_EQ(answer["frames"], 3);
    EXPECT_GT(engine_.time().unscaledTime, 0);
}

TEST_F(DriverRequestsTest, StoreShowsSecretsMasked) {
    auto& store = engine::KeyValueStore::Instance();
    store.SetString("tk", "s3cret");
    // The mark hides the value in the answer, while the key itself stays listed.
    store.MarkSecret("tk");
    store.SetInt("Vibrr", 1);
    store.SetFloat("apmus", 0.5f);
    // This JSON type keeps its keys in order and compares them in order, so the test also fixes
    // the sequence: by byte value, capitals before small letters, and not the order in which the
    // entries were set.
    EXPECT_EQ(Do({{"cmd", "store"}})["store"], (Json{{"Vibrr", 1}, {"apmus", 0.5}, {"tk", "***"}}));
    store.DeleteAll();
}

TEST_F(DriverRequestsTest, LinksAndLogLines) {
    engine::Application::OpenURL("https://example.test/terms");
    engine::Application::RecordIntent("share:hello");
    // Opened addresses and recorded intents share one list, in the order of the calls.
    EXPECT_EQ(Do({{"cmd", "links"}})["links"], (Json{"https://example.test/terms", "share:hello"}));
    // Taken before the line is written, because the log may already hold lines from earlier work.
    // The answer's "next" is the value to pass as "since" to get only what follows.
    const std::size_t start = engine::Log::LineCount();
    engine::Log::Debug("one line");
    const Json log = Do({{"cmd", "log"}, {"since", start}});
    EXPECT_EQ(log["lines"], Json::array({"one line"}));
    EXPECT_EQ(log["next"], start + 1);
}

TEST_F(DriverRequestsTest, QuitRunsTheQuitCallbacks) {
    const Json answer = Do({{"cmd", "quit"}});
    EXPECT_TRUE(answer["ok"]);
    EXPECT_TRUE(driver_.finished());
    // The callbacks have run, once, before the answer is returned.
    EXPECT_EQ(probe_->quits, 1);
    EXPECT_TRUE(engine_.quitRequested());
}

// The request loop over streams.
std::vector<Json> Answers(Driver& driver, const std::string& input) {
    std::istringstream in(input);
    std::FILE* out = std::tmpfile();
    driver.Run(in, out);
    std::rewind(out);
    std::vector<Json> answers;
    // An answer has to fit into this buffer with its line end; a longer one would be read in
    // pieces that do not parse as JSON.
    char line[65536];
    while (std::fgets(line, sizeof line, out)) answers.push_back(Json::parse(line));
    std::fclose(out);
    return answers;
}

TEST_F(DriverRequestsTest, RunAnswersEveryRequestAndSkipsBlankLines) {
    // Five lines yield three answers: the empty line and the one of spaces are skipped, while the
    // broken one gets an error and the loop goes on. The last request has no line end and must
    // still be answered.
    const auto answers = Answers(driver_, "{\"cmd\":\"scene\"}\n\n   \nnot json\n{\"cmd\":\"step\"}");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], (Json{{"ok", true}, {"scene", "Test"}}));
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_EQ(answers[2]["frames"], 1);
    // Running out of input ends the loop but does not count as a quit.
    EXPECT_FALSE(driver_.finished());
}

TEST_F(DriverRequestsTest, AQuitDuringFramesEndsTheLoop) {
    probe_->quitInFrame = 2;
    // One second would be 60 frames, but the quit in the second cuts the step short. The scene
    // request behind it gets no answer, hence a single line of output.
    const auto answers = Answers(driver_, "{\"cmd\":\"step\",\"seconds\":1}\n{\"cmd\":\"scene\"}\n");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["frames"], 2);
    EXPECT_EQ(answers[0]["quit"], true);
    EXPECT_EQ(probe_->quits, 1);
    EXPECT_TRUE(driver_.finished());
}

TEST_F(DriverRequestsTest, ScreenshotWritesThePictureOfTheFrame) {
    const std::string file = dir_.File("frame.png");
    ASSERT_TRUE(Do({{"cmd", "screenshot"}, {"file", file}})["ok"]);
    // A PNG file starts with the byte 0x89 and the letters PNG, so four bytes are enough to tell
    // that a picture was written.
    EXPECT_EQ(drivertest::ReadFile(file).substr(0, 4), "\x89PNG");
    // A file that cannot be created must give an answer with "ok" false.
    EXPECT_FALSE(Do({{"cmd", "screenshot"}, {"file", "/proc/no/such/dir/x.png"}})["ok"]);
}

}  // namespace
}  // namespace app
