#pragma once
// The interpreter end to end: batch files written into a fresh folder, run against the
// simulator over the link, with the log lines, the progress indicator and the requests sent.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/batch/batch_processor.h"
#include "tests/cmd2/cmd2_sim_fixture.h"

namespace batchtest {

using cmd2sim::Bytes;
using cmd2sim::Err;
using cmd2sim::Frame;

inline const std::string kHeader = "; Lumora Cinema(TM) Batch File";

// The program's windows as a batch run sees them: every indicator and every pump recorded, and
// a hook that plays the user pressing the dialog's buttons while messages are pumped.
class RecordingHost : public ILinkHost {
public:
    struct Progress : ILinkProgress {
        RecordingHost* host;
        explicit Progress(RecordingHost* h) : host(h) {}
        void SetRange(int max) override { host->events.push_back("range " + std::to_string(max)); }
        void SetPos(int pos) override { host->events.push_back("pos " + std::to_string(pos)); }
        void SetText(const std::string& text) override { host->events.push_back("text " + text); }
        void PumpMessages() override {
            ++host->pumps;
            if (host->onPump) host->onPump();
        }
        void ShowCancelButton() override {}
        bool CancelPressed() const override { return false; }
    };
    std::unique_ptr<ILinkProgress> ShowProgress() override {
        events.push_back("show");
        return std::make_unique<Progress>(this);
    }
    void MessageBox(const std::string&) override {}
    void ErrorBox(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    bool QuitRequested() override { return false; }

    std::vector<std::string> events;
    int pumps = 0;
    std::function<void()> onPump;
};

class BatchTest : public cmd2sim::Cmd2SimTest {
protected:
    void SetUp() override {
        Cmd2SimTest::SetUp();
        char tmpl[] = "/tmp/lumora-batch-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        LinkSetHost(&host_);
        Fresh();
    }
    void TearDown() override {
        LinkSetHost(nullptr);
        std::filesystem::remove_all(dir_);
        Cmd2SimTest::TearDown();
    }

public:
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // A file of raw bytes in the folder; its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // A batch file: the header, then the lines, each ended by LF.
    std::string Batch(const std::string& name, const std::vector<std::string>& lines) const {
        std::string text = kHeader + "\n";
        for (const std::string& l : lines) text += l + "\n";
        return Write(name, text);
    }
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int RunBatch(const std::string& path, bool stopOnError = true) {
        CBatchProcessor p(path, stopOnError, &state_, nullptr);
        return p.Run();
    }
    // Runs the lines as a batch file (stop on error set) and returns its result.
    int RunLines(const std::vector<std::string>& lines, bool stopOnError = true) {
        return RunBatch(Batch("run.bf", lines), stopOnError);
    }
    // The log lines between START and END (or the last line) of a run of Lines.
    std::vector<std::string> Body() const {
        std::vector<std::string> l = Lines();
        if (!l.empty() && l.front().rfind("****** START BATCH-FILE:", 0) == 0) l.erase(l.begin());
        if (!l.empty() && l.back().rfind("****** END BATCH-FILE:", 0) == 0) l.pop_back();
        return l;
    }
    static std::string Echo(const std::string& line) { return "***BATCH*** " + line + "\n\r\n"; }

    std::string dir_;
    RecordingHost host_;
    BatchRunState state_ = BATCH_RUNNING;
};

using Arrange = std::function<void(BatchTest&)>;

// A run of lines (stop on error cleared) on a fresh simulator: the requests it sent and what it
// reported, without the echoes of its lines.
struct Case {
    const char* what;
    Arrange arrange;
    std::vector<std::string> lines;
    std::vector<Bytes> requests;
    std::vector<std::string> reports;
    int result = 1;
};

class BatchTableTest : public BatchTest {
public:
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        for (const std::string& l : Body())
            if (l.rfind("***BATCH*** ", 0) != 0) out.push_back(l);
        return out;
    }
    void Check(const Case& c) {
        SCOPED_TRACE(c.what);
        Fresh();
        host_.onPump = nullptr;
        if (c.arrange) c.arrange(*this);
        std::vector<std::string> lines = {"NO_STOP_ON_ERROR"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(RunLines(lines, true), c.result);
        // A request sent without waiting for its reply reaches the simulator in its own time.
        WaitUntil([&] { return Requests().size() >= c.requests.size(); });
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_EQ(Reports(), c.reports);
    }
    void CheckAll(const std::vector<Case>& cases) {
        for (const Case& c : cases) Check(c);
    }
};

}  // namespace batchtest
