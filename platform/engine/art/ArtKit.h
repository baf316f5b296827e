#pragma once

namespace engine {
class Sprites;
}

namespace engine::art {

// Registers every picture of the built-in art kit (board, tokens, dice, avatars, icons,
// buttons, backgrounds, logo…) with its generator. Pictures are made on first use.
void RegisterArtKit(Sprites& sprites);

}  // namespace engine::art
