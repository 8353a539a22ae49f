// The event-command executor of one character: it takes the character commands addressed to its
// character (codes 0x7300xxxx and a few of other families), queues them, starts them one after
// the other on the character and tells when a command that takes time has finished, so that a
// script can wait on the character. Every character owns two; the battle chooses which one is
// current.
#pragma once

#include <cstdint>

#include "event/EventExec.h"
#include "vxgl/math/Vector.h"

class Chara;
class CharaEffectHost;

class EventExecChara : public EventExec {
public:
    // The field's script-command flag: while it is set, commands name characters by field id.
    // The field installs it; without one it is never set.
    struct FieldScriptFlag {
        bool (*isSet)() = nullptr;
        void (*clear)() = nullptr;
    };
    static void setFieldScriptFlag(const FieldScriptFlag& flag);

    // Readers of a position target at the cursor (kind, id, sub-index and an offset; advancing
    // it): the target's position and its rotation. The position targets install them; without
    // them the six words are skipped and the target is the origin.
    struct TargetReaders {
        Vector3 (*position)(const EventCmdArgList& cmd, int32_t& cursor) = nullptr;
        Vector3 (*rotation)(const EventCmdArgList& cmd, int32_t& cursor) = nullptr;
    };
    static void setTargetReaders(const TargetReaders& readers);

    // The other character a command names by id (the attachment commands); the game modes'
    // event character of that id once the position targets install their finder, the
    // registry's before.
    using CharaFinder = Chara* (*)(int32_t id);
    static void setCharaFinder(CharaFinder finder);
    // The effect manager the node-effect commands use: the game modes' event effect manager once
    // it is installed (a command does nothing while it answers none), the character's own before.
    using NodeEffectHostSource = CharaEffectHost* (*)();
    static void setNodeEffectHostSource(NodeEffectHostSource source);
    // Whether the weapon-reload command rebuilds a character's weapons; the game state that
    // allows it sets the switch (off at start, the command then only reads its word).
    static void setWeaponReloadEnabled(bool on);

    static constexpr uint32_t kResetQueues = 0x75f00007u;
    static constexpr uint32_t kCharaWait = 0x70000003u;
    static constexpr uint32_t kQueryChara = 0x76000002u;
    static constexpr uint32_t kFieldCharaAddition = 0x71000004u;
    static constexpr uint32_t kFieldCharaAdditionTwin = 0x71000028u;
    static constexpr uint32_t kConsumeOne = 0x7800000au;
    // Motions of the field addition run up to this one.
    static constexpr int32_t kLastMotion = 152;

    explicit EventExecChara(Chara* owner) : m_owner(owner) {}

    // Whether the executor takes the code at all (whoever it names).
    static bool isAcceptedCode(uint32_t code);
    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool isMyQueryCommand(const EventCmdArgList& cmd) override;
    bool execImmediate(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override;
    bool isWaitDone(const EventCmdArgList& cmd) override;

    Chara* getOwner() const { return m_owner; }
    // Commands every character executor has started or run at once since the program began
    // (the run's summary counts them per event).
    static int64_t getTakenCount();

private:
    // The id commands name the character by: its field id while the field flag is set.
    int32_t addressedId() const;
    bool runImmediate(const EventCmdArgList& cmd);
    bool startCommand(const EventCmdArgList& cmd);
    bool execMotion(uint32_t code, const EventCmdArgList& cmd);
    bool execTransform(uint32_t code, const EventCmdArgList& cmd);
    bool execTargeted(uint32_t code, const EventCmdArgList& cmd);
    bool execWeapon(uint32_t code, const EventCmdArgList& cmd);
    // Colour, effects, parts, face, emissive, cloth and sound.
    bool execLooks(uint32_t code, const EventCmdArgList& cmd);
    static Chara* findOtherChara(int32_t id);
    bool updateAutoLoop(const EventCmdArgList& cmd);

    Chara* m_owner;
};
