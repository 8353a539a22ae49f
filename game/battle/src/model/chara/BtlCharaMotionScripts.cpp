// The battle character's poses and short sequences as battle event command lists built for the
// character: most address it through event slot 59 (special id 10064) for the list's duration.
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlEventExecChara.h"
#include "battle/model/chara/BtlSkillEffectPlayer.h"
#include "core/gamemode/GameModeManager.h"
#include "event/EventCmdArgList.h"
#include "event/EventCommandQueue.h"
#include "event/chara/Chara.h"

namespace {

// The motion mode of a party member's plain idle pose.
constexpr int32_t kPartyIdleMotionMode = 2;

// A script is one flat run of 32-bit words in which each command id is followed directly by its
// arguments. Nothing marks where a command ends, so adding or dropping an argument in a list would
// shift every word behind it.
constexpr uint32_t kCharaPosSet = 0x73000004u;
constexpr uint32_t kCharaMotionSet = 0x73000005u;
constexpr uint32_t kCharaMotionWait = 0x73000006u;
constexpr uint32_t kCharaMotionSetDiv = 0x73000008u;
constexpr uint32_t kCharaMotionSetSpeed = 0x73000009u;
constexpr uint32_t kCharaColorMoveSet = 0x73000010u;
constexpr uint32_t kCharaColorMoveWait = 0x73000011u;
constexpr uint32_t kCharaScaleSet = 0x73000023u;
constexpr uint32_t kCharaSetDisp = 0x73000046u;
constexpr uint32_t kCharaLoopAdd = 0x73000051u;
constexpr uint32_t kCharaLoopClear = 0x73000052u;
constexpr uint32_t kCharaLoopChangeType = 0x7300005eu;
constexpr uint32_t kCharaSetProgramRot = 0x73000066u;
constexpr uint32_t kCameraCTypeSet = 0x74000001u;
constexpr uint32_t kCameraEyePosSet = 0x74000003u;
constexpr uint32_t kCameraAtPosSet = 0x74000006u;
constexpr uint32_t kMacroTimeWait = 0x70000001u;
constexpr uint32_t kSetSlotBcid = 0x78000006u;
// Event slot 59 and the special id that names it.
constexpr uint32_t kMotionSlot = 59u;
// Commands name their character by this id rather than by a battle id, so one word layout serves
// whichever character the slot is bound to.
constexpr uint32_t kSlotChara = 10064u;
constexpr int32_t kScriptAltIdleMotion = 1080;

// Arguments are unsigned words, so a negative value travels as its two's complement: -1 becomes
// 0xffffffff and -400 becomes 0xfffffe70.
uint32_t motionWord(int32_t value) { return uint32_t(value); }

// Must be appended before the first command that uses kSlotChara, since that id has no character
// behind it until the slot is bound.
void motionSlot(std::vector<uint32_t>& out, const BtlChara& chara) {
    out.insert(out.end(), {kSetSlotBcid, kMotionSlot, motionWord(chara.getBattleId())});
}

// Closes what motionSlot opened by binding the slot to -1, so a later list cannot reach this
// character through it by accident.
void motionUnslot(std::vector<uint32_t>& out) { out.insert(out.end(), {kSetSlotBcid, kMotionSlot, motionWord(-1)}); }

// The step is the value getBattleMotion left behind, which is -1 after a successful lookup.
// Callers fetch the motion in a statement of its own first, because as a nested argument it could
// be evaluated before or after the step is read.
void motionSingle(std::vector<uint32_t>& out, int32_t motion, int32_t step) {
    out.insert(out.end(), {kCharaMotionSet, kSlotChara, motionWord(motion), motionWord(step), 600u, motionWord(-1),
                           kCharaMotionSetDiv, kSlotChara, motionWord(-1), motionWord(-1), 1u});
}

// Queues a motion and the one that follows it, such as a fall and then lying still. The clear
// comes ahead of both additions so that entries from an earlier script do not mix with them.
void motionLoop(std::vector<uint32_t>& out, int32_t first, int32_t second) {
    out.insert(out.end(), {kCharaLoopClear, kSlotChara, kCharaLoopChangeType, kSlotChara, 1u, kCharaLoopAdd,
                           kSlotChara, motionWord(first), motionWord(-1), 0u, kCharaLoopAdd, kSlotChara,
                           motionWord(second), motionWord(-1), 0u});
}

} // namespace

