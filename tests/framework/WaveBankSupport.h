// The smallest wave bank the effect pool takes (one sound of a short 16-bit wave), for tests that
// load banks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "WaveBankWriter.h"

namespace soundtest {

inline soundbank::BuiltBank smallWaveBank() {
    soundbank::BankSpec spec;
    spec.sounds.resize(1);
    spec.sounds[0].waves.resize(1);
    spec.sounds[0].waves[0].samples.assign(480, 100);
    soundbank::BuiltBank bank;
    std::string error;
    EXPECT_TRUE(soundbank::buildWaveBank(spec, &bank, &error)) << error;
    return bank;
}

} // namespace soundtest
