// The monster-raising app of the phone (app 3): it owns the visit's raising state and the window,
// forwards the frame to the window, and finishes once the window has closed. Deleting the app
// deletes the state first, which writes the raising into the save data.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gamemode/LocalGameMode.h"
#include "freespace/raising/FreeSpaceGrowData.h"
#include "freespace/raising/FreeSpaceGrowHost.h"

class Camera;
class EffectManager;

namespace freespace {

class FreeSpaceGrowState;
class FreeSpaceGrowWin;

class FreeSpaceGrowManager : public LocalGameModeBase, public FreeSpaceGrowHost {
public:
    explicit FreeSpaceGrowManager(LocalGameModeBase* parent);
    ~FreeSpaceGrowManager() override;

    // Creates and starts the window (whose start creates the state).
    void init() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    FreeSpaceGrowState* getState() const { return m_state; }
    FreeSpaceGrowWin* getWindow() const { return m_window; }

    // ---- what the window asks (the host it is handed); forwarded to the state ----
    void setState(FreeSpaceGrowState* state) override;
    const GrowQuestionData* pickQuestion() const override;
    const GrowMessageData* pickNormalMessage() const override;
    const GrowMessageData* getEvolutionMessage() const override;
    const GrowEndingData* getEnding() const override;
    int32_t getMonsterTag() const override;
    void getParams(std::vector<int32_t>& out) const override;
    void addParams(const std::vector<int32_t>& changes) override;
    void setGameState(int32_t state) override;
    bool isComplete() const override;

    void setResetRequest(bool request) override { m_resetRequest = request; }
    bool getResetRequest() const { return m_resetRequest; }
    bool* resetRequestFlag() override { return &m_resetRequest; }

    Camera* getOwnerCamera() override;
    EffectManager* getOwnerEffectManager() override;

private:
    FreeSpaceGrowState* m_state = nullptr;
    FreeSpaceGrowWin* m_window = nullptr;
    bool m_resetRequest = false;
};

// Installs (false: removes) the raising app as the phone's app 3.
void registerRaisingApp(bool install = true);

} // namespace freespace
