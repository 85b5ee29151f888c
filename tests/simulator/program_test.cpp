// lumora-projector-sim as a parent script runs it: options, the channel lines, stdin commands.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "tests/simulator/test_io.h"

// Runs the simulator as a child process with pipes on its stdin and stdout, and judges it by its
// output lines, its TCP answers and its exit code. Program owns the process and both pipe ends. A
// test reads the channel lines up to "ready" before it goes on, and PortOf takes the port to
// connect to from such a line. The end of stdin or SIGTERM ends the program with code 0, a refused
// option with 2.
extern char** environ;

namespace {

using namespace simtest;

class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int in[2], out[2];
        // O_CLOEXEC keeps the parent's pipe ends out of the child, which would otherwise hold its
        // own stdin open and never see it end. The dup2 actions give it descriptors 0 and 1
        // without that flag.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        args.insert(args.begin(), LUMORA_SIM_PROGRAM);
        std::vector<char*> argv;
        // The pointers refer into args, so they are taken only after the program name has been
        // inserted, which moves the strings.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, LUMORA_SIM_PROGRAM, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~Program() {
        CloseStdin();
        if (stdout_ >= 0) ::close(stdout_);
        // The guard matters: kill with -1 would signal every process it may reach.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The next line of its output, without the newline ("" at the end or after 5 s).
    std::string Line() {
        for (;;) {
            auto eol = buffered_.find('\n');
            if (eol != std::string::npos) {
                std::string line = buffered_.substr(0, eol);
                buffered_.erase(0, eol + 1);
                return line;
            }
            // Reads one byte at a time, so the 5 s apply to each byte.
            Bytes b = ReadExactly(stdout_, 1, 5000);
            if (b.empty()) return "";
            buffered_.push_back(static_cast<char>(b[0]));
        }
    }
    bool Say(const std::string& line) {
        return WriteAll(stdin_, Bytes(line.begin(), line.end())) && WriteAll(stdin_, {'\n'});
    }
    void CloseStdin() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The process has been reaped, so the destructor must not signal a number that may be in
        // use again.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
    std::string buffered_;
};

uint16_t PortOf(const std::string& line) {
    auto colon = line.rfind(':');
    return colon == std::string::npos ? 0 : static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
}

TEST(SimProgram, ListsChannelsTakesCommandsAndEndsWithStdin) {
    Program p({"--port0", "0", "--port1", "0", "--port2", "0", "--version", "2=0x01020003"});
    std::string tcp0 = p.Line();
    EXPECT_EQ(tcp0.rfind("tcp 127.0.0.1:", 0), 0u) << tcp0;
    EXPECT_EQ(p.Line().rfind("tcp 127.0.0.1:", 0), 0u);
    EXPECT_EQ(p.Line().rfind("tcp 127.0.0.1:", 0), 0u);
    EXPECT_EQ(p.Line().rfind("serial /dev/pts/", 0), 0u);
    ASSERT_EQ(p.Line(), "ready");

    int fd = ConnectLoopback(PortOf(tcp0));
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(p.Say("nack 0x08 0x00"));
    // Waiting for "ok" makes sure the fault is queued before the query is sent.
    ASSERT_EQ(p.Line(), "ok");
    ASSERT_TRUE(p.Say("bogus"));
    EXPECT_EQ(p.Line(), "error: unknown command bogus");
    // The first query gets the queued NACK. The second gets version 0x01020003, low byte first as
    // 03 00 02 01.
    Bytes expect = Cat({{0x01, 0x62, 0x01, 0x02, 0x00, 0x08, 0x00, 0x6D},
                        {0x05, 0x62, 0x02, 0x04, 0x00, 0x03, 0x00, 0x02, 0x01, 0x6E}});
    ASSERT_TRUE(WriteAll(fd, Cat({kVersionQuery, {0x04, 0x62, 0x02, 0x00, 0x00, 0x64}})));
    EXPECT_EQ(ReadExactly(fd, expect.size()), expect);

    p.CloseStdin();
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_TRUE(WaitForEof(fd));
    ::close(fd);
}

TEST(SimProgram, StopsOnSigtermAndRefusesBadOptions) {
    {
        Program p({"--port0", "0", "--port1", "0", "--port2", "0", "--no-serial"});
        // Without the serial channel only the three TCP lines come before "ready".
        for (int i = 0; i < 3; ++i) p.Line();
        ASSERT_EQ(p.Line(), "ready");
        ::kill(p.pid(), SIGTERM);
        EXPECT_EQ(p.Wait(), 0);
    }
    for (auto args : std::vector<std::vector<std::string>>{
             {"--bind", "10.0.0.1"}, {"--bind", "0.0.0.0"}, {"--port0", "70000"}, {"--version", "2"}, {"--frob"}}) {
        Program p(args);
        // A refused option prints nothing on stdout, not even a channel line.
        EXPECT_EQ(p.Line(), "") << args[0];
        EXPECT_EQ(p.Wait(), 2) << args[0];
    }
}

}  // namespace
