// A system message in a speech balloon with an optional bust-up portrait, run as a small state
// machine: shown (0), balloon closed and the portrait asked to fade (1), waiting for the portrait
// (2), done (3). The save screens and the save-point menu own one; it is also the save/load
// select screen's message part (SaveLoadMenuParts.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "event/Balloon.h"
#include "camera/portrait/BucManager.h"
#include "core/savescreen/SaveLoadMenuParts.h"

class SaveMessageBalloon : public SaveLoadMessage {
public:
    static constexpr float kPortraitFadeSeconds = 0.5f;

    SaveMessageBalloon();
    ~SaveMessageBalloon() override;

    // Shows system message n.
    void showSystemMessage(int32_t n);
    void showRecord(const BalloonMessageRecord& record);
    // Steps the balloon and the portraits and the state machine; true once done.
    bool step(float dt);
    bool checkAdvance();

    // ---- as the select screen's message part ----
    void show(int32_t messageIndex) override { showSystemMessage(messageIndex); }
    void update(float dt) override {
        checkAdvance();
        step(dt);
    }
    void draw() override;
    // The message closes when the player decides.
    void openBalloon() override { m_balloon->setAdvanceMode(1); }
    int32_t getBalloonState() const override { return m_balloon->getState(); }
    void setStep(int32_t step) override { m_state = step; }

    void setNoPortraitWait(bool flag) { m_noPortraitWait = flag; }
    // The step setStep sets and update advances.
    int32_t getState() const { return m_state; }
    Balloon& balloon() { return *m_balloon; }
    BucManager& portraits() { return *m_portraits; }
    // Moves the shown message's frame: its position (its corner, in screen pixels) becomes x and y,
    // and without x the frame is centred across the screen. The balloon does not place its frame
    // while a conversation's portrait window is up (an event that opens a save screen), so the
    // screen places it itself. The next message shown is placed by the balloon again.
    void setPlace(std::optional<float> x, float y);

private:
    std::unique_ptr<Balloon> m_balloon;
    std::unique_ptr<BucManager> m_portraits;
    int32_t m_portraitIndex = 0;
    bool m_noPortraitWait = false;
    // Set by the first message shown; an idle balloon before it has closed nothing.
    bool m_messageShown = false;
    int32_t m_state = 0;
};
