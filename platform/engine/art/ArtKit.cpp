/*
 * Fills the sprite registry with a name and a generator lambda for each picture; the drawing
 * itself is left to the Make functions. The lambdas run later, when a picture is first needed, so
 * they capture their loop values by copy. The names are the link to the screens that ask for them,
 * and the number in a name is the index given to its generator.
 */
#include "platform/engine/art/ArtKit.h"

#include <string>

#include "platform/engine/art/Board.h"
#include "platform/engine/art/Generators.h"
#include "platform/engine/art/Sprites.h"

namespace engine::art {

void RegisterArtKit(Sprites& sprites) {
    sprites.Register("board", [] { return MakeBoard(kBoardPixels); });
    // The order must match the colour index MakeToken takes: entry 2, "token_yellow", is drawn
    // with colour 2.
    const char* tokens[] = {"token_red", "token_green", "token_yellow", "token_blue"};
    for (int i = 0; i < 4; ++i) sprites.Register(tokens[i], [i] { return MakeToken(i, 128); });
    // Faces count from 1 as on a die, whereas the rolling frames, avatars and emoji below count
    // from 0.
    for (int face = 1; face <= 6; ++face)
        sprites.Register("dice_" + std::to_string(face), [face] { return MakeDice(face, 128); });
    for (int frame = 0; frame < 6; ++frame)
        sprites.Register("dice_roll_" + std::to_string(frame), [frame] { return MakeDiceRoll(frame, 128); });
    for (int i = 0; i < 12; ++i) sprites.Register("avatar_" + std::to_string(i), [i] { return MakeAvatar(i, 128); });
    for (int i = 0; i < 12; ++i) sprites.Register("emoji_" + std::to_string(i), [i] { return MakeEmoji(i, 128); });
    sprites.Register("coin", [] { return MakeCoin(128); });
    sprites.Register("star", [] { return MakeStarPicture(128); });
    sprites.Register("crown", [] { return MakeCrown(128); });
    sprites.Register("trophy", [] { return MakeTrophy(128); });
    sprites.Register("ring", [] { return MakeTurnRing(256); });
    // Panels and buttons stretch to any size with their rounded corners kept (nine-slice).
    sprites.Register("panel", [] { return MakePanel(512, 384); }, {64, 64, 64, 64});
    // Listed in MakeButton's colour order, so moving a name here would give it another button's
    // colour.
    const char* buttons[] = {"button_green", "button_orange", "button_blue", "button_red"};
    for (int i = 0; i < 4; ++i) sprites.Register(buttons[i], [i] { return MakeButton(i, 384, 128); }, {48, 63, 48, 63});
    const struct {
        const char* name;
        Icon icon;
    } icons[] = {{"icon_back", Icon::Back},   {"icon_settings", Icon::Settings}, {"icon_sound", Icon::Sound},
                 {"icon_music", Icon::Music}, {"icon_wallet", Icon::Wallet},     {"icon_home", Icon::Home},
                 {"icon_chat", Icon::Chat},   {"icon_info", Icon::Info},         {"icon_close", Icon::Close},
                 {"icon_check", Icon::Check}, {"icon_camera", Icon::Camera}};
    // Copies the enum value into the lambda; capturing `i` by reference would leave it pointing
    // into a local array that is gone once this function returns.
    for (const auto& i : icons) sprites.Register(i.name, [icon = i.icon] { return MakeIcon(icon, 96); });
    // The bound is inclusive: no bars lit is a picture too, which makes five for levels 0 to 4.
    for (int level = 0; level <= 4; ++level)
        sprites.Register("signal_" + std::to_string(level), [level] { return MakeSignal(level, 64); });
    sprites.Register("bg_lobby", [] { return MakeLobbyBackground(720, 1280); });
    sprites.Register("bg_game", [] { return MakeGameBackground(720, 1280); });
    sprites.Register("logo", [] { return MakeLogo(832, 320); });
}

}  // namespace engine::art
