// The battle HUD manager.
#include "battle/BtlHudMgr.h"

#include "battle/BtlHud.h"
#include "battle/hud/BtlHudCommand.h"
#include "battle/hud/BtlHudSkill.h"
#include "core/GameObjectHeap.h"

namespace {

constexpr int32_t kCommandPart = 5;
constexpr int32_t kSkillPart = 8;

} // namespace

BtlHudMgr::~BtlHudMgr() {
    for (BtlHud*& part : m_parts) {
        if (part != nullptr)
            destroyGameObject(part);
        part = nullptr;
    }
}

void BtlHudMgr::setupParts() {
    // The menus the command states read; the other parts are not built yet.
    if (m_parts[kCommandPart] == nullptr)
        m_parts[kCommandPart] = createGameObject<BtlHudCommand>(m_battle);
    if (m_parts[kSkillPart] == nullptr)
        m_parts[kSkillPart] = createGameObject<BtlHudSkill>();
    m_partsSetUp = true;
}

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
