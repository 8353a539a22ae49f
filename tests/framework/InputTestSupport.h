// A running input layer for tests: small heaps and an engine system, the scripted devices reset,
// an in-memory settings profile, and the keyboard opened by the layer's own device poll.
#pragma once

#include <gtest/gtest.h>

#include "HeapTestSupport.h"
#include "ambrix/system/AppProfile.h"
#include "ambrix/input/Input.h"
#include "platform/input/Input.h"

namespace inputtest {

class InputLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
    }
    void TearDown() override {
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        ambrix::setVibrationEnabled(1);
        platform::resetScriptedInput();
    }
    // Starts the layer and runs updates until the device poll has opened the devices.
    void start() {
        ambrix::initInput();
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
    }
    void bindKey(const char* button, const char* key) { m_profile.setString(ambrix::kInputSection, button, key); }
    // Sets a key and runs one update.
    void key(uint8_t code, bool down) {
        platform::setScriptedKey(code, down);
        ambrix::updateInput();
    }
    static uint8_t code(const char* name) { return platform::kKeyNames[platform::findKeyName(name)].code; }

    testsupport::SmallFrameworkHeaps m_heaps;
    ambrix::AppProfile m_profile{nullptr};
};

} // namespace inputtest
