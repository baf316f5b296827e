#pragma once

#include <string>

#include "core/scene/ParamEntries.h"
#include "platform/engine/Component.h"

// Sends one extension command assembled from typed lists set in the scene.
class ExtensionRequestComponent : public engine::Component, public ParamEntryLists {
    LUDO_COMPONENT(ExtensionRequestComponent)
  public:
    // The command name.
    std::string key;

    // A new parameter object from the lists.
    gs::Params obj() const { return Build(); }
    // Sends `key` with `obj` to the current room (the zone without one), without callbacks.
    void Fire();
};
