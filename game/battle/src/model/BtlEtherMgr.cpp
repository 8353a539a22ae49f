// The ether gauge.
#include "battle/model/BtlEtherMgr.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/model/BattleContext.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/BtlVoiceRow.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "camera/PositionTarget.h"
#include "camera/effect/PostEffectBase.h"
#include "camera/effect/PostEffectManager.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SeRequest.h"
#include "event/EventCmdArgList.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Per party position: the guard wait, the MP and the gauge points a whole guard wait gives.
constexpr const int32_t (&kGuardWait)[3] = BtlEtherFacts::kGuardWaits;
constexpr float kGuardMp[3] = {60.0f, 80.0f, 50.0f};
constexpr float kGuardGauge[3] = {20.0f, 40.0f, 20.0f};
// Gauge points a second that the kinds drain (the charge converts them).
constexpr float kChargeSpeed = 15.0f;
constexpr float kRecoveryDrain = 15.0f;
constexpr float kSupportDrain = 5.0f;
constexpr float kAccelDrain = 15.0f;
// Indexed by kind, as are the effect and post effect tables below, so a change in the order of the
// kinds must be made in each of them. An effect of -1 means the kind has none.
constexpr int32_t kKindSe[BtlEtherMgr::kKindCount] = {343, 342, 344, 345};
constexpr int32_t kKindEffect[BtlEtherMgr::kKindCount] = {1047, 1048, -1, 1049};
// The point of the hero the kind effect starts at (MODEL_OFFSET_CAMP) and its lift.
constexpr int32_t kKindEffectPoint = 14;
constexpr float kKindEffectLift = 100.0f;
constexpr int32_t kKindPostEffect[BtlEtherMgr::kKindCount] = {21, 18, 18, 20};
// Added to the kind to get the camera shot, so kinds 0 to 3 ask for shots 9 to 12.
constexpr int32_t kFirstKindScene = 9;
// A charge pressed within this much wait of the next entry is a just charge.
constexpr float kJustChargeWindow = 1000.0f;
// Equals the bonus of a full charge, as 100 percent is halved to 50. A just charge thus earns the
// top bonus however little was charged.
constexpr float kJustChargeBonus = 50.0f;
constexpr int32_t kPartyPositions = 3;

} // namespace

// The levels come first because the rates and the enabled flag are both derived from them. Each
// button gets an event, a locked one with false.
void BtlEtherMgr::init() {
    computeLevels();
    computeRates();
    updateEnabled();
    if (m_context != nullptr)
        for (int32_t kind = 0; kind < kKindCount; ++kind)
            m_context->push(BattleEvent::etherButtonShown(kind, m_levels[kind] > 0));
}

// Every kind has four consecutive unlock events, and the highest executed one sets the level even
// if lower ones are not executed. For kind 1 with event base + 6 executed and base + 7 not, step
// is 2 and the level 3.
void BtlEtherMgr::computeLevels() {
    const bool bossBattle = m_context != nullptr && m_context->getBoss() != nullptr && m_context->getBoss()->isBossBattle();
    for (int32_t kind = 0; kind < kKindCount; ++kind) {
        m_levels[kind] = 0;
        // Outside a boss battle the support kind keeps level 0 whatever has been unlocked.
        if (kind == kSupportKind && !bossBattle)
            continue;
        for (int32_t step = 3; step >= 0; --step)
            if (UserDataEvent::isExecuted(kUnlockEventBase + 4 * kind + step)) {
                m_levels[kind] = step + 1;
                break;
            }
    }
}

// Turns levels into rates. The two rates of recovery, support and acceleration rise by turns:
// recovery level 1 sets the HP rate, 2 adds the MP rate, 3 raises HP and 4 raises MP. A level of 0
// assigns nothing, so the rate keeps the value it had.
void BtlEtherMgr::computeRates() {
    const int32_t charge = m_levels[kChargeKind];
    if (charge > 1)
        m_chargeRate = 6.0f;
    else if (charge == 1)
        m_chargeRate = 2.0f;
    const int32_t recovery = m_levels[kRecoveryKind];
    if (recovery > 2)
        m_hpRate = 25.0f;
    else if (recovery >= 1)
        m_hpRate = 15.0f;
    if (recovery > 3)
        m_mpRate = 20.0f;
    else if (recovery >= 2)
        m_mpRate = 10.0f;
    const int32_t support = m_levels[kSupportKind];
    if (support > 2)
        m_supportSpeed = 2.0f;
    else if (support >= 1)
        m_supportSpeed = 1.5f;
    if (support > 3)
        m_supportCharge = 15.0f;
    else if (support >= 2)
        m_supportCharge = 10.0f;
    const int32_t accel = m_levels[kAccelKind];
    if (accel > 2)
        m_partyScale = 1.5f;
    else if (accel >= 1)
        m_partyScale = 1.25f;
    if (accel == 4)
        m_monsterScale = 0.5f;
    else if (accel >= 2)
        m_monsterScale = 0.75f;
}

