// The event executor of one battle character: it takes the character commands of skill effect
// files that need the battle (markers, created characters, flags, the synchro index) when word 1
// names the owner's character id. Every battle character owns two; the active one is offered the
// owner's commands first. Hit starts and hit markers run the owner's hit sequence; position and
// rotation go to the owner's model, effect commands to the model's effects in a slot of the
// owner's own, camera quakes to the battle camera, and the battle voice to the owner's lines.
#pragma once

#include <cstdint>

#include "event/EventExec.h"

class BtlChara;

class BtlEventExecChara : public EventExec {
public:
    static constexpr uint32_t kMarkerWait = 0x70000004u;
    static constexpr uint32_t kSetMarker = 0x73000001u;
    static constexpr uint32_t kCameraQuakeSet = 0x73000002u;
    static constexpr uint32_t kPosSet = 0x73000004u;
    static constexpr uint32_t kRotSet = 0x73000017u;
    static constexpr uint32_t kRotMoveSet = 0x7300001au;
    static constexpr uint32_t kEffAdd = 0x73000026u;
    static constexpr uint32_t kEffAddWait = 0x73000028u;
    static constexpr uint32_t kEffMoveSet = 0x73000029u;
    static constexpr uint32_t kEffPreWait = 0x7300002cu;
    static constexpr uint32_t kEffStop = 0x7300002du;
    static constexpr uint32_t kEffKill = 0x7300002eu;
    static constexpr uint32_t kEffFadeOut = 0x73000068u;
    static constexpr uint32_t kIdleMotion = 0x73000050u;
    static constexpr uint32_t kBattleVoice = 0x73000070u;
    // Effects of a negative slot go to the owner's own slot: its battle id plus this.
    static constexpr int32_t kOwnSlotOffset = 30;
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
    // The effect slot an effect command's word 2 names, moved to the owner's slots: a negative
    // slot becomes the owner's own (battle id + 30), others are offset by the owner's slot base.
    int32_t adjustedEffectSlot(int32_t slot) const;

private:
    bool namesOwner(const EventCmdArgList& cmd) const;
    // Hands an effect command to the owner's model with word 2 adjusted to the owner's slots:
    // carried out, or (waitOnly) asked whether its wait is over.
    bool runEffectCommand(const EventCmdArgList& cmd, bool waitOnly);

    BtlChara* m_owner;
};
