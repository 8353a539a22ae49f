// The event executor of one battle character: it takes the character commands of skill effect
// files that need the battle (markers, created characters, flags, the synchro index) when word 1
// names the owner's character id. Every battle character owns two; the active one is offered the
// owner's commands first. Hit starts and hit markers run the owner's hit sequence; effect, camera
// and voice commands are claimed but not yet carried out: execCommand answers false for them, so
// they are dropped.
#pragma once

#include <cstdint>

#include "event/EventExec.h"

class BtlChara;

class BtlEventExecChara : public EventExec {
public:
    static constexpr uint32_t kMarkerWait = 0x70000004u;
    static constexpr uint32_t kSetMarker = 0x73000001u;
    static constexpr uint32_t kPosSet = 0x73000004u;
    static constexpr uint32_t kSynchroIndexSet = 0x73000047u;
    static constexpr uint32_t kSynchroIndexWait = 0x73000048u;
    static constexpr uint32_t kAddEffectChara = 0x73000049u;
    static constexpr uint32_t kPurgeSelf = 0x7300004au;
    static constexpr uint32_t kReserveDeleteSelf = 0x7300004bu;
    static constexpr uint32_t kAddRemoteWeaponChara = 0x7300004cu;
    static constexpr uint32_t kSetFlag = 0x7300004fu;
    static constexpr uint32_t kSetProgramRot = 0x73000066u;
    static constexpr uint32_t kHitStart = 0x78000008u;

    explicit BtlEventExecChara(BtlChara* owner) : m_owner(owner) {}

    // An accepted code whose word 1 is the owner's character id.
    static bool isAcceptedCode(uint32_t code);
    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool isMyQueryCommand(const EventCmdArgList&) override { return false; }
    bool execImmediate(const EventCmdArgList&) override { return false; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    // The marker wait ends once a marker of kind 2 set the owner's flag 18.
    bool isWaitDone(const EventCmdArgList& cmd) override;

    BtlChara* getOwner() const { return m_owner; }

private:
    bool namesOwner(const EventCmdArgList& cmd) const;

    BtlChara* m_owner;
};
