// The battle character's event executor.
#include "battle/model/chara/BtlEventExecChara.h"

#include <algorithm>
#include <iterator>

#include "ambrix/model/AXEffectPackageList.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "battle/model/BtlVoiceRow.h"
#include "camera/PositionTarget.h"
#include "camera/effect/EffectManager.h"
#include "event/chara/Chara.h"

namespace {

// The owner's flag 18 marks that a marker of kind 2 arrived.
constexpr int32_t kMarkerFlag = 18;
// Raised by a marker of kind 1. isWaitDone does not test it; only flag 18 ends the marker wait.
constexpr int32_t kMarkerFlag1 = 19;
// Commands carry whole degrees, while model rotations are in radians.
constexpr float kExecDegrees = 3.14159265f / 180.0f;
// The effect slot's word in the effect commands, and the effect id's word in the starts.
constexpr size_t kEffectSlotWord = 2;
constexpr size_t kEffectIdWord = 4;
// The six words of the target position an effect start aims at.
constexpr size_t kEffectTargetWord = 5;
// The boss form of an effect is listed this far above it.
constexpr int32_t kBossEffectOffset = 5000;
// These are character ids, compared with getCharaId, not battle ids.
constexpr int32_t kBossFormTargets[] = {130, 134, 141, 146, 149};

// Whether the battle's current target is one of the great bosses and its actor one of the three
// heroes.
bool usesBossEffect(const BtlChara* owner) {
    const BattleContext* battle = owner->getBattle();
    const BtlCharaRoster* charas = battle != nullptr ? battle->getCharaRoster() : nullptr;
    if (charas == nullptr || charas->getTarget() == nullptr || charas->getActor() == nullptr)
        return false;
    const int32_t target = charas->getTarget()->getCharaId();
    const int32_t actor = charas->getActor()->getCharaId();
    return actor >= 0 && actor <= 2 &&
           std::find(std::begin(kBossFormTargets), std::end(kBossFormTargets), target) != std::end(kBossFormTargets);
}

} // namespace

// Gate in front of execCommand: a code handled there but absent here never passes isMyCommand, so
// a new command has to be added in both places.
bool BtlEventExecChara::isAcceptedCode(uint32_t code) {
    switch (code) {
    case 0x73000001u: case 0x73000002u: case 0x73000004u: case 0x73000017u: case 0x7300001au:
    case 0x73000026u: case 0x73000028u: case 0x73000029u: case 0x7300002cu: case 0x7300002du:
    case 0x7300002eu: case 0x73000047u: case 0x73000048u: case 0x73000049u: case 0x7300004au:
    case 0x7300004bu: case 0x7300004cu: case 0x7300004fu: case 0x73000050u: case 0x73000066u:
    case 0x73000068u: case 0x73000070u: case 0x78000008u:
        return true;
    default:
        // The eleven character camera-quake codes.
        return code >= 0x73000089u && code <= 0x73000093u;
    }
}

// Word 1 names the character by its character id, not its battle id, so the executors of two
// characters sharing an id would both accept the command. The size test keeps a command without
// that word from being read.
bool BtlEventExecChara::namesOwner(const EventCmdArgList& cmd) const {
    return m_owner != nullptr && cmd.size() > 1 && cmd.getInt(1) == m_owner->getCharaId();
}

bool BtlEventExecChara::isMyCommand(const EventCmdArgList& cmd) { return isAcceptedCode(cmd.getCode()) && namesOwner(cmd); }

// Covers the marker wait alone. The effect and synchro waits are polled through updateCommand
// instead.
bool BtlEventExecChara::isMyWaitCommand(const EventCmdArgList& cmd) {
    return cmd.getCode() == kMarkerWait && namesOwner(cmd);
}

// The marker wait ends once execCommand has raised flag 18 for a marker of kind 2. The flag is
// only read here, not cleared, so it still counts on the next poll. Any other code is done at
// once.
bool BtlEventExecChara::isWaitDone(const EventCmdArgList& cmd) {
    if (cmd.getCode() == kMarkerWait)
        return m_owner != nullptr && m_owner->getFlag(kMarkerFlag);
    return true;
}

