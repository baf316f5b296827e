#include "platform/device/Share.h"

#include "platform/engine/Application.h"

namespace device {

void Share::Text(const std::string& text) { engine::Application::RecordIntent("share:" + text); }

}  // namespace device
