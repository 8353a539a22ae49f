// The map door.
#include "field/item/FMGimmickFieldMapChange.h"

#include "field/data/FMDataGimmick.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorldFacts.h"
#include "field/gimmick/FMGimmickPlayer.h"

namespace {

constexpr float kDoorMetresPerUnit = 0.01f;
// Map kinds of the dungeon hub and the dungeon areas.
constexpr int32_t kDoorFirstDungeonKind = 3;
constexpr int32_t kDoorLastDungeonKind = 11;

} // namespace

void FMGimmickFieldMapChange::initialize() {
    FMGimmickBase::initialize();
    const int32_t* p = getParameters();
    m_hasDestination = p != nullptr;
    if (!m_hasDestination)
        return;
    m_destination.mapNo = p[0];
    m_destination.angle = float(p[1]);
    m_destination.x = float(p[2]) * kDoorMetresPerUnit;
    m_destination.y = float(p[3]) * kDoorMetresPerUnit;
    m_destination.z = float(p[4]) * kDoorMetresPerUnit;
    m_destination.entry = p[5];
}

// A door stays usable while its object is busy or it is disappearing; only the way in counts.
bool FMGimmickFieldMapChange::canAccess() { return isEnabled() && accessModeAllows(); }

void FMGimmickFieldMapChange::execute() {
    if (!isEnabled())
        return;
    if (!m_hasDestination) {
        setEnabled(false);
        return;
    }
    const int32_t origin = getCurrentFieldMapId();
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestChangeFieldMap(&origin, m_destination, -1, true, false);
}

int32_t FMGimmickFieldMapChange::getInfoKind(bool second) const {
    if (second)
        return -1;
    const int32_t kind = getCurrentFieldMapKind();
    return kind >= kDoorFirstDungeonKind && kind <= kDoorLastDungeonKind ? 4 : 3;
}
