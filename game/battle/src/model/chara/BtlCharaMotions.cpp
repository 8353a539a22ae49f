// The battle character's motion numbers and the motion it rests in.
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "event/chara/Chara.h"

namespace {

// The idle and pinch idle of the alternative motion set.
constexpr int32_t kAltIdleMotion = 1080;
// Used directly by playIdleMotion, because the lookup gives 1010 for the pinch kind in both sets.
constexpr int32_t kAltPinchMotion = 1090;
constexpr float kIdleBlend = 0.2f;

} // namespace

// The step is both input and output. A hit returns the motion and sets the step to -1; an unknown
// combination returns -1 and leaves it alone. Kind 4, step 0 in the alternative set gives 1100,
// but asking again with the same variable gives -1.
int32_t BtlChara::battleMotionOf(int32_t kind, int32_t& step, bool alternative) {
    auto pick = [&](int32_t normal, int32_t alt) {
        step = -1;
        return alternative ? alt : normal;
    };
    switch (kind) {
    case 0:
        return pick(1000, 1000);
    case 1:
    case 2:
        return pick(1010, 1010);
    case 3:
        if (step == 0)
            return pick(1060, 1140);
        if (step == 1 || step == 11)
            return pick(1061, 1141);
        if (step == 2 || step == 10)
            return pick(1070, 1150);
        if (step == 3)
            return pick(1062, 1142);
        return -1;
    case 4:
        if (step == 0)
            return pick(1020, 1100);
        if (step == 1)
            return pick(1010, 1010);
        return -1;
    case 5:
        return pick(1040, 1120);
    case 6:
        return pick(1041, 1121);
    case 7:
        return pick(1042, 1122);
    case 8:
        // The sum is worked out before pick overwrites the step, so step 2 gives 1052.
        if (step >= 0 && step <= 2)
            return pick(1050 + step, 1050 + step);
        return -1;
    // Shares its motions with kind 3 but numbers them differently: step 0 is 1070 here and 1060
    // there.
    case 22:
        if (step == 0 || step == 3 || step == 10)
            return pick(1070, 1150);
        if (step == 1)
            return pick(1060, 1140);
        if (step == 2 || step == 11)
            return pick(1061, 1141);
        if (step == 4)
            return pick(1062, 1142);
        return -1;
    case 23:
        return pick(1061, 1141);
    default:
        return -1;
    }
}

int32_t BtlChara::getBattleMotion(int32_t kind, int32_t& step) const {
    const bool alternative = m_battle != nullptr && m_battle->getBattleVar(41) != 0;
    return battleMotionOf(kind, step, alternative);
}

// Plays straight on the model, without an event list. Being down is checked first, then guarding,
// which outranks pinch.
void BtlChara::playIdleMotion() {
    if (m_model == nullptr)
        return;
    const bool alternative = m_battle != nullptr && m_battle->getBattleVar(41) != 0;
    int32_t step = 0;
    int32_t motion;
    if (!isAnyAlive()) {
        motion = getBattleMotion(6, step);
    } else if (getSide() != BTL_SIDE_PARTY) {
        motion = getBattleMotion(0, step);
    } else if (m_flags[BTL_FLAG_GUARDING]) {
        // Step 11 selects the held guard, not the raising motion that step 0 would give.
        step = 11;
        motion = getBattleMotion(3, step);
    } else if (getFlag(BTL_FLAG_PINCH)) {
        motion = alternative ? kAltPinchMotion : getBattleMotion(1, step);
    } else {
        motion = alternative ? kAltIdleMotion : getBattleMotion(0, step);
    }
    m_model->playMotion(motion, -1, kIdleBlend, false);
    // Follows playMotion so that it shifts the motion just started, which keeps monsters of the
    // same kind from moving in step.
    if (getSide() == BTL_SIDE_MONSTER)
        m_model->m_motion.randomizeStartFrame();
    if (Chara* partner = getPartnerModel())
        partner->playMotion(motion, -1, kIdleBlend, false);
}
