// The sound front end's state that SoundFrontEnd.cpp keeps: the sound device, the in-memory
// stream player, the music player, the listener and the reverb preset. Private to the framework:
// the front end works on it, and the tests' readers (tests/support/framework) look at it.
#pragma once

#include "ambrix/sound/SoundFrontEnd.h"

namespace ambrix::soundrecords {

struct SoundState {
    vxgl::IMemoryAllocator* heap = nullptr;
    vxgl::CSoundDevice* device = nullptr;
    vxgl::CSoundInMemoryStreamPlayer* inMemoryPlayer = nullptr;
    BgmStreamPlayer bgmPlayer;
    SoundListener listener;
    int32_t reverbPreset = 0;
};

extern SoundState g_sound;

} // namespace ambrix::soundrecords
