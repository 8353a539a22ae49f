// The cursor controller of every phone screen: a controller with text-id captions that plays the
// phone's own input sounds (decide, cancel, cursor move, value change) instead of the process-wide
// table the other menus share.
#pragma once

#include <array>
#include <cstdint>

#include "data/text/PadConStrID.h"

namespace freespace {

class FSPadConStrID : public PadConStrID {
public:
    static constexpr std::array<int32_t, ambrix::AXPadController::kSoundKindCount> kDefaultSounds = {327, 328, 326,
                                                                                                      329};

    using PadConStrID::PadConStrID;

    // The sound of a kind 0..3; 0 for any other kind.
    int32_t getSoundId(int kind) const override {
        return kind >= 0 && kind < kSoundKindCount ? m_sounds[size_t(kind)] : 0;
    }
    // Replaces one entry of this controller's table; a kind outside 0..3 changes nothing.
    void setInputSound(int kind, int32_t soundId) {
        if (kind >= 0 && kind < kSoundKindCount)
            m_sounds[size_t(kind)] = soundId;
    }

private:
    std::array<int32_t, kSoundKindCount> m_sounds = kDefaultSounds;
};

} // namespace freespace
