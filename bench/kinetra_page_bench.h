#pragma once
// What the benchmarks that drive one of Kinetra's pages share: the program's main window linked
// to a simulator over External Ethernet, on one tab, on the headless backend or on the real
// widgets, behind a backend that answers the file dialogs and counts any message box as a
// failure of the run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/kinetra_globals.h"
#include "console/kinetra_sheet.h"
#include "framework/backend.h"
#include "framework/headless/test_driver.h"
#include "framework/input.h"
#include "link/link.h"
#include "resources/kinetra/proj_comm_resources.h"
#include "simulator/projector_sim.h"

namespace benchsupport {

// Passes everything to the backend in use and answers the file dialogs with the path given
// (the user's choice); any message box is a failure of the run.
class ScriptedFiles : public fw::ForwardingBackend {
public:
    explicit ScriptedFiles(fw::Backend& inner) : fw::ForwardingBackend(inner), inner_(inner) { fw::SetBackend(this); }
    ~ScriptedFiles() override { fw::SetBackend(&inner_); }

    std::string nextPath;
    bool failed = false;

    int MessageBox(const fw::MessageBoxRequest& request) override {
        std::fprintf(stderr, "message box: %s\n", request.text.c_str());
        failed = true;
        return IDOK;
    }
    std::optional<std::string> FileDialog(const fw::FileDialogRequest&) override { return nextPath; }

private:
    fw::Backend& inner_;
};

// The main window on `tab`, linked to a simulator of its own; widgets: the real widgets'
// backend, or none for the headless one. ok once all of it stands.
struct KinetraPageBench {
    KinetraPageBench(fw::Backend* widgets, int tab, const std::function<void(sim::Config&)>& change = nullptr) {
        char tmpl[] = "/tmp/kinetra-page-bench-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return;
        dir = tmpl;
        setenv("LUMORA_SETTINGS_DIR", dir.c_str(), 1);
        fw::Backend* inner = widgets;
        if (inner == nullptr) {
            drv = std::make_unique<fw::TestDriver>();
            drv->SetFailureHandler([](const std::string& message) { std::fprintf(stderr, "driver: %s\n", message.c_str()); });
            inner = &drv->Backend();
        }
        files = std::make_unique<ScriptedFiles>(*inner);
        // The page uses the projector's own port numbers, so the simulator has an address of its own.
        for (int attempt = 0; attempt < 50 && projector == nullptr; ++attempt) {
            const uint32_t mid = (static_cast<uint32_t>(getpid()) * 131u + static_cast<uint32_t>(attempt) * 7919u) %
                                     0xFFFEu + 1u;
            address = 0x7F000000u | (mid << 8) | 9u;
            sim::Config config;
            config.bindAddress = address;
            config.serial = false;
            config.record = false;
            if (change) change(config);
            auto p = std::make_unique<sim::Projector>(config);
            if (p->Start()) projector = std::move(p);
        }
        if (projector == nullptr || !theApp.InitInstance() || g_pKinetraSheet == nullptr) return;
        auto* ip = dynamic_cast<CIPAddressCtrl*>(g_pKinetraSheet->ConnectionPage().GetDlgItem(IDC_PROJECTOR_IP_ADDRESS));
        ip->SetAddress(address);
        fw::input::Click(*g_pKinetraSheet->ConnectionPage().GetSafeHwnd()->FindChild(IDC_EXTERNAL_ETHERNET_PORT));
        if (g_link.linkType != LINK_TCP) return;
        fw::input::SelectTab(*g_pKinetraSheet->GetSafeHwnd(), tab);
        ok = !files->failed;
    }
    ~KinetraPageBench() {
        LinkClose();
        delete g_pKinetraSheet;
        g_pKinetraSheet = nullptr;
        theApp.m_pMainWnd = nullptr;
        files.reset();
        drv.reset();
        projector.reset();
        unsetenv("LUMORA_SETTINGS_DIR");
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    KinetraPageBench(const KinetraPageBench&) = delete;
    KinetraPageBench& operator=(const KinetraPageBench&) = delete;

    // A click on a control of the sheet's active page.
    void Press(int id) {
        fw::input::Click(*g_pKinetraSheet->GetActivePage()->GetSafeHwnd()->FindChild(id));
    }

    std::unique_ptr<fw::TestDriver> drv;
    std::unique_ptr<ScriptedFiles> files;
    std::string dir;
    uint32_t address = 0;
    std::unique_ptr<sim::Projector> projector;
    bool ok = false;
};

}  // namespace benchsupport
