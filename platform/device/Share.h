#pragma once

#include <string>

namespace device {

// The system's share sheet. Each share is handed to the platform as the intent "share:<text>"
// (recorded in order with the outbound links); a desktop has no share sheet, so with or without a
// display nothing else happens beyond a line in the debug log.
class Share {
  public:
    static void Text(const std::string& text);
};

}  // namespace device
