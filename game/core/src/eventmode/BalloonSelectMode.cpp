// The choice mode.
#include "core/eventmode/BalloonSelectMode.h"

#include "core/eventmode/BalloonBucMode.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "event/BalloonSelectData.h"
#include "event/EventMessageLogManager.h"
#include "event/EventTables.h"
#include "save/sections/UserDataEvent.h"
#include "ui/widgets/ButtonHelp.h"
#include "ui/widgets/CommonDialogWindow.h"

namespace {
constexpr int32_t kCaptionChoices = 0x40003e;
constexpr int32_t kCaptionBack = 0x400040;
constexpr int32_t kCaptionChoose = 0x400042;
// The dialog's controller buttons: 2 is cancel; 29 holds decide back until up or down is pressed,
// so a choice is never taken by the presses that read the lines before it.
constexpr int32_t kButtonCancel = 2;
constexpr int32_t kButtonFirstMove = 29;
constexpr int32_t kDecided = 0;
constexpr int32_t kCancelled = 1;
constexpr int32_t kLastEventIndex = 1757;
constexpr int32_t kBalloonSelectLayerEvent = 2;
} // namespace

BalloonSelectMode::BalloonSelectMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_BALLOON_SELECT),
      m_dialog(std::make_unique<CommonDialogWindow>()) {
    m_dialog->setVisible(false);
}

BalloonSelectMode::~BalloonSelectMode() = default;

bool BalloonSelectMode::animate(float dt) {
    m_dialog->updateInput(dt);
    return true;
}

bool BalloonSelectMode::update(float dt) {
    m_dialog->animate(dt);
    return true;
}

bool BalloonSelectMode::render() {
    m_dialog->draw();
    return true;
}

bool BalloonSelectMode::isSelecting() const { return m_dialog->isVisible(); }

bool BalloonSelectMode::isMyCommand(const EventCmdArgList& cmd) {
    return cmd.getCode() == kChoose || cmd.getCode() == kChooseByEvents;
}
bool BalloonSelectMode::isMyWaitCommand(const EventCmdArgList& cmd) { return isMyCommand(cmd); }
bool BalloonSelectMode::isMyQueryCommand(const EventCmdArgList& cmd) { return cmd.getCode() == kAnswerQuery; }

void BalloonSelectMode::open(int32_t group, const std::string& question, bool waitForMove) {
    m_group = group;
    m_question = question;
    // A choice offers no cancel: its caption is set off before the content takes the controller.
    m_dialog->setCancelEnabled(false, kCaptionBack);
    m_dialog->setContent(question, m_shownChoices, kCaptionChoices, true);
    if (waitForMove)
        m_dialog->setButtonText(kButtonFirstMove, true, kCaptionChoose);
    m_dialog->setCursor(0);
    m_dialog->clearResult();
    m_dialog->setVisible(true);
    m_dialog->open();
}

bool BalloonSelectMode::execCommand(const EventCmdArgList& cmd) {
    const int32_t group = cmd.getIntOr(2, -1);
    const BalloonSelectData::Group& texts = BalloonSelectData::getChoiceGroup(group);
    m_choiceNumbers.clear();
    m_shownChoices.clear();
    if (cmd.getCode() == kChoose) {
        m_cancelAnswer = cmd.getIntOr(3, 0);
        const int32_t messageIndex = cmd.getIntOr(4, 0);
        const int32_t count = BalloonSelectData::countChoices(texts, kMaxShownChoices);
        for (int32_t i = 0; i < count; ++i) {
            m_choiceNumbers.push_back(i);
            m_shownChoices.emplace_back(texts[size_t(i)]);
        }
        std::string question;
        GameModeManager* manager = getManager();
        if (auto* balloons = manager != nullptr ? dynamic_cast<BalloonBucMode*>(manager->findModeAnyLayer(
                                                       GAME_MODE_TYPE_BALLOON_BUC, kBalloonSelectLayerEvent))
                                                : nullptr) {
            BalloonMessageRecord message;
            balloons->getBalloon().copyMessage(messageIndex, message);
            question = message.text;
        }
        open(group, question, true);
    } else if (cmd.getCode() == kChooseByEvents) {
        m_cancelAnswer = 0;
        for (int32_t choice = 0; choice < kMaxShownChoices; ++choice) {
            const int32_t event = cmd.getIntOr(3 + size_t(choice), -1);
            const bool executed = event >= 0 && event <= kLastEventIndex && UserDataEvent::isExecuted(event);
            if (executed && texts[size_t(choice)] != nullptr) {
                m_choiceNumbers.push_back(choice);
                m_shownChoices.emplace_back(texts[size_t(choice)]);
            }
        }
        open(group, "test", false);
    }
    return true;
}

bool BalloonSelectMode::updateCommand(float, const EventCmdArgList& cmd) {
    if (!isMyCommand(cmd))
        return true;
    const int32_t result = m_dialog->getResult();
    // A cancel ends the choice too (its answer is the cancel answer), or the command would wait
    // for a decide the player has already refused.
    if (result != kDecided && result != kCancelled && m_dialog->isVisible())
        return false;
    m_dialog->close();
    m_dialog->setVisible(false);
    // The help bar offers the choice's buttons: it goes in the frame the choice goes, its out
    // animation at its end before the bar's update of this frame applies it. Left to itself it
    // hid only once nothing had polled a button for two updates (the frame of the decide polls
    // fewer buttons, so a one-frame hide request, which waits for a stable line, did not act),
    // and stood alone on the screen for the frames after the choice had gone.
    if (ButtonHelp* bar = ButtonHelp::getInstance())
        bar->hideImmediately();
    m_lastAnswer = answer();
    EventMessageLogManager* log = EventMessageLogManager::getInstance();
    if (log != nullptr && log->isRecording()) {
        const BalloonSelectData::Group& texts = BalloonSelectData::getChoiceGroup(m_group);
        std::vector<std::string> choices;
        for (int32_t i = 0; i < BalloonSelectData::countChoices(texts); ++i)
            choices.emplace_back(texts[size_t(i)]);
        // The log marks the choice taken within the whole group, not the row it was shown on.
        const int32_t row = m_dialog->getCursor();
        const int32_t chosen = row >= 0 && size_t(row) < m_choiceNumbers.size() ? m_choiceNumbers[size_t(row)] : row;
        log->addChoices(choices, chosen);
    }
    return true;
}

int32_t BalloonSelectMode::answer() const {
    if (m_dialog->isCancelled())
        return m_cancelAnswer;
    const int32_t row = m_dialog->getCursor();
    return row >= 0 && size_t(row) < m_choiceNumbers.size() ? m_choiceNumbers[size_t(row)] : row;
}

bool BalloonSelectMode::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    if (cmd.getCode() != kAnswerQuery)
        return false;
    result.value = answer();
    return true;
}
