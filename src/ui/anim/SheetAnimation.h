#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "ui/tween/OwnedRoutine.h"

namespace engine {
class Image;
}

// Plays the frames of a sprite sheet on an image: the sheet (a registered picture) is cut into
// xCount × yCount equal frames, row by row from the top and left to right, each registered as a
// picture "<sheet>#<n>", and shown `fps` frames a second.
class SheetAnimation : public engine::Component {
    LUDO_COMPONENT(SheetAnimation)
  public:
    SheetAnimation() = default;
    SheetAnimation(const SheetAnimation& other) = default;

    std::string animSheet;
    engine::Image* image = nullptr;
    int xCount = 1;
    int yCount = 1;
    float fps = 12;
    bool playOnEnable = false;
    bool loop = false;
    std::vector<std::string> sprites;  // the cut frames

    // From frame 0 (cutting the sheet first when needed); nothing without an image or frames.
    void Play();
    // Replaces the sheet and its counts, cuts it again and plays when asked.
    void SetImage(const std::string& sheet, int x, int y, bool play);
    // Cuts the sheet; no frames when the sheet is unknown or smaller than its counts.
    void CreateSprites();

    void VisitRefs(const engine::RefVisitor& v) override { v(image); }

  protected:
    void OnEnable() override {
        if (playOnEnable) Play();
    }

  private:
    engine::Routine Frames();
    OwnedRoutine frames_;
};
