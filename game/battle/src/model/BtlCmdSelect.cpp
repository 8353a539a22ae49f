// The command selection's candidates, cursor and targets.
#include "battle/model/BtlCmdSelect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaAction.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "camera/Movers.h"
#include "camera/effect/EffectManager.h"
#include "event/chara/Chara.h"
#include "data/sound/SeRequest.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/math/Random.h"

namespace {

// The selection list's third button (the pad cursor reads options by number).
constexpr int kCursorThirdButton = 3;

// Selection codes of the character manager.
constexpr int32_t kCategoryActorSide = 4;
constexpr int32_t kCategoryParty = 6;
constexpr int32_t kCategoryMonsters = 7;
constexpr int32_t kCategoryLead = 23;
constexpr int32_t kCategoryFighters = 20;
// The marker stands under the character's head offset, just above the ground.
constexpr int32_t kMarkerOffsetKind = 4;
constexpr float kMarkerHeight = 0.8f;
constexpr float kMarkerGlideSeconds = 0.3f;

// Cursor order of a party list: the leader's position 1 first, then 0 and 2.
int32_t partyCursorRank(const BtlChara* chara) {
    // Positions 1, 0 and 2 rank 0, 1 and 2, so a full party is listed in that order. Another
    // position ranks 3 and sorts last.
    switch (chara->getPartyPosition()) {
    case 1:
        return 0;
    case 0:
        return 1;
    case 2:
        return 2;
    default:
        return 3;
    }
}

// Adds the squares of all three axes, height included, without the square root: comparing squares
// gives the same order. Offsets of 3, 0 and 4 give 25.
float horizontalDistanceSquared(const Vector3& a, const Vector3& b) {
    const float dx = a.getX() - b.getX();
    const float dy = a.getY() - b.getY();
    const float dz = a.getZ() - b.getZ();
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

void BtlCmdSelect::clear() {
    m_candidates.clear();
    hideMarker();
}

// The list is built before the range is set, because setRange ignores its value while there are no
// candidates. A null action leaves the present selection as it was.
void BtlCmdSelect::setupFromAction(const BtlCharaAction* action) {
    if (action == nullptr)
        return;
    int32_t group = 0;
    int32_t filter = 0;
    action->getTargetType(group, filter);
    const int32_t range = action->getRange();
    build(group, filter);
    setRange(range);
}

// Group and the actor's side choose a roster category and a state mask, the loop drops the
// characters that group or filter rules out, and the sort fixes the order the cursor walks. The
// list is emptied first, so without a roster it ends empty instead of stale.
void BtlCmdSelect::build(int32_t group, int32_t filter) {
    m_candidates.clear();
    m_group = group;
    m_filter = filter;
    BtlCharaRoster* mgr = m_context != nullptr ? m_context->getCharaRoster() : nullptr;
    if (mgr == nullptr)
        return;
    const BtlChara* actor = mgr->getActor();
    const bool actorIsParty = actor != nullptr && actor->getSide() == BTL_SIDE_PARTY;
    int32_t category = kCategoryActorSide;
    // Groups are relative to the actor: 0 takes the opposing side and 1 to 4 its own, so for a
    // monster group 0 means the party. A missing actor is treated like a monster.
    if (group == 0)
        category = actorIsParty ? kCategoryMonsters : kCategoryParty;
    else if (group >= 1 && group <= 4)
        category = actorIsParty ? kCategoryParty : kCategoryMonsters;
    else if (group == 5)
        category = kCategoryLead;
    // Group 2 leaves out the not-escaped bit. Filters 0 and 3 add the alive bit and 1 the fallen
    // bit; other filters put no life condition in the mask. Group 5 then clears it all.
    int32_t mask = group == 2 ? 0 : BTL_STATE_NOT_ESCAPED;
    if (filter == 0 || filter == 3)
        mask |= BTL_STATE_ALIVE;
    else if (filter == 1)
        mask |= BTL_STATE_FALLEN;
    if (group == 5)
        mask = 0;
    std::vector<BtlChara*> found;
    mgr->collectCharas(found, category, mask);
    // Filter 3 works like filter 0 but leaves out the character whose id is this saved value.
    const int32_t lead = filter == 3 ? UserDataEvent::getFlagValue4() : -1;
    for (BtlChara* chara : found) {
        if (filter == 3 && chara->getCharaId() == lead)
            continue;
        if (chara->getSide() != BTL_SIDE_PARTY && chara->getSide() != BTL_SIDE_MONSTER)
            continue;
        if (group == 2 && chara != actor)
            continue;
        if (group == 3 && chara == actor)
            continue;
        m_candidates.push_back(chara);
    }
    m_partySideList = category == kCategoryParty || (category == kCategoryActorSide && actorIsParty);
    if (m_partySideList)
        std::stable_sort(m_candidates.begin(), m_candidates.end(), [](const BtlChara* a, const BtlChara* b) {
            return partyCursorRank(a) < partyCursorRank(b);
        });
    else
        std::stable_sort(m_candidates.begin(), m_candidates.end(),
                         [](const BtlChara* a, const BtlChara* b) { return a->getBattleId() < b->getBattleId(); });
    const int32_t n = int32_t(m_candidates.size());
    // A party list is an n by n grid with its entries on the diagonal, so candidate 2 sits at
    // column 2, row 2. Other lists are one column of n rows. In both shapes the row is the index
    // into m_candidates.
    m_cursor.setSize(m_partySideList ? n : 1, n, "");
    // The target choice leaves the button-help bar without captions: its arrow and frame on the
    // candidate are what it shows.
    m_cursor.setOption(ambrix::AXPadController::kOptionDecide, true, "");
    m_cursor.setOption(ambrix::AXPadController::kOptionCancel, true, "");
    // The third button and the cursor's own decide and cancel sounds are off: the selection
    // states play the battle's sounds themselves.
    m_cursor.setOption(kCursorThirdButton, false, "");
    m_cursor.setOption(ambrix::AXPadController::kOptionSoundDecide, false, "");
    m_cursor.setOption(ambrix::AXPadController::kOptionSoundDecide + 1, false, "");
    if (n > 0)
        m_cursor.setPosition(0, 0);
}

void BtlCmdSelect::setRange(int32_t range) {
    if (!m_candidates.empty())
        m_range = range;
}

// Hiding stops the marker and reports that the marks are cleared. Showing starts at the first
// candidate, whatever row the cursor is on, and does nothing when the list is empty.
void BtlCmdSelect::showCursor(bool visible) {
    if (!visible) {
        hideMarker();
        if (m_context != nullptr && m_context->getTurnNotices().targetMarksCleared)
            m_context->getTurnNotices().targetMarksCleared();
        return;
    }
    if (m_candidates.empty())
        return;
    // The boss body and its parts carry no marker.
    if (m_context == nullptr || !m_context->getBossFacts().isBossBody(m_candidates.front(), true))
        showMarker();
    // This also runs for a boss body, so its targets are resolved and reported although no marker
    // was started.
    placeCursor(m_candidates.front(), false);
}

// Returns the pad cursor's own result. battleId is filled for 0, the decision, and for 2, which
// moves the marker; otherwise, or without candidates, it stays -1.
int32_t BtlCmdSelect::updateInput(float dt, int32_t& battleId) {
    battleId = -1;
    const int32_t before = m_cursor.getColumn();
    const int32_t result = m_cursor.update(dt);
    if (m_candidates.empty())
        return result;
    // A party list moves along its diagonal: column and row stay together.
    if (m_partySideList) {
        // An unchanged column means that any move was along the rows, so the column follows the
        // row; otherwise the row follows the column. From (1, 1), a step to column 2 ends at (2,
        // 2).
        if (m_cursor.getColumn() == before)
            m_cursor.setColumn(m_cursor.getRow());
        else
            m_cursor.setCursor(m_cursor.getColumn());
    }
    // removeCandidate and forget shorten the list without resizing the cursor, so the row is
    // clamped before it serves as an index. With two candidates left, row 2 reads entry 1.
    const int32_t row = std::clamp(m_cursor.getRow(), 0, int32_t(m_candidates.size()) - 1);
    if (result == 0) {
        battleId = m_candidates[size_t(row)]->getBattleId();
        SoundUtil::playSe(kDecideSe);
    } else if (result == 2) {
        battleId = m_candidates[size_t(row)]->getBattleId();
        placeCursor(m_candidates[size_t(row)], true);
    }
    return result;
}

void BtlCmdSelect::moveCursorTo(int32_t battleId) {
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        if (m_candidates[i]->getBattleId() != battleId)
            continue;
        m_cursor.setPosition(m_partySideList ? int32_t(i) : 0, int32_t(i));
        placeCursor(m_candidates[i], true);
        return;
    }
}

BtlChara* BtlCmdSelect::cursorTarget() const {
    if (m_candidates.empty())
        return nullptr;
    return m_candidates[size_t(std::clamp(m_cursor.getRow(), 0, int32_t(m_candidates.size()) - 1))];
}

// Does two separate jobs: it positions the marker if one is running, then resolves and reports the
// targets. The second does not depend on the first.
void BtlCmdSelect::placeCursor(BtlChara* chara, bool moving) {
    if (chara == nullptr)
        return;
    EffectManager* effects = m_context != nullptr ? m_context->getEffectManager() : nullptr;
    if (m_markerHandle >= 0 && effects != nullptr) {
        const Chara* model = chara->getModel();
        const Vector3 at = model != nullptr ? model->getOffsetPosition(kMarkerOffsetKind) : chara->getModelPosition();
        Vector3 position(at.getX(), kMarkerHeight, at.getZ());
        Vector3 scale(1.0f, 1.0f, 1.0f);
        if (m_range == 1 || m_range == 2) {
            // The marker covers the whole side.
            scale = Vector3(6.0f, 1.0f, 6.0f);
            position = Vector3(0.0f, kMarkerHeight, m_partySideList ? 450.0f : -300.0f);
        }
        if (moving) {
            Vector3 from = position;
            effects->getEffectPosition(from, m_markerHandle);
            effects->setEffectPositionMove(m_markerHandle, new (std::nothrow) MdFixAccel(from, position, kMarkerGlideSeconds, 0));
        } else {
            effects->setEffectScale(m_markerHandle, scale);
            effects->setEffectPositionMove(m_markerHandle, nullptr);
            effects->setEffectPosition(m_markerHandle, position);
        }
    }
    // Must come before the notice below, which hands out the m_targets that this call refills.
    resolveTargets(chara->getBattleId(), m_range);
    if (m_context != nullptr && m_context->getTurnNotices().targetsMarked)
        m_context->getTurnNotices().targetsMarked(chara, m_targets);
}

BtlChara* BtlCmdSelect::resolveTargets(int32_t battleId, int32_t range) {
    m_range = range;
    m_targets.clear();
    if (m_candidates.empty())
        return nullptr;
    BtlCharaRoster* mgr = m_context != nullptr ? m_context->getCharaRoster() : nullptr;
    BtlChara* target = mgr != nullptr ? mgr->findByBattleId(battleId) : nullptr;
    // A fighter that is not found or is not a candidate is replaced by a random candidate, so the
    // result may differ from the id asked for.
    if (target == nullptr || indexOf(target) < 0)
        target = m_candidates[size_t(randRange(0, int32_t(m_candidates.size()) - 1))];
    // Range 0 or below takes the one fighter. A positive range takes the candidates on that
    // fighter's side, so those that build filtered out stay out.
    if (range <= 0) {
        m_targets.push_back(target);
        return target;
    }
    for (BtlChara* chara : m_candidates)
        if (chara->getSide() == target->getSide())
            m_targets.push_back(chara);
    return target;
}

void BtlCmdSelect::selectAllTargets(int32_t stateMask) {
    m_targets.clear();
    if (BtlCharaRoster* mgr = m_context != nullptr ? m_context->getCharaRoster() : nullptr)
        mgr->collectCharas(m_targets, kCategoryFighters, stateMask);
}

// Duplicates are refused: a second entry would count the fighter's weight twice in
// pickWeightedTarget. The new one goes to the end, without a new sort.
void BtlCmdSelect::addCandidate(BtlChara* chara) {
    if (chara != nullptr && indexOf(chara) < 0)
        m_candidates.push_back(chara);
}

void BtlCmdSelect::removeCandidate(BtlChara* chara) {
    const int32_t i = indexOf(chara);
    if (i >= 0)
        m_candidates.erase(m_candidates.begin() + i);
}

// The floor of 1 keeps a strongly negative extra rate from making a weight zero or less, so the
// total in pickWeightedTarget can serve as a divisor.
int32_t BtlCmdSelect::targetWeight(const BtlChara* chara) {
    int32_t weight = chara->getSide() == BTL_SIDE_PARTY && chara->getPartyPosition() == 0 ? 35 : 25;
    weight += chara->getExtraActionRate();
    return std::max(weight, 1);
}

// Draws a number below the total weight and walks the list until the running sum passes it. A
// party in cursor order with no extra rates weighs 25, 35 and 25, total 85; a draw of 40 passes 25
// and stops at 60, the second entry.
BtlChara* BtlCmdSelect::pickWeightedTarget() const {
    if (m_candidates.empty())
        return nullptr;
    int32_t total = 0;
    for (const BtlChara* chara : m_candidates)
        total += targetWeight(chara);
    const int32_t r = randRaw() % total;
    int32_t sum = 0;
    for (BtlChara* chara : m_candidates) {
        sum += targetWeight(chara);
        if (sum > r)
            return chara;
    }
    return m_candidates.back();
}

// Tries the condition, falls back to the weighted draw if that yields no candidate, then puts the
// cursor on the pick. The marker and m_targets are not updated here.
BtlChara* BtlCmdSelect::pickTargetByCondition(const BtlChara* chara, int32_t condition) {
    if (m_candidates.empty())
        return nullptr;
    BtlChara* picked = nullptr;
    BtlCharaRoster* mgr = m_context != nullptr ? m_context->getCharaRoster() : nullptr;
    auto candidateById = [&](int32_t id) -> BtlChara* {
        BtlChara* found = id >= 0 && mgr != nullptr ? mgr->findByBattleId(id) : nullptr;
        return found != nullptr && indexOf(found) >= 0 ? found : nullptr;
    };
    switch (condition) {
    case kConditionNear:
    case kConditionFar: {
        const Vector3 from = chara != nullptr ? chara->getModelPosition() : Vector3(0.0f, 0.0f, 0.0f);
        float best = 0.0f;
        for (BtlChara* candidate : m_candidates) {
            const float d = horizontalDistanceSquared(candidate->getModelPosition(), from);
            // The first candidate is taken outright, so best needs no special start value. Strict
            // comparison keeps the earlier of two equals.
            if (picked == nullptr || (condition == kConditionNear ? d < best : d > best)) {
                picked = candidate;
                best = d;
            }
        }
        break;
    }
    case kConditionHpLow: {
        float best = std::numeric_limits<float>::max();
        for (BtlChara* candidate : m_candidates) {
            const int32_t maxHp = candidate->getParam(3);
            // Compares shares, not amounts: 100 of 500 (0.2) is picked over 30 of 100 (0.3). A
            // maximum of 0 counts as share 0, which avoids the division.
            const float share = maxHp != 0 ? float(candidate->getParam(1)) / float(maxHp) : 0.0f;
            if (picked == nullptr || share < best) {
                picked = candidate;
                best = share;
            }
        }
        break;
    }
    case kConditionBeforeAttack:
        picked = chara != nullptr ? candidateById(chara->getVar(31)) : nullptr;
        break;
    case kConditionBeforeAction:
        // BtlDamageMgr::finishTarget stores in this value the id of a party member who defeats a
        // fighter of the other side.
        picked = m_context != nullptr ? candidateById(m_context->getBattleVar(24)) : nullptr;
        break;
    default:
        break;
    }
    if (picked == nullptr)
        picked = pickWeightedTarget();
    const int32_t row = indexOf(picked);
    if (row >= 0)
        m_cursor.setPosition(m_partySideList ? row : 0, row);
    return picked;
}

// Group 0 ignores targetId and draws by weight. Other groups search the whole roster, so the
// result need not be a candidate.
BtlChara* BtlCmdSelect::pickTarget(int32_t targetId, int32_t group) {
    if (group == 0)
        return pickWeightedTarget();
    m_group = group;
    BtlCharaRoster* mgr = m_context != nullptr ? m_context->getCharaRoster() : nullptr;
    return mgr != nullptr ? mgr->findByBattleId(targetId) : nullptr;
}

void BtlCmdSelect::showMarker() {
    if (m_markerHandle < 0 && m_context != nullptr)
        m_markerHandle = m_context->playEffect(kMarkerEffect, -1.0f);
}

// The handle is reset even without a context, so that showMarker can start a new effect later.
void BtlCmdSelect::hideMarker() {
    if (m_markerHandle >= 0 && m_context != nullptr)
        m_context->stopEffect(m_markerHandle);
    m_markerHandle = -1;
}

// Both lists hold plain pointers, so a character that goes away has to leave both. removeCandidate
// takes it out of the candidates alone.
void BtlCmdSelect::forget(const BtlChara* chara) {
    m_candidates.erase(std::remove(m_candidates.begin(), m_candidates.end(), chara), m_candidates.end());
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), chara), m_targets.end());
}

int32_t BtlCmdSelect::indexOf(const BtlChara* chara) const {
    for (size_t i = 0; i < m_candidates.size(); ++i)
        if (m_candidates[i] == chara)
            return int32_t(i);
    return -1;
}
