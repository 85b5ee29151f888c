#include "platform/keep_awake.h"

namespace plat {
namespace {

class NoInhibitor final : public IAwakeInhibitor {
public:
    bool Inhibit(const std::string&, const std::string&) override { return false; }
    void Release() override {}
};

IAwakeInhibitor* g_inhibitor = nullptr;

}  // namespace

IAwakeInhibitor& SystemAwakeInhibitor() {
    static NoInhibitor none;
    return none;
}

void SetAwakeInhibitor(IAwakeInhibitor* inhibitor) { g_inhibitor = inhibitor; }
IAwakeInhibitor& AwakeInhibitor() { return g_inhibitor ? *g_inhibitor : SystemAwakeInhibitor(); }

}  // namespace plat
