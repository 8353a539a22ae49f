// The library (database) screen as a game mode: its start opens the background and the top menu,
// each frame forwards to the state on top and steps the windows, and the mode ends once the last
// library state has been popped. The game-mode factory builds it for type 7; the main menu's
// database item builds it itself, starts it and drives its update until it reports finished.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"

class GAMEMODE_CREATE_DATA;
class IpuManager;
class LibraryStateManager;
class LibraryWinManager;
namespace ambrix {
class AXLayoutSystem;
}

class GameModeLibrary final : public GameModeBase {
public:
    GameModeLibrary(GameModeManager* manager, int32_t value);
    ~GameModeLibrary() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    // Pops every state, then deletes the windows and the picture manager; harmless twice.
    void release();

    bool isFinished() const { return m_finished; }
    void setFinished() { m_finished = true; }
    int32_t getValue() const { return m_value; }

    LibraryStateManager* getStateManager() const { return m_states; }
    LibraryWinManager* getWindowManager() const { return m_windows; }
    // The picture manager the help and word pages show their pictures with.
    IpuManager* getPictureExecutor() const { return m_pictures; }

    // The factory's creator for type 7 (the request's library value).
    static IGameMode* create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);

private:
    LibraryStateManager* m_states = nullptr;
    LibraryWinManager* m_windows = nullptr;
    IpuManager* m_pictures = nullptr;
    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
    bool m_finished = false;
    int32_t m_value;
};

// Installs (true) or removes (false) the library mode's creator in the game-mode factory and the
// fragment rules' library lookups (episodes and fragment effects by their tag index).
void installLibraryMode(bool install);
