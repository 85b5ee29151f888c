#pragma once
// Tcl scripts run by the bridge with Debian's Tcl library loaded for real, against the
// simulator over loopback TCP; boxes and file dialogs answered by the headless driver. The
// scripts report through AddLogEntry, so what they saw ends up in the message log.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/kinetra_globals.h"
#include "console/tcl/tcl_bridge.h"
#include "framework/headless/test_driver.h"
#include "tests/cmd2/cmd2_sim_fixture.h"

// DISPLAY unset for the life of the object, as on a machine without X.
class NoDisplay {
public:
    NoDisplay() {
        const char* d = getenv("DISPLAY");
        had_ = d != nullptr;
        if (d) saved_ = d;
        unsetenv("DISPLAY");
    }
    ~NoDisplay() {
        if (had_) setenv("DISPLAY", saved_.c_str(), 1);
    }

private:
    bool had_ = false;
    std::string saved_;
};

class TclBridgeTest : public cmd2sim::Cmd2SimTest {
protected:
    void SetUp() override {
        Cmd2SimTest::SetUp();
        drv.SetFailureHandler([](const std::string& m) { ADD_FAILURE() << m; });
        g_pCmd2Protocol = lib_.get();
        g_tclReplyMsg.m_type = g_tclReplyMsg.m_cmd2 = g_tclReplyMsg.m_cmd3 = 0;
        g_tclReplyMsg.SetLength(0);
        tclbridge::SetTkEnabled(false);
        char tmpl[] = "/tmp/tcl_bridge_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(LoadTclTk()) << "Debian's tcl8.6 and tk8.6 are needed";
        Fresh();
    }
    void TearDown() override {
        drv.Verify();
        g_pCmd2Protocol = nullptr;
        std::filesystem::current_path(oldCwd_);
        std::filesystem::remove_all(dir_);
        Cmd2SimTest::TearDown();
    }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Runs the script text from a file; the log lines it made.
    std::vector<std::string> RunScript(const std::string& text) {
        RunTclScript(Write("script.tcl", text));
        return ScriptLines();
    }
    // The log lines without their numbers; an empty entry is its number alone.
    std::vector<std::string> ScriptLines() const {
        std::vector<std::string> out;
        for (const std::string& l : log_.lines) out.push_back(l.size() >= 7 ? l.substr(7) : l);
        return out;
    }

    fw::TestDriver drv;
    std::string dir_;
    std::filesystem::path oldCwd_ = std::filesystem::current_path();
};
