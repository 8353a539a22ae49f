// The exit question of the support equipment screen.
#include "menu/support/SupportEquipExit.h"

#include <string>
#include <vector>

#include "ambrix/input/AXPadController.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/dialog/SystemMessage.h"
#include "data/text/TextTable.h"
#include "ui/widgets/CommonDialogWindow.h"

namespace {

// Asks the player in a dialog whether to leave, and reports the answer through a byte owned by the
// caller. The three modes run in the order of this enum: the dialog opens, takes input, then
// closes. Per-frame update() calls drive them; updateChoosing writes 1 for leave or 0 for stay
// before the closing mode starts, and m_finished is set once the closing animation has ended.
// Without a dialog object the modes still run through and the answer is 0.
enum : int32_t { kOpening, kChoosing, kClosing };

// The message text of a system message; empty when the table or the entry is missing.
std::string systemMessageText(int32_t n) {
    const SystemMessage* table = SystemMessage::getInstance();
    const SystemMessage::Entry* entry = table != nullptr ? table->getEntry(n) : nullptr;
    std::string text;
    if (entry != nullptr && entry->textId != -1 && entry->textId != 0)
        TextTable::copyText(entry->textId, text);
    return text;
}

std::string menuText(const char* name) {
    std::string text;
    TextTable::copyText(TextTable::nameToId(name), text);
    return text;
}

} // namespace

SupportEquipExit::SupportEquipExit(int32_t messageNumber, uint8_t* result) : m_result(result) {
    m_dialog = createGameObject<CommonDialogWindow>();
    if (m_dialog != nullptr) {
        const std::vector<std::string> items = {menuText("STR_MENU_DEFINE_070"),
                                                menuText("STR_MENU_DEFINE_071")};
        m_dialog->setContent(systemMessageText(messageNumber), items,
                             TextTable::nameToId("STR_MENU_DEFINE_061"), false);
        // The cursor starts on the stay item, so a hasty confirm does not leave the screen.
        m_dialog->setCursor(kStayItem);
    }
    // Modes carry no number of their own here: the order of these calls must match kOpening,
    // kChoosing, kClosing.
    m_modes.addMode(&SupportEquipExit::enterOpening, &SupportEquipExit::updateOpening, nullptr);
    m_modes.addMode(&SupportEquipExit::enterChoosing, &SupportEquipExit::updateChoosing, nullptr);
    m_modes.addMode(&SupportEquipExit::enterClosing, &SupportEquipExit::updateClosing, nullptr);
    m_modes.changeMode(kOpening);
}

SupportEquipExit::~SupportEquipExit() {
    destroyGameObject(m_dialog);
}

void SupportEquipExit::update(float dt) {
    m_modes.update(dt);
    if (m_dialog != nullptr)
        m_dialog->animate(dt);
}

void SupportEquipExit::draw() {
    if (m_dialog != nullptr)
        m_dialog->draw();
}

void SupportEquipExit::enterOpening() {
    if (m_dialog != nullptr)
        m_dialog->open();
}

int32_t SupportEquipExit::updateOpening(float) {
    // Input stays off until the opening animation has ended; a missing dialog has nothing to wait
    // for.
    if (m_dialog == nullptr || !m_dialog->isAnimating())
        m_modes.changeMode(kChoosing);
    return 0;
}

void SupportEquipExit::enterChoosing() {
    if (m_dialog != nullptr)
        m_dialog->setInputEnabled(true);
}

int32_t SupportEquipExit::updateChoosing(float dt) {
    // Without a dialog there is nobody to ask: the answer is to stay.
    int32_t state = ambrix::AXPadController::kResultCancel;
    if (m_dialog != nullptr) {
        m_dialog->updateInput(dt);
        state = m_dialog->getResult();
    }
    // The dialog can be used unchecked in this branch: without one, state is still the cancel
    // preset above. Any result other than decide or cancel leaves the mode running and *m_result
    // untouched.
    if (state == ambrix::AXPadController::kResultDecide)
        *m_result = m_dialog->getCursor() == kLeaveItem ? 1 : 0;
    else if (state == ambrix::AXPadController::kResultCancel)
        *m_result = 0;
    else
        return 0;
    if (m_dialog != nullptr) {
        m_dialog->setInputEnabled(false);
        m_dialog->close();
    }
    m_modes.changeMode(kClosing);
    return 0;
}

void SupportEquipExit::enterClosing() {}

int32_t SupportEquipExit::updateClosing(float) {
    // The owner may destroy this object once m_finished is set, so the flag waits for the closing
    // animation.
    if (m_dialog == nullptr || !m_dialog->isAnimating())
        m_finished = true;
    return 0;
}
