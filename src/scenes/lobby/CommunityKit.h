#pragma once

// Small layout helpers shared by the lobby's community panels (leaderboard, daily bonus, referral,
// notices): labels, pictures, rounded shapes, buttons and the full-screen overlay that each panel is.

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

inline constexpr engine::Color kChip = engine::Color::Hex(0x0B1222, 0.9f);
inline constexpr engine::Color kRow = engine::Color::Hex(0x24345A, 0.95f);
inline constexpr engine::Color kGold = engine::Color::Hex(0xFFD54A);
inline constexpr engine::Color kSilver = engine::Color::Hex(0xC9D3E6);
inline constexpr engine::Color kBronze = engine::Color::Hex(0xE09A5B);
inline constexpr engine::Color kLive = engine::Color::Hex(0x4CE07A);

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, float size,
                    engine::Vec2 position, engine::Vec2 box, engine::FontStyle style = engine::FontStyle::Normal,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                    engine::Color color = scenes::kit::colors::kText);
engine::Image* Picture(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                       engine::Vec2 position, engine::Vec2 size);
engine::Image* Shape(engine::GameObject* parent, const std::string& name, engine::Color color, engine::Vec2 position,
                     engine::Vec2 size, float radius = 18);
engine::Button* Button(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, const std::string& sprite = scenes::kit::kGreenButton);
// A round close button that closes `panel`.
engine::Button* CloseButton(engine::GameObject* parent, Panel* panel, engine::Vec2 position);
// A closed Panel over the whole screen: a dim veil that takes the taps and a card of `size` ("card").
Panel* Overlay(engine::GameObject* canvas, const std::string& name, engine::Vec2 size, engine::GameObject** card);

}  // namespace scenes::community