// Fills the list without its end marker, which playMotionScript adds, and tells that caller how to
// run it. Each None is returned before anything is appended, so the list is then empty. Building
// is not free of side effects: HitMotion can use up a boss's hit flag, so do not call this just to
// look at the words.
BtlMotionRun BtlChara::buildMotionScript(BtlMotionScript script, std::vector<uint32_t>& out) {
    out.clear();
    const bool party = getSide() == BTL_SIDE_PARTY;
    // The same test getBattleMotion makes for itself. It is needed here too because the
    // alternative idle, 1080, does not come from that lookup, which gives 1000 for kind 0 in both
    // sets.
    const bool alternative = m_battle != nullptr && m_battle->getBattleVar(41) != 0;
    const bool busy = isActiveExecBusy();
    const BtlMotionRun busyDependent = busy ? BtlMotionRun::Untimed : BtlMotionRun::Timed;
    // Goes into getBattleMotion as the wanted step and comes back as -1 when a motion was found,
    // so it has to be set again before a second lookup whose kind depends on it.
    int32_t step = 0;
    switch (script) {
    case BtlMotionScript::IdlePose: {
        if (!isInState(BTL_STATE_ALIVE))
            return BtlMotionRun::None;
        motionSlot(out, *this);
        if (!party) {
            const int32_t motion = getBattleMotion(0, step);
            motionSingle(out, motion, step);
        } else if (getVar(7) > 0 || getVar(9) > 0 || m_flags[BTL_FLAG_GUARDING]) {
            // Kind 3 with step 11 gives the held guard, 1061 or 1141 in the alternative set.
            // Raised variables 7 or 9 show this pose even when the guarding flag is off, and it
            // wins over the pinch pose.
            step = 11;
            const int32_t motion = getBattleMotion(3, step);
            out.insert(out.end(), {kCharaMotionSet, kSlotChara, motionWord(motion), motionWord(step), 600u,
                                   motionWord(-1), kCharaMotionSetSpeed, kSlotChara, 100u});
        } else if (getFlag(BTL_FLAG_PINCH)) {
            const int32_t motion = getBattleMotion(1, step);
            motionSingle(out, motion, step);
        } else if (alternative) {
            // The step is passed as 0 here because no lookup has run to turn it into -1.
            motionSingle(out, kScriptAltIdleMotion, 0);
        } else {
            const int32_t motion = getBattleMotion(0, step);
            motionSingle(out, motion, step);
        }
        motionUnslot(out);
        return busyDependent;
    }
    case BtlMotionScript::HitMotion: {
        int32_t first = 0;
        int32_t second = 0;
        if (m_flags[BTL_FLAG_GUARDING]) {
            // A guarded hit plays 1070 and settles back into the held guard 1061; in the
            // alternative set these are 1150 and 1141.
            step = 10;
            first = getBattleMotion(3, step);
            step = 1;
            second = getBattleMotion(3, step);
        } else if (party && getFlag(BTL_FLAG_PINCH)) {
            // The blow is 1020, or 1100 in the alternative set, and the character sinks back to
            // the pinch pose 1010 instead of the plain idle.
            first = getBattleMotion(4, step);
            step = 0;
            second = getBattleMotion(1, step);
        } else {
            // Kind 4 with step 1 gives a monster 1010, while step 0 gives the others 1020 or 1100.
            // Both then return to motion 1000.
            step = getSide() == BTL_SIDE_MONSTER ? 1 : 0;
            first = getBattleMotion(4, step);
            step = 0;
            second = getBattleMotion(0, step);
            // A boss hit plays once per flag: the body (or the body a part is linked to) clears
            // it, and the next hit plays only once it is set again.
            if (m_battle != nullptr && m_battle->getBossFacts().isBossBody(this, true)) {
                // The flag lives on the body, so a part looks it up through its link and shares it
                // with its sibling parts. A boss body with neither a link nor parts has no holder
                // and plays its hit motion each time.
                BtlChara* holder = m_body != nullptr ? m_body : (!m_parts.empty() ? this : nullptr);
                if (holder != nullptr) {
                    if (!holder->getMonsterFlag())
                        return BtlMotionRun::None;
                    holder->setMonsterFlag(false);
                }
            }
        }
        // The slot is bound only now, after the boss check, so a suppressed hit leaves no
        // half-built list.
        motionSlot(out, *this);
        motionLoop(out, first, second);
        motionUnslot(out);
        return BtlMotionRun::Untimed;
    }
    case BtlMotionScript::ShortReaction: {
        // Picks the same blow as an unguarded HitMotion but sets it once, with no resting motion
        // queued behind it.
        step = getSide() == BTL_SIDE_MONSTER ? 1 : 0;
        const int32_t motion = getBattleMotion(4, step);
        motionSlot(out, *this);
        out.insert(out.end(), {kCharaMotionSet, kSlotChara, motionWord(motion), motionWord(step), 600u,
                               motionWord(-1), kCharaMotionSetDiv, kSlotChara, motionWord(-1), motionWord(-1), 0u});
        motionUnslot(out);
        return BtlMotionRun::Untimed;
    }
    case BtlMotionScript::Defeat:
        motionSlot(out, *this);
        if (party) {
            // A party member falls with 1040 and stays down in 1041, or 1120 and 1121 in the
            // alternative set.
            const int32_t falling = getBattleMotion(5, step);
            step = 0;
            motionLoop(out, falling, getBattleMotion(6, step));
        } else {
            // Other sides fade out instead of falling. The wait between the two colour moves lets
            // the first finish before the second replaces it, and the display is switched off
            // last.
            out.insert(out.end(), {kCharaColorMoveSet, kSlotChara, 200u, 60u, 60u, 60u, 30u, 3u, kCharaColorMoveWait,
                                   kSlotChara, kCharaColorMoveSet, kSlotChara, 200u, 60u, 60u, 0u, 30u, 1u,
                                   kCharaSetDisp, kSlotChara, 0u});
        }
        motionUnslot(out);
        return busyDependent;
    case BtlMotionScript::Revive: {
        if (!party)
            return BtlMotionRun::None;
        // Rises with 1042 and goes on to idle 1000, or 1122 and 1080 in the alternative set.
        const int32_t rising = getBattleMotion(7, step);
        step = 0;
        const int32_t idle = alternative ? kScriptAltIdleMotion : getBattleMotion(0, step);
        motionSlot(out, *this);
        motionLoop(out, rising, idle);
        motionUnslot(out);
        return busyDependent;
    }
    case BtlMotionScript::WaitMotion:
        motionSlot(out, *this);
        out.insert(out.end(), {kCharaMotionWait, kSlotChara});
        motionUnslot(out);
        return BtlMotionRun::Untimed;
    case BtlMotionScript::Hide:
        if (party)
            return BtlMotionRun::None;
        motionSlot(out, *this);
        out.insert(out.end(), {kCharaSetDisp, kSlotChara, 0u});
        motionUnslot(out);
        return BtlMotionRun::Untimed;
    case BtlMotionScript::ResetTransform:
        // Slot 59 keeps naming the character afterwards.
        motionSlot(out, *this);
        // Position, program rotation and scale are reset together, so nothing an earlier script
        // moved, turned or resized carries over.
        out.insert(out.end(), {kCharaPosSet, kSlotChara, 1u, kSlotChara, 0u, 0u, 0u, 0u, kCharaSetProgramRot,
                               kSlotChara, kCharaScaleSet, kSlotChara, 100u, 100u, 100u});
        return BtlMotionRun::Timed;
    case BtlMotionScript::GuardSequence: {
        if (!m_flags[BTL_FLAG_ALIVE])
            return BtlMotionRun::None;
        // Relies on the step still being 0, which gives the raising motion 1060 or 1140. Step 1
        // then gives the held guard 1061 or 1141.
        const int32_t guard = getBattleMotion(3, step);
        step = 1;
        const int32_t held = getBattleMotion(3, step);
        motionSlot(out, *this);
        out.insert(out.end(), {kCameraCTypeSet, 1u, kCameraEyePosSet, 5u, kSlotChara, 3u, 0u, 100u, motionWord(-400),
                               kCameraAtPosSet, 0u, 0u, 0u, 0u, 50u, 0u});
        motionLoop(out, guard, held);
        // The wait stands before the slot is released, so the slot still names the character while
        // the guard is being shown.
        out.insert(out.end(), {kMacroTimeWait, 150u});
        motionUnslot(out);
        return BtlMotionRun::Queued;
    }
    }
    // Reached only when the script is none of the cases above; the list is then empty.
    return BtlMotionRun::None;
}

