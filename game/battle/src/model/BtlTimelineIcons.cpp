// The cards of the turn-order bar: the card pool, where a wait puts a card, each entry's queue of
// icon commands and the canned animations of the battle (intro, appear, snap, preview).
#include <algorithm>
#include <cmath>
#include <numeric>

#include "battle/model/BtlTimeline.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/BtlTurnCards.h"
#include "battle/model/BattleContext.h"
#include "ambrix/layout/AXLayout.h"
#include "screenlayout/PaneBase.h"

namespace {

constexpr const char* kCardTemplates[BtlTimeline::kIconCardKinds] = {
    "Null_timeflag_pc00", "Null_timeflag_pc01", "Null_timeflag_pc02", "Null_timeflag_monster", "Null_timeflag_skill",
};
// The framework curve every icon move and fade runs on (linear).
constexpr int kIconCurve = 0;
constexpr int32_t kIntroDropHeight = 150;
constexpr float kIntroDropSeconds = 0.15f;
constexpr float kPreviewSeconds = 0.75f;
constexpr float kDimSeconds = 0.25f;

vxgl::scl::S_FLOAT_VECTOR4 toPanePosition(const Vector3& v) {
    vxgl::scl::S_FLOAT_VECTOR4 p;
    p.x = v.getX();
    p.y = v.getY();
    p.z = v.getZ();
    return p;
}

} // namespace

// ---- the entry's card ----

void BtlTimelineEntry::moveCard() {
    if (hud != nullptr && pane != nullptr)
        hud->setPanePosition(slotIndex, toPanePosition(position), pane);
}

bool BtlTimelineEntry::blocksQueue(const IconCommand& command) const {
    switch (command.kind) {
    case kIconWaitMove:
        return moveCurve.isPlaying();
    case kIconSleep:
        return sleep > 0.0f;
    default:
        return false;
    }
}

void BtlTimelineEntry::startIconCommand(const IconCommand& command) {
    switch (command.kind) {
    case kIconPlace:
        position = Vector3(float(command.a), float(command.b), position.getZ());
        moveCard();
        break;
    case kIconMoveAtSpeed:
    case kIconMoveTimed: {
        const Vector3 target(float(command.a), float(command.b), 0.0f);
        float seconds = command.time;
        if (command.kind == kIconMoveAtSpeed)
            seconds = command.time * (target - position).length() / kIconMoveSpeed;
        moveCurve.setCurveData(kIconCurve, position, target, seconds);
        break;
    }
    case kIconAlpha:
        alphaCurve.setCurveData(kIconCurve, alpha, float(command.a) / 100.0f, command.time);
        break;
    case kIconSleep:
        sleep = command.time;
        break;
    case kIconOpacity:
        opacity = command.a;
        if (hud != nullptr)
            hud->setPaneAlpha(slotIndex, pane, opacity);
        opacityCurve.setCurveData(kIconCurve, command.a, command.b, command.time);
        break;
    default:
        break;
    }
}

void BtlTimelineEntry::queue(int32_t kind, float time, int32_t a, int32_t b, int32_t c) {
    const bool wasEmpty = commands.empty();
    commands.push_back(IconCommand{kind, time, a, b, c});
    if (wasEmpty)
        startIconCommand(commands.front());
}

void BtlTimelineEntry::updateIcon(float dt) {
    if (sleep > 0.0f)
        sleep = std::max(0.0f, sleep - dt);
    // A curve's value is taken while it runs and once more in the update in which it ends, so a
    // change over 0 seconds still lands on its target.
    const bool opacityRan = opacityCurve.isPlaying();
    opacityCurve.update(dt);
    if (opacityRan || opacityCurve.isPlaying()) {
        opacity = opacityCurve.getValue();
        if (hud != nullptr)
            hud->setPaneAlpha(slotIndex, pane, std::clamp(opacity, 0, 255));
    }
    const bool moveRan = moveCurve.isPlaying();
    moveCurve.update(dt);
    if (moveRan || moveCurve.isPlaying()) {
        // A move changes x and y; z stays as the order number set it.
        const Vector3 v = moveCurve.getValue();
        position = Vector3(v.getX(), v.getY(), position.getZ());
        moveCard();
    }
    const bool alphaRan = alphaCurve.isPlaying();
    alphaCurve.update(dt);
    if (alphaRan || alphaCurve.isPlaying())
        alpha = std::trunc(alphaCurve.getValue() * 100.0f) / 100.0f;
    // Non-blocking commands took effect when they started; a chain of them drains up to the next
    // command that blocks.
    while (!commands.empty() && !blocksQueue(commands.front())) {
        commands.pop_front();
        if (!commands.empty())
            startIconCommand(commands.front());
    }
}

