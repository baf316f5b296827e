/*
 * Checks the small data and picture helpers of the board without a board fixture: reading and
 * writing JSON records, looking up sprite names, and picking colours. Most cases call one function
 * with fixed data and compare the result, with emphasis on what comes back for missing, malformed
 * or out-of-range input. Names that stand for pictures are also looked up in the engine's sprite
 * registry, to show that there is an image behind them. The ColorCollection tests alone build an
 * engine, since that type is a component whose work can start when its object is enabled.
 */
#include <gtest/gtest.h>

#include "game/board/ColorCollection.h"
#include "game/board/SpriteRecords.h"
#include "game/session/GameRecords.h"
#include "platform/engine/Engine.h"
#include "platform/engine/art/Sprites.h"
#include "platform/engine/ui/Image.h"
#include "ui/anim/SpriteCollection.h"
#include "util/TexturesCollection.h"

namespace {

TEST(TokenDataTest, ReadsAnElementAsTheItemsOfTheWrapper) {
    // The text is a bare array; its elements become the Items of the Data object.
    Data data;
    ASSERT_TRUE(Data::FromTokenDataText(
        R"([{"tokenId":2,"tokenPlace":5,"isOpen":true,"isSafe":false,"home":false,"moveCount":3,"boardIndex":18,)"
        R"("tokenCurrentIndex":4},{"tokenId":0,"tokenPlace":0}])",
        &data));
    ASSERT_EQ(data.Items.size(), 2u);
    EXPECT_EQ(data.Items[0].tokenId, 2);
    EXPECT_EQ(data.Items[0].tokenPlace, 5);
    EXPECT_TRUE(data.Items[0].isOpen);
    EXPECT_EQ(data.Items[0].moveCount, 3);
    EXPECT_EQ(data.Items[0].boardIndex, 18);
    EXPECT_EQ(data.Items[0].tokenCurrentIndex, 4);
    // Missing keys keep their defaults.
    EXPECT_EQ(data.Items[1].boardIndex, 0);
    EXPECT_FALSE(data.Items[1].isOpen);
}

TEST(TokenDataTest, TextThatIsNotAnArrayOfStatesGivesNoTokens) {
    Data data;
    // Old entries are put in first to show that a failed read clears them instead of leaving stale
    // tokens.
    data.Items.resize(3);
    EXPECT_FALSE(Data::FromTokenDataText("[{", &data));
    EXPECT_TRUE(data.Items.empty());
    // Valid JSON of another kind counts as a successful read with no tokens; only text that cannot
    // be parsed gives false.
    ASSERT_TRUE(Data::FromTokenDataText("\"text\"", &data));
    EXPECT_TRUE(data.Items.empty());
}

TEST(MessageDataTest, WritesCompactJsonWithTheKeysInOrder) {
    EXPECT_EQ((MessageData{1, -1, "Well played"}).ToJson(), R"({"msgType":1,"msgNumber":-1,"message":"Well played"})");
    EXPECT_EQ((MessageData{-1, 4, ""}).ToJson(), R"({"msgType":-1,"msgNumber":4,"message":""})");
}

TEST(MessageDataTest, ReadsByFieldNameAndRefusesText) {
    MessageData m;
    // The keys are in a different order from the one ToJson writes, so reading must go by name.
    ASSERT_TRUE(MessageData::FromText(R"({"message":"hi","msgType":1,"msgNumber":-1})", &m));
    EXPECT_EQ(m.msgType, 1);
    EXPECT_EQ(m.msgNumber, -1);
    EXPECT_EQ(m.message, "hi");
    EXPECT_FALSE(MessageData::FromText("hello", &m));
    // A refused text leaves the target as it was, unlike the token reader above, which empties it.
    EXPECT_EQ(m.message, "hi");
}

TEST(DiceSpriteTest, LooksInTheFirstEntryOfTheColourOnly) {
    const std::vector<DiceColoredSprite> list = {
        {TokenColor::BLUE, {{1, "blue_1"}, {2, "blue_2"}}},
        {TokenColor::BLUE, {{3, "second_blue_3"}}},
        {TokenColor::RED, {{3, "red_3"}}},
    };
    EXPECT_EQ(sprite_records::FindDiceSprite(list, 2, static_cast<int>(TokenColor::BLUE)), "blue_2");
    // Face 3 exists only in the second blue entry. The search ends at the first entry of the
    // colour, so the result is empty.
    EXPECT_EQ(sprite_records::FindDiceSprite(list, 3, static_cast<int>(TokenColor::BLUE)), "");
    EXPECT_EQ(sprite_records::FindDiceSprite(list, 3, static_cast<int>(TokenColor::RED)), "red_3");
    EXPECT_EQ(sprite_records::FindDiceSprite(list, 1, static_cast<int>(TokenColor::GREEN)), "");
}

TEST(DiceSpriteTest, BuiltInTablesFollowTheColourRotation) {
    const auto tokens = sprite_records::DefaultTokenSprites();
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].tokenColor, TokenColor::RED);
    EXPECT_EQ(tokens[1].tokenColor, TokenColor::BLUE);
    EXPECT_EQ(tokens[2].tokenColor, TokenColor::GREEN);
    EXPECT_EQ(tokens[3].tokenColor, TokenColor::YELLOW);
    EXPECT_EQ(tokens[3].sprite, "token_yellow");
    EXPECT_EQ(sprite_records::FindTokenAnimSprite(tokens, TokenColor::GREEN), "square_flash_green");
    const auto frames = sprite_records::DefaultDiceAnimSprites();
    // The rolling frames are found by the same lookup as the faces, with the frame number in place
    // of the face.
    EXPECT_EQ(sprite_records::FindDiceSprite(frames, 5, static_cast<int>(TokenColor::YELLOW)), "dice_roll_5");
    for (const auto& t : tokens) EXPECT_TRUE(engine::Sprites::Instance().Has(t.sprite)) << t.sprite;
}

