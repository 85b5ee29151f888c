#pragma once
// The installer's demo: a projector one release behind installer/examples/demo.lumoracinema,
// and the images that release installs, written where the release file expects them.
#include <string>

namespace sim {

struct Config;

// Release 8.1.50 on every board (the processor board's main application at build 146, so that
// its flash protection can be read), an E2 formatter board; the demo release is 8.2.10.
void StageInstallerDemo(Config& config);
// The release's images, carrying 8.2.10, under dir/images; false when one could not be written.
bool WriteInstallerDemoImages(const std::string& dir);

}  // namespace sim
