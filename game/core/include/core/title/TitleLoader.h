// The title's continue step: after a short wait it asks a save-data manager for a game load (the
// save-file screen lists the saves and reads the chosen one), shows the black background picture
// meanwhile, and once the load has an outcome it starts the loaded game or hands the title back.
//
// A rejected save resets the game state as for a new game and is reported with system message 5
// in a balloon (the save library says why on standard error); the step ends once the player has
// closed it.
#pragma once

#include <cstdint>
#include <memory>

#include "event/Balloon.h"

class GameModeManager;
class IpuManager;
class SaveDataManager;

class TitleLoader {
public:
    enum State : int32_t { STATE_WAITING = 0, STATE_LOADING = 1, STATE_DONE = 2, STATE_ERROR = 4 };
    static constexpr float kRequestDelaySeconds = 0.5f;
    // The system message of a rejected save.
    static constexpr int32_t kRejectedMessage = 5;

    // silent: load with loadGameSilent (no save-file screen) rather than loadGame.
    TitleLoader(GameModeManager* manager, bool silent);
    ~TitleLoader();
    TitleLoader(const TitleLoader&) = delete;
    TitleLoader& operator=(const TitleLoader&) = delete;

    // True once the loader has finished and may be destroyed.
    bool update(float dt);
    // Draws the background picture and the message balloon; answers false like every draw of
    // this step.
    bool draw();

    int32_t getState() const { return m_state; }
    SaveDataManager* getSaveDataManager() const { return m_pSaveData; }
    IpuManager* getPictures() const { return m_pPictures; }
    Balloon* getBalloon() const { return m_pBalloon.get(); }

private:
    bool finish();

    SaveDataManager* m_pSaveData = nullptr;
    IpuManager* m_pPictures = nullptr;
    std::unique_ptr<Balloon> m_pBalloon;
    float m_timer = 0.0f;
    int32_t m_state = STATE_WAITING;
    bool m_isSilent;
};
