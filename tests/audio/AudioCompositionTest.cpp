/*
 * Plays compositions, lists of clips with volumes, repeats and fades, on a real engine with a
 * muted device. Make builds the object like scene data, so playback starts by itself when the
 * build ends, and RunTo then steps the game clock to the moment of interest. Volume and playing
 * state are read from the AudioSource, the number and order of plays from the device's history.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "services/audio/AudioComposition.h"

namespace {

using Part = AudioComposition::Part;

class AudioCompositionTest : public audiotest::AudioFixture {
  protected:
    // The fields are filled in before EndBuild, so that a composition that plays on enabling finds
    // its parts and fades in place.
    AudioComposition* Make(std::vector<Part> parts, float fadeIn, float fadeOut, bool loop = false) {
        engine.BeginBuild();
        auto* object = engine.CreateObject("Composition");
        source = object->AddComponent<engine::AudioSource>();
        auto* c = object->AddComponent<AudioComposition>();
        c->parts = std::move(parts);
        c->fadeInTime = fadeIn;
        c->fadeOutTime = fadeOut;
        c->loop = loop;
        c->playOnEnable = true;
        engine.EndBuild();
        return c;
    }
    // Runs frames until the game clock reaches `t`.
    void RunTo(double t) {
        while (engine.time().time + 1e-9 < t) engine.Step(1.0 / 60);
    }
    engine::AudioSource* source = nullptr;
};

TEST_F(AudioCompositionTest, TotalLength) {
    struct Case {
        std::vector<Part> parts;
        double total;
    };
    // The values of a part are clip, volume, looping flag and repeats. The first row is 2 + 0.25 =
    // 2.25 s, the second 4 × 0.25 = 1 s. Zero repeats of a looping part never end, while -1 adds
    // nothing and leaves 2 s.
    const Case cases[] = {
        {{{"t/two"}, {"t/step"}}, 2.25},
        {{{"t/step", 1, true, 4}}, 1.0},
        {{{"t/two"}, {"t/step", 1, true, 0}}, AudioComposition::kEndlessLength},
        {{{"t/two"}, {"t/step", 1, true, -1}}, 2.0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        AudioComposition composition;
        composition.parts = c.parts;
        EXPECT_DOUBLE_EQ(composition.TotalLength(), c.total);
    }
}

TEST_F(AudioCompositionTest, FadesAreClampedToTheTotalLength) {
    // The only clip lasts 0.25 s, so a fade-in of 3 s is cut to that, and a negative fade-out
    // becomes 0.
    auto* c = Make({{"t/step"}}, 3.f, -1.f);
    EXPECT_FLOAT_EQ(c->fadeInTime, 0.25f);
    EXPECT_FLOAT_EQ(c->fadeOutTime, 0.f);
    // Make does not set this field; the component finds the source on its own object.
    EXPECT_EQ(c->audioComp, source);
}

TEST_F(AudioCompositionTest, SinglePartFadesOutOverItsLastHalfSecond) {
    // The clip lasts 2 s and the fade 0.5 s, so the volume holds at 0.8 until 1.5 s, is on its way
    // down at 1.75 s and is zero at the end.
    Make({{"t/two", 0.8f}}, 0, 0.5f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, "t/two");
    EXPECT_FALSE(source->loop);
    RunTo(1.49);
    EXPECT_FLOAT_EQ(source->volume, 0.8f);
    RunTo(1.75);
    EXPECT_LT(source->volume, 0.8f);
    EXPECT_GT(source->volume, 0.f);
    EXPECT_TRUE(source->isPlaying());
    RunTo(2.0 + 1.0 / 60);
    EXPECT_FLOAT_EQ(source->volume, 0.f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioCompositionTest, FadeInRampsToTheFirstPartsVolume) {
    Make({{"t/two", 0.5f}}, 0.3f, 0);
    // Already zero before any frame has run, so the clip is not heard at full volume first.
    EXPECT_FLOAT_EQ(source->volume, 0.f);
    RunTo(0.15);
    EXPECT_GT(source->volume, 0.f);
    EXPECT_LT(source->volume, 0.5f);
    RunTo(0.4);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
}

TEST_F(AudioCompositionTest, PartsPlayInOrderWithTheirRepeats) {
    // The first two parts take 0.1 + 3 × 0.25 = 0.85 s, so all is over by 1.2 s. The last part has
    // -1 repeats and is skipped, which is why the history must end with "t/step".
    Make({{"t/click", 1, false}, {"t/step", 0.7f, true, 3}, {"t/click", 1, true, -1}}, 0, 0);
    RunTo(1.2);
    // The fade-in restarts the first clip at once; then three plays of the looping part.
    EXPECT_EQ(device.PlayCount("t/step"), 3);
    ASSERT_GE(device.history().size(), 4u);
    EXPECT_EQ(device.history().front().clip, "t/click");
    EXPECT_EQ(device.history().back().clip, "t/step");
    EXPECT_FLOAT_EQ(device.history().back().volume, 0.7f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioCompositionTest, LoopingCompositionStartsAgain) {
    Make({{"t/step"}}, 0, 0, /*loop=*/true);
    // Starts are due at 0, 0.25, 0.5, 0.75 and 1 s; asking for four leaves room for time lost to
    // whole frames.
    RunTo(1.1);
    EXPECT_GE(device.PlayCount("t/step"), 4);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioCompositionTest, StopFadesOutNow) {
    auto* c = Make({{"t/two"}}, 0, 0.2f);
    RunTo(0.5);
    // The fade of 0.2 s ends near 0.7 s, long before the clip's own end at 2 s, so the silence at
    // 0.75 s can only come from Stop.
    c->Stop();
    RunTo(0.75);
    EXPECT_FLOAT_EQ(source->volume, 0.f);
    EXPECT_FALSE(source->isPlaying());
    // The sequence was stopped too: nothing more plays.
    const int plays = device.PlayCount("t/two");
    RunTo(3);
    EXPECT_EQ(device.PlayCount("t/two"), plays);
}

}  // namespace
