// Reading a release-installation file of 10,000 lines into Tavrine's release model: versions,
// install commands of every kind with quoted paths and comments, earlier releases and the
// cleanup, as a large release file has them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/headless/headless_backend.h"
#include "installer/release_installation.h"

namespace {

constexpr int kLines = 10000;

// Builds the file with lines tracking every newline written, so that the total comes to kLines
// exactly. The opening string already holds four lines; each later append has to raise lines by
// the newlines it adds.
std::string ReleaseText() {
    std::string text = "; Lumora Cinema(R) Release Installation File\n; a large release\nRELEASE_INSTALLATION_VERSION 3.1.28\n"
                       "NEW_RELEASE 8.1.50 \"Large release\"\n";
    int lines = 4;
    bool named[kVersionSlotCount] = {};
    // Aliases share a value with another keyword, so the first keyword found for a slot is the one
    // written.
    for (const ReleaseKeyword& k : VersionSlotKeywords())
        if (!named[k.value]) {  // each slot once, aliases left out
            named[k.value] = true;
            text += std::string("  VERSION ") + k.keyword + " 8.1." + std::to_string(k.value) + "   ; component\n";
            ++lines;
        }
    const int installLines = 7000;
    // Each i gives one line, so one in seven is blank and the others take turns among the six
    // commands. The header and version lines count towards the 7000 too, so fewer than 7000
    // commands are written.
    for (int i = 0; lines < installLines; ++i, ++lines) {
        const std::string n = std::to_string(i);
        switch (i % 7) {
        case 0: text += "  DIRECTORY \\DATA\\SET" + n + "\n"; break;
        case 1: text += "  FILE AR \\DATA\\SET" + n + "\\table.bin \"files\\data set\\table" + n + ".bin\"\n"; break;
        case 2: text += "  ACTIVE_FILE 0,\\CONFIG\\active" + n + ".pcf,files\\active" + n + ".pcf   # kept when present\n"; break;
        case 3: text += "  EXECUTABLE_FILE DSP_MAIN_APP A \\dsp" + n + ".bin images\\dsp" + n + ".bin\n"; break;
        case 4: text += "  FLASH KORRIN_CONFIG \"images\\korrin config " + n + ".bin\"\n"; break;
        case 5: text += "  DELETE_FILE \\old\\file" + n + ".bin\n"; break;
        default: text += "\n"; break;
        }
    }
    text += "END_NEW_RELEASE\n";
    ++lines;
    // A block is six lines, and three are kept back for the cleanup. With 7001 lines before it,
    // the loop adds 499 blocks and stops at 9995.
    for (int r = 0; lines + 6 <= kLines - 3; ++r) {
        text += "PREV_RELEASE 8.0." + std::to_string(r) + "\n  VERSION ARM_MAIN_APP 8.0." + std::to_string(r) +
                "\n  VERSION DSP_MAIN_APP 2.0." + std::to_string(r) + "\n  FILE AR \\a b\n  USE_AUTO_INSTALL\nEND_PREV_RELEASE\n";
        lines += 6;
    }
    // Makes up what no longer holds a whole block: from 9995, two lines up to 9997, and the
    // cleanup then ends the file at 10000.
    while (lines < kLines - 3) {
        text += "; filler\n";
        ++lines;
    }
    text += "CLEANUP\n  DELETE_DIRECTORY \\TEMP\nEND_CLEANUP\n";
    return text;
}

void BM_ReadReleaseFile(benchmark::State& state) {
    fw::HeadlessBackend backend;
    bool boxShown = false;
    // Answers any box with OK so that the run goes on, and records it, since a box means the text
    // was not accepted as written.
    backend.hooks.messageBox = [&](const fw::MessageBoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", r.text.c_str());
        boxShown = true;
        return IDOK;
    };
    fw::SetBackend(&backend);
    char folder[] = "/tmp/tavrine-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("mkdtemp");
        return;
    }
    const std::string path = std::string(folder) + "/large.lumoracinema";
    const std::string text = ReleaseText();
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the first read.
    std::ofstream(path, std::ios::binary) << text;
    size_t commands = 0;
    for (auto _ : state) {
        // A new object for each pass, so that every read starts from an empty model; building and
        // destroying it is part of the time.
        CReleaseInstallation release(path);
        if (release.ReadFile() != 1 || boxShown) {
            state.SkipWithError("the file was refused");
            break;
        }
        commands = release.m_installList.Count();
        benchmark::DoNotOptimize(commands);
    }
    // Counted from the text itself, which shows whether the sums in ReleaseText came to kLines.
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    state.counters["commands"] = static_cast<double>(commands);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // The backend is a local object, so the framework has to let go of it before this function
    // returns.
    fw::SetBackend(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadReleaseFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
