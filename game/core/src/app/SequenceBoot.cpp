// The boot state machine.
#include "core/app/SequenceBoot.h"

#include "ambrix/core/Framework.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/Ipu.h"
#include "save/saveload/SaveDataManager.h"

namespace {

constexpr uint32_t kBootClearColor = 0xFF000000u;
// Slots index m_pictures directly; nothing in this state machine fills slot 0.
constexpr int32_t kLogoSlot1 = 1;
constexpr int32_t kLogoSlot2 = 2;

} // namespace

// The services are held by reference and used again in the destructor, so they must outlive the
// sequence.
SequenceBoot::SequenceBoot(IBootServices& services) : m_services(services) {
    if (ambrix::AXFramework* framework = ambrix::AXFramework::getInstance())
        framework->setClearColor(kBootClearColor);
    // TernApp's loading thread takes kNoBootSequence as nothing to wait for, so the first state is
    // published here instead of at the first transition.
    m_services.publishBootState(m_state);
}

SequenceBoot::~SequenceBoot() {
    for (Ipu*& picture : m_pictures) {
        destroyGameObject(picture);
        picture = nullptr;
    }
    // True only while a read is open, so a read already ended in the shader state is not ended
    // twice.
    if (m_isReadingSystemData)
        m_services.endSystemDataRead();
}

const Ipu* SequenceBoot::getPicture(int32_t slot) const {
    return slot >= 0 && slot < kPictureSlots ? m_pictures[slot] : nullptr;
}

// Every transition goes through here, which keeps the published state in step with m_state; the
// loading thread waits on the published one.
void SequenceBoot::setState(int32_t state, bool resetTimer) {
    m_state = state;
    if (resetTimer)
        m_timer = 0.0f;
    m_services.publishBootState(state);
}

bool SequenceBoot::isPictureFading(int32_t slot) const {
    return m_pictures[slot] != nullptr && m_pictures[slot]->isFading();
}

// On failure the caller keeps its state, so the whole call is repeated next frame. A picture that
// already exists in the slot is reused.
bool SequenceBoot::showLogo(int32_t slot, int32_t pictureId) {
    if (m_pictures[slot] == nullptr)
        m_pictures[slot] = createGameObject<Ipu>(kIpuLogoShader);
    if (m_pictures[slot] == nullptr)
        return false; // no room this frame; tried again on the next
    m_pictures[slot]->show(pictureId, false);
    m_pictures[slot]->fadeIn(kFadeSeconds);
    return true;
}

// A press of decide or START ends the hold at once; the fade-out starts on the same frame.
void SequenceBoot::holdLogo(int32_t slot, int32_t next) {
    // Filling the timer makes the test below pass in this same call. Only the hold states get
    // here, so a press during a fade is not looked at.
    if (m_services.isDecidePressed() || m_services.isStartPressed())
        m_timer = kHoldSeconds;
    if (m_timer >= kHoldSeconds) {
        if (m_pictures[slot] != nullptr)
            m_pictures[slot]->fadeOut(kFadeSeconds);
        setState(next, true);
    }
}

bool SequenceBoot::animate(float dt) {
    m_timer += dt;
    // Tried before the switch, so a read that starts is polled in the same frame, and one that
    // cannot start is tried again each frame.
    if (!m_isReadingSystemData && m_state == BOOT_STATE_READ_SYSTEM_DATA)
        m_isReadingSystemData = m_services.startSystemDataRead();

    // One case runs per call, so the boot advances by at most one state per frame even when the
    // next condition already holds.
    switch (m_state) {
    case BOOT_STATE_WAIT_DATA:
        if (m_services.isDataReady())
            setState(BOOT_STATE_READ_SYSTEM_DATA, false);
        break;
    case BOOT_STATE_READ_SYSTEM_DATA:
        if (m_isReadingSystemData) {
            const int32_t status = m_services.pollSystemDataRead();
            // Abandoned and not-restored reads also move the boot on; any other status keeps
            // polling.
            if (status == kSavePollSystemApplied || status == kSavePollLoadAbandoned ||
                status == kSavePollSystemNotRestored)
                setState(BOOT_STATE_WAIT_SHADERS, false);
        }
        break;
    case BOOT_STATE_WAIT_SHADERS:
        // The order matters: no picture is made before the shader table is ready, and the read is
        // ended only once the logo is showing.
        if (m_services.isShaderTableReady() && showLogo(kLogoSlot1, kIpuMarlLogo)) {
            m_services.endSystemDataRead();
            m_isReadingSystemData = false;
            setState(BOOT_STATE_LOGO1_IN, true);
        }
        break;
    case BOOT_STATE_LOGO1_IN:
        if (!isPictureFading(kLogoSlot1))
            setState(BOOT_STATE_LOGO1_HOLD, true);
        break;
    case BOOT_STATE_LOGO1_HOLD:
        holdLogo(kLogoSlot1, BOOT_STATE_LOGO1_OUT);
        break;
    case BOOT_STATE_LOGO1_OUT:
        // The second logo waits for the first to fade out completely; if it cannot be made, the
        // state stays here and tries again.
        if (!isPictureFading(kLogoSlot1) && showLogo(kLogoSlot2, kIpuTernLogo))
            setState(BOOT_STATE_LOGO2_IN, true);
        break;
    case BOOT_STATE_LOGO2_IN:
        if (!isPictureFading(kLogoSlot2))
            setState(BOOT_STATE_LOGO2_HOLD, true);
        break;
    case BOOT_STATE_LOGO2_HOLD:
        holdLogo(kLogoSlot2, BOOT_STATE_LOGO2_OUT);
        break;
    case BOOT_STATE_LOGO2_OUT:
        // In the done state nothing more happens here; TernApp::startTitle() pops the sequence
        // once the title is ready too.
        if (!isPictureFading(kLogoSlot2))
            setState(BOOT_STATE_DONE, false);
        break;
    default:
        break;
    }

    // Updated after the switch, so a fade started above already advances by this frame's dt.
    for (Ipu* picture : m_pictures)
        if (picture != nullptr)
            picture->update(dt);
    return false;
}

bool SequenceBoot::render() {
    for (Ipu* picture : m_pictures)
        if (picture != nullptr)
            picture->render();
    return false;
}
