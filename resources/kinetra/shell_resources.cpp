/*
 * Holds the About box template, the string table and a program icon that is computed rather than
 * loaded, and registers them along with the resources of other dialogs.
 * RegisterKinetraShellResources drives this: it passes the three local tables to the framework and
 * calls the registration functions of the page and dialog files. The icon comes from DrawIcon,
 * which asks Sample for the colour at many points of a unit square; Sample stacks shapes with
 * Over, so one description serves every icon size. The tables are function statics, built on first
 * use.
 */
#include "resources/kinetra/shell_resources.h"

#include <algorithm>
#include <cmath>

#include "resources/kinetra/proj_comm_resources.h"
#include "resources/kinetra/file_sys_resources.h"
#include "resources/shared/name_entry_resources.h"
#include "resources/kinetra/file_pickers_resources.h"
#include "resources/kinetra/file_attributes_resources.h"
#include "resources/kinetra/flash_resources.h"
#include "resources/kinetra/sys_status_resources.h"
#include "resources/kinetra/admin_resources.h"
#include "resources/kinetra/colour_resources.h"
#include "resources/kinetra/test_resources.h"
#include "resources/kinetra/sequence_sets_resources.h"
#include "resources/kinetra/csc_resources.h"
#include "resources/kinetra/lut_resources.h"
#include "resources/kinetra/csc_p7_resources.h"
#include "resources/kinetra/sys_config_resources.h"
#include "resources/kinetra/service_status_resources.h"
#include "resources/kinetra/security_resources.h"
#include "resources/kinetra/reg_batch_resources.h"
#include "resources/kinetra/server_resources.h"
#include "resources/kinetra/batchfile_resources.h"

using fw::Kind;

namespace {

// --- the program icon: a projector seen from the front, its lens to the left --------------

struct Rgba {
    // Channels run from 0 to 1 and are not multiplied by alpha; Over and DrawIcon both count on
    // that.
    double r, g, b, a;
};

// Weights each colour by the share that stays visible. White at alpha 0.85 over an opaque channel
// of 0.2 gives alpha 1 and 0.85 + 0.2 * 0.15 = 0.88.
Rgba Over(Rgba top, Rgba below) {
    const double a = top.a + below.a * (1 - top.a);
    // With both colours fully transparent the mix below would divide zero by zero.
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](double t, double b) { return (t * top.a + b * below.a * (1 - top.a)) / a; };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), a};
}

