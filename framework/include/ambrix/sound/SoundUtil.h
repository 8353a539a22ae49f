// The framework's reach into the game's sound utilities: the sound-effect player the menu cursor
// and the game's effect requests play through. The game adds the rest of SoundUtil above it.
#pragma once

#include "ambrix/sound/AXSoundEffectPool.h"

namespace SoundUtil {
// The process-wide sound-effect player; never null.
ambrix::AXSoundEffectPool* getSePlayer();
} // namespace SoundUtil
