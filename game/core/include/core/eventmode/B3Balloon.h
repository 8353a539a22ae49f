// The conversation mode's speech balloon: the plain balloon plus the speaker's body motions and
// facial expressions (and those of the characters speaking along), lip sync while the voice plays,
// and facial requests queued by the script and sent as one small event when the voice stops.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/eventmode/BalloonMouthHost.h"
#include "event/Balloon.h"
#include "vxgl/model/BalloonMouthSync.h"

class B3BalloonManager;
class EventManager;

class B3Balloon : public Balloon {
public:
    struct FacialRequest {
        int32_t character, a, b, c;
    };

    B3Balloon(EventManager* eventManager, B3BalloonManager* owner);

    void onMessageShown(int32_t index) override;
    void onVoiceStopped() override;
    bool startVoiceOrTimer() override;
    bool stopVoice() override;
    bool isMyExtraCommand(const EventCmdArgList& cmd) override;
    bool execExtraCommand(const EventCmdArgList& cmd) override;

    // The speakers' mouths, following the voice of the line on channel 0.
    vxgl::CBalloonMouthSync& getMouths() { return m_mouths; }
    BalloonMouthHost& getMouthHost() { return m_mouthHost; }
    const std::vector<FacialRequest>& getFacialQueue() const { return m_facialQueue; }
    int32_t getSpeaker() const { return m_speaker; }

private:
    void flushFacialQueue();
    std::vector<int32_t>* coSpeakers() const;

    EventManager* m_eventManager;
    B3BalloonManager* m_owner;
    int32_t m_speaker = -1;
    int32_t m_speakerMotionSet = -1;
    int32_t m_speakerFacial = -1;
    // Flushed whole into one small event, however many requests were queued.
    std::vector<FacialRequest> m_facialQueue;
    BalloonMouthHost m_mouthHost;
    vxgl::CBalloonMouthSync m_mouths{&m_mouthHost};
};
