#pragma once
// The link types of the programs' connection states.
constexpr int LINK_NONE = -1;
constexpr int LINK_SERIAL = 0;
constexpr int LINK_TCP = 1;
constexpr int LINK_BRIDGE = 5;