Rgba Hex(unsigned rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

bool InRoundedRect(double x, double y, double x0, double y0, double x1, double y1, double radius) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    // (cx, cy) is the nearest point of the rectangle shrunk by the radius, so only the corners are
    // really rounded. The radius may be at most half the shorter side, since std::clamp needs its
    // lower bound not to exceed the upper one.
    const double cx = std::clamp(x, x0 + radius, x1 - radius);
    const double cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The picture at one point of the unit square (y downwards).
Rgba Sample(double x, double y) {
    // Shapes are laid on from back to front, so their order decides what covers what; a point that
    // no shape covers stays transparent.
    Rgba c{0, 0, 0, 0};
    // Body, with a lighter top edge.
    if (InRoundedRect(x, y, 0.05, 0.30, 0.95, 0.84, 0.10)) c = Over(y < 0.38 ? Hex(0x4C566A) : Hex(0x2E3440), c);
    // Feet.
    if (InRoundedRect(x, y, 0.14, 0.84, 0.26, 0.92, 0.02) || InRoundedRect(x, y, 0.74, 0.84, 0.86, 0.92, 0.02))
        c = Over(Hex(0x1F232B), c);
    // Vents and the pilot light.
    for (double vy : {0.58, 0.67, 0.76})
        if (InRoundedRect(x, y, 0.66, vy - 0.025, 0.88, vy + 0.025, 0.02)) c = Over(Hex(0x5E6779), c);
    const double ld = std::hypot(x - 0.80, y - 0.45);
    if (ld < 0.045) c = Over(Hex(0xF2A900), c);
    // Lens: metal rim, dark barrel, glass, highlight.
    const double lx = 0.36, ly = 0.56;
    const double d = std::hypot(x - lx, y - ly);
    // Each smaller disc covers the middle of the last, which leaves a rim from 0.22 to 0.27 and a
    // barrel from 0.17 to 0.22.
    if (d < 0.27) c = Over(Hex(0xA7B1BD), c);
    if (d < 0.22) c = Over(Hex(0x15181E), c);
    if (d < 0.17) {
        // Runs from 0 at the centre to 1 at the glass's edge, fading the colour from (0.37, 0.75,
        // 0.91) to (0.12, 0.35, 0.66).
        const double t = d / 0.17;
        c = Over(Rgba{0.12 + 0.25 * (1 - t), 0.35 + 0.40 * (1 - t), 0.66 + 0.25 * (1 - t), 1.0}, c);
    }
    if (std::hypot(x - (lx - 0.06), y - (ly - 0.06)) < 0.05) c = Over(Hex(0xFFFFFF, 0.85), c);
    return c;
}

fw::IconImage DrawIcon(int size) {
    constexpr int kSub = 4;  // samples per pixel and axis, for smooth edges
    fw::IconImage image;
    image.width = image.height = size;
    image.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    // Takes the middle of each sub-cell: in a 16-pixel icon the first sample lies
                    // at 0.125 / 16 of the width.
                    const Rgba s = Sample((px + (sx + 0.5) / kSub) / size, (py + (sy + 0.5) / kSub) / size);
                    // Colours are summed weighted by alpha, so transparent samples do not darken
                    // the edges.
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            }
            uint8_t* out = &image.rgba[(static_cast<std::size_t>(py) * size + px) * 4];
            // Dividing by the alpha sum undoes the weighting. With 8 of 16 samples opaque at red
            // 1.0, r and a are both 8, so red is 255 while alpha becomes 128.
            auto channel = [a](double v) { return static_cast<uint8_t>(std::lround(a > 0 ? 255.0 * v / a : 0.0)); };
            out[0] = channel(r);
            out[1] = channel(g);
            out[2] = channel(b);
            out[3] = static_cast<uint8_t>(std::lround(255.0 * a / (kSub * kSub)));
        }
    }
    return image;
}

}  // namespace

const std::vector<fw::DialogTemplate>& KinetraShellTemplates() {
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_ABOUTBOX, "About", 235, 62,
         WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_STATIC, Kind::Static, "", {11, 14, 21, 20}, SS_ICON, IDI_KINETRA},
             {IDC_STATIC, Kind::Static, "Lumora Kinetra", {40, 10, 119, 8}, 0},
             {IDC_ABOUT_VERSION, Kind::Edit, "", {40, 25, 119, 14}, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER},
             {IDOK, Kind::Button, "OK", {178, 7, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
         }},
        // Every page has a file of its own.
    };
    return templates;
}

const std::vector<fw::StringResource>& KinetraStringTable() {
    static const std::vector<fw::StringResource> strings = {
        {IDS_ABOUTBOX, "&About Kinetra..."},
        {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    };
    return strings;
}

// One icon id carries three sizes. The About box's SS_ICON control names the same id, so the two
// have to change together.
const std::vector<fw::IconResource>& KinetraIcons() {
    static const std::vector<fw::IconResource> icons = {
        {IDI_KINETRA, {DrawIcon(16), DrawIcon(32), DrawIcon(48)}},
    };
    return icons;
}

// The icons are drawn during the last call here, unless KinetraIcons() has already run.
void RegisterKinetraShellResources() {
    fw::RegisterDialogTemplates(KinetraShellTemplates());
    RegisterProjCommResources();
    RegisterFileSysResources();
    RegisterNameEntryResources();
    RegisterFilePickersResources();
    RegisterFileAttributesResources();
    RegisterFlashResources();
    RegisterSysStatusResources();
    RegisterAdminResources();
    RegisterColourResources();
    RegisterCscResources();
    RegisterLutResources();
    RegisterCscP7Resources();
    RegisterSysConfigResources();
    RegisterSpecialStatusResources();
    RegisterSecurityResources();
    RegisterServerResources();
    RegisterRegBatchResources();
    RegisterBatchfileResources();
    RegisterTestResources();
    RegisterSequenceSetsResources();
    fw::RegisterStringTable(KinetraStringTable());
    fw::RegisterIcons(KinetraIcons());
}
