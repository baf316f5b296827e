#pragma once

// The colours and layout helpers of the lobby's community panels (leaderboard, daily bonus, referral,
// notices).

#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Render.h"
#include "scenes/common/SceneKit.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class Panel;

namespace scenes::community {

using kit::kChip;
inline constexpr engine::Color kRow = engine::Color::Hex(0x24345A, 0.95f);
inline constexpr engine::Color kGold = engine::Color::Hex(0xFFD54A);
inline constexpr engine::Color kSilver = engine::Color::Hex(0xC9D3E6);
inline constexpr engine::Color kBronze = engine::Color::Hex(0xE09A5B);
inline constexpr engine::Color kLive = engine::Color::Hex(0x4CE07A);

// The scene kit's placed builders, under the names the community panels use.
using kit::Button;
using kit::CloseButton;
using kit::Label;
using kit::Overlay;
using kit::Picture;
using kit::Shape;

}  // namespace scenes::community
