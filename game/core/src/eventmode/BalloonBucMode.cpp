// The conversation mode.
#include "core/eventmode/BalloonBucMode.h"

#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/eventmode/BalloonSelectMode.h"
#include "core/eventmode/EventItemSelectGameMode.h"
#include "core/event/EventManager.h"
#include "core/event/EventRunLog.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "data/text/PadCaptions.h"
#include "event/EventMessageLogManager.h"
#include "save/systemdata/SystemData.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataEvent.h"
#include "ui/widgets/ButtonHelp.h"
#include "ui/scene/UIDataBase.h"

namespace {
constexpr int32_t kCaptionFastForwardOff = 0x400020;
constexpr int32_t kCaptionFastForwardOn = 0x400021;
constexpr int32_t kCaptionAutoOff = 0x450029;
constexpr int32_t kCaptionAutoOn = 0x45002a;
constexpr int32_t kBalloonBucLayerEvent = 2;
constexpr int32_t kLayerMain = 0;

bool buttonHelpVisible() {
    ButtonHelp* help = ButtonHelp::getInstance();
    return help == nullptr || help->isVisible();
}
void setButtonHelpVisible(bool visible) {
    if (ButtonHelp* help = ButtonHelp::getInstance())
        help->setVisible(visible);
}
} // namespace

bool BalloonBucMode::isSkippableEvent(int32_t eventIndex) {
    if (SystemDataOption::getEventSkipMode() != 0)
        return false;
    for (int32_t k = 0; k < kInvitationCount; ++k)
        if (eventIndex == kFirstInvitation + kInvitationStep * k)
            return false;
    return eventIndex >= 0 && (SystemData::isEventRecorded(eventIndex) || UserDataEvent::getExecCount(eventIndex) > 1);
}

BalloonBucMode::BalloonBucMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_BALLOON_BUC),
      m_balloonManager(std::make_unique<B3BalloonManager>(getEventManager())),
      m_contrast(std::make_unique<Contrast>(CONTRAST_TYPE_BALLOON_BUC)) {
    updateSkipAllowed();
    m_savedButtonHelp = buttonHelpVisible();
    if (EventMessageLogManager* log = EventMessageLogManager::getInstance())
        log->setRecording(1);
    m_layoutSystem = ambrix::AXLayoutSystem::getInstance();
    m_autoForwardAvailable = SystemDataOption::getKeepAutoForward() == 1;
    getBalloon().setAutoForward(m_autoForwardAvailable && UserDataEvent::isAutoForward());
}

BalloonBucMode::~BalloonBucMode() {
    if (EventMessageLogManager* log = EventMessageLogManager::getInstance())
        log->setRecording(0);
    m_contrast.reset();
    m_balloonManager.reset();
    if (m_buttonHelpChanged)
        setButtonHelpVisible(m_savedButtonHelp);
}

void BalloonBucMode::updateSkipAllowed() {
    EventManager* events = getEventManager();
    const int32_t running = events != nullptr ? events->getRunningEventIndex() : -1;
    // Worked out again at every event start: the next event of the same conversation may be new.
    m_skipAllowed = isSkippableEvent(running);
    getBalloon().setSkipAllowed(m_skipAllowed);
}

void BalloonBucMode::onEventStart() { updateSkipAllowed(); }

void BalloonBucMode::onEventEnd() {
    GameModeManager* manager = getManager();
    const auto* select = manager != nullptr ? dynamic_cast<const BalloonSelectMode*>(
                                                  manager->findMode(GAME_MODE_TYPE_BALLOON_SELECT, kBalloonBucLayerEvent))
                                            : nullptr;
    const EventMessageLogManager* log = EventMessageLogManager::getInstance();
    EventRunLog::noteConversation(int32_t(getBalloon().getHistory().size()),
                                  select != nullptr ? select->getLastAnswer() : -1,
                                  log != nullptr ? int32_t(log->getEntries().size()) : 0);
}