void BtlTimelineEntry::followIconWait(const BtlTimeline& timeline) {
    if (!followWait)
        return;
    const Vector3 at = timeline.iconPosition(this);
    position = Vector3(at.getX(), at.getY(), position.getZ());
    moveCard();
    if (hud != nullptr)
        hud->setPaneDepth(pane, markPane);
}

void BtlTimelineEntry::bindCard(BtlTurnCards* turn, vxgl::scl::CPaneBase* card, int32_t index, int32_t kind) {
    hud = turn;
    pane = card;
    slotIndex = card != nullptr ? index : -1;
    slotKind = card != nullptr ? kind : -1;
    shownOrderNo = 0;
    if (card != nullptr && turn != nullptr) {
        focusPane = turn->findFocusPane(index, kind);
        numberPane = turn->findNumberPane(index, kind);
        markPane = kind >= 0 && kind < BtlTurnCards::kCardMonster ? turn->findEtherPane(index, kind) : nullptr;
        downPane = turn->findKoPane(index);
    } else {
        focusPane = numberPane = markPane = downPane = nullptr;
    }
}

void BtlTimelineEntry::setOrderNo(int32_t n) {
    if (n == shownOrderNo || n <= 0)
        return;
    shownOrderNo = n;
    if (hud != nullptr)
        hud->setWaitNumber(numberPane, n);
    position = Vector3(position.getX(), position.getY(), float(-n));
    moveCard();
}

void BtlTimelineEntry::setDoneMark(bool value) {
    if (doneMark == value)
        return;
    doneMark = value;
    if (hud != nullptr)
        hud->setPaneVisible(markPane, value);
}

void BtlTimelineEntry::setFocus(bool value) {
    if (hud != nullptr)
        hud->setPaneVisible(focusPane, value);
}

void BtlTimelineEntry::setDownMark(bool value) {
    downMark = value;
    if (hud != nullptr)
        hud->setPaneVisible(downPane, value);
}

// ---- the bar ----

int32_t BtlTimeline::iconKindFor(int32_t charaId, bool skill) {
    if (skill)
        return BtlTurnCards::kCardSkill;
    return charaId >= 0 && charaId <= 2 ? charaId : BtlTurnCards::kCardMonster;
}

Vector3 BtlTimeline::iconPositionOfWait(float wait, bool partySide) const {
    const float t = std::min(wait, kFullWait) / kFullWait;
    const int32_t centre = int32_t(m_barPoints[kBarCentre].getX());
    const int32_t end = int32_t(m_barPoints[partySide ? kBarPartyEnd : kBarMonsterEnd].getX());
    const int32_t x = centre - int32_t(float(centre - end) * t);
    return Vector3(float(x), float(int32_t(m_barPoints[kBarCentre].getY())), float(kIconOpacityPercent));
}

Vector3 BtlTimeline::iconPosition(const BtlTimelineEntry* entry) const {
    return iconPositionOfWait(entry != nullptr ? entry->wait : kFullWait, entry != nullptr && entry->partySide);
}

void BtlTimeline::createIconSlots() {
    m_iconSlots.clear();
    const ambrix::AXLayout* layout = m_basicLayout;
    auto create = [&](int32_t kind, int32_t index) {
        vxgl::scl::CPaneBase* cardTemplate = layout != nullptr ? layout->findPane(kCardTemplates[kind]) : nullptr;
        BtlTimelineIconSlot slot;
        slot.index = index;
        slot.kind = kind;
        slot.pane = m_hudTurn != nullptr ? m_hudTurn->createCard(cardTemplate, index, kind) : nullptr;
        m_iconSlots.push_back(slot);
    };
    for (int32_t kind = 0; kind < 3; ++kind)
        create(kind, kind);
    for (int32_t i = 0; i < kEntryCount; ++i) {
        create(BtlTurnCards::kCardSkill, 3 + 2 * i);
        create(BtlTurnCards::kCardMonster, 4 + 2 * i);
    }
}

void BtlTimeline::hideEntryIcon(BtlTimelineEntry* entry) {
    if (entry == nullptr || !entry->hasCard())
        return;
    if (m_hudTurn != nullptr)
        m_hudTurn->setPaneVisibleSorted(entry->pane, false);
    releaseIconSlot(entry->pane);
    entry->bindCard(m_hudTurn, nullptr, -1, -1);
}

