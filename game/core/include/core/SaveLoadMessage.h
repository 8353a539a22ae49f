// A system message in a speech balloon with an optional bust-up portrait, run as a small state
// machine: shown (0), balloon closed and the portrait asked to fade (1), waiting for the portrait
// (2), done (3). The save screens, the save-point menu and the title's loader own one.
#pragma once

#include <cstdint>
#include <memory>

#include "event/Balloon.h"
#include "event/BucManager.h"

class SaveLoadMessage {
public:
    static constexpr float kPortraitFadeSeconds = 0.5f;

    SaveLoadMessage();
    ~SaveLoadMessage();

    // Shows system message n.
    void showSystemMessage(int32_t n);
    void show(const BalloonMessageRecord& record);
    // Steps the balloon and the portraits and the state machine; true once done.
    bool update(float dt);
    bool checkAdvance();
    bool draw();

    void setNoPortraitWait(bool flag) { m_noPortraitWait = flag; }
    int32_t getState() const { return m_state; }
    Balloon& balloon() { return *m_balloon; }
    BucManager& portraits() { return *m_portraits; }
    // The balloon's place on the screen, in pixels.
    void setPlace(float x, float y) {
        m_place[0] = x;
        m_place[1] = y;
    }
    const float* getPlace() const { return m_place; }

private:
    std::unique_ptr<Balloon> m_balloon;
    std::unique_ptr<BucManager> m_portraits;
    int32_t m_portraitIndex = 0;
    bool m_noPortraitWait = false;
    int32_t m_state = 0;
    float m_place[2] = {0.0f, 0.0f};
};
