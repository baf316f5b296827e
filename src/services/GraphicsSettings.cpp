/*
 * Sets the display's target frame rate each time the component is enabled.
 */
#include "services/GraphicsSettings.h"

#include "platform/device/Display.h"

void GraphicsSettings::OnEnable() { device::Display::SetTargetFrameRate(kTargetFrameRate); }
