// A top-level sequence that owns a game-mode manager and runs its modes every frame. It asks to be
// popped once layer 0 of its manager holds no mode. SequenceTitle is the one the game starts with:
// its manager begins with the TITLE mode, which later replaces itself with the field map, so the
// game runs on inside this sequence.
#pragma once

#include <cstdint>

#include "ambrix/task/AXSequenceBase.h"
#include "core/gamemode/GameModeCreateData.h"

class EventManager;
class GameModeManager;
class PostEffectManager;

class SequenceGameMode : public ambrix::AXSequenceBase {
public:
    // Only the manager; no mode yet.
    SequenceGameMode();
    // The manager with a mode of modeType on layer 0, built before the constructor returns.
    explicit SequenceGameMode(int32_t modeType);
    ~SequenceGameMode() override;

    // Replaces every mode of layer 0 by the mode of data, at once.
    void changeMode(const GAMEMODE_CREATE_DATA& data);

    bool update(float dt) override { return false; }
    bool animate(float dt) override;
    bool render() override;

    GameModeManager* getModeManager() const { return m_pModeManager; }
    EventManager* getEventManager() const;
    PostEffectManager* getPostEffectManager() const;

private:
    GameModeManager* m_pModeManager = nullptr;
};

class SequenceTitle : public SequenceGameMode {
public:
    SequenceTitle();
};
