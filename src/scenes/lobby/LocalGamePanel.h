#pragma once

namespace engine {
class GameObject;
}
class Panel;

namespace scenes {

// The way into a game on one device from the lobby: the button "localGameButton" at the foot of
// the home page and the set-up panel "localGamePanel" it opens (friends or the computer, the
// player count, the token colour, the friends' names and "playButton"). Built over everything
// else of `canvas`, before the dialogs.
Panel* BuildLocalGameEntry(engine::GameObject* homePage, engine::GameObject* canvas);

}  // namespace scenes
