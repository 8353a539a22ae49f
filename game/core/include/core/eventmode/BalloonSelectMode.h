// The choice mode (type 4, layer 2, render priority 200): an event asks the player to choose among
// up to five texts of a choice group in the shared dialog window, with one of the event's messages
// as the question. The choice command stays running until the player has decided (or cancelled);
// the choice is then logged and the event's value query answers the chosen choice number.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/EventExecGameModeBase.h"

class CommonDialogWindow;

class BalloonSelectMode : public EventExecGameModeBase {
public:
    static constexpr int32_t kRenderPriority = 200;
    static constexpr int32_t kMaxShownChoices = 5;
    static constexpr uint32_t kChoose = 0x7500001a;
    static constexpr uint32_t kChooseByEvents = 0x75000091;
    static constexpr uint32_t kAnswerQuery = 0x76000011;

    explicit BalloonSelectMode(GameModeManager* manager);
    ~BalloonSelectMode() override;

    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    int32_t getRenderPriority() const override { return kRenderPriority; }

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool isMyQueryCommand(const EventCmdArgList& cmd) override;
    bool execImmediate(const EventCmdArgList&) override { return false; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override;

    CommonDialogWindow& getDialog() { return *m_dialog; }
    // A choice is on screen.
    bool isSelecting() const;
    const std::vector<int32_t>& getChoiceNumbers() const { return m_choiceNumbers; }
    const std::vector<std::string>& getShownChoices() const { return m_shownChoices; }
    const std::string& getQuestion() const { return m_question; }
    // The answer of the last choice taken; -1 before any.
    int32_t getLastAnswer() const { return m_lastAnswer; }

private:
    // waitForMove: the dialog takes no decide until up or down has been pressed once.
    void open(int32_t group, const std::string& question, bool waitForMove);
    int32_t answer() const;

    std::unique_ptr<CommonDialogWindow> m_dialog;
    int32_t m_group = -1;
    int32_t m_cancelAnswer = 0;
    std::vector<int32_t> m_choiceNumbers;
    std::vector<std::string> m_shownChoices;
    std::string m_question;
    int32_t m_lastAnswer = -1;
};
