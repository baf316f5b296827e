#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

enum class StoreType : std::uint8_t { REAL = 0, VIRTUAL = 1 };

// A screen object shown only in builds of the virtual store: when enabled it hides its own object unless
// `storeType` is VIRTUAL.
class StoreManger : public engine::Component {
    LUDO_COMPONENT(StoreManger)
  public:
    StoreType storeType = StoreType::REAL;

  protected:
    void OnEnable() override;
};
