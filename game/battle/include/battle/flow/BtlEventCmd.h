// The battle event command interpreter: every event command that reaches the battle passes
// through it. It rewrites the character argument of the commands that name a character into a
// battle id, runs the battle's own codes (groups 0x72, 0x75, 0x76, 0x77, 0x78 and the field-of-view
// reset), and offers everything else to the battle camera's executor, then the characters and
// then the contrast overlay. It also
// answers the event system's waits and queries for those codes, and clears the waiting flag of
// the top battle state when an event reports back.
#pragma once

#include <cstdint>

#include "event/EventCmdArgList.h"
#include "event/EventQueryResult.h"

class BattleView;
class BtlPartyEffects;
class BtlReturn;
class BtlStateMgr;
class Contrast;
class EventExec;

// What the battle mode lends its interpreter besides the view: the objects that outlive the
// interpreter (the mode's own doings, such as an event's stage change, go through the context's
// services).
struct BtlEventCmdHost {
    Contrast* contrast = nullptr;
    BtlStateMgr* stateMgr = nullptr;
    const BtlReturn* returnRecord = nullptr;
    BtlPartyEffects* partyEffects = nullptr;
};

class BtlEventCmd {
public:
    static constexpr int32_t kEventSlotCount = 60;

    BtlEventCmd(BattleView& view, const BtlEventCmdHost& host) : m_view(view), m_host(host) {}
    virtual ~BtlEventCmd() = default;
    BtlEventCmd(const BtlEventCmd&) = delete;
    BtlEventCmd& operator=(const BtlEventCmd&) = delete;

    virtual bool dispatch(const EventCmdArgList& cmd);
    virtual bool dispatchTimed(float dt, const EventCmdArgList& cmd);
    virtual void update(float dt);
    // Whether the command is a wait this chain knows; done tells whether it is over.
    virtual bool checkWait(const EventCmdArgList& cmd, bool& done);
    virtual bool query(const EventCmdArgList& cmd, EventQueryResult& result);
    void onSuspend() {}
    // The events ended: the state that waits on them goes on.
    void onResume();
    // Value 1 while a battle event runs (battle variable 7) ends the wait of the top state.
    void onNotify(int32_t value);

    // Replaces the character argument of the codes that carry one by its battle id.
    void remapCharaArgument(EventCmdArgList& cmd) const;
    // Runs one of the battle's own codes; false for every other code.
    bool execute(const EventCmdArgList& cmd);

    // The base of the event-character slots that special ids 10005 .. 10064 and command
    // 0x72000004 name; set by command 0x72000025.
    int32_t getEventTableBase() const { return m_eventTableBase; }
    void setEventTableBase(int32_t base) { m_eventTableBase = base; }

private:
    void runSkillCommand(const EventCmdArgList& cmd);
    void playPartyEffectCommand(const EventCmdArgList& cmd);
    // Object number, target position, rotation in degrees, scale and time to the stage.
    void runStageObjectCommand(const EventCmdArgList& cmd);
    bool isBattleFinished() const;
    // The battle camera's command executor (null without a camera).
    EventExec* cameraExec() const;

    BattleView& m_view;
    BtlEventCmdHost m_host;
    int32_t m_eventTableBase = 0;
};
