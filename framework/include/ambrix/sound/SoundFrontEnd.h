// The framework's sound front end: the one sound device of the process (slot 0, over the Sound
// heap), the stream sound player attached to it, the 3D listener record, the reverb presets, the
// master effect and the equaliser's first band. All operations are free functions over
// process-wide state used from the game thread; each does nothing while no device exists.
#pragma once

#include <cstdint>

#include "ambrix/sound/BgmStreamPlayer.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/frontend/SoundDevice.h"

namespace vxgl {
class IVideoSoundDevice;
}

namespace ambrix {

// Listener update flags: which parts of the record the device takes.
enum : uint32_t {
    SOUND_LISTENER_POSITION = 1,
    SOUND_LISTENER_VELOCITY = 2,
    SOUND_LISTENER_FRONT = 4,
    SOUND_LISTENER_TOP = 8,
    SOUND_LISTENER_DISTANCE_FACTOR = 16,
    SOUND_LISTENER_DOPPLER_FACTOR = 32,
    SOUND_LISTENER_ROLLOFF_FACTOR = 64,
    SOUND_LISTENER_ALL = 127,
};

struct SoundListener {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float velocity[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float front[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    float top[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float distanceFactor = 0.01f;
    float dopplerFactor = 1.0f;
    float rolloffFactor = 1.0f;
};

// Reverb presets 0 to 4: Default, Generic, Room, Bathroom, Concert Hall.
inline constexpr int32_t kReverbPresetCount = 5;
// Points at this distance or more behind the listener are out of range.
inline constexpr float kListenerRangeBehind = 300.0f;

// Creates the device and the players (the voice player is initialised over the in-memory player
// and heap); true when the device exists.
bool initSound(vxgl::IMemoryAllocator* heap);
// Releases the voice player's series, then the stream player, the in-memory player and the
// device; runs with or without a device.
void terminateSound();
void updateSound(float dt);
// Mixes passes of an output the caller paces (a run that must repeat), one at a time, each once
// the sound library's threads have done all that the passes before it left them; answers the
// passes that ran.
uint32_t renderSoundPasses(uint32_t passes);

void setListener(const float position[4], const float velocity[4], const float front[4], const float top[4]);
void setDistanceFactor(float value);
void setDopplerFactor(float value);
void setRolloffFactor(float value);
void setReverbPreset(int32_t index);
// The sixth value first, then values one to five.
void getMasterEffect(float* v6, float* v1, float* v2, float* v3, float* v4, float* v5);
// Replaces each value that lies in its range, keeps the others, answers the device's result and
// the sixth value through v6.
int32_t setMasterEffect(float* v6, float v1, float v2, float v3, float v4, float v5);
void getEqualizerBand(float* a, float* b, float* c, int32_t* kind);
void setEqualizerBand(float a, float b, float c, int32_t kind);
bool isInListenerRange(float x, float y, float z);

// The movie player's connection to sound device 0: whether it plays on the default output and the
// details of the output it chose (a failure while no device exists).
vxgl::IVideoSoundDevice* getMovieSoundOutput();

// Process-wide state, for the players' users and for tests.
vxgl::CSoundDevice* getSoundDevice();
vxgl::IMemoryAllocator* getSoundHeap();
BgmStreamPlayer* getBgmStreamPlayer();
vxgl::CSoundInMemoryStreamPlayer* getInMemoryStreamPlayer();
const SoundListener& getSoundListener();

} // namespace ambrix
