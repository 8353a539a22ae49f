// Icons above field characters.
#include "field/notices/FMIconEmotion.h"

#include <cmath>

#include "core/gamemode/CurrentModeShortcuts.h"
#include "field/character/FMConstants.h"
#include "field/data/FMDataEnemy.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Characters whose icon sits higher; the list ends at -1 and names none.
constexpr int32_t kLiftedIconCharas[] = {-1};

// The end marker is tested before the comparison, so a charaId of -1 can't match it. With the list
// as it stands, the first element already ends the loop and every character gets false.
bool isLiftedIconChara(int32_t charaId) {
    for (int32_t id : kLiftedIconCharas) {
        if (id == -1)
            return false;
        if (id == charaId)
            return true;
    }
    return false;
}

} // namespace

// Target and name are stored before the early returns, so a new target counts for distance and
// placement even when the pane stays. A kind of -1 removes the pane, and an unchanged kind leaves
// it in its current animation phase.
void FMIconEmotion::setIcon(int32_t kind, FMIconTarget* target, const std::string& paneName, int32_t style) {
    (void)style;
    m_target = target;
    m_paneName = paneName;
    if (kind == -1) {
        releasePane();
        return;
    }
    if (m_pane && m_pane->getKind() == kind)
        return;
    releasePane();
    m_pane = std::make_unique<FMIconPane>(getLayout(), kind, paneName);
    // A pane made while the icon is out of sight starts hidden, and this flag lets
    // setOutOfSight(false) show it later. The stored position is applied as well, because the new
    // pane has not seen earlier moves.
    m_shownBeforeOutOfSight = true;
    m_pane->setVisible(!m_outOfSight);
    m_pane->setLayoutPosition(m_position);
    m_pane->in();
}

// Distance is measured on the ground plane only: dx = 3 and dz = 4 give 5 whatever the height
// difference. Without a lead or a target the active state is left as it was, but the pane's loop
// still advances.
void FMIconEmotion::update(float dt, const FMIconTarget* lead) {
    if (lead != nullptr && m_target != nullptr) {
        const Vector3 a = lead->getIconTargetPosition();
        const Vector3 b = m_target->getIconTargetPosition();
        const float dx = a.getX() - b.getX();
        const float dz = a.getZ() - b.getZ();
        const float limit = m_target->isIconTargetEnemy() ? kEnemyShowDistance : kShowDistance;
        const bool visible =
            std::sqrt(dx * dx + dz * dz) <= limit && m_target->isIconTargetInSight() && !isEventRunning();
        setActive(visible, false);
    }
    if (m_pane)
        m_pane->updateLoop();
}

void FMIconEmotion::updatePosition(const Vector3& p) { setLayoutPosition(placeAbove(p)); }

// Starts from the common offset and adds the enemy record's x and y, then the extra height for
// lifted characters. Both additions are skipped for the character held in flag value 4. An
// encounter of -1, missing enemy data or an unknown record just leaves out the record's share.
Vector3 FMIconEmotion::placeAbove(const Vector3& p) const {
    Vector3 offset = fm_constants::kEmotionIconOffsets[0];
    if (m_target != nullptr && m_target->getIconTargetCharaId() != UserDataEvent::getFlagValue4()) {
        const int32_t encounter = m_target->getIconTargetEncount();
        const FMDataEnemy* enemies = FMDataEnemy::getInstance();
        if (encounter != -1 && enemies != nullptr) {
            if (const FMEnemyRecord* record = enemies->findEnemyRecord(encounter)) {
                offset.x() += record->iconOffsetX();
                offset.y() += record->iconOffsetY();
            }
        }
        if (isLiftedIconChara(m_target->getIconTargetCharaId()))
            offset.y() += fm_constants::kEmotionIconOffsets[2].yConst();
    }
    return p + offset;
}

// The position is kept even without a pane, so that setIcon can place one created later.
void FMIconEmotion::setLayoutPosition(const Vector3& position) {
    m_position = position;
    if (m_pane)
        m_pane->setLayoutPosition(position);
}

// Without a pane, isFinished() is true right after this call. With one, it waits for the animation
// to stop and needs a value whose low byte isn't zero, since isOutDone() returns that byte.
void FMIconEmotion::close(int32_t value) {
    m_closed = true;
    if (m_pane)
        m_pane->out(value);
}

bool FMIconEmotion::isClosing() const { return m_pane && m_pane->getOutValue() != 0 && m_pane->isOutPlaying(); }

bool FMIconEmotion::isFinished() const {
    return m_closed && (!m_pane || m_pane->isOutDone() != 0);
}

void FMIconEmotion::setActive(bool value, bool force) {
    if ((isActive() || force) && m_pane) {
        // While out of sight the request is only remembered, so the pane stays hidden and comes
        // back in the state asked for last.
        if (m_outOfSight)
            m_shownBeforeOutOfSight = value;
        else
            m_pane->setVisible(value);
    }
    storeActive(value);
}

void FMIconEmotion::setOutOfSight(bool value) {
    // A repeated true must not get past this point: it would read the already hidden pane and
    // overwrite the remembered visibility with false.
    if (value == m_outOfSight)
        return;
    m_outOfSight = value;
    if (!m_pane)
        return;
    if (value) {
        m_shownBeforeOutOfSight = m_pane->isVisible();
        m_pane->setVisible(false);
    } else {
        m_pane->setVisible(m_shownBeforeOutOfSight);
    }
}

void FMIconEmotion::setKind(int32_t kind, const std::string& prefix, int32_t ownerCharaId) {
    m_owner = ownerCharaId;
    if (kind == -1) {
        m_paneName.clear();
        releasePane();
        return;
    }
    if (m_pane && m_pane->getKind() == kind && prefix == m_paneName)
        return;  // the panes under this name exist and are kept in whatever phase they are
    // Released here because setIcon compares only the kind and would keep a pane of the same kind
    // made under another prefix. The closed flag is cleared too, or isFinished() could still
    // report the previous closing.
    releasePane();
    m_closed = false;
    setIcon(kind, m_target, prefix, 0);
}
