// The dungeon entry: asked from a dungeon entrance (with its set and its gimmick index) or from a
// mission (the mission's set). A mission's entry asks first; an entrance far from the player has
// the player walk there, then jump in; a mission warps. The last step builds a new run of the
// set, loads the gimmicks of all its floors at once and changes to the run's start map; the
// first entry from the field remembers the map to return to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class MissionInfoPanel;

class FMStateEnterDungeon final : public FMIState {
public:
    enum Mode : int32_t {
        MODE_MISSION_WINDOW = 0,
        MODE_QUESTION = 1,
        MODE_CLOSE_WINDOW = 2,
        MODE_WALK_IN = 3,
        MODE_WARP = 4,
        MODE_JUMP_IN = 5,
        MODE_LOADING_ICON = 6,
        MODE_CHANGE_MAP = 7,
    };
    // Beyond this horizontal distance (field units) the player walks to the entrance first.
    static constexpr float kWalkInDistance = 30.0f;
    static constexpr int32_t kEnterQuestion = 3; // SYSTEM_MESSAGE_ENTER_DUNGEON
    static constexpr int32_t kYesTextId = 0x400047;
    static constexpr int32_t kNoTextId = 0x400048;
    // After this event a mission's Yes plays the refusal event instead of entering.
    static constexpr int32_t kRefusalAfterEvent = 1101;
    static constexpr int32_t kRefusalEvent = 1102;
    static constexpr int32_t kRefusalMotion = 52;
    // The queued state a mission's entry replaces.
    static constexpr int32_t kMissionStateId = 43;

    FMStateEnterDungeon(int32_t missionNo, int32_t dungeonSetNo, int32_t entranceGimmickIndex);
    ~FMStateEnterDungeon() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getMode() const { return m_runner->currentMode(); }
    int32_t getMissionNo() const { return m_missionNo; }
    int32_t getDungeonSetNo() const { return m_dungeonSetNo; }
    // The mission's detail window; null on an entry from an entrance.
    MissionInfoPanel* getMissionWindow() const { return m_missionWindow.get(); }
    // Why the last map change did not happen (a refused dungeon set); empty when it did.
    const std::string& getFailure() const { return m_failure; }

private:
    void enterMissionWindow();
    int32_t updateMissionWindow(float dt);
    void enterQuestion();
    int32_t updateQuestion(float dt);
    void enterCloseWindow();
    int32_t updateCloseWindow(float dt);
    void enterWalkIn();
    void enterWarp();
    void enterJumpIn();
    int32_t updateWalkIn(float dt);
    int32_t updateLeaveEvent(float dt);
    int32_t updateLoadingIcon(float dt);
    void enterChangeMap();
    int32_t updateChangeMap(float dt);
    void changeMap();
    void draw();

    std::unique_ptr<UtilMode<FMStateEnterDungeon>> m_runner;
    std::unique_ptr<MissionInfoPanel> m_missionWindow;
    bool m_choice = false;
    int32_t m_missionNo;
    int32_t m_dungeonSetNo;
    int32_t m_entranceGimmickIndex;
    std::string m_failure;
};
