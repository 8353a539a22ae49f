// The executor of the conversation mode's balloon commands: it owns the conversation balloon, the
// bust-up portrait frame and the speaker motions, and a three-mode machine that each frame lets
// the balloon check the player's input (1), advance to the next line (2) or start over on a new
// range (0). A press therefore shows the next line on the following frame.
#pragma once

#include <cstdint>
#include <memory>

#include "core/eventmode/B3Balloon.h"
#include "core/eventmode/BalloonSpeakerMotion.h"
#include "event/BucFrameGp.h"
#include "event/EventExec.h"

class B3BalloonManager : public EventExec {
public:
    enum Mode : int32_t { MODE_SHOW = 0, MODE_WAIT = 1, MODE_ADVANCE = 2 };

    explicit B3BalloonManager(EventManager* eventManager);
    ~B3BalloonManager() override;

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool execImmediate(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;

    void reset() { m_mode = MODE_SHOW; m_lastUpdated = MODE_SHOW; }
    bool update(float dt);
    bool render();

    B3Balloon& getBalloon() { return *m_balloon; }
    BalloonSpeakerMotion& getSpeakerMotion() { return *m_speakerMotion; }
    BucFrameGp& getPortraitFrame() { return *m_portraitFrame; }
    int32_t getMode() const { return m_mode; }

private:
    std::unique_ptr<BalloonSpeakerMotion> m_speakerMotion;
    std::unique_ptr<B3Balloon> m_balloon;
    std::unique_ptr<BucFrameGp> m_portraitFrame;
    int32_t m_mode = MODE_SHOW;
    int32_t m_lastUpdated = MODE_SHOW;
};
