/*
 * Picks a random colour from the component's list and puts it on its graphic, if set.
 */
#include "game/board/ColorCollection.h"

#include "platform/engine/ui/Graphic.h"
#include "util/Rand.h"

engine::Color ColorCollection::GetRandom() const {
    if (colors.empty()) return engine::Color::White();
    return Rand::GetFromArray(colors);
}

void ColorCollection::ApplyRandom() {
    if (graphic) graphic->color = GetRandom();
}
