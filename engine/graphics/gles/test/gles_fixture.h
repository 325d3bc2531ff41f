// A test fixture with one GL device for the whole test program. No display is a failure, not a skip.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/gles/gles_device.h"

namespace engine::gles::testing {

class GlesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!device_) {
            try {
                device_ = std::make_unique<GlesDevice>();
            } catch (const GlesError& e) {
                FAIL() << e.what();
            }
        }
    }
    void SetUp() override { ASSERT_TRUE(device_) << "no GL device"; }
    static GlesDevice& device() { return *device_; }

    static inline std::unique_ptr<GlesDevice> device_;
};

}  // namespace engine::gles::testing
