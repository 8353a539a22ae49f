// The field's Yes/No question.
#include "field/facility/FMStateSelectAlternative.h"

#include <string>
#include <vector>

#include "core/dialog/SystemMessage.h"
#include "data/text/TextTable.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayer.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/battle/FMBattleStart.h"
#include "ui/widgets/CommonDialogWindow.h"

namespace {

// Asks a two-choice question in a dialog window over the running field and writes the answer
// through the caller's pointer. The constructor takes the texts and options, initialize fills the
// window, and the runner then goes through opening, input and closing. The state is done only when
// the closing animation has ended, though the answer is written earlier, as soon as the choice is
// made.
constexpr int32_t kDialogDecided = 0;
constexpr int32_t kDialogCancelled = 1;

void holdFieldEnemies(bool hold) {
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(hold);
}

} // namespace

// A text id of -1 picks the default Yes or No text. The answer pointer is kept, not owned, so a
// non-null one must stay valid until the choice is made.
FMStateSelectAlternative::FMStateSelectAlternative(bool* answer, int32_t messageNo, int32_t yesTextId,
                                                   int32_t noTextId, bool stopPlayer, bool holdEnemies)
    : m_runner(std::make_unique<UtilMode<FMStateSelectAlternative>>(this)),
      m_window(std::make_unique<CommonDialogWindow>()), m_answer(answer), m_messageNo(messageNo),
      m_yesTextId(yesTextId == -1 ? kYesTextId : yesTextId), m_noTextId(noTextId == -1 ? kNoTextId : noTextId),
      m_stopPlayer(stopPlayer), m_holdEnemies(holdEnemies) {
    using S = FMStateSelectAlternative;
    // The modes are added in the order open, input, close, which has to agree with the MODE_
    // constants passed to changeMode.
    m_runner->addMode(&S::enterOpen, &S::updateOpen, nullptr);
    m_runner->addMode(&S::enterInput, &S::updateInput, nullptr);
    m_runner->addMode(nullptr, &S::updateClose, nullptr);
    m_runner->setHooks(nullptr, nullptr, nullptr, &S::draw);
    // The hold begins with construction, not with initialize, so the destructor's release matches
    // it even if the state is never started.
    if (m_holdEnemies)
        holdFieldEnemies(true);
}

FMStateSelectAlternative::~FMStateSelectAlternative() {
    if (m_holdEnemies)
        holdFieldEnemies(false);
}

void FMStateSelectAlternative::initialize() {
    std::vector<std::string> items;
    // Yes goes in first and therefore has cursor index 0, the index updateInput tests for.
    for (const int32_t id : {m_yesTextId, m_noTextId}) {
        std::string text;
        TextTable::copyText(id, text);
        items.push_back(text);
    }
    if (m_stopPlayer)
        if (auto* player = dynamic_cast<FMPlayer*>(FMGlobal::getPlayer()))
            player->stopAndSetMotion(0, -1, 0.9f, true, false);
    setStateId(FM_STATE_SELECT_ALTERNATIVE);
    // A message number outside the table asks an empty question.
    std::string question;
    if (const SystemMessage* messages = SystemMessage::getInstance())
        if (const SystemMessage::Entry* entry = messages->getEntry(m_messageNo))
            TextTable::copyText(entry->textId, question);
    m_window->setContent(question, items, kCaptionTextId, true);
    // The cursor starts on the second item, so confirming without moving it answers No.
    m_window->setCursor(1);
    m_runner->changeMode(MODE_OPEN);
    requestFieldRepeat();
}

bool FMStateSelectAlternative::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    m_window->animate(dt);
    return true;
}

bool FMStateSelectAlternative::render() {
    m_runner->draw();
    return true;
}

void FMStateSelectAlternative::draw() {
    // The window lies above the field and its notices and below the screen layouts and the
    // contrast: it joins the layouts the world's 2D pass draws this frame.
    FMWorld* world = FMWorld::getInstance();
    if (world != nullptr)
        world->renderHud();
    m_window->draw();
    if (world != nullptr) {
        world->render2D();
        world->renderOverlay();
    }
}

void FMStateSelectAlternative::enterOpen() { m_window->open(); }

int32_t FMStateSelectAlternative::updateOpen(float) {
    if (!m_window->isAnimating())
        m_runner->changeMode(MODE_INPUT);
    return 0;
}

void FMStateSelectAlternative::enterInput() { m_window->setInputEnabled(true); }

int32_t FMStateSelectAlternative::updateInput(float dt) {
    m_window->updateInput(dt);
    const int32_t result = m_window->getResult();
    if (result != kDialogDecided && result != kDialogCancelled)
        return 0;
    // Only a confirmed first item counts as Yes: decided at cursor 0 gives true, decided at cursor
    // 1 gives false, and cancelling gives false even with the cursor on 0.
    const bool yes = result == kDialogDecided && m_window->getCursor() == 0;
    if (m_answer != nullptr)
        *m_answer = yes;
    m_window->setInputEnabled(false);
    m_window->close();
    m_runner->changeMode(MODE_CLOSE);
    return 0;
}

int32_t FMStateSelectAlternative::updateClose(float) {
    if (!m_window->isAnimating())
        setDone(true);
    return 0;
}
