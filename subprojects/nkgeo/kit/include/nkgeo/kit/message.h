#pragma once
// The kit's messages go to the log, never to standard output, which carries
// results and HTTP responses.

namespace nkgeo::kit {

// Removes the kit's default console printer and routes its messages to spdlog.
// Every facade entry calls it; calling it again does nothing.
void routeMessagesToLog();

} // namespace nkgeo::kit
