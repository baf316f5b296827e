/*
 * Builds a new draw list from the engine and passes it with the screen size to the PNG writer,
 * returning its result.
 */
#include "platform/engine/render/Screenshot.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Render.h"
#include "platform/engine/render/SoftwareRenderer.h"

namespace engine {

bool WriteScreenshot(const Engine& engine, const std::string& path, std::string* error) {
    DrawList list;
    engine.BuildDrawList(list);
    return render::WriteDrawListPng(list, engine.screenSize(), path, error);
}

}  // namespace engine
