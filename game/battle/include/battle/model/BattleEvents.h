// What the battle's rules did during one step, for the screen to show: past-tense records pushed by
// the model (the damage manager, the characters, the gauges) and handed by the battle mode to the
// HUD, the cameras, the commentary and the voices before the frame is drawn, then cleared. The
// model never calls the screen; the screen reads these records and the model's state.
#pragma once

#include <cstdint>
#include <vector>

class BtlChara;

enum class BattleEventKind : uint8_t {
    // A floating number over `target`: `value` of number kind `code` (BTL_NUMBER_*).
    NumberShown,
    // A reaction text over `target`: message `code` with `value`.
    MessageShown,
    // An HP hit of `source` on `target` for `value`, counted into the chain.
    ChainHit,
    // The action line names `code`: a monster's command item (`value` 0), a field action's skill
    // number (1), a skill id (2) or an item gained (3).
    ActionNameShown,
    // `target` speaks line `code` (a row drawn by the rules, -1 none) of its voice set.
    VoicePlayed,
    // `source` speaks the voice of its skill `code` aimed at `target`: the support member
    // `value`'s (`flag`), the monster's or the skill's own (`amount` the common effect, -1 none).
    SkillVoicePlayed,
    // The basic HUD layout is hidden (`flag` true) or shown again.
    BasicHudHidden,
    // The ether button of kind `code` is offered (`flag`) or not.
    EtherButtonShown,
    // The ether kind `code` (-1 none) is the one held.
    EtherKindShown,
    // The charge gauge the party panels show changed to `amount` percent.
    GaugeChanged,
    // The camera looks at `target`.
    CameraFocused,
    // The camera plays a shot of scene `code` (party position `value`, -1 any).
    CameraShotRequested,
    // The party's chain of hits ends (a monster's turn began).
    ChainReset,
    // The support member of help slot `code` was chosen.
    HelpChosen,
};

struct BattleEvent {
    BattleEventKind kind = BattleEventKind::NumberShown;
    BtlChara* source = nullptr;
    BtlChara* target = nullptr;
    int32_t code = 0;
    int32_t value = 0;
    bool flag = false;
    float amount = 0.0f;

    static BattleEvent numberShown(int32_t value, int32_t numberKind, BtlChara* target) {
        return {BattleEventKind::NumberShown, nullptr, target, numberKind, value, false};
    }
    static BattleEvent messageShown(int32_t message, BtlChara* target, int32_t value) {
        return {BattleEventKind::MessageShown, nullptr, target, message, value, false};
    }
    static BattleEvent chainHit(BtlChara* attacker, BtlChara* target, int32_t damage) {
        return {BattleEventKind::ChainHit, attacker, target, 0, damage, false};
    }
    enum ActionName : int32_t { kCommandName = 0, kFieldActionName = 1, kSkillName = 2, kItemName = 3 };
    static BattleEvent commandNamed(int32_t commandItem) {
        return {BattleEventKind::ActionNameShown, nullptr, nullptr, commandItem, kCommandName, false};
    }
    static BattleEvent fieldActionNamed(int32_t skillNo) {
        return {BattleEventKind::ActionNameShown, nullptr, nullptr, skillNo, kFieldActionName, false};
    }
    static BattleEvent skillNamed(int32_t skillId) {
        return {BattleEventKind::ActionNameShown, nullptr, nullptr, skillId, kSkillName, false};
    }
    static BattleEvent itemNamed(int32_t item) {
        return {BattleEventKind::ActionNameShown, nullptr, nullptr, item, kItemName, false};
    }
    static BattleEvent voicePlayed(BtlChara* speaker, int32_t row) {
        return {BattleEventKind::VoicePlayed, nullptr, speaker, row, 0, false};
    }
    static BattleEvent basicHudHidden(bool hidden) {
        return {BattleEventKind::BasicHudHidden, nullptr, nullptr, 0, 0, hidden};
    }
    static BattleEvent etherButtonShown(int32_t kind, bool offered) {
        return {BattleEventKind::EtherButtonShown, nullptr, nullptr, kind, 0, offered};
    }
    static BattleEvent etherKindShown(int32_t kind) {
        return {BattleEventKind::EtherKindShown, nullptr, nullptr, kind, 0, false};
    }
    static BattleEvent gaugeChanged(float percent) {
        return {BattleEventKind::GaugeChanged, nullptr, nullptr, 0, 0, false, percent};
    }
    static BattleEvent cameraFocused(BtlChara* chara) {
        return {BattleEventKind::CameraFocused, nullptr, chara, 0, 0, false};
    }
    static BattleEvent cameraShotRequested(int32_t scene, int32_t position) {
        return {BattleEventKind::CameraShotRequested, nullptr, nullptr, scene, position, false};
    }
    static BattleEvent chainReset() { return {BattleEventKind::ChainReset, nullptr, nullptr, 0, 0, false}; }
    static BattleEvent helpChosen(int32_t slot) { return {BattleEventKind::HelpChosen, nullptr, nullptr, slot, 0, false}; }
};

class BattleEvents {
public:
    void push(const BattleEvent& event) { m_events.push_back(event); }
    const std::vector<BattleEvent>& all() const { return m_events; }
    bool empty() const { return m_events.empty(); }
    void clear() { m_events.clear(); }

private:
    std::vector<BattleEvent> m_events;
};