TEST(SpriteCollectionTest, OutOfRangeAndUnreadableIndicesGiveTheTransparentSprite) {
    const SpriteCollection collection{{"coin", "star"}};
    const std::string& transparent = TexturesCollection::transparentSprite();
    struct Case {
        const char* index;
        std::string expected;
    };
    // With two sprites the valid indices are 0 and 1, so 2 is the first one out of range. "1x"
    // must not be read as 1: the whole text has to be a number.
    for (const Case& c : {Case{"1", "star"}, Case{"0", "coin"}, Case{"2", transparent}, Case{"-1", transparent},
                          Case{"abc", transparent}, Case{"1x", transparent}})
        EXPECT_EQ(collection.GetSpriteByIndex(std::string_view(c.index)), c.expected) << c.index;
    EXPECT_EQ(collection.GetSpriteByIndex(-1), transparent);
    const auto picture = engine::Sprites::Instance().Get(transparent);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1);
    // Element 3 of a pixel is its alpha, and zero makes the single pixel fully transparent.
    EXPECT_EQ(picture->At(0, 0)[3], 0);
}

TEST(TexturesCollectionTest, PlainPicturesAreMadeOnceWithTheirColours) {
    // The addresses are compared, not the names: repeated calls must return the same stored
    // string.
    EXPECT_EQ(&TexturesCollection::whiteTexture(), &TexturesCollection::whiteTexture());
    const auto white = engine::Sprites::Instance().Get(TexturesCollection::whiteTexture());
    const auto black = engine::Sprites::Instance().Get(TexturesCollection::blackTexture());
    ASSERT_TRUE(white && black);
    EXPECT_EQ(white->At(0, 0)[0], 255);
    EXPECT_EQ(black->At(0, 0)[0], 0);
    EXPECT_EQ(black->At(0, 0)[3], 255);
}

TEST(ColorCollectionTest, PicksAmongItsColoursOrWhite) {
    engine::Engine engine;
    engine::GameObject* o = engine.CreateObject("o");
    auto* image = o->AddComponent<engine::Image>();
    auto* colours = o->AddComponent<ColorCollection>();
    colours->graphic = image;
    // With no colours to choose from, the pick falls back to white.
    EXPECT_EQ(colours->GetRandom(), engine::Color::White());
    // A single entry makes the random pick certain, so the result can be compared exactly.
    colours->colors = {engine::Color(1, 0, 0, 1)};
    colours->ApplyRandom();
    EXPECT_EQ(image->color, engine::Color(1, 0, 0, 1));
}

TEST(ColorCollectionTest, RandomizesWhenEnabledOnlyWhenAsked) {
    engine::Engine engine;
    // The fields are filled in between BeginBuild and EndBuild, so the component already has its
    // graphic and colours when the build ends.
    engine.BeginBuild();
    engine::GameObject* o = engine.CreateObject("o");
    auto* image = o->AddComponent<engine::Image>();
    auto* colours = o->AddComponent<ColorCollection>();
    colours->graphic = image;
    colours->colors = {engine::Color(0, 0, 1, 1)};
    engine.EndBuild();
    EXPECT_EQ(image->color, engine::Color::White());
    // The flag takes effect when the component is enabled, so the object is switched off and on
    // again after it is set.
    o->SetActive(false);
    colours->randomizeOnEnable = true;
    o->SetActive(true);
    EXPECT_EQ(image->color, engine::Color(0, 0, 1, 1));
}

}  // namespace
