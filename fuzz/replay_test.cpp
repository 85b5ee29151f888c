// Every fuzz target over its seeds and over every input that once made it fail: none may fail
// again. The fuzzer's own run (tools/test.sh) adds a failing input to fuzz/regressions/<target>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;

// A folder that is missing or cannot be opened yields an empty list through the error code, so a
// target with no kept failures needs no regressions folder. Dot files are skipped, and sorting
// gives a fixed replay order, since directory iteration promises none.
std::vector<fs::path> Inputs(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Binary mode keeps every byte as stored. A file that cannot be opened reads as empty.
std::vector<uint8_t> Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : fuzz::Targets()) names.push_back(name);
    return names;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, SeedsAndKeptFailuresRunClean) {
    const fs::path root = LUMORA_FUZZ_DIR;
    const fuzz::Entry entry = fuzz::Targets().at(GetParam());
    const std::vector<fs::path> seeds = Inputs(root / "corpus" / GetParam());
    // Not fatal: the kept failures and the empty input still run when the seeds are missing.
    EXPECT_FALSE(seeds.empty()) << "no seeds in " << (root / "corpus" / GetParam());
    std::vector<fs::path> all = seeds;
    for (const fs::path& kept : Inputs(root / "regressions" / GetParam())) all.push_back(kept);
    for (const fs::path& file : all) {
        // Names the input file in a failure message, as one test covers them all.
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = Read(file);
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
    }
    // The empty input as well.
    EXPECT_EQ(entry(nullptr, 0), 0);
}

// The target's name becomes the test's suffix, so it must be unique and made of letters, digits
// and underscores, as reply_framer is.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
