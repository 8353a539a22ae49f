// The monster-raising app of the phone (app 3): it owns the visit's raising state and the window,
// forwards the frame to the window, and finishes once the window has closed. Deleting the app
// deletes the state first, which writes the raising into the save data.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gamemode/LocalGameMode.h"
#include "freespace/raising/FreeSpaceGrowData.h"

class Camera;
class EffectManager;

namespace freespace {

class FreeSpaceGrowState;
class FreeSpaceGrowWin;

class FreeSpaceGrowManager : public LocalGameModeBase {
public:
    explicit FreeSpaceGrowManager(LocalGameModeBase* parent);
    ~FreeSpaceGrowManager() override;

    // Creates and starts the window (whose start creates the state).
    void init() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    // The window's start hands over the state it made (owned from then on).
    void setState(FreeSpaceGrowState* state);
    FreeSpaceGrowState* getState() const { return m_state; }
    FreeSpaceGrowWin* getWindow() const { return m_window; }

    // Forwarded to the state; null or neutral answers without one.
    const GrowQuestionData* pickQuestion() const;
    const GrowMessageData* pickNormalMessage() const;
    const GrowMessageData* getEvolutionMessage() const;
    const GrowEndingData* getEnding() const;
    int32_t getMonsterTag() const;
    void getParams(std::vector<int32_t>& out) const;
    void addParams(const std::vector<int32_t>& changes);
    void setGameState(int32_t state);
    bool isComplete() const;

    void setResetRequest(bool request) { m_resetRequest = request; }
    bool getResetRequest() const { return m_resetRequest; }
    bool* resetRequestFlag() { return &m_resetRequest; }

    // The phone's camera and effect manager (made on first call); null outside the phone.
    Camera* getOwnerCamera();
    EffectManager* getOwnerEffectManager();

private:
    FreeSpaceGrowState* m_state = nullptr;
    FreeSpaceGrowWin* m_window = nullptr;
    bool m_resetRequest = false;
};

// Installs (false: removes) the raising app as the phone's app 3.
void registerRaisingApp(bool install = true);

} // namespace freespace
