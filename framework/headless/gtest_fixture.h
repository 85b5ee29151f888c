#pragma once
// GoogleTest fixture around fw::TestDriver: failures become ADD_FAILURE, leftovers of the
// script are checked after each test.
#include <gtest/gtest.h>

#include "framework/headless/test_driver.h"

namespace fw {

class DriverTest : public ::testing::Test {
protected:
    DriverTest() {
        drv.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
    }
    void TearDown() override { drv.Verify(); }

    TestDriver drv;
};

}  // namespace fw