void BtlTimeline::releaseIconSlot(const vxgl::scl::CPaneBase* pane) {
    for (BtlTimelineIconSlot& slot : m_iconSlots)
        if (slot.pane == pane)
            slot.free = true;
}

void BtlTimeline::assignIconSlot(BtlTimelineEntry* entry, BtlChara* chara, bool skill) {
    if (entry == nullptr)
        return;
    hideEntryIcon(entry);
    const int32_t kind = iconKindFor(chara != nullptr ? chara->getCharaId() : -1, skill);
    for (BtlTimelineIconSlot& slot : m_iconSlots)
        if (slot.free && slot.kind == kind && slot.pane != nullptr) {
            attachIconSlot(entry, &slot, chara);
            return;
        }
}

void BtlTimeline::attachIconSlot(BtlTimelineEntry* entry, BtlTimelineIconSlot* slot, BtlChara* chara) {
    if (entry == nullptr || slot == nullptr)
        return;
    if (m_hudTurn != nullptr) {
        if (slot->kind == BtlTurnCards::kCardMonster)
            m_hudTurn->setEnemyIcon(slot->index, chara);
        else if (slot->kind == BtlTurnCards::kCardSkill)
            m_hudTurn->setSkillIcon(slot->index, chara, entry->actionId);
    }
    entry->bindCard(m_hudTurn, slot->pane, slot->index, slot->kind);
    slot->free = false;
    if (m_hudTurn != nullptr)
        m_hudTurn->setPaneVisibleSorted(slot->pane, true);
}

void BtlTimeline::showNewIcon(BtlTimelineEntry* entry, BtlChara* chara, bool skill, bool appear) {
    // Before the bar's cards exist (the build) the per-frame sync gives the entry its card.
    if (entry == nullptr || m_iconSlots.empty())
        return;
    assignIconSlot(entry, chara, skill);
    if (appear && entry->hasCard())
        playAppear(entry);
}

void BtlTimeline::syncIconSlots() {
    for (BtlTimelineEntry* entry : m_entries) {
        if (entry->isInUse() && !entry->hasCard() && !m_iconSlots.empty()) {
            assignIconSlot(entry, charaOf(entry), entry->isTimedSkill());
            if (entry->hasCard()) {
                const Vector3 at = iconPosition(entry);
                entry->position = Vector3(at.getX(), at.getY(), entry->position.getZ());
                entry->queue(BtlTimelineEntry::kIconPlace, 0.0f, int32_t(at.getX()), int32_t(at.getY()));
            }
        } else if (!entry->isInUse() && entry->hasCard()) {
            hideEntryIcon(entry);
        }
    }
}

void BtlTimeline::updateIcons(float dt) {
    syncIconSlots();
    for (BtlTimelineEntry* entry : m_entries)
        entry->updateIcon(dt);
    renumber();
}

void BtlTimeline::renumber() {
    sortByWait();
    int32_t n = 1;
    for (BtlTimelineEntry* entry : m_entries) {
        if (!entry->isInUse())
            continue;
        if (n == 1 && m_hudTurn != nullptr && entry->hasCard())
            m_hudTurn->setNextMarker(entry->pane, entry->partySide);
        entry->setOrderNo(n);
        ++n;
    }
}

void BtlTimeline::refreshDoneMarks() {
    for (BtlTimelineEntry* entry : m_entries) {
        const BtlChara* chara = charaOf(entry);
        entry->setDoneMark(chara != nullptr && chara->getFlag(BTL_FLAG_ACTION_DONE));
    }
}

void BtlTimeline::setIconsFollowWait(bool value) {
    for (BtlTimelineEntry* entry : m_entries)
        entry->followWait = value;
}

bool BtlTimeline::isAnimating() const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const BtlTimelineEntry* entry) { return entry->moveCurve.isPlaying(); });
}

void BtlTimeline::snapIcons() {
    for (BtlTimelineEntry* entry : m_entries) {
        const Vector3 at = iconPosition(entry);
        const int32_t x = int32_t(at.getX());
        const int32_t y = int32_t(at.getY());
        entry->queue(BtlTimelineEntry::kIconAlpha, 0.0f, kIconOpacityPercent);
        entry->queue(BtlTimelineEntry::kIconPlace, 0.0f, x, y);
        entry->queue(BtlTimelineEntry::kIconMoveTimed, 0.0f, x, y);
        entry->queue(BtlTimelineEntry::kIconWaitMove);
    }
    clearTargetMarks();
}

