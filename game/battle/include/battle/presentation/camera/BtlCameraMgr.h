// The battle camera manager: between actions it picks a camera scene (a party member's or a
// monster's turn, a target being chosen, an ether mode), plays one of the scene's shots and,
// when the shot's time runs out, switches to another shot of the scene at random (or to the shot
// the last one asked to follow). The shots are the camera scripts of the shot catalogue; the
// manager only decides which plays and for how long.
#pragma once

#include <cstdint>

class BattleEvents;
class BtlChara;
class BattleView;

class BtlCameraMgr {
public:
    static constexpr int32_t kSceneCount = 13;
    // The timer of a shot that does not change by itself.
    static constexpr float kNoTimer = -1.0f;
    static constexpr float kWatchSeconds = 5.0f;

    explicit BtlCameraMgr(BattleView* battle) : m_battle(battle) {}
    virtual ~BtlCameraMgr() = default;
    BtlCameraMgr(const BtlCameraMgr&) = delete;
    BtlCameraMgr& operator=(const BtlCameraMgr&) = delete;

    // Counts the shot's time down and changes the shot when it runs out; true.
    virtual bool update(float dt);
    // The scene and the party position (-1: none) stored, its shot count and first shot chosen,
    // and that shot played. A scene outside 0 .. 12 keeps the shot count and shot.
    void setScene(int32_t scene, int32_t position);
    // A party member's turn scene at its position, or the monsters' turn scene.
    void focusChara(BtlChara* chara);
    // Takes the step's battle events: the shots and the characters to look at they ask for.
    void takeEvents(const BattleEvents& events);
    // The scene of a chosen target: 8 for a party member, else 7 in a boss battle or 6.
    void startTargetScene(BtlChara* chara);
    // The character's turn scene follows when the next shot does, in five seconds; nothing plays
    // now.
    void watchChara(BtlChara* chara);
    // No timed change, shot 0, no forced shot or position; the camera's queue emptied, its reset
    // script run and the field of view reset.
    void reset();
    void resetCommandQueue();
    // 0 or 2 (battle variable 41 set) plus 1 for a member in pinch who is not guarding.
    int32_t partyScene(const BtlChara* chara) const;
    // Plays the current shot and sets its timer (nothing, timer kept, for a shot without a script
    // or without the character it names).
    void playShot();

    int32_t getScene() const { return m_scene; }
    int32_t getShot() const { return m_shot; }
    int32_t getShotCount() const { return m_shotCount; }
    int32_t getPosition() const { return m_position; }
    int32_t getForcedShot() const { return m_forcedShot; }
    float getTimer() const { return m_timer; }
    // The number of shots played since the manager was made (a script ran).
    int32_t getShotsPlayed() const { return m_shotsPlayed; }
    BattleView* getBattle() const { return m_battle; }

private:
    bool isBossBattle() const;
    int32_t randomBelow(int32_t n) const;

    BattleView* m_battle;
    int32_t m_scene = 0;
    float m_timer = kNoTimer;
    int32_t m_position = 0;
    int32_t m_shot = 0;
    int32_t m_forcedShot = -1;
    int32_t m_shotCount = 0;
    int32_t m_shotsPlayed = 0;
};
