// The TITLE game mode (type 3), as little of it as the start-up needs: the title sequence puts it
// on layer 0 and it stands there, counting the time it has been up. The title menu, its fades and
// its save-data checks join it as they are built; the mode keeps its place in the factory.
#pragma once

#include <cstdint>

#include "core/GameModeBase.h"

class Title : public GameModeBase {
public:
    explicit Title(GameModeManager* manager);
    ~Title() override;

    void start() override;
    bool update(float dt) override;

    float getTime() const { return m_timer; }
    bool isStarted() const { return m_isStarted; }

private:
    float m_timer = 0.0f;
    bool m_isStarted = false;
};

// The one live title, or null.
Title* getTitle();

// Installs the factory creators of the game modes this library defines.
void registerCoreGameModes();
