/*
 * Fakes record what the session asks of the bar and the dialogs and hand back values the test has
 * set, while TerminalFixture owns the real session and server. A test calls StartServer, which
 * puts the port obtained into the fake bar, then MakeSession, then Connect, which uses both
 * objects without checking that they exist. After that the test pumps posted tasks with PumpUntil
 * or WaitForViewLine and reads the session's traffic text.
 */
#pragma once
// The terminal's session driven as the windows will drive it: a connection bar and dialogs
// that the test plays, the headless backend for the user-interface thread, the terminal
// simulator on a free loopback port, and settings and the log file in a folder of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/app.h"
#include "framework/headless/gtest_fixture.h"
#include "simulator/terminal_server.h"
#include "terminal/terminal_session.h"

namespace termtest {

using quillon::AddressBytes;

class FakeBar : public quillon::IConnectionBar {
public:
    std::string command;
    std::string port = "5000";
    AddressBytes address{127, 0, 0, 1};
    std::vector<bool> enabled;  // every EnableForConnection
    int focused = 0;

    std::string GetCommandText() const override { return command; }
    std::string GetPortText() const override { return port; }
    std::array<uint8_t, 4> GetAddress() const override { return address; }
    void EnableForConnection(bool connected) override { enabled.push_back(connected); }
    void FocusCommandBox() override { ++focused; }
};

class FakeDialogs : public quillon::IFactoryDialogs {
public:
    std::optional<std::string> password;  // what the user types (nullopt: Cancel)
    // Plays the open dialog: it gets the object the session passed and may act on it before
    // RunFactoryInformation returns. Left empty, the dialog closes at once, though runs still
    // counts it.
    std::function<void(quillon::FactoryInformation&)> run;
    int asked = 0, runs = 0;

    std::optional<std::string> AskFactoryPassword() override {
        ++asked;
        return password;
    }
    void RunFactoryInformation(quillon::FactoryInformation& info) override {
        ++runs;
        if (run) run(info);
    }
};

// The factory dialog's controls.
class FakeForm : public quillon::IFactoryForm {
public:
    quillon::FactoryFields fields{"Halden", "", " ", "0"};
    quillon::FactoryDateTime pickers{2001, 2, 3, 4, 5, 6};
    bool autoDate = true;
    std::vector<quillon::FactoryReadBack> shown;
    int closed = 0;

    quillon::FactoryFields GetFields() const override { return fields; }
    quillon::FactoryDateTime GetPickers() const override { return pickers; }
    void SetPickers(const quillon::FactoryDateTime& t) override { pickers = t; }
    bool AutoDate() const override { return autoDate; }
    // Copies the read-back into fields, so a later GetFields returns what was last shown, as edit
    // boxes would. The pickers keep their values.
    void ShowReadBack(const quillon::FactoryReadBack& r) override {
        shown.push_back(r);
        fields = {r.model, r.serial, r.subtype, r.subtypeId};
    }
    void CloseAsOk() override { ++closed; }
};

// Time moves only when the worker sleeps, by exactly what it slept.
class FakeClock : public quillon::ITerminalClock {
public:
    // Atomic, so a test can read the clock while another thread sleeps on it. SleepMs(250) right
    // after construction makes now 100250 and slept 250.
    std::atomic<uint32_t> now{100000};
    std::atomic<uint64_t> slept{0};
    uint32_t TickMs() override { return now; }
    void SleepMs(int ms) override {
        now += static_cast<uint32_t>(ms);
        slept += static_cast<uint64_t>(ms);
        // No real time passes here, so a polling loop would spin; yielding gives other threads a
        // turn.
        std::this_thread::yield();
    }
};

// Binary mode keeps CR LF pairs as they are in the file. A file that cannot be opened reads as an
// empty string, just like an empty one.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns only lines closed by CR LF: "(A)\r\n(B)" gives just "(A)". A bare LF stays inside its
// line.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t eol; (eol = text.find("\r\n", from)) != std::string::npos; from = eol + 2)
        out.push_back(text.substr(from, eol - from));
    return out;
}

class TerminalFixture : public fw::DriverTest {
protected:
    TerminalFixture() {
        char tmpl[] = "/tmp/quillon-test-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("LUMORA_SETTINGS_DIR", dir.c_str(), 1);
        settings = std::make_unique<plat::SettingsStore>(quillon::kSettingsProgram);
        logPath = dir + "/quillon.log";
        fw::SetAppName("Quillon");
        // Waiting for the projector means waiting for posted tasks; an empty wait is no failure.
        auto original = drv.Backend().hooks.idle;
        // The original hook is captured by value, so it can still be called once its slot is
        // overwritten. It is asked only when there is a loop; a null loop gets false.
        drv.Backend().hooks.idle = [original](fw::Loop* loop) { return loop != nullptr ? original(loop) : false; };
        drv.SetIdleTimeout(std::chrono::milliseconds(20));
    }
    // The session goes first, while everything it was given still exists, and the folder after it,
    // since the log path lies there. The error code keeps a failed removal from throwing out of
    // the destructor.
    ~TerminalFixture() override {
        session.reset();
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A failed ASSERT leaves only this function, not the test that called it.
    void StartServer(sim::TerminalConfig config = sim::TerminalConfig()) {
        // Replaces the ports the caller configured: 0 asks the system for a free one, so tests
        // running side by side do not collide.
        config.ports = {0};
        server = std::make_unique<sim::TerminalServer>(config);
        ASSERT_TRUE(server->Start());
        bar.port = std::to_string(server->Port(0));
    }

    void MakeSession(quillon::ITerminalClock& clock = quillon::RealClock()) {
        session = std::make_unique<quillon::TerminalSession>(bar, dialogs, *settings, logPath, clock);
    }

    // For a second connection to the same server pass 2, so that the first accept does not satisfy
    // the wait.
    void Connect(size_t nth = 1) {
        session->OnConnectProjector();
        ASSERT_TRUE(session->Connected());
        ASSERT_TRUE(server->WaitForAccepted(nth, 5000));
    }

    // Runs posted tasks until done() holds; false after timeoutMs.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            // Checked only after done() has failed, so a condition that already holds succeeds
            // even with a timeout of 0.
            if (std::chrono::steady_clock::now() > deadline) return false;
            fw::PumpMessage();
        }
        return true;
    }

    std::vector<std::string> ViewLines() const { return Lines(session->Traffic().Text()); }

    // Compares whole lines of the present view, so a line already there succeeds at once; a second
    // copy of it cannot be awaited this way.
    bool WaitForViewLine(const std::string& line, int timeoutMs = 5000) {
        return PumpUntil([&] {
            for (const std::string& l : ViewLines())
                if (l == line) return true;
            return false;
        }, timeoutMs);
    }

    std::string dir, logPath;
    std::unique_ptr<plat::SettingsStore> settings;
    FakeBar bar;
    FakeDialogs dialogs;
    std::unique_ptr<sim::TerminalServer> server;
    std::unique_ptr<quillon::TerminalSession> session;  // last: it goes before what it uses
};

}  // namespace termtest