void BtlTimeline::playAppear(BtlTimelineEntry* entry) {
    if (entry == nullptr)
        return;
    const Vector3 at = iconPosition(entry);
    const int32_t x = int32_t(at.getX());
    const int32_t y = int32_t(at.getY());
    entry->queue(BtlTimelineEntry::kIconOpacity, 0.0f, 0, 255);
    entry->queue(BtlTimelineEntry::kIconAlpha, 0.0f, kIconOpacityPercent);
    entry->queue(BtlTimelineEntry::kIconPlace, 0.0f, x, y);
    entry->queue(BtlTimelineEntry::kIconMoveTimed, 0.0f, x, y);
    entry->queue(BtlTimelineEntry::kIconWaitMove);
}

void BtlTimeline::playIntro() {
    sortByWait();
    const int32_t count = int32_t(std::count_if(m_entries.begin(), m_entries.end(),
                                                [](const BtlTimelineEntry* e) { return e->isInUse(); }));
    int32_t i = 0;
    for (BtlTimelineEntry* entry : m_entries) {
        if (!entry->isInUse())
            continue;
        const float delay = float(i) * kIntroSeconds / float(count);
        const Vector3 at = iconPosition(entry);
        const int32_t x = int32_t(at.getX());
        const int32_t y = int32_t(at.getY());
        entry->queue(BtlTimelineEntry::kIconPlace, 0.0f, x, y - kIntroDropHeight);
        entry->queue(BtlTimelineEntry::kIconSleep, delay);
        entry->queue(BtlTimelineEntry::kIconMoveTimed, kIntroDropSeconds, x, y);
        entry->queue(BtlTimelineEntry::kIconWaitMove);
        ++i;
    }
}

void BtlTimeline::previewCost(const BtlChara* chara, float cost) {
    BtlTimelineEntry* entry = findEntry(chara, false, false);
    if (entry == nullptr)
        return;
    float sum = cost;
    for (float pending : entry->pendingCosts)
        sum += pending;
    const float w = sum / float(entry->pendingCosts.size() + 1);
    const Vector3 at = iconPositionOfWait(w, entry->partySide);
    entry->queue(BtlTimelineEntry::kIconMoveAtSpeed, kPreviewSeconds, int32_t(at.getX()), int32_t(at.getY()));
    if (m_hudTurn != nullptr)
        m_hudTurn->showArrowAt(entry->pane);
}

void BtlTimeline::placeCharaIcon(const BtlChara* chara, bool showPreview) {
    BtlTimelineEntry* entry = findEntry(chara, false, false);
    if (entry == nullptr)
        return;
    Vector3 at = iconPosition(entry);
    if (!entry->pendingCosts.empty()) {
        const float mean = std::accumulate(entry->pendingCosts.begin(), entry->pendingCosts.end(), 0.0f) /
                           float(entry->pendingCosts.size());
        at = iconPositionOfWait(mean, entry->partySide);
        if (showPreview && m_hudTurn != nullptr)
            m_hudTurn->showArrowAt(entry->pane);
    } else if (m_hudTurn != nullptr) {
        m_hudTurn->hideArrow();
    }
    entry->queue(BtlTimelineEntry::kIconMoveAtSpeed, kPreviewSeconds, int32_t(at.getX()), int32_t(at.getY()));
}

void BtlTimeline::dimCurrentIcon() {
    if (m_current != nullptr)
        m_current->queue(BtlTimelineEntry::kIconAlpha, kDimSeconds, kIconOpacityPercent);
    if (m_hudTurn != nullptr)
        m_hudTurn->hideArrow();
}

void BtlTimeline::markTargets(const BtlChara* cursorChara, const std::vector<BtlChara*>& targets) {
    clearTargetMarks();
    if (m_hudTurn != nullptr)
        m_hudTurn->startFocus();
    for (const BtlChara* target : targets) {
        for (BtlTimelineEntry* entry : m_entries) {
            if (!entry->isInUse() || entry->isTimedSkill() || entry->isFieldAction || charaOf(entry) != target)
                continue;
            entry->setFocus(true);
            if (target == cursorChara && m_hudTurn != nullptr && entry->hasCard())
                m_hudTurn->showTargetAt(entry->pane);
        }
    }
}

void BtlTimeline::clearTargetMarks() {
    for (BtlTimelineEntry* entry : m_entries)
        if (entry->isInUse())
            entry->setFocus(false);
    if (m_hudTurn != nullptr) {
        m_hudTurn->hideTarget();
        m_hudTurn->stopFocus();
    }
}
