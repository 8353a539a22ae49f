// The battle character's event executor.
#include "battle/chara/BtlEventExecChara.h"

#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/chara/BtlCharaMgr.h"

namespace {

// The owner's flag 18 marks that a marker of kind 2 arrived.
constexpr int32_t kMarkerFlag = 18;
// Raised by a marker of kind 1; isWaitDone does not look at it, so it ends no marker wait.
constexpr int32_t kMarkerFlag1 = 19;

} // namespace

// isMyCommand takes a command only if its code passes here and it names the owner, so a code newly
// handled in execCommand has to be accepted here too.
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

// Word 1 is compared with the character id, so special ids must have been replaced beforehand, as
// BtlCharaMgr does. Characters that share an id all match.
bool BtlEventExecChara::namesOwner(const EventCmdArgList& cmd) const {
    return m_owner != nullptr && cmd.size() > 1 && cmd.getInt(1) == m_owner->getCharaId();
}

bool BtlEventExecChara::isMyCommand(const EventCmdArgList& cmd) { return isAcceptedCode(cmd.getCode()) && namesOwner(cmd); }

bool BtlEventExecChara::isMyWaitCommand(const EventCmdArgList& cmd) {
    return cmd.getCode() == kMarkerWait && namesOwner(cmd);
}

// Any code but the marker wait counts as done at once. A marker wait without an owner is never
// done.
bool BtlEventExecChara::isWaitDone(const EventCmdArgList& cmd) {
    if (cmd.getCode() == kMarkerWait)
        return m_owner != nullptr && m_owner->getFlag(kMarkerFlag);
    return true;
}

bool BtlEventExecChara::execCommand(const EventCmdArgList& cmd) {
    if (m_owner == nullptr)
        return false;
    // Word 0 is the code and word 1 the character id, so the operands begin at word 2 and are read
    // in order through this cursor.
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
        // Kinds 0 and 4 deal a hit, while 1 and 2 only raise a flag on the owner, the one from
        // kind 2 being what kMarkerWait looks for. Other kinds, such as 3, are accepted without
        // effect.
        switch (kind) {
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
        // Variable 0 holds the synchro index, which updateCommand reads from another character to
        // decide whether its wait is over.
        m_owner->setVar(0, value);
        return true;
    }
    // Accepted here without effect; the waiting itself is done in updateCommand, which reports
    // false until the index is reached.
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
        // Both codes share the first three operands. Only the remote weapon form reads a fourth,
        // which is passed on to createChildWithHit.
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
        // This runs inside the owner's own executor, so the owner is queued for removal rather
        // than destroyed on the spot, and can still be detached from its creator afterwards.
        if (GameModeBattle* battle = m_owner->getBattle(); battle != nullptr && battle->getCharaMgr() != nullptr)
            battle->getCharaMgr()->queueRemoval(m_owner);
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
        // The party side is turned half a circle about the Y axis (pi radians), and any other side
        // gets zero rotation.
        m_owner->setModelRotation(
            m_owner->getSide() != BTL_SIDE_PARTY ? Vector3(0.0f, 0.0f, 0.0f) : Vector3(0.0f, 3.1415927f, 0.0f));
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

// A result of true means the command is finished. Everything except a synchro wait finishes at
// once, as does a wait without an owner; the time step plays no part.
bool BtlEventExecChara::updateCommand(float, const EventCmdArgList& cmd) {
    if (cmd.getCode() != kSynchroIndexWait || m_owner == nullptr)
        return true;
    int32_t cursor = 2;
    int32_t battleId = -1;
    int32_t value = 0;
    cmd.readInt(cursor, battleId);
    cmd.readInt(cursor, value);
    // Finished once the character is gone or its synchro index has reached the value.
    GameModeBattle* battle = m_owner->getBattle();
    const BtlChara* other =
        battle != nullptr && battle->getCharaMgr() != nullptr ? battle->getCharaMgr()->findByBattleId(battleId) : nullptr;
    // Reaching means at or above: a wait for 3 also ends when the index jumps from 2 to 5. A
    // missing battle or character manager leaves other null, so the wait cannot hang on it.
    return other == nullptr || other->getVar(0) >= value;
}