// Returns true when the command was taken, even if it had nothing to act on, such as a missing
// model. False means there is no owner or the code has no case here.
bool BtlEventExecChara::execCommand(const EventCmdArgList& cmd) {
    if (m_owner == nullptr)
        return false;
    // Words 0 and 1 are the code and the character id, so arguments begin at word 2. The reads
    // share this cursor and must stay in the order of the command's words.
    int32_t cursor = 2;
    switch (cmd.getCode()) {
    case kSetMarker: {
        int32_t kind = 0;
        int32_t a = 0;
        int32_t b = 0;
        int32_t percent = 0;
        cmd.readInt(cursor, kind);
        cmd.readInt(cursor, a);
        cmd.readInt(cursor, b);
        cmd.readInt(cursor, percent);
        switch (kind) {
        // Kinds 0 and 4 are the ones BtlEventAnalyzer counts as hits; a new kind that deals a hit
        // has to be counted there too.
        case 0:
            m_owner->dealEventHit(a, b, percent);
            break;
        case 1:
            m_owner->setFlag(kMarkerFlag1, true);
            break;
        case 2:
            m_owner->setFlag(kMarkerFlag, true);
            break;
        case 4:
            // A created weapon's hit lands through its creator's sequence.
            (m_owner->getCreator() != nullptr ? m_owner->getCreator() : m_owner)->dealHit(a, b, percent);
            break;
        // Unlisted kinds, such as 3, are accepted and do nothing.
        default:
            break;
        }
        return true;
    }
    case kHitStart: {
        int32_t kind = 0;
        int32_t skillIndex = 0;
        int32_t value = 0;
        cmd.readInt(cursor, kind);
        cmd.readInt(cursor, skillIndex);
        cmd.readInt(cursor, value);
        m_owner->startHit(kind, skillIndex, value, 1);
        return true;
    }
    case kSynchroIndexSet: {
        int32_t value = 0;
        cmd.readInt(cursor, value);
        // Variable 0 is the synchro index that another character's kSynchroIndexWait compares in
        // updateCommand.
        m_owner->setVar(0, value);
        return true;
    }
    // Nothing to start; updateCommand does the waiting.
    case kSynchroIndexWait:
        return true;
    case kAddEffectChara:
    case kAddRemoteWeaponChara: {
        int32_t number = -1;
        int32_t keepRotation = 0;
        int32_t slot = -1;
        int32_t value = -1;
        cmd.readInt(cursor, number);
        cmd.readInt(cursor, keepRotation);
        cmd.readInt(cursor, slot);
        // Both forms share the first three words. The remote weapon has a fourth, read only here
        // so that the cursor does not run past the shorter command.
        if (cmd.getCode() == kAddEffectChara) {
            m_owner->createChild(number, keepRotation != 0, slot);
        } else {
            cmd.readInt(cursor, value);
            m_owner->createChildWithHit(number, keepRotation != 0, slot, value);
        }
        return true;
    }
    case kPurgeSelf:
        m_owner->detachFromCreator();
        return true;
    case kReserveDeleteSelf:
        // Unlike kPurgeSelf, this also gives the owner up for removal. The owner is used again
        // right after, so queueRemoval must not destroy it on the spot.
        if (BattleContext* battle = m_owner->getBattle(); battle != nullptr && battle->getCharaRoster() != nullptr)
            battle->getCharaRoster()->queueRemoval(m_owner);
        m_owner->detachFromCreator();
        return true;
    case kSetFlag: {
        int32_t index = 0;
        int32_t value = 0;
        cmd.readInt(cursor, index);
        cmd.readInt(cursor, value);
        m_owner->setFlag(index, value != 0);
        return true;
    }
    case kSetProgramRot:
        // Party members are turned half a circle about the y axis, the other side not at all.
        m_owner->setModelRotation(
            m_owner->getSide() != BTL_SIDE_PARTY ? Vector3(0.0f, 0.0f, 0.0f) : Vector3(0.0f, 3.1415927f, 0.0f));
        return true;
    case kPosSet:
        m_owner->setModelPosition(readTargetPosition(cmd, cursor, nullptr));
        return true;
    case kRotSet:
    case kRotMoveSet: {
        int32_t degrees[3] = {0, 0, 0};
        for (int32_t& d : degrees)
            cmd.readInt(cursor, d);
        // The angles are offsets from the home rotation, not absolute: 90 degrees about y on a
        // home y of 3.1416 gives 4.7124 radians.
        const Vector3& home = m_owner->getHomeRotation();
        const Vector3 rotation(home.getX() + float(degrees[0]) * kExecDegrees,
                               home.getY() + float(degrees[1]) * kExecDegrees,
                               home.getZ() + float(degrees[2]) * kExecDegrees);
        if (cmd.getCode() == kRotSet) {
            m_owner->setModelRotation(rotation);
            return true;
        }
        // The moving form carries two more words after the angles. The first is in hundredths, so
        // 150 reaches setRotCurve as 1.5.
        int32_t hundredths = 0;
        int32_t curve = 0;
        cmd.readInt(cursor, hundredths);
        cmd.readInt(cursor, curve);
        if (Chara* model = m_owner->getModel())
            model->setRotCurve(rotation, float(hundredths) / 100.0f, curve);
        return true;
    }
    case kEffAdd:
    case kEffAddWait: {
        // The effect turns to face the way its target position faces.
        int32_t at = int32_t(kEffectTargetWord);
        // The position itself is discarded here; only the facing is wanted. It has to reach the
        // effect manager before runEffectCommand starts the effect below.
        float facing = 0.0f;
        readTargetPosition(cmd, at, &facing);
        if (EffectManager* effects = getEventEffectManager())
            effects->setBaseRotation(Vector3(0.0f, facing, 0.0f));
        // A party member's effect against one of the great bosses takes the boss form of the
        // effect when the effect lists hold one.
        EventCmdArgList chosen = cmd;
        // Effect 1200 becomes 6200 when 6200 is listed and stays 1200 otherwise. The swap is made
        // in a copy, so the incoming command keeps its own number.
        if (usesBossEffect(m_owner)) {
            const int32_t effectId = cmd.getInt(kEffectIdWord);
            if (effectId >= 0 && ambrix::isEffectNumberListed(effectId + kBossEffectOffset))
                chosen.setWord(kEffectIdWord, uint32_t(effectId + kBossEffectOffset));
        }
        // The waiting form starts its effect in the same adjusted slot that its wait watches.
        return runEffectCommand(chosen, false);
    }
    // These act on a slot already chosen by a start, so they need neither the facing nor the boss
    // form. kEffPreWait runs once here and is then polled by updateCommand.
    case kEffMoveSet:
    case kEffStop:
    case kEffKill:
    case kEffFadeOut:
    case kEffPreWait:
        return runEffectCommand(cmd, false);
    case kIdleMotion:
        m_owner->playIdleMotion();
        return true;
    case kBattleVoice: {
        int32_t base = 0;
        int32_t range = 0;
        cmd.readInt(cursor, base);
        cmd.readInt(cursor, range);
        // The two words are turned into an occasion, and speak then draws the row for it. An owner
        // with a negative index stays silent.
        const int32_t kind = btlvoice::eventKind(base, range);
        if (BattleContext* battle = m_owner != nullptr ? m_owner->getBattle() : nullptr)
            battle->speak(m_owner, kind);
        return true;
    }
    case kCameraQuakeSet:
        m_owner->handleCameraCommand(cmd);
        return true;
    default:
        // The camera-quake codes go to the battle camera's shake.
        if (cmd.getCode() >= 0x73000089u && cmd.getCode() <= 0x73000093u) {
            m_owner->handleCameraCommand(cmd);
            return true;
        }
        return false;
    }
}

