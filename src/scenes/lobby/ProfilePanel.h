#pragma once

namespace engine {
class GameObject;
}

namespace scenes {

// The lobby's profile: the profile dialog with the statistics and settings (opened from the More
// page's profile card), the nickname, e-mail and avatar dialogs, and the avatar catalogue that
// draws the user's own avatar in the header and on the card.
void BuildProfilePanel(engine::GameObject* canvas, engine::GameObject* profileCard);

}  // namespace scenes
