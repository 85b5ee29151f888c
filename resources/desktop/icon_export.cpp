// Writes each program's icon, as the program draws it, to PNG files for the desktop entries:
//   lumora-icon-export <folder>   ->  <folder>/<size>x<size>/apps/lumora-<program>.png (a hicolor theme)
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/kinetra/shell_resources.h"
#include "resources/quillon/quillon_resources.h"
#ifdef LUMORA_HAVE_TAVRINE_ICONS
#include "resources/tavrine/tavrine_resources.h"
#endif

namespace {

// Writes one file for each size the icon holds and stops at the first that fails; files written
// before it stay.
bool Write(const fw::IconResource& icon, const std::string& program, const std::filesystem::path& folder) {
    for (const fw::IconImage& image : icon.images) {
        const std::filesystem::path dir =
            folder / (std::to_string(image.width) + "x" + std::to_string(image.height)) / "apps";
        // save() does not create folders. One that already exists is no error here.
        std::filesystem::create_directories(dir);
        // QImage uses the resource's pixels in place without copying, so they have to outlive it.
        // A row is width * 4 bytes with no padding, one byte per channel.
        QImage out(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
        const std::string path = (dir / ("lumora-" + program + ".png")).string();
        if (!out.save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "lumora-icon-export: %s could not be written\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumora-icon-export <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // front() needs at least one icon in each list. The && stops at the first program that fails,
    // and the exit code is then 1; wrong usage gives 2.
    bool ok = Write(KinetraIcons().front(), "kinetra", folder) && Write(quillon::QuillonIcons().front(), "quillon", folder);
#ifdef LUMORA_HAVE_TAVRINE_ICONS
    ok = ok && Write(TavrineProgramIcon(), "tavrine", folder);
#endif
    return ok ? 0 : 1;
}
