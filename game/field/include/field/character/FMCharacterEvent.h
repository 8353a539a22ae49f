// The event-command executor of a field character: it runs the commands that concern the field
// character itself (brain modes, placing it, a timed wait, the motion bookkeeping) for the
// character a command names, and hands every other command to the event executor of the
// character's model, so events drive field characters and event characters alike.
#pragma once

#include <cstdint>

#include "event/EventExec.h"

class FMICharacter;

inline constexpr uint32_t ECT_FIELDMAP_CHARA_SET_EVENT_MODE = 0x71000007u;
inline constexpr uint32_t ECT_FIELDMAP_CHARA_SET_BRAIN_MODE = 0x71000009u;
inline constexpr uint32_t ECT_CHARA_TIME_WAIT = 0x73000003u;
inline constexpr uint32_t ECT_CHARA_POS_SET = 0x73000004u;
inline constexpr uint32_t ECT_CHARA_MOTION_SET = 0x73000005u;
inline constexpr uint32_t ECT_CHARA_MOTION_SET_LOOP = 0x7300000Au;
inline constexpr uint32_t ECT_CHARA_MOTION_SET_AUTO_LOOP = 0x7300000Bu;
inline constexpr uint32_t ECT_CHARA_MOVE_SET = 0x73000012u;
inline constexpr uint32_t ECT_CHARA_MOVE_WAIT = 0x73000013u;
inline constexpr uint32_t ECT_CHARA_MOVE_SET_WAIT = 0x73000014u;
inline constexpr uint32_t ECT_CHARA_MOVE_PRE_WAIT = 0x73000015u;
inline constexpr uint32_t ECT_CHARA_CHANGE_ADD_OBJ = 0x73000041u;
// The field's character additions, which place the named character where the event says.
inline constexpr uint32_t kFieldCharaAdditionCommand = 0x71000004u;
inline constexpr uint32_t kFieldCharaAdditionModelCommand = 0x71000028u;
// Gives a named character back to the player's control.
inline constexpr uint32_t kCharaUserModeCommand = 0x7800000Cu;

class FMCharacterEvent : public EventExec {
public:
    // A motion command without its motion word plays this one.
    static constexpr int32_t kDefaultMotionWord = 21;

    explicit FMCharacterEvent(FMICharacter* owner) : m_owner(owner) {}

    // Word 1 of the command names the owner: by its model's field id while the element helper
    // addresses characters that way, else by its character id.
    bool isTarget(const EventCmdArgList& cmd) const;

    void onEventStart() override;
    void onEventEnd() override;
    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool isMyQueryCommand(const EventCmdArgList& cmd) override;
    bool execImmediate(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override;

    // The cloth settle request of a character the event places.
    static constexpr float kClothSettleA = 0.4f;
    static constexpr float kClothSettleB = 0.008f;
    // The turn of a placed character towards its facing.
    static constexpr float kPlacedTurnSeconds = 0.5f;

private:
    EventExec* modelExec() const;
    // Reads the move of a move command and starts it on the brain; nothing when the target
    // cannot be resolved.
    void startCommandMove(const EventCmdArgList& cmd);

    FMICharacter* m_owner;
    float m_waitTimer = 0.0f;
};
