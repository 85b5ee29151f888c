// Keeping the PC awake while an operation runs: one request for nested holders, released when
// the last one ends; and on a machine without any bus the system's inhibitor asks nobody.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "installer/keep_awake.h"
#include "platform/keep_awake.h"

namespace {

class RecordingInhibitor : public plat::IAwakeInhibitor {
public:
    bool Inhibit(const std::string& application, const std::string& reason) override {
        calls.push_back("inhibit " + application + ": " + reason);
        return true;
    }
    void Release() override { calls.push_back("release"); }
    std::vector<std::string> calls;
};

TEST(KeepAwakeTest, NestedHoldersMakeOneRequestReleasedByTheLast) {
    RecordingInhibitor fake;
    plat::SetAwakeInhibitor(&fake);
    {
        CKeepAwake outer;
        EXPECT_EQ(fake.calls, (std::vector<std::string>{"inhibit Tavrine: Installing projector firmware"}));
        { CKeepAwake inner; }
        EXPECT_EQ(fake.calls.size(), 1u);
    }
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"inhibit Tavrine: Installing projector firmware", "release"}));
    plat::SetAwakeInhibitor(nullptr);
}

TEST(KeepAwakeTest, WithoutASessionOrSystemBusNothingIsAskedAndNothingWaits) {
    auto keep = [](const char* name) {
        const char* v = getenv(name);
        return v ? std::string(v) : std::string("\x01");
    };
    const std::string session = keep("DBUS_SESSION_BUS_ADDRESS"), system = keep("DBUS_SYSTEM_BUS_ADDRESS"),
                      runtime = keep("XDG_RUNTIME_DIR");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", "/nonexistent-runtime-dir", 1);
    // A system bus address nobody listens at: the connection fails at once.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent-runtime-dir/system_bus_socket", 1);
    plat::IAwakeInhibitor& inhibitor = plat::SystemAwakeInhibitor();
    EXPECT_FALSE(inhibitor.Inhibit("Tavrine", "test"));
    inhibitor.Release();
    auto restore = [](const char* name, const std::string& v) {
        if (v == "\x01") unsetenv(name);
        else setenv(name, v.c_str(), 1);
    };
    restore("DBUS_SESSION_BUS_ADDRESS", session);
    restore("DBUS_SYSTEM_BUS_ADDRESS", system);
    restore("XDG_RUNTIME_DIR", runtime);
}

}  // namespace
