#pragma once

// The resources of the web side: the reachability probe, the lobby's two banner pictures, the list of
// downloadable languages with two language files, and the plain pages named in the settings.

#include "server/Settings.h"
#include "server/http/HttpServer.h"

namespace server::http {

void AddWebContent(HttpServer& http, const Settings& settings);

}  // namespace server::http
