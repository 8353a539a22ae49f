// The yes/no prompt over the simple menu and the save message balloon.
#include "core/savescreen/YesNoPrompt.h"

#include <memory>
#include <string_view>
#include <vector>

#include "ambrix/core/GraphicsSettings.h"
#include "core/dialog/MenuChoices.h"
#include "core/savescreen/SaveMessageBalloon.h"
#include "data/text/TextTable.h"
#include "event/BalloonSelectData.h"
#include "ui/widgets/SimpleMenuCtrl.h"

namespace {

// Asks a two-way question with a menu and a message balloon, kept in one state shared by all
// YesNoPrompt calls. open() prepares a text from the table and passes it to show(), which creates
// or reuses the parts. update() then runs each frame until it returns true, after which
// isFirstChoice() gives the answer. The parts are destroyed at that point, but the result stays
// until the next show().
struct PromptState {
    std::unique_ptr<SimpleMenuCtrl> menu;
    std::unique_ptr<SaveMessageBalloon> message;
    bool active = false;
    int32_t result = 0;
};

PromptState& promptState() {
    static PromptState state;
    return state;
}

// The answers of the choice group; the text table's yes and no when the choice file gave none,
// so the prompt can always be answered.
std::vector<std::string> answerTexts() {
    // The group decides the number and order of the rows; the first one is what isFirstChoice()
    // reports.
    const BalloonSelectData::Group& group = BalloonSelectData::getChoiceGroup(YesNoPrompt::kChoiceGroup);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < BalloonSelectData::countChoices(group); ++i)
        texts.emplace_back(group[size_t(i)]);
    if (texts.empty())
        texts = {TextTable::getText(kTextChoiceYes), TextTable::getText(kTextChoiceNo)};
    return texts;
}

void destroyParts(PromptState& state) {
    state.menu.reset();
    state.message.reset();
    state.active = false;
}

} // namespace

// Replaces each "<CR>" with one line feed: "A<CR>B" becomes three characters. An incomplete mark
// at the end, as in "A<CR", is copied as it stands, because substr() just returns a shorter piece
// there.
std::string YesNoPrompt::withLineFeeds(const std::string& text) {
    static constexpr std::string_view kBreak = "<CR>";
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (std::string_view(text).substr(at, kBreak.size()) == kBreak) {
            out += '\n';
            at += kBreak.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

void YesNoPrompt::open(int32_t textId, int32_t flag) {
    std::string text;
    TextTable::copyText(textId, text);
    show(withLineFeeds(text), flag);
}

void YesNoPrompt::show(const std::string& text, int32_t) {
    PromptState& state = promptState();
    // Menu and message are created and destroyed together, so testing one covers both. Showing a
    // new question over an open one reuses them.
    if (state.menu == nullptr) {
        state.menu = std::make_unique<SimpleMenuCtrl>(kMenuKind);
        state.message = std::make_unique<SaveMessageBalloon>();
    }
    state.result = 0;
    state.menu->setItems(answerTexts(), -1, true);
    // The second answer is preselected, so the first has to be chosen on purpose.
    state.menu->setCursor(1);

    // A reused balloon may still be in the middle of the previous question.
    state.message->balloon().setState(Balloon::STATE_IDLE);
    BalloonMessageRecord record;
    record.mode = BALLOON_MODE_CENTER;
    record.textId = BalloonMessageRecord::kInlineTextMark;
    record.text = text;
    state.message->showRecord(record);
    state.message->setPlace(kBalloonX * float(ambrix::getScreenWidth()) / kReferenceWidth,
                            kBalloonY * float(ambrix::getScreenHeight()) / kReferenceHeight);
    // No portrait frame goes with the question.
    state.message->setNoPortraitWait(true);
    state.active = true;
}

// Returns true when the prompt is finished or was not open, and false while it waits for an
// answer.
bool YesNoPrompt::update(float dt) {
    PromptState& state = promptState();
    if (!state.active || state.menu == nullptr)
        return true;
    state.menu->updateInput(dt);
    state.message->checkAdvance();
    state.menu->update(dt);
    state.message->step(dt);
    switch (state.menu->getResult()) {
    case 0:
        // The cursor has to be read before destroyParts() deletes the menu.
        state.result = state.menu->getCursor() == 0 ? kFirstChoiceResult : 0;
        destroyParts(state);
        return true;
    case 1:
        destroyParts(state);
        // A cancel counts as not choosing the first answer, wherever the cursor stood.
        state.result = 0;
        return true;
    default:
        return false;
    }
}

bool YesNoPrompt::isFirstChoice() { return promptState().result == kFirstChoiceResult; }

void YesNoPrompt::render() {
    PromptState& state = promptState();
    // Also protects the accesses below: the parts exist whenever active is set.
    if (!state.active)
        return;
    if (state.menu->isEnabled() && state.menu->getEntryCount() != 0)
        state.menu->draw();
    state.message->draw();
}

// Keeps the result: closing an unanswered prompt leaves the 0 set by show(), so isFirstChoice() is
// false.
void YesNoPrompt::close() { destroyParts(promptState()); }

bool YesNoPrompt::isActive() { return promptState().active; }

// The prompt keeps ownership. The pointer is null before the first show() and after the prompt
// ends, so it should not be held across update() or close().
SimpleMenuCtrl* YesNoPrompt::getMenu() { return promptState().menu.get(); }

SaveMessageBalloon* YesNoPrompt::getMessage() { return promptState().message.get(); }
