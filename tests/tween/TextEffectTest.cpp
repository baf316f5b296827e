/*
 * Runs the text and image effects on small engine objects and compares what they show after set
 * amounts of time. The increment effect counts a number up or down in a label and plays sounds
 * through an audio device, replaced here by one that logs its calls. The separated effect spells a
 * word with one child per letter, copied from a template child. The fill effect moves an image's
 * fill amount. These effects accept a duration of zero to mean their default duration, and Begin
 * without arguments uses the values stored by Set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/AudioSource.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "ui/tween/ImageEffectFill.h"
#include "ui/tween/TextEffectIncrement.h"
#include "ui/tween/TextEffectSeparated.h"

namespace {

// Records what is played and stopped.
class RecordingDevice : public engine::AudioDevice {
  public:
    // Channels are numbered from 0 in the order of playing, which lets a logged stop be matched to
    // the sound it ended.
    int Play(const std::string& clip, float, bool loop) override {
        log.push_back((loop ? "loop " : "play ") + clip);
        return next++;
    }
    void Stop(int channel) override { log.push_back("stop " + std::to_string(channel)); }
    // A channel never appears to finish by itself, so a looping sound keeps going until it is
    // stopped.
    bool IsPlaying(int) const override { return true; }
    void SetVolume(int, float) override {}
    std::vector<std::string> log;
    int next = 0;
};

class TextEffectIncrementTest : public ::testing::Test {
  protected:
    // The current device is global to the process, so it is set for one test and cleared before
    // the fixture's device is destroyed.
    void SetUp() override { engine::AudioDevice::SetCurrent(&device); }
    void TearDown() override { engine::AudioDevice::SetCurrent(nullptr); }

    // Does not open a build itself; a test that needs settings in place before the effect is
    // enabled wraps this call in one.
    TextEffectIncrement* Make() {
        auto* effect = object->AddComponent<TextEffectIncrement>();
        effect->textComp = label;
        effect->prefix = "Won ";
        return effect;
    }

    RecordingDevice device;
    engine::Engine engine;
    engine::GameObject* object = engine.CreateObject("counter");
    engine::Text* label = object->AddComponent<engine::Text>();
};

TEST_F(TextEffectIncrementTest, ShowsWholeNumbersWhileCountingThenTheTarget) {
    auto* effect = Make();
    effect->Begin(0, 10.5f, 1);
    std::vector<std::string> shown{label->text};
    for (int i = 0; i < 5; ++i) {
        engine.Step(0.25);
        shown.push_back(label->text);
    }
    // The raw values are 0, 2.625, 5.25 and 7.875, shown rounded while counting. The target is
    // shown unrounded as 10.5, and the extra step leaves it unchanged.
    EXPECT_EQ(shown, (std::vector<std::string>{"Won 0", "Won 3", "Won 5", "Won 8", "Won 10.5", "Won 10.5"}));
}

TEST_F(TextEffectIncrementTest, ZeroDurationMeansTheDefaultDuration) {
    auto* effect = Make();
    effect->defDuration = 0.5f;
    // The count may run downwards: from 10 to 0 in the default 0.5 s, it shows 5 after a quarter
    // second.
    effect->Set(10, 0, 0);
    EXPECT_FLOAT_EQ(effect->currDuration, 0.5f);
    effect->Begin();
    engine.Step(0.25);
    EXPECT_EQ(label->text, "Won 5");
    engine.Step(0.25);
    EXPECT_EQ(label->text, "Won 0");
}

TEST_F(TextEffectIncrementTest, LoopsItsSoundWhileCountingAndPlaysTheEndSound) {
    auto* effect = Make();
    effect->audio = object->AddComponent<engine::AudioSource>();
    effect->loopSound = "tick";
    effect->endSound = "ding";
    effect->Begin(0, 3, 0.5f);
    EXPECT_EQ(device.log, std::vector<std::string>{"loop tick"});
    EXPECT_TRUE(effect->audio->loop);
    engine.Advance(1, 0.25);
    // The loop was the first sound played and so has channel 0; it must be stopped before the end
    // sound starts.
    EXPECT_EQ(device.log, (std::vector<std::string>{"loop tick", "stop 0", "play ding"}));
}

TEST_F(TextEffectIncrementTest, RestartingStopsTheRunningCount) {
    auto* effect = Make();
    effect->Begin(0, 100, 1);
    engine.Step(0.25);
    // The new count has equal ends, so a leftover write from the old run would show up as a number
    // of at most 100.
    effect->Begin(1000, 1000, 0.5f);
    engine.Advance(2, 0.25);
    EXPECT_EQ(label->text, "Won 1000");
}

TEST_F(TextEffectIncrementTest, BeginsOnEnableWithItsStoredValues) {
    engine.BeginBuild();
    auto* effect = Make();
    effect->Set(0, 4, 1);
    effect->beginOnEnable = true;
    engine.EndBuild();
    engine.Step(0.25);
    EXPECT_EQ(label->text, "Won 1");
}

// One value with its rounded text and its full text.
struct NumberCase {
    float value;
    const char* whole;
    const char* plain;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

// Whole text rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Plain text keeps only
// the digits needed, so the float 0.1 prints as 0.1.
TEST_P(NumberTextTest, Formats) {
    EXPECT_EQ(TextEffectIncrement::WholeText(GetParam().value), GetParam().whole);
    EXPECT_EQ(TextEffectIncrement::PlainText(GetParam().value), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberTextTest,
                         ::testing::Values(NumberCase{10.5f, "11", "10.5"}, NumberCase{2.5f, "3", "2.5"},
                                           NumberCase{-2.5f, "-3", "-2.5"}, NumberCase{7, "7", "7"},
                                           NumberCase{0.1f, "0", "0.1"}, NumberCase{1234.75f, "1235", "1234.75"}));

class TextEffectSeparatedTest : public ::testing::Test {
  protected:
    TextEffectSeparatedTest() {
        // This child is the template that the effect copies for its letters.
        engine::GameObject* letter = engine.CreateObject("letter", word);
        letter->AddComponent<engine::Text>();
        effect = word->AddComponent<TextEffectSeparated>();
    }

    // Lists the children in order, with a dash for a hidden one. Destroyed children are skipped
    // because they may still be in the list until the engine removes them.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (auto& child : word->children()) {
            if (child->destroyed()) continue;
            out.push_back(child->activeSelf() ? child->GetComponent<engine::Text>()->text : "-");
        }
        return out;
    }

    engine::Engine engine;
    engine::GameObject* word = engine.CreateObject("word");
    TextEffectSeparated* effect = nullptr;
};

// The template stays as hidden child 0, so three letters make four children, and the duration is
// split by four. The first letter appears at once, and the others follow at 0.25 s and 0.5 s.
TEST_F(TextEffectSeparatedTest, ShowsOneLetterAfterAnotherAndEndsWithFourChildrenForAbc) {
    effect->Begin("abc", 1);
    EXPECT_EQ(word->childCount(), 4u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "a", "-", "-"}));
    engine.Step(0.25);  // a quarter of the duration per child
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "a", "b", "-"}));
    engine.Step(0.25);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "a", "b", "c"}));
    engine.Advance(1, 0.25);
    EXPECT_EQ(word->childCount(), 4u);
    EXPECT_FALSE(word->GetChild(0)->activeSelf());
}

TEST_F(TextEffectSeparatedTest, RemovesSurplusChildrenFromTheEnd) {
    effect->Begin("abcdef", 1);
    ASSERT_EQ(word->childCount(), 7u);
    // Remembered to prove that the existing letter is reused for the new word rather than created
    // again.
    engine::GameObject* second = word->GetChild(1);
    effect->Begin("xy", 1);
    EXPECT_EQ(word->childCount(), 3u);  // outside a frame the surplus goes at once
    EXPECT_EQ(word->GetChild(1), second);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "x", "-"}));
    engine.Advance(1, 0.25);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "x", "y"}));
}

// The currency sign takes three bytes in UTF-8, so splitting by byte would produce four letters
// instead of two.
TEST_F(TextEffectSeparatedTest, SplitsByCharacterNotByByte) {
    effect->Begin("₹5", 1);
    engine.Advance(1, 0.25);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "₹", "5"}));
}

// The default of 3 s is shared by the template and two letters, so the second letter is due only
// after a full second.
TEST_F(TextEffectSeparatedTest, ZeroDurationMeansTheDefaultDuration) {
    effect->defDuration = 3;
    effect->Set("ab", 0);
    EXPECT_FLOAT_EQ(effect->currDuration, 3);
    effect->Begin();
    engine.Step(0.25);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "a", "-"}));  // one second per child
}

TEST_F(TextEffectSeparatedTest, WithoutATemplateNothingHappens) {
    engine::GameObject* bare = engine.CreateObject("bare");
    auto* lonely = bare->AddComponent<TextEffectSeparated>();
    // The log settings are global: the echo is silenced for the one expected line and switched
    // back on below.
    engine::Log::SetEchoToStderr(false);
    const std::size_t before = engine::Log::LineCount();
    lonely->Begin("abc", 1);
    EXPECT_EQ(bare->childCount(), 0u);
    EXPECT_EQ(engine::Log::LineCount(), before + 1);
    engine::Log::SetEchoToStderr(true);
}

class ImageEffectFillTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    engine::GameObject* object = engine.CreateObject("bar");
    engine::Image* image = object->AddComponent<engine::Image>();
    // The effect needs its image assigned before a test uses it, and the lambda does both during
    // member initialisation, after object and image exist.
    ImageEffectFill* effect = [this] {
        auto* e = object->AddComponent<ImageEffectFill>();
        e->imgComp = image;
        return e;
    }();
};

TEST_F(ImageEffectFillTest, RunsTheFillLinearlyAndEndsOnTheTarget) {
    effect->Begin(0.2f, 1, 1, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(image->color, engine::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(image->fillAmount, 0.2f);
    engine.Step(0.25);
    // A quarter of the way from 0.2 to 1 is 0.2 + 0.25 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(image->fillAmount, 0.4f);
    engine.Advance(1, 0.25);
    EXPECT_FLOAT_EQ(image->fillAmount, 1);
}

// A colour of all zeros means that the image keeps its own. The comparison is approximate, so an
// alpha of 1e-6 counts as zero too.
TEST_F(ImageEffectFillTest, AnAllZeroColourLeavesTheImageColour) {
    image->color = engine::Color(0, 1, 0, 1);
    effect->Set(1, 0, 0.5f, engine::Color(0, 0, 0, 0));
    EXPECT_EQ(image->color, engine::Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(effect->targetFill, 0);
    effect->defDuration = 0.25f;
    // The zero duration falls back to the default of 0.25 s, so a single step empties the fill.
    effect->Begin(1, 0, 0, engine::Color(0, 0, 0, 1e-6f));
    EXPECT_EQ(image->color, engine::Color(0, 1, 0, 1));
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(image->fillAmount, 0);
}

}  // namespace