// Maps a slot written in the effect file to the one used on the model. With an event slot base of
// 40, slot 3 becomes 43; a negative slot ignores the base and becomes the battle id plus
// kOwnSlotOffset.
int32_t BtlEventExecChara::adjustedEffectSlot(int32_t slot) const {
    if (m_owner == nullptr)
        return slot;
    return slot < 0 ? m_owner->getBattleId() + kOwnSlotOffset : slot + m_owner->getEventSlotBase();
}

// Shared by starting and polling, so both go through the same slot adjustment. Without a model it
// reports done, which keeps a wait from holding up the sequence.
bool BtlEventExecChara::runEffectCommand(const EventCmdArgList& cmd, bool waitOnly) {
    Chara* model = m_owner != nullptr ? m_owner->getModel() : nullptr;
    if (model == nullptr)
        return true;
    // Adjusted from the command's own word every time, so a wait polled for many frames keeps
    // watching the slot its start used.
    EventCmdArgList adjusted = cmd;
    adjusted.setWord(kEffectSlotWord, uint32_t(adjustedEffectSlot(cmd.getInt(kEffectSlotWord))));
    int32_t cursor = int32_t(kEffectSlotWord);
    if (waitOnly)
        return model->isEffectCommandDone(adjusted, cursor);
    model->execEffectCommand(adjusted, cursor);
    return true;
}

// Polls a command and returns true once it is finished; the time argument is not used. The effect
// waits pass the unswapped command, which still finds a boss effect because the swap changes the
// effect id word and not the slot word.
bool BtlEventExecChara::updateCommand(float, const EventCmdArgList& cmd) {
    if (cmd.getCode() == kEffAddWait || cmd.getCode() == kEffPreWait)
        return runEffectCommand(cmd, true);
    // Everything other than the three waits finishes at once.
    if (cmd.getCode() != kSynchroIndexWait || m_owner == nullptr)
        return true;
    // Here word 2 is a battle id, so the character waited for can be someone other than the owner
    // named in word 1.
    int32_t cursor = 2;
    int32_t battleId = -1;
    int32_t value = 0;
    cmd.readInt(cursor, battleId);
    cmd.readInt(cursor, value);
    // Finished once the character is gone or its synchro index has reached the value.
    BattleContext* battle = m_owner->getBattle();
    const BtlChara* other =
        battle != nullptr && battle->getCharaRoster() != nullptr ? battle->getCharaRoster()->findByBattleId(battleId) : nullptr;
    // At least, not equal: an index that jumps from 1 to 3 between polls still releases a wait for
    // 2.
    return other == nullptr || other->getVar(0) >= value;
}
