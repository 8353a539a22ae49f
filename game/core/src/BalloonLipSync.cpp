// The lip-sync slots.
#include "core/BalloonLipSync.h"

#include "core/BalloonSpeakerMotion.h"

// Holds one lip-sync request per slot: start overwrites the slot's request and ignores a slot
// outside the range, stop ends it.
void BalloonLipSync::start(int32_t slot, const BalloonLipSyncRequest& request) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    m_slots[size_t(slot)] = request;
    m_active[size_t(slot)] = true;
}

void BalloonLipSync::stop(int32_t slot) {
    if (!isActive(slot))
        return;
    m_active[size_t(slot)] = false;
    // Loop -1 ends the mouth movement of each character in the request.
    if (m_motion != nullptr)
        for (const auto& [character, mouth] : m_slots[size_t(slot)].characters)
            m_motion->setMouthLoop(character, -1);
}
