// Projector paths split into directory and name.
#include <gtest/gtest.h>

#include "installer/projector_path.h"

namespace {

TEST(ProjectorPathTest, SplitsAtTheLastBackslashAndNeverLeavesAnEmptyName) {
    struct Case {
        const char* path;
        bool split;
        const char* directory;
        const char* name;
    };
    const Case cases[] = {
        {"CONFIG\\a.txt", true, "\\CONFIG\\", "a.txt"},
        {"\\a.txt", true, "\\", "a.txt"},
        {"a.txt", true, "\\", "a.txt"},                      // a bare name is in the root
        {"\\CONFIG\\", true, "\\", "CONFIG"},                // a directory path names the directory
        {"\\CONFIG\\SUB\\\\", true, "\\CONFIG\\", "SUB"},
        {"\\", false, "-", "-"},
        {"\\\\", false, "-", "-"},
        {"", false, "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string directory = "-", name = "-";
        EXPECT_EQ(SplitProjectorPath(c.path, directory, name), c.split);
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(name, c.name);
    }
}

}  // namespace
