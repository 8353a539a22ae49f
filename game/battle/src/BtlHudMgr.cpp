// The battle HUD manager.
#include "battle/BtlHudMgr.h"

#include "battle/BtlHud.h"

void BtlHudMgr::releaseParts() {
    m_partsSetUp = false;
    ++m_releaseCount;
}

void BtlHudMgr::update(float dt) {
    ++m_updateCount;
    for (BtlHud* part : m_parts) {
        if (part == nullptr)
            continue;
        part->update(dt);
        if (part->isRequested())
            part->terminate(this);
    }
}

BtlHud* BtlHudMgr::openPart(int32_t n) {
    BtlHud* part = getPart(n);
    if (part != nullptr)
        part->open(this);
    return part;
}

void BtlHudMgr::closePart(int32_t n) {
    if (BtlHud* part = getPart(n))
        part->close(this);
}
