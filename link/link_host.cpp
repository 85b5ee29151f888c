// The program's windows and clock as the link layer and the command library reach them. Kept
// apart from the link functions so that a program with a link layer of its own (the installer)
// shares them without the control program's connection state.
#include "link/link_clock.h"
#include "link/link_host.h"

namespace {

// Without a host nothing is shown: tools without windows.
class SilentProgress : public ILinkProgress {
public:
    void SetRange(int) override {}
    void SetPos(int) override {}
    void SetText(const std::string&) override {}
    void PumpMessages() override {}
    void ShowCancelButton() override {}
    bool CancelPressed() const override { return false; }
};

class SilentHost : public ILinkHost {
public:
    std::unique_ptr<ILinkProgress> ShowProgress() override { return std::make_unique<SilentProgress>(); }
    void MessageBox(const std::string&) override {}
    void ErrorBox(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }  // nobody to say Yes
    bool QuitRequested() override { return false; }
};

ILinkClock* g_clock = nullptr;
ILinkHost* g_host = nullptr;

}  // namespace

void LinkSetClock(ILinkClock* clock) { g_clock = clock; }
void LinkSetHost(ILinkHost* host) { g_host = host; }
ILinkClock& LinkClock() { return g_clock ? *g_clock : RealLinkClock(); }
ILinkHost& LinkHost() {
    static SilentHost silent;
    return g_host ? *g_host : silent;
}
