/*
 * Checks the board as it stands before a move is played: seat colours, the painted picture, the
 * paths and squares, object names and the empty seats. The parameterised tests call the picture
 * functions directly and need no scene. The others build the whole scene through BoardTest, whose
 * SetUp does the building, so the fixtures derived from it make their changes before that SetUp
 * runs. The shared geometry functions give the expected places, against which the scene's objects
 * are compared.
 */
#include <gtest/gtest.h>

#include "common/ludo/BoardGeometry.h"
#include "game/board/BoardPicture.h"
#include "game/board/UIManager.h"
#include "platform/engine/art/Board.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/board/BoardFixture.h"

namespace {

using board_test::BoardTest;
namespace geo = ludo::board;

// The board colour nearest to a pixel.
TokenColor Nearest(const std::uint8_t* px) {
    TokenColor best = TokenColor::RED;
    // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075, so the first
    // colour is taken to begin with.
    float bestDistance = 1e9f;
    for (TokenColor c : {TokenColor::RED, TokenColor::BLUE, TokenColor::GREEN, TokenColor::YELLOW}) {
        const engine::Color v = board_picture::ColourValue(c);
        // Colour values run from 0 to 1 and pixels from 0 to 255, hence the scaling. Alpha plays
        // no part.
        const float dr = v.r * 255 - px[0], dg = v.g * 255 - px[1], db = v.b * 255 - px[2];
        const float d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// The pixel of the picture at a point of the grid (cells, y down).
const std::uint8_t* PixelAt(const engine::PixelImage& image, float col, float row) {
    // The picture has a margin around the grid, so a grid point is shifted by the margin before
    // cells are turned into pixels.
    const float scale = static_cast<float>(image.width) / board_picture::kTotalCells;
    return image.At(static_cast<int>((board_picture::kMarginCells + col) * scale),
                    static_cast<int>((board_picture::kMarginCells + row) * scale));
}

// `seats[s]` is the colour expected at seat s; seat 0 has the local player's colour.
struct RotationCase {
    TokenColor local;
    std::array<TokenColor, 4> seats;
};

class ColourRotationTest : public testing::TestWithParam<RotationCase> {};

TEST_P(ColourRotationTest, SeatsTurnThroughTheColoursFromTheLocalOne) {
    const RotationCase& c = GetParam();
    // The colours follow the cycle red, blue, green, yellow, entered at the local one: with green
    // at seat 0, seat 1 is yellow, seat 2 red and seat 3 blue.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(board_picture::SeatColour(s, c.local), c.seats[s]) << "seat " << s;
}

TEST_P(ColourRotationTest, TheBoardPictureShowsEachSeatInItsColour) {
    const RotationCase& c = GetParam();
    const engine::PixelImage image = board_picture::MakeBoard(c.local, 256);
    for (int s = 0; s < 4; ++s) {
        // The coloured rim of the yard, just inside its outer corner.
        geo::GridCell spot = geo::YardCell(s, 0);
        float col = 0, row = 0;
        // A quarter of each token cell's centre adds up to the middle of the yard. The rim is
        // sampled 2.6 cells to the left of it and above it.
        for (int t = 0; t < 4; ++t) {
            spot = geo::YardCell(s, t);
            col += (spot.col + 0.5f) / 4;
            row += (spot.row + 0.5f) / 4;
        }
        EXPECT_EQ(Nearest(PixelAt(image, col - 2.6f, row - 2.6f)), c.seats[s]) << "yard of seat " << s;
        // The seat's start square and the first square of its home column.
        const geo::GridCell start = geo::CellOf(geo::StartPlace(s));
        EXPECT_EQ(Nearest(PixelAt(image, start.col + 0.15f, start.row + 0.15f)), c.seats[s]) << "start of " << s;
        const geo::GridCell column = geo::CellOf(geo::PlaceOnPath(s, geo::kLastRingPlace + 1));
        EXPECT_EQ(Nearest(PixelAt(image, column.col + 0.5f, column.row + 0.5f)), c.seats[s]) << "column of " << s;
    }
}

// Every case runs both tests above.
INSTANTIATE_TEST_SUITE_P(
    Colours, ColourRotationTest,
    testing::Values(
        RotationCase{TokenColor::RED, {TokenColor::RED, TokenColor::BLUE, TokenColor::GREEN, TokenColor::YELLOW}},
        RotationCase{TokenColor::GREEN, {TokenColor::GREEN, TokenColor::YELLOW, TokenColor::RED, TokenColor::BLUE}},
        RotationCase{TokenColor::YELLOW, {TokenColor::YELLOW, TokenColor::RED, TokenColor::BLUE, TokenColor::GREEN}}));

class GreenBoardTest : public BoardTest {
  protected:
    // Set in the constructor because SetUp already builds the scene with this colour.
    GreenBoardTest() { localColour = TokenColor::GREEN; }
};

TEST_F(GreenBoardTest, TheSceneIsPaintedForTheLocalColour) {
    EXPECT_EQ(board.boardImage->sprite, "board_green");
    // Indexed by seat, starting from green at the local seat.
    const std::array<const char*, 4> words = {"green", "yellow", "red", "blue"};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(Seat(s)->color_, board_picture::SeatColour(s, TokenColor::GREEN));
        EXPECT_EQ(Token(s, 2)->defaultTokenImage->sprite, std::string("token_") + words[s]);
        EXPECT_EQ(Panel(s)->profileBg->sprite, std::string("seat_panel_") + words[s]);
    }
    ASSERT_EQ(board.boardColor.size(), 4u);
    // This list does not go by seat: entry 2 is green, while seat 2 is red on this board.
    EXPECT_EQ(board.boardColor[2].tokenColor, TokenColor::GREEN);
    EXPECT_EQ(board.boardColor[2].boardColor, "board_green");
}

TEST_F(BoardTest, EachSeatWalksTheSharedPathOfItsSeat) {
    for (int s = 0; s < 4; ++s) {
        const auto& path = Seat(s)->wayPoints;
        ASSERT_EQ(path.size(), 57u);
        // Places count from 1 and the vector from 0, so place p is entry p - 1.
        for (int p = 1; p <= 57; ++p) EXPECT_EQ(path[p - 1]->place, geo::PlaceOnPath(s, p));
        EXPECT_TRUE(path.back()->isHome);
        EXPECT_TRUE(path.front()->isSafe);
        // Entry 51, the 52nd place, is the first of the seat's home column; entry 50 is still on
        // the shared ring.
        EXPECT_TRUE(path[51]->homePath);
        EXPECT_FALSE(path[50]->homePath);
    }
    // Seat 1's start square is seat 0's fourteenth: one square object for both.
    EXPECT_EQ(Seat(1)->wayPoints[0], Seat(0)->wayPoints[13]);
}

TEST_F(BoardTest, SquaresSitOnTheirGridCells) {
    // Positions are compared relative to the middle of the board picture, so the test does not
    // depend on where the board lies on the canvas.
    const engine::Vec3 centre = board.boardImage->gameObject()->position();
    for (int place : {1, 9, 14, 27, 52, 53, 58, 76}) {
        // The 700 has to agree with the size at which the scene lays the board out, or the offsets
        // will not match.
        const engine::Vec2 offset = board_picture::CellOffset(geo::CellOf(place), 700);
        const engine::Vec3 at = Square(place)->gameObject()->position();
        EXPECT_NEAR(at.x - centre.x, offset.x, 1e-3) << place;
        EXPECT_NEAR(at.y - centre.y, offset.y, 1e-3) << place;
        EXPECT_EQ(Square(place)->isSafe, geo::IsSafePlace(place));
    }
}

TEST_F(BoardTest, ScreenObjectsAreNamedAfterTheFieldsThatHoldThem) {
    EXPECT_EQ(Seat(2)->gameObject()->name(), "Seat2");
    EXPECT_EQ(Panel(2)->diceButton[0]->gameObject()->Path(), "/Canvas/BoardRoot/Seats/SeatArea2/Seat2/diceButton");
    EXPECT_EQ(Panel(1)->usernameText->gameObject()->name(), "usernameText");
    EXPECT_EQ(Panel(1)->amountText->gameObject()->name(), "amountText");
    EXPECT_EQ(Panel(1)->turnImage[0]->gameObject()->name(), "turnImage");
    EXPECT_EQ(Panel(1)->turnindicator[0]->name(), "turnindicator");
    EXPECT_EQ(Seat(1)->missObject.size(), 5u);
    // The names count from 1, so entry 4 is number 5.
    EXPECT_EQ(Seat(1)->missObject[4]->name(), "missObject (5)");
    EXPECT_EQ(Seat(1)->leaveObject->parent()->name(), "SeatArea1");
    EXPECT_EQ(Token(3, 1)->gameObject()->name(), "Seat3Token1");
    ASSERT_NE(Panel(0)->dice_->Find("OpenAnimation"), nullptr);
    EXPECT_EQ(board.fourPlayers.size(), 4u);
    EXPECT_EQ(board.fourPlayers[3].seatIndex, 3);
    EXPECT_EQ(board.fourPlayers[3].player, Seat(3));
}

TEST_F(BoardTest, SeatsWaitEmptyUntilAPlayerIsSeated) {
    for (int s = 0; s < 4; ++s) {
        // Panel and token are each switched off themselves, not merely hidden by an inactive
        // parent.
        EXPECT_FALSE(Panel(s)->gameObject()->activeSelf()) << s;
        EXPECT_FALSE(Token(s, 0)->gameObject()->activeSelf()) << s;
    }
    SeatPlayer(2, "bob");
    // Looks at the whole chain of parents: seating must leave nothing above the panel, dice or
    // tokens switched off.
    EXPECT_TRUE(Panel(2)->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Panel(2)->dice->activeInHierarchy());
    for (int v = 0; v < 4; ++v) EXPECT_TRUE(Token(2, v)->gameObject()->activeInHierarchy());
    EXPECT_EQ(Panel(2)->usernameText->text, "bob");
    // SeatPlayer sets an amount of 10, which is shown with two decimals.
    EXPECT_EQ(Panel(2)->amountText->text, "10.00");
}

TEST_F(BoardTest, YardTokensStandOnTheirYardSpots) {
    const engine::Vec3 centre = board.boardImage->gameObject()->position();
    for (int s = 0; s < 4; ++s) {
        const engine::Vec2 offset = board_picture::CellOffset(geo::YardCell(s, 3), 700);
        // The start spot is already recorded while the seat is empty and its tokens are switched
        // off.
        EXPECT_NEAR(Token(s, 3)->startPoition.x - centre.x, offset.x, 1e-3);
        EXPECT_NEAR(Token(s, 3)->startPoition.y - centre.y, offset.y, 1e-3);
    }
}

TEST_F(BoardTest, SceneStartShowsTheChatButtonAndReportsTheLoadTime) {
    EXPECT_TRUE(board.gameChatIcon->activeSelf());
    // SetUp clears the log before it builds the scene, so exactly one line belongs to this start.
    EXPECT_EQ(LogCount("Time -- > --------- "), 1);
    EXPECT_EQ(UIManager::instance(), board.uiManager);
    EXPECT_EQ(board.uiManager->Layer(3)->name(), "Layer3");
    // A number without a layer gives null, not an error.
    EXPECT_EQ(board.uiManager->Layer(15), nullptr);
}

class NoChatBoardTest : public BoardTest {
  protected:
    void SetUp() override {
        // Has to be set before the scene is built, as the button's state is settled while the
        // scene starts.
        GameStats::showGameChat = false;
        BoardTest::SetUp();
    }
    void TearDown() override {
        // The flag is static and outlives the fixture, so it is switched back on for the tests
        // that follow.
        GameStats::showGameChat = true;
        BoardTest::TearDown();
    }
};

TEST_F(NoChatBoardTest, TheChatButtonStaysHiddenWhenChatIsOff) { EXPECT_FALSE(board.gameChatIcon->activeSelf()); }

}  // namespace
