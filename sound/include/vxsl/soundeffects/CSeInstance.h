// One playing sound of the sound-effect engine: the request it came from, its chain of voices
// (one per wave played), its emitter for 3D play and the change flags the next update applies.
#pragma once

#include <cstdint>

#include "vxsl/soundeffects/CSeVoice.h"
#include "vxsl/device/Sound3d.h"
#include "vxsl/soundeffects/WaveBank.h"

namespace vxsl::impl::se {

// Instance change flags.
enum : uint16_t {
    kSeChangeStart = 0x001,
    kSeChangeStop = 0x002,
    kSeChangePause = 0x004,
    kSeChangeResume = 0x008,
    kSeChangeVolume = 0x010,
    kSeChangePitch = 0x020,
    kSeChangePan = 0x040,
    kSeChangeCutoff = 0x080,
    kSeChangeSend = 0x100,
};

class CSeInstance {
public:
    CSeInstance* next = nullptr;
    CSeInstance* prev = nullptr;
    S_EMITTER emitter{};
    CSeVoice* voices = nullptr;
    uint32_t fadeIn = 0;
    uint32_t fadeOut = 0;
    uint8_t group = 0, slot = 0, sound = 0, note = 60;
    uint32_t handleIndex = 0;
    float groupProduct = 1.0f;
    float pitchRatio = 1.0f;
    float volume = 1.0f;
    float pitch = 0.0f;
    float pan = 0.0f;
    int32_t cutoff = 0;
    float send = 1.0f;
    uint16_t priority = 0;
    uint16_t changes = 0;
    uint8_t limitClass = 0;
    bool is3D = false;
    uint8_t routing = 1;
    bool dropSpeakerMask = false;
    const S_WAVE_BANK_SOUND* record = nullptr;

    bool hasLiveVoice() const {
        for (const CSeVoice* v = voices; v != nullptr; v = v->nextInInstance)
            if (v->isLive())
                return true;
        return false;
    }
};

} // namespace vxsl::impl::se
