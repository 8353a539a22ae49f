// Sound device 0 through the framework's sound front end, for tests that look at the effects the
// process-wide effect pool plays. Audio passes are paced by hand and no test here steps the
// device, so a started voice stays playing until it is stopped.
#pragma once

#include "../sound/SoundTestSupport.h"
#include "ambrix/sound/AXSoundEffectPool.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "platform/audio/Audio.h"

namespace testsupport {

struct SoundFrontEndScope {
    SoundFrontEndScope() {
        platform::setAudioPacing(platform::AudioPacing::manual);
        ok = ambrix::initSound(&heap);
    }
    ~SoundFrontEndScope() {
        ambrix::AXSoundEffectPool::getInstance().reset();
        ambrix::terminateSound();
        platform::setAudioPacing(platform::AudioPacing::clock);
    }
    SoundFrontEndScope(const SoundFrontEndScope&) = delete;
    SoundFrontEndScope& operator=(const SoundFrontEndScope&) = delete;

    soundtest::CountingHeap heap;
    bool ok = false;
};

} // namespace testsupport
