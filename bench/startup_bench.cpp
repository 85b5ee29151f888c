// Start-up of Kinetra to its first painted main window, the program run as users run it (its
// own process, static objects, Qt, the property sheet), on the offscreen platform. The program
// ends itself right after the first paint when LUMORA_QUIT_AFTER_FIRST_PAINT is set.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace {

// The defaults mean failure: a pipe or a spawn that fails returns them unchanged. The status is
// the raw value from waitpid, to be taken apart with WIFEXITED and WEXITSTATUS.
struct Run {
    bool painted = false;
    int status = -1;
    double toPaint = 0, toExit = 0;  // seconds
};

Run StartKinetra(const std::string& settingsDir) {
    Run run;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes as its
    // standard output does not inherit the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Inherited values are dropped, because with two entries of one name the child could find
        // the old one first.
        if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("LUMORA_SETTINGS_DIR=", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("LUMORA_QUIT_AFTER_FIRST_PAINT=1");
    env.push_back("LUMORA_SETTINGS_DIR=" + settingsDir);
    std::vector<char*> envp;
    // The pointers lead into the strings of env, so env must not change from here until the spawn.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = KINETRA_PROGRAM;
    char* argv[] = {program, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);  // Qt's notices
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end open, read would never report the end of the output, and the
    // loops below would hang after the child is gone.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    std::string seen;
    char buf[256];
    ssize_t n = 0;
    // The whole output so far is searched, since the marker may arrive split over two reads. A
    // child that ends without it closes the pipe and ends the loop as well.
    while (seen.find("first-paint\n") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
        seen.append(buf, static_cast<std::size_t>(n));
    const auto painted = std::chrono::steady_clock::now();
    run.painted = seen.find("first-paint\n") != std::string::npos;
    // Reads on to the end of the output, so that the child can't block on a full pipe or be killed
    // for writing to a closed one.
    while (read(out[0], buf, sizeof buf) > 0) {
    }
    close(out[0]);
    // Reaps the child; the exit time is taken only after this.
    waitpid(pid, &run.status, 0);
    const auto exited = std::chrono::steady_clock::now();
    run.toPaint = std::chrono::duration<double>(painted - start).count();
    run.toExit = std::chrono::duration<double>(exited - start).count();
    return run;
}

void BM_KinetraStartupToFirstPaint(benchmark::State& state) {
    const std::filesystem::path settings = std::filesystem::temp_directory_path() / "lumora_startup_bench";
    std::filesystem::create_directories(settings);
    double exitTotal = 0;
    for (auto _ : state) {
        const Run run = StartKinetra(settings.string());
        // WEXITSTATUS has a meaning only once WIFEXITED holds, hence the order.
        if (!run.painted || !WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
            state.SkipWithError("kinetra did not paint its window and exit cleanly");
            break;
        }
        // Only the time to the paint is reported as the iteration's time; the exit is summed
        // apart. Twenty runs of 0.5 s to exit make 10 s, shown as 500 ms.
        state.SetIterationTime(run.toPaint);
        exitTotal += run.toExit;
    }
    // Including the end of the program: the receive threads stop, the windows go.
    state.counters["until_exit_ms"] =
        benchmark::Counter(exitTotal * 1000.0, benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(settings);
}

BENCHMARK(BM_KinetraStartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
