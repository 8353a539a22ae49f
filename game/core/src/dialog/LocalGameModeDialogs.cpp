// The message, selection and yes/no dialogs.
#include "core/dialog/LocalGameModeDialogs.h"

#include "core/dialog/MenuChoices.h"
#include "core/dialog/SystemMessage.h"

// ---- message balloon ----

void LocalGameModeCommonBalloon::init() {
    // The old balloon goes first, so a repeated init starts with an empty one and earlier messages
    // are lost.
    term();
    m_pBalloon = std::make_unique<Balloon>();
    m_pBalloon->reset(false);
}

void LocalGameModeCommonBalloon::term() { m_pBalloon.reset(); }

bool LocalGameModeCommonBalloon::animate(float) {
    // There is no balloon before init or after term; the frame methods then do nothing and still
    // return true.
    if (m_pBalloon != nullptr)
        m_pBalloon->checkAdvance();
    return true;
}

bool LocalGameModeCommonBalloon::update(float dt) {
    if (m_pBalloon != nullptr)
        m_pBalloon->update(dt);
    return true;
}

bool LocalGameModeCommonBalloon::draw() {
    if (m_pBalloon != nullptr)
        m_pBalloon->draw();
    return true;
}

LocalGameModeBase* LocalGameModeCommonBalloon::getNextMode() {
    // The dialog holds its place while the balloon is in any state but idle. An idle or absent
    // balloon finishes it, and the base class then names the next mode.
    if (m_pBalloon != nullptr && m_pBalloon->getState() != Balloon::STATE_IDLE)
        return nullptr;
    finish();
    return LocalGameModeBase::getNextMode();
}

void LocalGameModeCommonBalloon::setMessages(const std::vector<BalloonMessageRecord>& list) {
    // Messages set before init are dropped, as there is no balloon to hold them.
    if (m_pBalloon == nullptr)
        return;
    m_pBalloon->setMessages(list);
    // The range includes its last index: three records give 0 to 2, and a single one gives 0 to 0,
    // as in setMessage.
    m_pBalloon->setMessageRange(0, int32_t(list.size()) - 1);
    m_pBalloon->showMessage(0, true);
    m_pBalloon->setMessageBase(0);
}

void LocalGameModeCommonBalloon::setMessage(const BalloonMessageRecord& record) {
    if (m_pBalloon == nullptr)
        return;
    m_pBalloon->addMessage(record, true);
    m_pBalloon->setMessageRange(0, 0);
    m_pBalloon->showMessage(0, true);
    m_pBalloon->setMessageBase(0);
}

void LocalGameModeCommonBalloon::showSystemMessage(int32_t index) {
    init();
    BalloonMessageRecord record;
    // An index outside the table gives no record, and the fresh balloon from init stays without a
    // message.
    if (SystemMessage::getInstance()->makeDialogMessage(record, index))
        setMessage(record);
}

// ---- selection list ----

void LocalGameModeCommonBalloonSelect::init() {
    m_pMenu = std::make_unique<SimpleMenuCtrl>(0);
    m_pMenu->reset();
}

void LocalGameModeCommonBalloonSelect::term() { m_pMenu.reset(); }

bool LocalGameModeCommonBalloonSelect::animate(float dt) {
    if (m_pMenu != nullptr)
        m_pMenu->updateInput(dt);
    return true;
}

bool LocalGameModeCommonBalloonSelect::update(float dt) {
    if (m_pMenu == nullptr)
        return true;
    // The menu is updated before its result is read, so the callbacks act on this frame's result.
    // A move is reported as well as a decision or cancel.
    m_pMenu->update(dt);
    switch (m_pMenu->getResult()) {
    case kMenuDecided:
        onDecide(m_pMenu->getValue());
        break;
    case kMenuCancelled:
        onCancel();
        break;
    case kMenuMoved:
        onCursorMoved(m_pMenu->getValue());
        break;
    default:
        break;
    }
    return true;
}

bool LocalGameModeCommonBalloonSelect::draw() {
    if (m_pMenu != nullptr)
        m_pMenu->draw();
    return true;
}

void LocalGameModeCommonBalloonSelect::setItemsByTextId(const int32_t* ids, int32_t titleTextId) {
    if (m_pMenu != nullptr)
        m_pMenu->setItems(ids, titleTextId, true);
}

void LocalGameModeCommonBalloonSelect::setItemsByString(const char* const* texts, const char* title) {
    if (m_pMenu != nullptr)
    {
        std::vector<std::string> rows;
        // The array ends at a null pointer. A null array gives a list with no rows but still sets
        // the title.
        for (; texts != nullptr && *texts != nullptr; ++texts)
            rows.emplace_back(*texts);
        m_pMenu->setItems(rows, title, true);
    }
}

// ---- yes/no under a message ----

void LocalGameModeCommonYesNoSelectMessage::init() {
    // The balloon has to exist first, because createChoiceMenu changes its advance mode.
    LocalGameModeCommonBalloon::init();
    createChoiceMenu();
}

void LocalGameModeCommonYesNoSelectMessage::createChoiceMenu() {
    m_pMenu = std::make_unique<SimpleMenuCtrl>(2);
    m_pMenu->reset();
    if (m_pBalloon != nullptr)
        m_pBalloon->setAdvanceMode(0);
    setYesNoChoices(*m_pMenu, kTextHeading);
    m_pMenu->setCancelEnabled(true, kTextCancel);
}

void LocalGameModeCommonYesNoSelectMessage::term() {
    m_pMenu.reset();
    m_pBalloon.reset();
}

bool LocalGameModeCommonYesNoSelectMessage::animate(float dt) {
    if (m_pBalloon != nullptr)
        m_pBalloon->checkAdvance();
    if (m_pMenu != nullptr)
        m_pMenu->updateInput(dt);
    return true;
}

bool LocalGameModeCommonYesNoSelectMessage::update(float dt) {
    if (m_pBalloon != nullptr)
        m_pBalloon->update(dt);
    if (m_pMenu == nullptr)
        return true;
    m_pMenu->update(dt);
    const int32_t result = m_pMenu->getResult();
    // A decision and a cancel both run on into the closing steps below; other results leave the
    // dialog open.
    if (result == kMenuDecided)
        onDecide(m_pMenu->getValue());
    else if (result == kMenuCancelled)
        onCancel();
    else
        return true;
    // LocalGameModeCommonBalloon::getNextMode waits for the idle state, so setting it here lets
    // the dialog end after an answer.
    if (m_pBalloon != nullptr)
        m_pBalloon->setState(Balloon::STATE_IDLE);
    m_pMenu->fadeOut();
    return true;
}

bool LocalGameModeCommonYesNoSelectMessage::draw() {
    if (m_pBalloon != nullptr)
        m_pBalloon->draw();
    // The menu is drawn after the balloon, so it lies on top where they overlap.
    if (m_pMenu != nullptr)
        m_pMenu->draw();
    return true;
}

void LocalGameModeCommonYesNoSelectMessage::showSystemMessageWithChoice(int32_t index) {
    // This call replaces the balloon through init, so the menu is built again afterwards and the
    // new balloon gets advance mode 0.
    showSystemMessage(index);
    createChoiceMenu();
}

void LocalGameModeCommonYesNoSelectMessage::selectSecondChoice() {
    // With the rows of setYesNoChoices, row 0 is yes and row 1 is no.
    if (m_pMenu != nullptr)
        m_pMenu->setCursor(1);
}
