#pragma once

// The web side's "/fair-play" page: how the dice of every game can be checked by anyone.

namespace server::http {

class HttpServer;

void AddFairPlayPage(HttpServer& http);

}  // namespace server::http
