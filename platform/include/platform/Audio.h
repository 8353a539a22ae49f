// The audio output the sound library's device opens in place of the system's audio engine. The
// headless output (the only one) accepts the device's voice graph and renders nothing; each device
// step runs one 10 ms processing pass, which it counts. NERITH_AUDIO=off, or a failure a test
// injects, makes opening fail as a machine without an output device would.
#pragma once

#include <cstdint>

namespace platform {

struct AudioOutputDetails {
    uint32_t channels = 8;
    uint32_t channelMask = 0x63F; // front pair, centre, LFE, back pair, side pair
    uint32_t sampleRate = 48000;
};

// Opens the output of the device index (0 the default device). False when no output can be
// opened; the output stays open until every open has been matched by closeAudioOutput.
bool openAudioOutput(uint32_t deviceIndex, AudioOutputDetails* details);
void closeAudioOutput();
bool isAudioOutputOpen();
// Runs one processing pass; answers the passes run since the output was opened.
uint64_t runAudioPass();
// Makes every later open fail (true) or work again (false).
void setAudioOutputFailure(bool fail);

} // namespace platform