bool BalloonBucMode::animate(float) {
    GameModeManager* manager = getManager();
    const bool logOpen = manager != nullptr && manager->findMode(GAME_MODE_TYPE_MESSAGE_LOG, kBalloonBucLayerEvent) != nullptr;
    const bool movie = manager != nullptr && manager->findMode(GAME_MODE_TYPE_MOVIE, kLayerMain) != nullptr;
    const auto* select = manager != nullptr ? dynamic_cast<const BalloonSelectMode*>(
                                                  manager->findMode(GAME_MODE_TYPE_BALLOON_SELECT, kBalloonBucLayerEvent))
                                            : nullptr;
    const bool selecting = select != nullptr && select->isSelecting();
    const int32_t state = getBalloon().getState();
    const bool showing = state >= Balloon::STATE_OPENING && state <= Balloon::STATE_WAITING_CLOSE;
    if (m_skipAllowed && !logOpen) {
        // An item choice still to be made keeps fast-forward off.
        const auto* itemSelect = manager != nullptr ? dynamic_cast<const EventItemSelectGameMode*>(manager->findMode(
                                                          GAME_MODE_TYPE_EVENT_ITEM_SELECT, kBalloonBucLayerEvent))
                                                    : nullptr;
        const bool itemSelectOpen = itemSelect != nullptr && !itemSelect->isChosen();
        const bool menu = manager != nullptr && manager->findMode(GAME_MODE_TYPE_MENU, kLayerMain) != nullptr;
        if (selecting || menu)
            UIDataBase::setUnclampedFrameTime(false);
        else if (getBalloon().isFastForward())
            UIDataBase::setUnclampedFrameTime(true);
        if (!itemSelectOpen && showing && !selecting && !movie &&
            checkPadButton(ambrix::INPUT_SQUARE, 1, m_fastForward ? kCaptionFastForwardOn : kCaptionFastForwardOff)) {
            m_fastForward = !m_fastForward;
            getBalloon().setFastForward(m_fastForward);
        }
    }
    if (m_autoForwardAvailable && showing && !selecting && !logOpen && !movie &&
        checkPadButton(ambrix::INPUT_R1, 1, getBalloon().isAutoForward() ? kCaptionAutoOn : kCaptionAutoOff)) {
        getBalloon().setAutoForward(!getBalloon().isAutoForward());
        UserDataEvent::setAutoForward(getBalloon().isAutoForward());
    }
    return true;
}

bool BalloonBucMode::update(float dt) {
    m_contrast->update(dt);
    if (m_fastForward && !getBalloon().isInputLocked())
        dt *= kFastForwardScale;
    m_balloonManager->update(dt);
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
    return true;
}

bool BalloonBucMode::render() {
    resetPostEffects();
    m_balloonManager->render();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(0);
    m_contrast->draw(getRenderDevice());
    return true;
}

bool BalloonBucMode::isMyCommand(const EventCmdArgList& cmd) {
    const bool balloon = m_balloonManager->isMyCommand(cmd);
    const bool contrast = m_contrast->isMyCommand(cmd);
    return balloon || contrast;
}

bool BalloonBucMode::isMyWaitCommand(const EventCmdArgList& cmd) {
    const bool balloon = m_balloonManager->isMyWaitCommand(cmd);
    const bool contrast = m_contrast->isMyWaitCommand(cmd);
    return balloon || contrast;
}

bool BalloonBucMode::isMyQueryCommand(const EventCmdArgList& cmd) { return m_contrast->isMyQueryCommand(cmd); }

bool BalloonBucMode::execCommand(const EventCmdArgList& cmd) {
    const bool balloon = m_balloonManager->execCommand(cmd);
    const bool contrast = m_contrast->execCommand(cmd);
    if (!m_buttonHelpChanged) {
        m_savedButtonHelp = buttonHelpVisible();
        setButtonHelpVisible(true);
        m_buttonHelpChanged = true;
    }
    return balloon || contrast;
}

bool BalloonBucMode::updateCommand(float dt, const EventCmdArgList& cmd) {
    const bool balloon = m_balloonManager->updateCommand(dt, cmd);
    const bool contrast = m_contrast->updateCommand(dt, cmd);
    const bool finished = balloon && contrast;
    if (finished && m_buttonHelpChanged) {
        m_buttonHelpChanged = false;
        setButtonHelpVisible(m_savedButtonHelp);
    }
    return finished;
}

bool BalloonBucMode::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    return m_contrast->execQuery(cmd, result);
}