// One kind above level 0 is enough. While the flag is false, updateSelection() and update() return
// at once.
void BtlEtherMgr::updateEnabled() {
    m_enabled = false;
    for (int32_t level : m_levels)
        m_enabled |= level > 0;
}

void BtlEtherMgr::setGauge(float value) { m_gauge = std::clamp(value, 0.0f, 100.0f); }

// Rounds the sum to hundredths before clamping it to 0 to 100. A gauge of 50 with a delta of
// -0.2504 gives 49.7496 and is stored as 49.75. A delta below half a hundredth leaves a gauge that
// is already rounded as it was.
void BtlEtherMgr::addGauge(float delta) { setGauge(std::floor(0.5f + (m_gauge + delta) * 100.0f) / 100.0f); }

bool BtlEtherMgr::updateSelection(float) {
    if (!m_enabled)
        return true;
    // Notes how much wait the next timeline entry had left at the press, which onMonsterTurn()
    // later compares with the just charge window. Without a next entry the mark is -1, which fails
    // that test.
    if (isKindActive(kChargeKind) && checkPadButton(kKindButtons[kChargeKind], 1, -1)) {
        const BtlTimeline* timeline = m_context != nullptr ? m_context->getTimeline() : nullptr;
        const BtlTimelineEntry* next = timeline != nullptr ? timeline->findNextEntry() : nullptr;
        setPressMark(next != nullptr ? next->wait : -1.0f);
    }
    // Stays -1 when no button check passes, so selectKind() then drops the current kind. If
    // several pass, the lowest kind wins because the loop stops at the first.
    int32_t wanted = -1;
    for (int32_t kind = 0; kind < kKindCount && wanted < 0; ++kind)
        if (isKindActive(kind) && checkPadButton(kKindButtons[kind], 0, -1))
            wanted = kind;
    selectKind(wanted);
    return true;
}

// Returns early on an unchanged kind, so calling it on every update does not restart effects,
// sounds or voice.
void BtlEtherMgr::selectKind(int32_t kind) {
    if (kind == m_kind)
        return;
    const int32_t previous = m_kind;
    // Must be set before the start functions below, which read m_kind rather than take a
    // parameter. The old kind is kept aside for endKind().
    m_kind = kind;
    if (m_context != nullptr)
        m_context->push(BattleEvent::etherKindShown(kind));
    startKindPostEffect();
    startKindEffect();
    startKindCamera();
    playKindSe();
    playKindVoice();
    endKind(previous);
}

bool BtlEtherMgr::update(float dt) {
    if (!m_enabled)
        return true;
    switch (m_kind) {
    case kChargeKind:
        if (m_gauge > 0.0f) {
            m_slowMotion = true;
            // Converts at most what the gauge holds, so the direct subtraction below cannot take
            // it under 0. The second limit stops at 100 percent: with a rate of 2 the charge ends
            // at 50 points, so at 49 points a step of 1.5 is cut to 1. A rate of 0 skips that
            // limit and its division.
            float amount = std::min(kChargeSpeed * dt, m_gauge);
            if (m_chargeRate != 0.0f)
                amount = std::min(amount, 100.0f / m_chargeRate - m_charge);
            m_charge += amount;
            m_gauge -= amount;
            m_chargePercent = m_charge * m_chargeRate;
        }
        break;
    case kRecoveryKind:
        // Set even when the gauge is empty, unlike in the charge, which asks for points first.
        m_slowMotion = true;
        if (m_gauge > 0.0f)
            runRecovery(dt);
        break;
    case kSupportKind:
        if (m_gauge > 0.0f)
            runSupport(dt);
        else
            m_supportActive = false;
        break;
    case kAccelKind:
        if (m_gauge > 0.0f) {
            // The flag goes up even if this drain empties the gauge; the next update then finds 0
            // and clears it.
            addGauge(-kAccelDrain * dt);
            m_accelActive = true;
        } else {
            m_accelActive = false;
        }
        break;
    default:
        m_slowMotion = false;
        // Adds nothing, but rounds the gauge to hundredths again, since the charge subtracts from
        // it unrounded.
        addGauge(0.0f);
        break;
    }
    return true;
}

