// The clear-save mode (type 10, render priority 1000): once the story is complete, an event marks
// the game as cleared in the system data and the event flags, asks through the yes/no prompt
// whether to save, runs the save screen and writes the system data. A player who declines
// twice, or leaves the save screen and then declines, gets the marks taken back (event flag 2
// stays 1). The step of the sequence and the values taken back are shared by every instance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/EventExecGameModeBase.h"

class SaveDataManager;

class ClearSaveGameMode : public EventExecGameModeBase {
public:
    static constexpr int32_t kRenderPriority = 1000;
    static constexpr uint32_t kStart = 0x75000033;
    static constexpr uint32_t kWaitSaved = 0x75000034;
    static constexpr uint32_t kWait = 0x75000035;
    static constexpr int32_t kAskSave = 0x440001;
    static constexpr int32_t kAskSure = 0x440002;
    static constexpr int32_t kAskAfterLeaving = 0x440003;

    enum Step : int32_t {
        STEP_NONE = 0,
        STEP_ASK_SAVE = 1,
        STEP_WAIT_SAVE_ANSWER = 2,
        STEP_ASK_SURE = 3,
        STEP_WAIT_SURE_ANSWER = 4,
        STEP_ASK_AFTER_LEAVING = 5,
        STEP_WAIT_LEAVING_ANSWER = 6,
        STEP_OPEN_SAVE_SCREEN = 7,
        STEP_POLL_SAVE = 8,
        STEP_DONE = 9,
    };

    explicit ClearSaveGameMode(GameModeManager* manager);
    ~ClearSaveGameMode() override;

    bool animate(float) override { return true; }
    bool preUpdate(float) override { return true; }
    bool update(float dt) override;
    bool render() override;
    void start() override {}
    int32_t getRenderPriority() const override { return kRenderPriority; }

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == kWait; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;

    bool isBusy() const { return m_busy != 0; }
    SaveDataManager* getSaveManager() const { return m_saveManager.get(); }
    static int32_t getStep();
    static const std::vector<ClearSaveGameMode*>& getRegistry();

private:
    void startClearSave(int32_t keepFlag);
    void takeMarksBack();
    static void takeSavedValues();

    int32_t m_busy = 0;
    std::unique_ptr<SaveDataManager> m_saveManager;
};
