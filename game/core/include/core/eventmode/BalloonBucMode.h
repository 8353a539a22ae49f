// The conversation mode (type 2, layer 2, render priority 150): the speech balloons with their
// bust-up portraits and the conversation's screen contrast, with the player's controls of a
// conversation: fast-forward on SQUARE for events already seen (when the skip option allows it),
// auto-forward on R1 (when the auto-forward option offers it) and the skip icon in the frame.
// Every event command is offered to both the balloon manager and the contrast.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/eventmode/B3BalloonManager.h"
#include "core/gamemode/EventExecGameModeBase.h"
#include "event/Contrast.h"

namespace ambrix {
class AXLayoutSystem;
}

class BalloonBucMode : public EventExecGameModeBase {
public:
    static constexpr int32_t kRenderPriority = 150;
    static constexpr float kFastForwardScale = 3.0f;
    // The date invitations (683 + 20k, k = 0 to 11) are never skippable.
    static constexpr int32_t kFirstInvitation = 683;
    static constexpr int32_t kInvitationStep = 20;
    static constexpr int32_t kInvitationCount = 12;

    explicit BalloonBucMode(GameModeManager* manager);
    ~BalloonBucMode() override;

    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    int32_t getRenderPriority() const override { return kRenderPriority; }
    void onEventStart() override;
    // Notes the ended event's conversation in the run record.
    void onEventEnd() override;

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool isMyQueryCommand(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override;

    B3BalloonManager& getBalloonManager() { return *m_balloonManager; }
    Balloon& getBalloon() { return m_balloonManager->getBalloon(); }
    Contrast& getContrast() { return *m_contrast; }
    bool isSkipAllowed() const { return m_skipAllowed; }
    bool isFastForward() const { return m_fastForward; }
    void addCoSpeaker(int32_t character) { m_coSpeakers.push_back(character); }
    std::vector<int32_t>& getCoSpeakers() { return m_coSpeakers; }

    // Whether an event may be skipped: skip option 0, not an invitation, seen before.
    static bool isSkippableEvent(int32_t eventIndex);

private:
    void updateSkipAllowed();

    std::unique_ptr<B3BalloonManager> m_balloonManager;
    std::unique_ptr<Contrast> m_contrast;
    bool m_fastForward = false;
    bool m_skipAllowed = false;
    bool m_autoForwardAvailable = false;
    bool m_buttonHelpChanged = false;
    bool m_savedButtonHelp = true;
    std::vector<int32_t> m_coSpeakers;
    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
};