// The rates are percentages of the member's parameter per second. With parameter 3 at 200, a rate
// of 15 and dt 0.02, each pass adds 0.6; the second reaches 1.2, heals 1 HP and carries 0.2 over.
// Fallen members and empty positions are skipped, and their accumulators stay as they are.
void BtlEtherMgr::runRecovery(float dt) {
    addGauge(-kRecoveryDrain * dt);
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    if (charas == nullptr)
        return;
    for (int32_t p = 0; p < kPartyPositions; ++p) {
        BtlChara* member = charas->findPartyByPosition(p);
        if (member == nullptr || !member->isAlive())
            continue;
        m_hpAccum[p] += float(member->getParam(3)) * dt * m_hpRate / 100.0f;
        m_mpAccum[p] += float(member->getParam(4)) * dt * m_mpRate / 100.0f;
        if (m_hpAccum[p] > 1.0f) {
            member->healHp(1);
            m_hpAccum[p] -= 1.0f;
        }
        // This accumulator is shared with onWaitTick(), so fractions of MP earned by guarding
        // count here too.
        if (m_mpAccum[p] > 1.0f) {
            member->healMp(1);
            m_mpAccum[p] -= 1.0f;
        }
    }
}

void BtlEtherMgr::runSupport(float dt) {
    addGauge(-kSupportDrain * dt);
    if (BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr) {
        std::vector<BtlChara*> party;
        charas->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
        // Each support character regains a percentage of its own maximum: with a maximum of 200, a
        // charge rate of 10 and dt 0.5 it gets 10 points.
        for (BtlChara* member : party)
            for (BtlSupportChara* support : member->getSupports())
                support->regenerate(float(support->getGaugeMax()) * dt * m_supportCharge / 100.0f);
    }
    m_supportActive = true;
}

// Closes whatever kind is running and leaves no selection. The camera returns to the actor just
// when a kind was chosen, while post effects are cleared in either case.
void BtlEtherMgr::endSelection() {
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    if (m_kind != -1 && charas != nullptr)
        m_context->push(BattleEvent::cameraFocused(charas->getActor()));
    endKind(m_kind);
    m_kind = -1;
    if (PostEffectManager* postEffects = m_context != nullptr ? m_context->getPostEffectManager() : nullptr)
        postEffects->clearAll();
    stopKindEffect();
    m_slowMotion = false;
}

// Takes the kind as a parameter because selectKind() has already moved m_kind on. The recovery
// mark is rewritten at each call: leaving recovery for no kind sets it to 1, and choosing charge
// after that sets it back to 0.
void BtlEtherMgr::endKind(int32_t kind) {
    m_lastKindWasRecovery = kind == kRecoveryKind ? 1 : 0;
    if (kind == kSupportKind) {
        m_supportActive = false;
        if (BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr)
            charas->hideSupportChara();
    } else if (kind == kAccelKind) {
        m_accelActive = false;
    }
}

void BtlEtherMgr::startKindPostEffect() {
    PostEffectManager* postEffects = m_context != nullptr ? m_context->getPostEffectManager() : nullptr;
    if (postEffects == nullptr)
        return;
    // Clears before the check for no kind, so deselecting also removes the old effect.
    postEffects->clearAll();
    if (m_kind < 0)
        return;
    if (m_kind == kAccelKind) {
        // The acceleration's effect takes its values from a short command list.
        const EventCmdArgList command(std::vector<uint32_t>{0u, 50u, ECT_END});
        int32_t cursor = 0;
        postEffects->createPostEffect(kKindPostEffect[m_kind], 0, 0.0f, 0, &command, &cursor);
        return;
    }
    PostEffectBase* effect = postEffects->createPostEffect(kKindPostEffect[m_kind], 0, 0.0f, 0, nullptr, nullptr);
    if (effect == nullptr)
        return;
    // The charge sets two parameters; the other branch serves recovery and support, as the
    // acceleration has already returned.
    if (m_kind == kChargeKind) {
        effect->setColorParam(0, Vector4(0.3f, 0.6f, 0.75f, 0.35f));
        effect->setColorParam(1, Vector4(0.15f, 1.5f, 0.0f, 0.0f));
    } else {
        effect->setColorParam(0, Vector4(0.7f, 1.15f, 0.0f, 0.0f));
    }
}