// Builds the list, closes it and hands it to one of two runners: a Queued list goes to the skill
// effect player, the others go to the game mode manager, with Timed and Untimed told apart by the
// last argument.
void BtlChara::playMotionScript(BtlMotionScript script) {
    std::vector<uint32_t> words;
    const BtlMotionRun run = buildMotionScript(script, words);
    if (run == BtlMotionRun::None)
        return;
    words.push_back(ECT_END);
    if (run == BtlMotionRun::Queued) {
        // Without an effect player the sequence is dropped, and it does not fall through to the
        // manager.
        if (BtlSkillEffectPlayer* effects = skillEffects())
            effects->runCommandEvent(words, false);
        return;
    }
    GameModeManager* manager = m_battle != nullptr ? m_battle->getManager() : nullptr;
    if (manager != nullptr)
        manager->dispatchCommandList(words, 0.0f, run == BtlMotionRun::Timed);
    // A party member standing in its plain idle pose plays it in motion mode 2.
    const bool plainPartyIdle = script == BtlMotionScript::IdlePose && getSide() == BTL_SIDE_PARTY &&
                                getVar(7) <= 0 && getVar(9) <= 0 && !m_flags[BTL_FLAG_GUARDING] &&
                                !getFlag(BTL_FLAG_PINCH) && (m_battle == nullptr || m_battle->getBattleVar(41) == 0);
    // The condition repeats the choices of the IdlePose case so that it holds just when motion
    // 1000 was picked for a party member. A new pose branch there needs its exclusion here as
    // well. The mode is set after the list has been dispatched.
    if (plainPartyIdle && m_model != nullptr)
        m_model->setMotionMode(kPartyIdleMotionMode, 1.0f);
}

// No active event counts as not busy. The cast is there only to reach the queue from a const
// method; nothing is changed through it.
bool BtlChara::isActiveExecBusy() const {
    const BtlEventExecChara* exec = getActiveExec();
    return exec != nullptr && !const_cast<BtlEventExecChara*>(exec)->getQueue()->isEmpty();
}
