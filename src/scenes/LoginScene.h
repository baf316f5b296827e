#pragma once

namespace scenes {

// The sign-in scene "Login": for now a canvas with its title.
void BuildLoginScene();

}  // namespace scenes
