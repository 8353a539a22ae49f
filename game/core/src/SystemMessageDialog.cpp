// The shared system-message dialog over the common dialog window.
#include "core/SystemMessageDialog.h"

#include <memory>
#include <string>
#include <vector>

#include "ambrix/input/AXPadController.h"
#include "core/MenuChoices.h"
#include "data/TextTable.h"
#include "ui/CommonDialogWindow.h"

namespace {

// One dialog is shared by all callers. shown governs drawing and stays set until the window is
// hidden; yes holds the last answer.
struct SystemMessageState {
    std::unique_ptr<CommonDialogWindow> window;
    bool shown = false;
    bool yes = false;
};

SystemMessageState& systemMessageState() {
    static SystemMessageState state;
    return state;
}

std::string systemMessageText(int32_t textId) {
    std::string text = TextTable::getText(textId);
    static constexpr const char* kBreak = "<CR>";
    // The 4 is the length of the break mark. "A<CR>B" matches at 1 and becomes "A\nB"; the search
    // then goes on from 2, just past the new line break.
    for (size_t at = text.find(kBreak); at != std::string::npos; at = text.find(kBreak, at + 1))
        text.replace(at, 4, "\n");
    return text;
}

} // namespace

// The window is made on the first message and reused. A new message replaces the one on show and
// resets its answer; any mode but yes/no passes an empty choice list.
void showSystemMessage(int32_t textId, int32_t mode) {
    SystemMessageState& state = systemMessageState();
    if (state.window == nullptr)
        state.window = std::make_unique<CommonDialogWindow>();
    std::vector<std::string> choices;
    if (mode == kSystemMessageYesNo)
        choices = {TextTable::getText(kTextChoiceYes), TextTable::getText(kTextChoiceNo)};
    state.window->setContent(systemMessageText(textId), choices, -1, true);
    state.window->setCursor(0);
    // The reused window may still hold the previous message's result, which updateSystemMessage
    // would take as an answer to this one.
    state.window->clearResult();
    state.window->setVisible(true);
    state.window->open();
    state.shown = true;
    state.yes = false;
}

// Returns true once the dialog is finished, or when there is no window, so a caller can wait on
// it. Call it each frame: it reads input, animates and picks up the answer.
bool updateSystemMessage(float dt) {
    SystemMessageState& state = systemMessageState();
    if (state.window == nullptr)
        return true;
    CommonDialogWindow& window = *state.window;
    window.updateInput(dt);
    window.animate(dt);
    if (window.isOpen()) {
        const int32_t result = window.getResult();
        if (result == ambrix::AXPadController::kResultDecide || result == ambrix::AXPadController::kResultCancel) {
            // Yes is the first choice, so only a decision at cursor 0 counts; cancel is a no
            // wherever the cursor stands.
            state.yes = result == ambrix::AXPadController::kResultDecide && window.getCursor() == 0;
            window.close();
        }
        return false;
    }
    // Closed but not yet hidden: callers keep waiting and the window keeps being drawn.
    if (!window.isHidden())
        return false;
    state.shown = false;
    return true;
}

// The answer stays readable after the dialog ends, until the next message or the release.
bool isSystemMessageYes() { return systemMessageState().yes; }

void renderSystemMessage() {
    SystemMessageState& state = systemMessageState();
    if (state.window != nullptr && state.shown)
        state.window->draw();
}

void releaseSystemMessage() {
    SystemMessageState& state = systemMessageState();
    state.window.reset();
    state.shown = false;
    state.yes = false;
}

// Null before the first message and after the release; the dialog state keeps ownership.
CommonDialogWindow* getSystemMessageWindow() { return systemMessageState().window.get(); }
