// The gimmick icon object.
#include "field/facility/FMGimmickObjectIcon.h"

#include "core/event/EventManager.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/mode/FMCore.h"
#include "field/data/FMDataGimmick.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMGimmickProperty.h"

namespace {
// Shows a gimmick's icon through the advertise core, which holds the icon under the gimmick's
// index. create() sets it from the record and release() hides it. update() then decides its
// visibility again on each call from the player's distance, the gimmick's state and any running
// numbered event.
constexpr float kIconUnitsPerMetre = 100.0f;
} // namespace

// A numbered event overrides everything else: distance and active state then no longer count, only
// the show-in-event setting. Otherwise the gimmick must be active and the player strictly inside
// the range, with a negative range meaning no limit.
bool FMGimmickObjectIcon::decideVisible(float distance, float range, bool gimmickActive, bool numberedEvent,
                                        bool showInEvent) {
    if (numberedEvent)
        return showInEvent;
    return (distance < range || range < 0.0f) && gimmickActive;
}

FMGimmickObjectIcon::~FMGimmickObjectIcon() { release(); }

void FMGimmickObjectIcon::create() {
    const FMGimmickProperty* data = m_gimmick.getData();
    // An icon id of -1 means the gimmick has no icon.
    if (data == nullptr || data->icon == -1)
        return;
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->setGimmickIcon(m_gimmick.getIndex(), data->icon);
}

void FMGimmickObjectIcon::release() {
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideGimmickIcon(m_gimmick.getIndex());
}

void FMGimmickObjectIcon::rebuild(int) {
    release();
    create();
}

// Lasts only until the next update() that finds an icon, which sets the visibility anew.
void FMGimmickObjectIcon::setVisible(bool visible) {
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->setGimmickIconActive(m_gimmick.getIndex(), visible);
}

void FMGimmickObjectIcon::update(float) {
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    if (advertise == nullptr || !advertise->hasGimmickIcon(m_gimmick.getIndex()))
        return;
    const FMGimmickTypeRecord* type = m_gimmick.getTypeRecord();
    // A distance of 5 becomes a range of 500, so the icon shows at 499 but not at 500. A missing
    // type record or a negative distance gives -1, no limit.
    const float range = type != nullptr && type->iconDistance >= 0.0f ? type->iconDistance * kIconUnitsPerMetre : -1.0f;
    const FMICharacter* player = FMGlobal::getPlayer();
    // Without a player the distance counts as 0, which is inside any range above zero.
    const float distance = player != nullptr ? m_gimmick.getDistanceXZ(player->getPosition()) : 0.0f;
    const FMCore* mode = FMCore::getInstance();
    const EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    const FMGimmickManager* manager = FMGlobal::getGimmickManager();
    const bool visible =
        decideVisible(distance, range, m_gimmick.isActive(), events != nullptr && events->isNumberedEventRunning(),
                      manager != nullptr && manager->getShowIconsInEvent());
    advertise->setGimmickIconActive(m_gimmick.getIndex(), visible);
}
