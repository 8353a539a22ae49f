// The records of a screen-effect script (an XML file under "Saves/ez_eff_player/"): numbered
// groups of 2D-placed effects, each effect with its start time, place in a 1280 x 720 screen
// (y down), optional straight move, scale, rotation, colour, lifetime and sound.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

// One "eff" element.
struct ScreenEffectEntry {
    // Seconds after the group starts.
    float timing = 0.0f;
    // Negative: only the sound plays.
    int32_t eff_no = -1;
    float pos_x = 0.0f;
    float pos_y = 0.0f;
    // 0 or less: no move.
    float move_time = 0.0f;
    Vector3 endPosition{0.0f, 0.0f, 0.0f};
    // Percent; 0 in the file reads as 100.
    int32_t scale_x = 100;
    int32_t scale_y = 100;
    int32_t scale_z = 100;
    // Degrees.
    Vector3 rotation{0.0f, 0.0f, 0.0f};
    // Seconds of emission (times the play's scale); negative: until stopped.
    float emit_life = 0.0f;
    // The effect's parameter, used when 0 or more.
    float p_life = -1.0f;
    // 255 means 1.0.
    int32_t r = 128;
    int32_t g = 128;
    int32_t b = 128;
    int32_t a = 255;
    // Negative: no sound.
    int32_t se_no = -1;
    float pitch = 0.0f;
    float vol = 1.0f;
};

// One "grp" element.
struct ScreenEffectGroup {
    float pos_x = 0.0f;
    float pos_y = 0.0f;
    std::vector<ScreenEffectEntry> entries;
};

// Reads a script's text into groups (emptied first); false when it is not XML with a root element.
// Absent attributes keep their defaults, malformed ones read as 0.
bool parseScreenEffectScript(const char* text, size_t length, std::vector<ScreenEffectGroup>& groups);
