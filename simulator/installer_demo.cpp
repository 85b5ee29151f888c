/*
 * Sets up the two halves of the installer demo: a projector configuration at the older release,
 * and image files that carry the newer one. StageInstallerDemo changes just the configuration, so
 * it has to run before a projector is built from it; WriteInstallerDemoImages needs no projector
 * and writes the kImages table to disk.
 */
#include "simulator/installer_demo.h"

#include <filesystem>
#include <fstream>

#include "simulator/install_images.h"
#include "simulator/projector_sim.h"
#include "simulator/projector_stage.h"

namespace sim {

namespace {

constexpr uint32_t kInstalled = 0x08010032u;  // 8.1.50
constexpr uint32_t kRelease = 0x0802000Au;    // 8.2.10
constexpr uint32_t kDspMainBuild146 = 0x08010092u;

struct DemoImage {
    const char* name;
    uint8_t component;
    size_t size;
};
// Sizes of real images' order, so that the transfers show.
constexpr DemoImage kImages[] = {
    {"arm_boot.bin", 0x00, 256 * 1024}, {"dsp_boot.bin", 0x10, 128 * 1024}, {"dsp_diag.bin", 0x12, 384 * 1024},
    {"proc_fpga.bin", 0x13, 1536 * 1024}, {"arm_main.bin", 0x01, 2048 * 1024}, {"intf_fpga1.bin", 0x03, 1024 * 1024},
    {"dsp_main.bin", 0x11, 1024 * 1024},
};

}  // namespace

void StageInstallerDemo(Config& config) {
    ProjectorStage stage;
    stage.formatterBoard = kBoardE2;
    stage.formatter = 0;
    stage.version = kInstalled;
    Stage(config, stage);
    // Set after Stage, so that it replaces any version given there. 0x92 is 146, and 0x08010092 is
    // still below the release's 0x0802000A.
    config.versions[0x11] = kDspMainBuild146;
    config.loginLevel = 4;
}

bool WriteInstallerDemoImages(const std::string& dir) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(dir) / "images";
    std::filesystem::create_directories(folder, ec);
    for (const DemoImage& image : kImages) {
        const std::vector<uint8_t> bytes = MakeVersionedImage(image.component, kRelease, image.size);
        std::ofstream out(folder / image.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Also catches a folder that could not be created, since ec is not looked at. Images
        // written earlier stay on disk.
        if (!out) return false;
    }
    return true;
}

}  // namespace sim
