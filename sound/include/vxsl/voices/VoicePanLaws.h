// The pan laws and speaker placements every voice output uses to build its row toward the
// 8-channel main output (front left, front right, front centre, low frequency, surround left,
// surround right, rear left, rear right) and its {left, right} send coefficients toward the
// stereo effect send.
#pragma once

#include <cstdint>

inline constexpr uint32_t kVoiceMainChannels = 8;
inline constexpr float kVoiceHalfPower = 0.70710677f;

enum VoiceMainChannel : uint32_t {
    kMainFrontLeft,
    kMainFrontRight,
    kMainFrontCentre,
    kMainLowFrequency,
    kMainSurroundLeft,
    kMainSurroundRight,
    kMainRearLeft,
    kMainRearRight,
};

struct VoicePanRow {
    float main[kVoiceMainChannels] = {};
    float sendLeft = 0.0f;
    float sendRight = 0.0f;
};

// A mono source panned between the front pair (-1 left .. 1 right).
VoicePanRow voicePan(float pan);
// x: left -1 .. right 1, y: front -1 .. back 1; the centre flag uses the centre speaker.
VoicePanRow voicePositionalPan(float x, float y, bool centre, float lfeLevel);
// As above with a spread (0: the front pair, 1: over left, centre and right).
VoicePanRow voicePositionalPanSpread(float x, float y, float spread, float lfeLevel);
// A mono source on the one speaker of its mask; false (nothing placed) for a mask that names
// none of the known speakers alone. Mask 0 is the centre pan.
bool voiceMonoPlacement(uint32_t mask, float lfeLevel, VoicePanRow* row);
