#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "scenes/common/SceneKit.h"
#include "services/BackButton.h"
#include "services/Popup.h"

// An engine on the manual clock with a canvas that carries the scene's dialogs, as every scene
// builds them.
class PopupSceneFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60;

    PopupSceneFixture() {
        engine::Log::SetEchoToStderr(false);
        BackButtonHandler::registeredActions.clear();
        Popup::current = {};
        engine.BeginBuild();
        canvas = scenes::kit::MakeCanvas();
        screen = scenes::kit::MakePanel(canvas, "screen", {600, 600});
        dialogs = scenes::kit::AddDialogs(canvas);
        engine.EndBuild();
        engine.Step(kFrame);
    }
    ~PopupSceneFixture() override {
        BackButtonHandler::registeredActions.clear();
        engine::Log::SetEchoToStderr(true);
    }

    // Taps the centre of an object as a finger would, and runs the frame.
    void TapOn(const engine::GameObject* object) {
        ASSERT_NE(object, nullptr);
        engine.input().QueueTap(object->WorldRect().Center());
        engine.Step(kFrame);
    }

    // The visible popup button showing this label, or null.
    engine::GameObject* PopupButton(const std::string& label) const {
        engine::GameObject* shown = Popup::elements();
        if (!shown) return nullptr;
        for (auto* b : shown->GetComponentsInChildren<engine::Button>())
            if (b->Label() && b->Label()->text == label) return b->gameObject();
        return nullptr;
    }

    engine::Engine engine;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* screen = nullptr;
    scenes::kit::Dialogs dialogs;
};
