#pragma once
// Release files written into a folder of the test's own and read through the headless driver,
// with the error boxes each read must show, in order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/headless/gtest_fixture.h"
#include "installer/release_installation.h"

namespace releasetest {

constexpr char kHeader[] = "; Lumora Cinema(R) Release Installation File\n";

// The folder of the checked-in release files.
inline std::string FixtureFile(const std::string& name) { return std::string(LUMORA_RELEASE_FILES) + "/" + name; }

class ReleaseFileTest : public fw::DriverTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tavrine-release-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        fw::DriverTest::TearDown();
    }

    std::string Write(const std::string& content, const std::string& name = "release.lumoracinema") {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The boxes of one read: "{path}" stands for the file's path, and "line N" for the box that
    // names the line that failed.
    std::string Expand(const std::string& box, const std::string& path) const {
        if (box.rfind("line ", 0) == 0)
            return "****** ERROR PARSING RELEASE-INSTALLATION-FILE: " + path + " (" + box + ") ******";
        std::string text = box;
        for (size_t at; (at = text.find("{path}")) != std::string::npos;) text.replace(at, 6, path);
        return text;
    }
    int Read(CReleaseInstallation& release, const std::vector<std::string>& boxes) {
        for (const std::string& box : boxes)
            drv.ExpectMessageBox({Expand(box, release.m_path), "ERROR", fw::Icon::Stop, fw::Buttons::Ok, {}, nullptr});
        const int result = release.ReadFile();
        drv.Verify();
        return result;
    }

    std::string dir_;
};

}  // namespace releasetest