void BtlEtherMgr::startKindEffect() {
    // There is a single handle, so the old effect has to be stopped before a new one overwrites
    // it. It also ends the old effect when the new kind has none.
    stopKindEffect();
    if (m_kind < 0 || kKindEffect[m_kind] < 0 || m_context == nullptr)
        return;
    // The effect sits on the hero; a battle without the hero shows none.
    const BtlCharaMgr* charas = m_context->getCharaMgr();
    const BtlChara* hero = charas != nullptr ? charas->findByCharaId(kHeroCharaId) : nullptr;
    if (hero == nullptr)
        return;
    // The hero's camp point as a position target: the party's side of the ground, lifted for the
    // charge and the recovery.
    const Vector3 offset(0.0f, 0.0f, m_kind == kAccelKind ? 0.0f : kKindEffectLift);
    const Vector3 at = resolveTargetPoint(OBJ_TYPE_CHARA, hero->getBattleId(), kKindEffectPoint, offset, nullptr);
    m_effectHandle = m_context->playEffect(kKindEffect[m_kind], -1.0f, Vector4(at.getX(), at.getY(), at.getZ(), 1.0f),
                                          Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.55f, 0.55f, 0.55f, 1.0f));
}

void BtlEtherMgr::stopKindEffect() {
    if (m_effectHandle >= 0 && m_context != nullptr)
        m_context->stopEffect(m_effectHandle);
    // With the handle back at -1, a repeated call stops nothing twice.
    m_effectHandle = -1;
}

void BtlEtherMgr::startKindCamera() {
    if (m_context == nullptr)
        return;
    if (m_kind == kSupportKind)
        if (BtlCharaMgr* charas = m_context->getCharaMgr())
            charas->showSupportChara();
    // A chosen kind gets its own shot; without one the camera goes to the actor the timeline
    // selects next.
    if (m_kind >= 0) {
        m_context->push(BattleEvent::cameraShotRequested(kFirstKindScene + m_kind, -1));
    } else if (BtlTimeline* timeline = m_context->getTimeline()) {
        m_context->push(BattleEvent::cameraFocused(timeline->selectNextActor()));
    }
}

void BtlEtherMgr::playKindSe() {
    if (m_kind >= 0)
        SoundUtil::playSe(kKindSe[m_kind]);
}

void BtlEtherMgr::playKindVoice() {
    // A party member remarks on the charge and the recovery; the other kinds have no line.
    const int32_t occasion = btlvoice::etherKind(m_kind);
    if (occasion >= 0 && m_context != nullptr && m_context->getCharaMgr() != nullptr) {
        BtlChara* speaker = m_context->getCharaMgr()->pickRandomChara(BtlCharaMgr::kSelectParty, 649);
        m_context->speak(speaker, occasion);
    }
}

// Settles the bonus from the stored charge; without a charge it does the same as a party turn.
// m_justState ends as 1 for a just charge, 0 for a plain one and -1 for none.
void BtlEtherMgr::onMonsterTurn() {
    if (m_charge == 0.0f) {
        onPartyTurn();
        return;
    }
    m_chargePercent = std::clamp(m_charge * m_chargeRate, 0.0f, 100.0f);
    // The gauge and the charge together must cover the 10 points that consumeJustCharge() takes.
    if (m_levels[kChargeKind] > 2 && m_chargePercent <= 100.0f && m_gauge + m_charge >= 10.0f && m_pressMark >= 0.0f &&
        m_pressMark <= kJustChargeWindow) {
        m_justState = 1;
        m_chargeBonus = kJustChargeBonus;
    } else {
        m_justState = 0;
        // Half the percentage: 15 points at a rate of 2 make 30 percent and a bonus of 15.
        m_chargeBonus = m_chargePercent * 0.5f;
    }
    // Spent here, so one press cannot count for a later turn.
    m_pressMark = -1.0f;
}

