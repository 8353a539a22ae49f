// Sound-effect requests: a plain (2D) and a placed (3D) request record with their defaults, and
// the one-call forms with which the game plays, stops and steers effects by id. Bank effects go to
// the framework's sound-effect player as (bank slot, local index); streamed effects and
// environment loops go to stream channels 3 and 2.
#pragma once

#include <cstdint>

#include "data/sound/SeTable.h"
#include "vxgl/math/Vector.h"

struct SeRequest {
    int32_t id = -1;
    float volume = 1.0f;
    float pitch = 0.0f;     // octaves; the player clamps to -2..1
    int32_t group = -1;     // -1: none
    float delay = 0.0f;     // seconds the player holds the effect before it starts
    bool allowRepeat = false; // play even when the same effect already started this frame
    float pan = 64.0f;      // 0 (left) .. 64 (centre) .. 128 (right)
    // Streamed and environment kinds only.
    float fadeInSeconds = 0.0f;
    int32_t startSample = 0;
    float startSeconds = 0.0f;

    // Plays the request; answers the id.
    int32_t play() const;
};

struct Se3dRequest {
    int32_t id = -1;
    float volume = 1.0f;
    float pitch = 0.0f;
    int32_t group = -1;
    float delay = 0.0f;
    bool allowRepeat = false;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    // The player receives its x, y, z as a point (w = 1).
    Vector4 secondPoint{0.0f, 0.0f, 0.0f, 0.0f};
    // The smaller is the near, the larger the far distance of the attenuation.
    float distanceA = 1.0f;
    float distanceB = 0.0f;

    // The player's 3D buffer 0..31, or -1 (no id, a kind that cannot be placed, no free buffer,
    // the effect already started this frame, or its bank is not loaded).
    int32_t play() const;
};

namespace SoundUtil {

// The sound start-up: loads the effect banks and registers the voice banks. True when both
// succeeded; once the sound is ready a further call answers false and does nothing.
bool initSound();
bool isSoundReady();
// The shut-down counterpart: frees the effect banks and clears the ready flag.
void releaseSound();
// False when the framework is quitting; otherwise loads every bank loaded at start-up (a failed
// bank keeps no slot and its effects play nothing) and computes the run table; true.
bool loadSeBanks();
// The player's bank slot of a kind, -1 while its bank is not loaded.
int32_t getSeBankSlot(int32_t kind);
// Records the slot of a kind whose bank was put into the player by other means than the start-up
// (a tool, a test); -1 makes its effects silent again.
void setSeBankSlot(int32_t kind, int32_t slot);

int32_t playSe(int32_t id);
// A default placed request; -1 for ids outside 0..840.
int32_t play3dSe(int32_t id, const Vector4& position, float distanceA, float distanceB);
// Streamed: stops stream channel 3 with a 0.1 s fade; environment: stops channel 2 at once; bank
// effects: every plain buffer playing that effect.
void stopSe(int32_t id);
// Stops 3D buffer 0..31; any other value stops all 32.
void stop3dSe(int32_t buffer);
// Stops the 3D buffers that play the effect of this id.
void stop3dSeById(int32_t id);
// Sets the output volume of the first busy plain buffer playing the effect; the device refuses a
// volume outside 0..1.
void setSeVolume(int32_t id, float volume);
// Pitch of the environment and streamed-effect channels (clamped to -2..1).
void setStreamSePitch(float pitch);
// Moves the environment channel's request volume to volume times its option volume over seconds.
void setEnvSeVolume(float volume, float seconds);
// Whether a plain buffer plays the bank effect of this id.
bool isSePlaying(int32_t id);
int32_t countSeInUse();
int32_t count3dSeInUse();

} // namespace SoundUtil
