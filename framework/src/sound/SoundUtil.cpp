// The process-wide sound-effect player.
#include "ambrix/sound/SoundUtil.h"

namespace SoundUtil {

ambrix::AXSoundEffectPool* getSePlayer() { return &ambrix::AXSoundEffectPool::getInstance(); }

} // namespace SoundUtil
