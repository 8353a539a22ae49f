// The conversation balloon's speaker motions, facial queue and lip sync.
#include "core/eventmode/B3Balloon.h"

#include "core/eventmode/B3BalloonManager.h"

namespace {
constexpr uint32_t kMotionLock = 0x7500008c;
constexpr uint32_t kMotionAndFacialLock = 0x75000090;
constexpr uint32_t kQueueFacial = 0x75000097;
constexpr int32_t kMouthChannel = 0;

// Kinds without a speaking character on screen.
bool isSystemKind(int32_t kind) {
    return kind == BALLOON_MODE_SYSTEM || kind == BALLOON_MODE_CHASYS || kind == BALLOON_MODE_BUCSYS ||
           kind == BALLOON_MODE_CENTER;
}
} // namespace

B3Balloon::B3Balloon(EventManager* eventManager, B3BalloonManager* owner)
    : m_eventManager(eventManager), m_owner(owner) {}

std::vector<int32_t>* B3Balloon::coSpeakers() const {
    const BalloonServices& services = getServices();
    return services.coSpeakers != nullptr ? services.coSpeakers() : nullptr;
}

void B3Balloon::onMessageShown(int32_t index) {
    Balloon::onMessageShown(index);
    const BalloonMessageRecord* m = getMessage(index);
    if (m == nullptr)
        return;
    BalloonSpeakerMotion* motion = m_owner != nullptr ? &m_owner->getSpeakerMotion() : nullptr;
    m_mouthHost.setSpeakerMotion(motion);
    if (m_eventManager != nullptr && motion != nullptr && m->character != -1) {
        if (isSystemKind(m->mode)) {
            m_speaker = m_speakerMotionSet = m_speakerFacial = -1;
        } else {
            motion->apply(m->character, m->fifthWord, -1, true);
            if (std::vector<int32_t>* others = coSpeakers())
                for (int32_t character : *others)
                    motion->apply(character, -1, m->sixthWord, true);
            m_speaker = m->character;
            m_speakerMotionSet = m->fifthWord;
            m_speakerFacial = m->sixthWord;
        }
    }
    setHidden(m->mode == BALLOON_MODE_MOTION_ONLY);
}

bool B3Balloon::startVoiceOrTimer() {
    Balloon::startVoiceOrTimer();
    const BalloonMessageRecord* m = getCurrentMessage();
    if (m == nullptr || isSystemKind(m->mode))
        return false;
    if (m_owner != nullptr)
        m_owner->getSpeakerMotion().applyFacial(m_speaker, m_speakerFacial, true);
    vxgl::CBalloonMouthSync::Source source;
    source.voice = m_voiceId;
    source.face = m_speakerFacial;
    if (m_speaker >= 0)
        source.portraits.push_back(m_speaker);
    if (std::vector<int32_t>* others = coSpeakers())
        source.portraits.insert(source.portraits.end(), others->begin(), others->end());
    m_mouths.startChannel(kMouthChannel, source);
    return true;
}

bool B3Balloon::stopVoice() {
    Balloon::stopVoice();
    m_mouths.stopChannel(kMouthChannel);
    onVoiceStopped();
    return true;
}

void B3Balloon::onVoiceStopped() {
    if (m_owner == nullptr)
        return;
    BalloonSpeakerMotion& motion = m_owner->getSpeakerMotion();
    motion.apply(m_speaker, m_speakerMotionSet, m_speakerFacial, false);
    flushFacialQueue();
    if (std::vector<int32_t>* others = coSpeakers()) {
        for (int32_t character : *others)
            motion.apply(character, -1, m_speakerFacial, false);
        others->clear();
    }
}

void B3Balloon::flushFacialQueue() {
    if (m_eventManager == nullptr || m_facialQueue.empty())
        return;
    std::vector<uint32_t> words;
    words.reserve(m_facialQueue.size() * 5 + 1);
    for (const FacialRequest& r : m_facialQueue)
        words.insert(words.end(), {ECT_CHARA_FACIAL_MOTION_SET, uint32_t(r.character), uint32_t(r.a), uint32_t(r.b),
                                   uint32_t(r.c)});
    words.push_back(ECT_END);
    m_facialQueue.clear();
    BalloonSpeakerMotion::runSmallEvent(m_eventManager, std::move(words));
}

bool B3Balloon::isMyExtraCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    return code == kMotionLock || code == kMotionAndFacialLock || code == kQueueFacial;
}

bool B3Balloon::execExtraCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code == kQueueFacial) {
        m_facialQueue.push_back({cmd.getIntOr(1, -1), cmd.getIntOr(2, -1), cmd.getIntOr(3, -1), cmd.getIntOr(4, -1)});
        return true;
    }
    if ((code == kMotionLock || code == kMotionAndFacialLock) && m_owner != nullptr) {
        const bool lock = cmd.getIntOr(1, 0) != 0;
        m_owner->getSpeakerMotion().setMotionLock(lock);
        if (code == kMotionAndFacialLock)
            m_owner->getSpeakerMotion().setFacialLock(lock);
        return true;
    }
    return false;
}
