// The sound effects' controls that only tests call: a kind's effects pointed at a bank slot, and
// the banks freed with the ready flag cleared.
#include "SeRequestRecords.h"

#include "ambrix/sound/AXSoundEffectPool.h"
#include "ambrix/sound/SoundUtil.h"

namespace SoundUtil {

using namespace serecords;

void setSeBankSlot(int32_t kind, int32_t slot) {
    if (kind >= 0 && kind < kSeKindCount)
        g_bankSlots[kind] = slot;
}

void releaseSound() {
    for (int32_t& slot : g_bankSlots)
        getSePlayer()->releaseBank(&slot);
    g_soundReady = false;
}

} // namespace SoundUtil
