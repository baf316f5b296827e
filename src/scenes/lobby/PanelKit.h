#pragma once

// The scene kit's placed builders under the names the wallet panels use.

#include "scenes/common/SceneKit.h"

namespace scenes::lobby::kit2 {

using kit::Button;
using kit::CloseButton;
using kit::kChip;
using kit::Label;
using kit::Overlay;
using kit::Shape;

}  // namespace scenes::lobby::kit2
