// The board as it is drawn: what a render back end receives, and the picture it makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/board/BoardPicture.h"
#include "platform/engine/Render.h"
#include "platform/engine/art/PixelImage.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "tests/board/BoardFixture.h"

namespace {

using board_test::BoardTest;

class DrawnBoardTest : public BoardTest {
  protected:
    // Tokens 0 and 1 of a seat share step 10 + s, so the picture contains stacked tokens. Tokens 2
    // and 3 go to steps 17 and 24 of the seat's own path, which leaves each seat a token standing
    // alone for the colour test.
    void SetUp() override {
        BoardTest::SetUp();
        const char* names[] = {kLocal, "bob", "carol", "dave"};
        for (int s = 0; s < 4; ++s) {
            SeatPlayer(s, names[s]);
            for (int v = 0; v < 4; ++v) PlaceToken(s, v, v < 2 ? 10 + s : 3 + 7 * v);
        }
        engine.Step(board_test::kFrame);
    }

    engine::DrawList Draw() {
        engine::DrawList list;
        engine.BuildDrawList(list);
        return list;
    }
};

TEST_F(DrawnBoardTest, EveryTokenAndPanelIsDrawn) {
    const engine::DrawList list = Draw();
    int tokens = 0, panels = 0;
    for (const auto& c : list.commands) {
        // A match at position 0 is a prefix test, and its bool result adds 0 or 1 to the count.
        tokens += c.sprite.rfind("token_", 0) == 0;
        panels += c.sprite.rfind("seat_panel_", 0) == 0;
    }
    EXPECT_EQ(tokens, 16);
    EXPECT_EQ(panels, 4);
}

TEST_F(DrawnBoardTest, ThePictureShowsTheTokensInTheirSeatColours) {
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    if (const char* keep = std::getenv("LUDO_BOARD_SHOT_DIR")) dir = keep;  // to look at it
    const std::string file = (dir / "board_in_play.png").string();
    std::string error;
    ASSERT_TRUE(engine::render::WriteDrawListPng(Draw(), engine.screenSize(), file, &error)) << error;
    engine::PixelImage image;
    ASSERT_TRUE(engine::LoadImageFile(file, &image, &error)) << error;
    for (int s = 0; s < 4; ++s) {
        // A little above the foot of a token that stands alone on its square: the pin's body.
        Tokens* t = nullptr;
        // The search ends at the first token that has its square to itself, because a stacked one
        // is shrunk and moved aside and a neighbour could cover the sampled point.
        for (int v = 0; v < 4 && !t; ++v)
            if (Square(Token(s, v)->currentWaypointNum())->tokens.size() == 1) t = Token(s, v);
        ASSERT_NE(t, nullptr);
        const engine::Vec3 foot = t->gameObject()->position();
        const float height = t->gameObject()->size().y * t->gameObject()->localScale().y;
        const int x = static_cast<int>(foot.x);
        // World y grows upwards and image rows grow downwards, hence the subtraction. With a
        // screen 1000 high, a foot at 300 and a token 100 high, the row is 1000 - 320 = 680.
        const int y = static_cast<int>(engine.screenSize().y - (foot.y + height * 0.2f));
        const std::uint8_t* px = image.At(x, y);
        const engine::Color want = board_picture::ColourValue(Seat(s)->color_);
        // Squared distance in 0 to 255 units, so no root is needed. A pixel off by 60 in each
        // channel gives 10800 and passes the limit of 12100.
        const float dr = want.r * 255 - px[0], dg = want.g * 255 - px[1], db = want.b * 255 - px[2];
        EXPECT_LT(dr * dr + dg * dg + db * db, 110.f * 110.f)
            << "seat " << s << " rgb " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
    }
    if (!std::getenv("LUDO_BOARD_SHOT_DIR")) std::filesystem::remove(file);
}

}  // namespace
