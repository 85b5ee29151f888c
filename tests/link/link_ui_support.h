#pragma once
// Windows for the progress-indicator tests: a main window with a page inside it (as the property
// sheet holds its pages), and a backend wrapper that records what the indicator showed, in order.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "framework/headless/headless_backend.h"
#include "link/link.h"
#include "linkui/link_ui_host.h"
#include "platform/clock.h"
#include "resources/shared/link_ui_resources.h"

namespace linktest {

constexpr int IDD_TEST_SHEET = 9601;
constexpr int IDD_TEST_PAGE = 9602;
constexpr int IDC_TEST_PAGE_BUTTON = 9603;

inline void RegisterUiTemplates() {
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_TEST_SHEET, "Kinetra", 300, 200, WS_VISIBLE | WS_CAPTION | WS_SYSMENU, {}},
        {IDD_TEST_PAGE, "Connection", 280, 180, WS_CHILD | WS_VISIBLE,
         {{IDC_TEST_PAGE_BUTTON, fw::Kind::Button, "Connect", {7, 7, 50, 14}, WS_TABSTOP}}},
    };
    RegisterLinkUiResources();
    fw::RegisterDialogTemplates(templates);
}

// The shared windows as the link layer's host while the object lives.
struct UiHost {
    UiHost() { LinkSetHost(&host); }
    ~UiHost() { LinkSetHost(nullptr); }
    CLinkUiHost host;
};

// The main window and one of its pages.
struct TestSheet {
    TestSheet() {
        sheet.Create(IDD_TEST_SHEET);
        page.Create(IDD_TEST_PAGE, &sheet);
    }
    CDialog sheet;
    CDialog page;
};

// Forwards everything to the driver's backend and records, for the progress indicator: its
// creation and destruction, range, position (every SetPos), text changes and the Cancel button
// shown; and every dialog disabled or enabled. Each entry carries the time it was seen.
class ProgressRecorder : public fw::ForwardingBackend {
public:
    explicit ProgressRecorder(fw::HeadlessBackend& inner) : fw::ForwardingBackend(inner), inner_(inner) {
        fw::SetBackend(this);
    }
    ~ProgressRecorder() override { fw::SetBackend(&inner_); }

    struct Entry {
        std::string what;
        uint32_t atMs;
    };
    std::vector<Entry> entries;
    // The clock of atMs (the real one unless a test gives another).
    std::function<uint32_t()> now = [] { return plat::TickMs(); };

    std::vector<std::string> Seen() const {
        std::vector<std::string> out;
        for (const Entry& e : entries) out.push_back(e.what);
        return out;
    }
    // Only the entries that start with prefix.
    std::vector<std::string> Seen(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            if (e.what.compare(0, prefix.size(), prefix) == 0) out.push_back(e.what);
        return out;
    }

    void WindowCreated(fw::Window& d) override {
        if (IsIndicator(&d)) {
            lastText_.clear();
            Add("create");
        }
        inner_.WindowCreated(d);
    }
    void WindowDestroying(fw::Window& w) override {
        if (IsIndicator(&w)) Add("destroy");
        inner_.WindowDestroying(w);
    }
    void WindowChanged(fw::Window& w, fw::Change what) override {
        if (w.IsDialog() && what == fw::Change::Enabled)
            Add((w.Enabled() ? "enable " : "disable ") + std::to_string(w.templateId));
        if (!w.IsDialog() && IsIndicator(w.parent)) {
            if (what == fw::Change::Range) Add("range " + std::to_string(w.lower) + ".." + std::to_string(w.upper));
            if (what == fw::Change::Pos) Add("pos " + std::to_string(w.pos));
            if (what == fw::Change::Text && w.id == IDC_PROGRESS_TEXT && w.text != lastText_) {
                lastText_ = w.text;
                Add("text " + fw::HeadlessBackend::Quote(w.text));
            }
            if (what == fw::Change::Visible && w.id == IDCANCEL && w.Visible()) Add("show cancel");
        }
        inner_.WindowChanged(w, what);
    }

private:
    static bool IsIndicator(const fw::Window* w) {
        return w != nullptr && w->IsDialog() && w->templateId == IDD_PROGRESS_INDICATOR;
    }
    void Add(const std::string& what) { entries.push_back({what, now()}); }

    fw::HeadlessBackend& inner_;
    std::string lastText_;
};

// Cuts a PC file short when the progress indicator first shows a position: after the file was
// opened and its size judged, before its bytes are read.
class ShrinkOnFirstPosition : public ProgressRecorder {
public:
    ShrinkOnFirstPosition(fw::HeadlessBackend& inner, std::string path, uintmax_t size)
        : ProgressRecorder(inner), path_(std::move(path)), size_(size) {}
    void WindowChanged(fw::Window& w, fw::Change what) override {
        if (what == fw::Change::Pos && !done_) {
            done_ = true;
            std::filesystem::resize_file(path_, size_);
        }
        ProgressRecorder::WindowChanged(w, what);
    }

private:
    std::string path_;
    uintmax_t size_;
    bool done_ = false;
};

}  // namespace linktest
