#pragma once

namespace engine {
class GameObject;
}

namespace scenes {

struct BuiltBoard;

// The table chat of a game scene: the phrase and emoji picker opened by the board's chat button,
// the display of what the room delivers over the seats, the avatar catalogue and the profile card
// that opens when a seat's avatar is tapped.
void BuildTableChat(engine::GameObject* canvas, const BuiltBoard& board);

}  // namespace scenes