void BtlEtherMgr::onPartyTurn() {
    m_pressMark = -1.0f;
    m_justState = -1;
    m_chargePercent = m_charge * m_chargeRate;
    m_chargeBonus = 0.0f;
    if (m_context != nullptr)
        m_context->push(BattleEvent::gaugeChanged(m_chargePercent));
}

// A just charge returns the converted points less a fee of 10: gauge 8 and charge 4 leave 2. A
// plain charge returns nothing. The charge is emptied in both cases.
void BtlEtherMgr::consumeJustCharge() {
    if (m_justState == 1)
        addGauge(m_charge - 10.0f);
    m_charge = 0.0f;
}

// Each level costs 30 points less the summed skill discount; two levels with a discount of 5 cost
// 50. Without a character there is no discount.
float BtlEtherMgr::getOverDriveCost(int32_t n, const BtlChara* chara) const {
    const int32_t discount = chara != nullptr ? chara->sumSkillEffectValue(395, 0) : 0;
    return float(n) * float(30 - discount);
}

// The events count in order: the third has no effect until the first two are executed.
int32_t BtlEtherMgr::getOverDriveLevels() const {
    if (!UserDataEvent::isExecuted(kOverDriveEvent1))
        return 0;
    if (!UserDataEvent::isExecuted(kOverDriveEvent2))
        return 1;
    return UserDataEvent::isExecuted(kOverDriveEvent3) ? 3 : 2;
}

bool BtlEtherMgr::isEtherUnlocked() const { return UserDataEvent::isExecuted(kOverDriveEvent1); }

// Asks for the price of a single level. payOverDrive() checks the price of all n levels itself,
// but not the unlock.
bool BtlEtherMgr::canOverDrive(const BtlChara* chara) const {
    return getOverDriveLevels() > 0 && getOverDriveCost(1, chara) <= m_gauge;
}

bool BtlEtherMgr::payOverDrive(int32_t n, const BtlChara* chara) {
    const float cost = getOverDriveCost(n, chara);
    if (cost > m_gauge)
        return false;
    addGauge(-cost);
    return true;
}

// Works the cost out afresh, so pass the same n and character as for the payment. The gauge still
// stops at 100.
void BtlEtherMgr::refundOverDrive(int32_t n, const BtlChara* chara) { addGauge(getOverDriveCost(n, chara)); }

float BtlEtherMgr::getTimeScale(bool partySide) const {
    if (!m_accelActive)
        return 1.0f;
    return partySide ? m_partyScale : m_monsterScale;
}

// The callbacks hold the bare pointer, so the manager must outlive the facts. A null manager
// yields default facts.
BtlEtherFacts BtlEtherMgr::factsOf(BtlEtherMgr* ether) {
    BtlEtherFacts facts;
    if (ether == nullptr)
        return facts;
    facts.supportActive = [ether] { return ether->isKindActive(kSupportKind); };
    facts.chargeBonus = [ether] { return ether->getChargeBonus(); };
    facts.supportSpeedScale = [ether] { return ether->getSupportSpeedScale(); };
    facts.timeScale = [ether](bool partySide) { return ether->getTimeScale(partySide); };
    facts.waitTicked = [ether](BtlChara* chara, float delta) { ether->onWaitTick(chara, delta); };
    return facts;
}

// Rewards a character whose action is done while its wait runs down, hence the negative delta. In
// position 1, a tick of a hundredth of the guard wait gives 0.4 gauge points and 0.8 MP; the
// second tick reaches 1.6, heals 1 MP and keeps 0.6.
void BtlEtherMgr::onWaitTick(BtlChara* chara, float delta) {
    if (chara == nullptr || !chara->getFlag(BTL_FLAG_ACTION_DONE) || delta >= 0.0f)
        return;
    const int32_t p = chara->getPartyPosition();
    // The position indexes the guard tables and the accumulator, so others must leave here.
    if (p < 0 || p >= kPartyPositions)
        return;
    addGauge(-delta * kGuardGauge[p] / float(kGuardWait[p]));
    m_mpAccum[p] += -delta * kGuardMp[p] / float(kGuardWait[p]);
    if (m_mpAccum[p] > 1.0f) {
        chara->healMp(1);
        m_mpAccum[p] -= 1.0f;
    }
}
