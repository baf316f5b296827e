#pragma once

// Small builders shared by the wallet panels.

#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Render.h"
#include "scenes/common/SceneKit.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
class Panel;

namespace scenes::lobby::kit2 {

inline constexpr engine::Color kChip = engine::Color::Hex(0x0B1222, 0.9f);

// A closed Panel over the whole screen: a dim veil that takes the taps, a solid backing and a card.
Panel* Overlay(engine::GameObject* canvas, const std::string& name, engine::Vec2 size, engine::GameObject** card);
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, float size,
                    engine::Vec2 position, engine::Vec2 box, engine::FontStyle style = engine::FontStyle::Normal,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                    engine::Color color = kit::colors::kText);
engine::Button* Button(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, const std::string& sprite = kit::kGreenButton);
engine::GameObject* Shape(engine::GameObject* parent, const std::string& name, engine::Color color,
                          engine::Vec2 position, engine::Vec2 size, float radius = 18);
// A round close button (a dark disc with the close icon) that closes `panel`.
engine::Button* CloseButton(engine::GameObject* parent, Panel* panel, engine::Vec2 position);

}  // namespace scenes::lobby::kit2
