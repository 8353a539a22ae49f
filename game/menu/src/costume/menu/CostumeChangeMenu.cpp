// The costume menu.
#include "menu/costume/menu/CostumeChangeMenu.h"

#include "core/gamemode/FrameDevice.h"
#include "ambrix/input/AXPadController.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"
#include "menu/costume/preview/CostumePreview.h"
#include "menu/costume/tables/CostumeData.h"
#include "menu/costume/mode/GameModeCostume.h"
#include "ui/widgets/CommonDialogWindow.h"

namespace {

using Pad = ambrix::AXPadController;

// Runs the costume menu as a chain of modes: opening, rows sliding in, the character list, the
// costume list, a closing question and the closing animation. The character and costume lists
// share one list window and one pad cursor, and m_listMode tells which list they show. The pad
// cursor owns row and scroll position; after each move the window is brought in line with it.
// Order vectors hold table indices and row vectors hold pointers to the matching entries, so one
// position is valid in both. A decided costume is stored at once, not when the menu closes.
int32_t textId(const char* name) { return TextTable::nameToId(name); }

// Positions in the dialog's item list as start builds it, so reordering those items means changing
// these numbers too.
constexpr int32_t kCloseItem = 0;
constexpr int32_t kStayItem = 1;

} // namespace

CostumeChangeMenu::CostumeChangeMenu(GameModeCostume* mode) : m_mode(mode) {}

// Destroys the objects in the reverse of the order in which start creates them.
CostumeChangeMenu::~CostumeChangeMenu() {
    destroyGameObject(m_dialog);
    destroyGameObject(m_cursor);
    destroyGameObject(m_preview);
    destroyGameObject(m_list);
}

void CostumeChangeMenu::start() {
    m_list = createGameObject<CostumeListWindow>();
    m_preview = createGameObject<CostumePreview>();
    if (m_preview != nullptr)
        m_preview->setUp(m_mode != nullptr ? m_mode->getPostEffectManager() : nullptr);

    m_cursor = createGameObject<PadConStrID>();
    if (m_cursor != nullptr) {
        m_cursor->setButtonText(Pad::kOptionDecide, true, textId("STR_MENU_DEFINE_062"));
        m_cursor->setButtonText(Pad::kOptionCancel, true, textId("STR_MENU_DEFINE_063"));
        m_cursor->setButtonText(Pad::kOptionActive, true, -1);
        m_cursor->setButtonText(Pad::kOptionWrapVertical, false, -1);
        m_cursor->setButtonText(Pad::kOptionLeftRightPages, true, -1);
        m_cursor->setPageSize(m_list != nullptr ? m_list->getVisibleRowCount() : kVisibleRows);
    }

    m_dialog = createGameObject<CommonDialogWindow>();
    if (m_dialog != nullptr) {
        const std::vector<int32_t> items = {textId("STR_MENU_DEFINE_070"), textId("STR_MENU_DEFINE_071")};
        m_dialog->setContent(textId("STR_SYSTEM_MESSAGE_122"), items, textId("STR_MENU_DEFINE_061"), false);
        // Places the cursor on staying, so that confirming without moving it does not leave the
        // menu.
        m_dialog->setCursor(kStayItem);
        m_dialog->setInputEnabled(false);
    }

    for (CostumeListEntry& entry : m_characterEntries)
        entry = CostumeListEntry{};
    for (CostumeListEntry& entry : m_costumeEntries)
        entry = CostumeListEntry{};
    fillCharacterEntries();
    fillCostumeEntries();
    m_characterOrder.clear();
    m_characterRows.clear();
    for (int32_t c = 0; c < kCharacterCount; ++c) {
        m_characterOrder.push_back(c);
        // Points into m_characterEntries, so refilling the entries later updates the rows without
        // rebuilding this vector. The entry storage must not move.
        m_characterRows.push_back(&m_characterEntries[c]);
    }
    // Needs m_characterOrder filled, because the current character is looked up through it.
    rebuildCostumeLists();
    showRows(0, 0);
    showCharacter(true);

    // addMode takes no mode number, so the order of these calls must match the kMode constants
    // used with changeMode.
    m_modes.addMode(&CostumeChangeMenu::enterOpening, &CostumeChangeMenu::updateOpening, nullptr);
    m_modes.addMode(&CostumeChangeMenu::enterRowsIn, &CostumeChangeMenu::updateRowsIn, nullptr);
    m_modes.addMode(&CostumeChangeMenu::enterCostumes, &CostumeChangeMenu::updateCostumes, nullptr);
    m_modes.addMode(&CostumeChangeMenu::enterCharacters, &CostumeChangeMenu::updateCharacters, nullptr);
    m_modes.addMode(&CostumeChangeMenu::enterQuestion, &CostumeChangeMenu::updateQuestion, nullptr);
    m_modes.addMode(&CostumeChangeMenu::enterClosing, &CostumeChangeMenu::updateClosing, nullptr);
    m_modes.changeMode(kModeOpening);
}

void CostumeChangeMenu::update(float dt) {
    // Modes go first, so a cursor move made in this update is already applied to the window and
    // preview when they animate below.
    m_modes.update(dt);
    if (m_list != nullptr)
        m_list->animate(dt);
    if (m_dialog != nullptr)
        m_dialog->animate(dt);
    if (m_preview != nullptr)
        m_preview->update(dt);
}

void CostumeChangeMenu::drawBefore() {
    if (m_list != nullptr)
        m_list->draw();
    if (m_preview != nullptr)
        m_preview->render(m_mode != nullptr ? m_mode->getRenderDevice() : getDrawingDevice());
}

// Drawn apart from the window and the preview so that the dialog comes after both.
void CostumeChangeMenu::drawAfter() {
    if (m_dialog != nullptr)
        m_dialog->draw();
}

const std::vector<CostumeListEntry*>& CostumeChangeMenu::getCurrentRows() const {
    return m_listMode == 1 ? m_characterRows : m_costumeRows;
}

// ---- lists ----

void CostumeChangeMenu::fillCharacterEntries() {
    // An index without a table row keeps the entry it had, which is the blank one set by start.
    for (int32_t c = 0; c < kCharacterCount; ++c)
        if (const costume::CostumeCharaRow* row = costume::getCostumeCharaRow(c))
            m_characterEntries[c] = CostumeListEntry{c, row->nameText, costume::hasNewCostume(c)};
}

void CostumeChangeMenu::fillCostumeEntries() {
    for (int32_t i = 0; i < kCostumeCount; ++i)
        if (const costume::CostumeRow* row = costume::getCostumeRow(i))
            m_costumeEntries[i] = CostumeListEntry{i, row->nameText, costume::isCostumeNew(i)};
}

// Rereads names and new flags for the current character's costumes only; the other entries keep
// their values.
void CostumeChangeMenu::refreshCostumeEntriesOfCharacter() {
    const int32_t c = currentCharacter();
    if (c < 0)
        return;
    for (int32_t i = 0; i < kCostumeCount; ++i) {
        const costume::CostumeRow* row = costume::getCostumeRow(i);
        if (row != nullptr && row->owner == c)
            m_costumeEntries[i] = CostumeListEntry{i, row->nameText, costume::isCostumeNew(i)};
    }
}

// Turns the cursor's position in the list into a character index, or -1 if the position is outside
// the order.
int32_t CostumeChangeMenu::currentCharacter() const {
    if (m_characterCursor < 0 || m_characterCursor >= int32_t(m_characterOrder.size()))
        return -1;
    return m_characterOrder[size_t(m_characterCursor)];
}

// Collects the current character's available costumes. Order and rows are rebuilt together so that
// position p means the same costume in both. Without a valid character the old lists stay.
void CostumeChangeMenu::rebuildCostumeLists() {
    const int32_t c = currentCharacter();
    if (c < 0)
        return;
    m_costumeOrder.clear();
    costume::collectAvailableCostumesOf(c, m_costumeOrder);
    m_costumeRows.clear();
    for (int32_t i : m_costumeOrder)
        m_costumeRows.push_back(&m_costumeEntries[i]);
}

void CostumeChangeMenu::showRows(int32_t cursor, int32_t top) {
    const std::vector<CostumeListEntry*>& rows = getCurrentRows();
    if (m_cursor != nullptr) {
        const int32_t count = int32_t(rows.size());
        // The pad cursor is given at least one row even when the list is empty. The decide and
        // move branches of the costume list therefore check for an empty order themselves.
        m_cursor->setRows(count > 1 ? count : 1, textId("STR_MENU_DEFINE_061"));
        m_cursor->setCursor(cursor);
        m_cursor->setScrollTop(top);
    }
    if (m_list != nullptr) {
        // Reads the scroll position back from the pad cursor, so the window follows what the
        // cursor accepted and not what was asked for.
        const int32_t shownTop = m_cursor != nullptr ? m_cursor->getScrollTop() : top;
        m_list->setTop(shownTop);
        m_list->setListFrom(shownTop, rows);
    }
}

void CostumeChangeMenu::enterList(int32_t position) {
    // The cursor lands on the last of the eight visible rows at most.
    showRows(position, position > kVisibleRows - 1 ? position - (kVisibleRows - 1) : 0);
    const int32_t shown = m_cursor != nullptr ? m_cursor->getRow() : position;
    if (m_list != nullptr)
        m_list->moveCursor(shown, false);
    // Remembers where the cursor stands, so the costume list can clear that entry's new mark once
    // the cursor leaves it.
    m_markedPosition = shown;
}

void CostumeChangeMenu::followCursor(bool animateArrows) {
    if (m_list == nullptr || m_cursor == nullptr)
        return;
    // The top has to be set before the rows, and the cursor moved last, because each step reads
    // what the one before it stored.
    m_list->setTop(m_cursor->getScrollTop());
    m_list->setListFrom(m_cursor->getScrollTop(), getCurrentRows());
    m_list->moveCursor(m_cursor->getRow(), animateArrows);
}

void CostumeChangeMenu::clearNewMark(int32_t position) {
    if (position < 0 || position >= int32_t(m_costumeRows.size()))
        return;
    CostumeListEntry* entry = m_costumeRows[size_t(position)];
    // Clears the mark in the entry and in the costume data; a refresh rereads the data and would
    // bring the mark back if only the entry changed.
    entry->isNew = false;
    costume::setCostumeNew(entry->index, false);
}

void CostumeChangeMenu::showCharacter(bool changePreview) {
    const int32_t c = currentCharacter();
    const costume::CostumeCharaRow* row = costume::getCostumeCharaRow(c);
    if (row == nullptr)
        return;
    int32_t selected = costume::getSelection(c);
    // A stored selection outside 0 to kCostumeCount - 1 is replaced by the character's default
    // costume for display; the stored value is not altered.
    if (selected < 0 || selected >= kCostumeCount)
        selected = costume::getDefaultCostume(c);
    if (m_list != nullptr) {
        m_list->setCharacterName(row->nameText);
        if (const costume::CostumeRow* worn = costume::getCostumeRow(selected))
            m_list->setCostumeName(worn->nameText);
    }
    // The preview gets both numbers: charaId from the table row and c, the index of that row.
    if (changePreview && m_preview != nullptr)
        m_preview->showCharacter(row->charaId, c, selected);
}

void CostumeChangeMenu::showCostume(bool changePreview) {
    if (m_costumeCursor < 0 || m_costumeCursor >= int32_t(m_costumeOrder.size()))
        return;
    const int32_t i = m_costumeOrder[size_t(m_costumeCursor)];
    if (const costume::CostumeRow* shown = costume::getCostumeRow(i); shown != nullptr && m_list != nullptr)
        m_list->setCostumeName(shown->nameText);
    if (changePreview && m_preview != nullptr)
        m_preview->showCostume(i);
}

// Stores the costume at the decided position for the current character. Leaving the list with
// cancel afterwards does not undo it.
void CostumeChangeMenu::commitCostume() {
    const int32_t c = currentCharacter();
    if (c < 0 || m_costumeCursor < 0 || m_costumeCursor >= int32_t(m_costumeOrder.size()))
        return;
    const int32_t i = m_costumeOrder[size_t(m_costumeCursor)];
    if (costume::getCostumeRow(i) != nullptr)
        costume::setSelection(c, i);
}

void CostumeChangeMenu::stepModelVariant(bool reset) {
    // Toggles between 0 and 1, or goes back to 0 on reset, as happens when another character or
    // costume is chosen.
    m_modelVariant = reset ? 0 : (m_modelVariant == 0 ? 1 : 0);
    if (m_preview != nullptr)
        m_preview->setModelVariant(m_modelVariant);
}

// ---- modes ----

void CostumeChangeMenu::enterOpening() {
    if (m_list != nullptr)
        m_list->open();
}

int32_t CostumeChangeMenu::updateOpening(float) {
    // Without a list window there is no animation to wait for, so the mode moves on at once; the
    // other animation modes do the same.
    if (m_list == nullptr || m_list->isOpenFinished()) {
        if (m_list != nullptr)
            m_list->playBackgroundLoop();
        m_modes.changeMode(kModeRowsIn);
    }
    return 0;
}

void CostumeChangeMenu::enterRowsIn() {
    if (m_list != nullptr)
        m_list->playSlotsIn();
}

int32_t CostumeChangeMenu::updateRowsIn(float) {
    if (m_list == nullptr || m_list->areSlotsInFinished())
        m_modes.changeMode(kModeCharacters);
    return 0;
}

void CostumeChangeMenu::enterCharacters() {
    m_listMode = 1;
    // Refilled on each entry, since new marks may have been cleared in the costume list in the
    // meantime.
    fillCharacterEntries();
    enterList(m_characterCursor);
    if (m_list != nullptr)
        m_list->playEditCharIn();
}

int32_t CostumeChangeMenu::updateCharacters(float dt) {
    if (m_preview != nullptr)
        m_preview->handleInput(dt);
    if (m_cursor == nullptr)
        return 0;
    switch (m_cursor->update(dt)) {
    case Pad::kResultDecide: {
        const int32_t old = m_characterCursor;
        m_characterCursor = m_cursor->getRow();
        // Deciding on the same character again keeps the model variant and the preview as they
        // are, and only refreshes the names on the way to the costume list.
        const bool changed = m_characterCursor != old;
        if (changed)
            stepModelVariant(true);
        showCharacter(changed);
        if (m_list != nullptr)
            m_list->playEditCharOut();
        m_modes.changeMode(kModeCostumes);
        break;
    }
    case Pad::kResultCancel:
        m_modes.changeMode(kModeQuestion);
        break;
    case Pad::kResultMoved:
        // Taken over before the window is updated; character rows have no mark cleared when the
        // cursor leaves them.
        m_markedPosition = m_cursor->getRow();
        followCursor(true);
        break;
    default:
        break;
    }
    return 0;
}

void CostumeChangeMenu::enterCostumes() {
    m_listMode = 0;
    refreshCostumeEntriesOfCharacter();
    rebuildCostumeLists();
    // Starts on the worn costume. With order 4, 7, 9 and selection 9 the position becomes 2; a
    // selection that is not in the order leaves it at 0.
    m_costumeCursor = 0;
    const int32_t selected = costume::getSelection(currentCharacter());
    for (size_t p = 0; p < m_costumeOrder.size(); ++p)
        if (m_costumeOrder[p] == selected) {
            m_costumeCursor = int32_t(p);
            break;
        }
    enterList(m_costumeCursor);
    if (m_list != nullptr)
        m_list->playEditCostumeIn();
}

int32_t CostumeChangeMenu::updateCostumes(float dt) {
    if (m_preview != nullptr)
        m_preview->handleInput(dt);
    if (checkPadButton(kVariantButton, 1, textId("STR_MENU_DEFINE_108"))) {
        SoundUtil::playSe(kSeClick);
        // The variant is set before the model is rebuilt, so that the rebuild can use it. The
        // return then skips the pad cursor for this update.
        stepModelVariant(false);
        if (m_preview != nullptr)
            m_preview->rebuildModel();
        return 0;
    }
    if (m_cursor == nullptr)
        return 0;
    switch (m_cursor->update(dt)) {
    case Pad::kResultDecide: {
        // An empty costume order has nothing to decide.
        if (m_costumeOrder.empty())
            break;
        const int32_t old = m_costumeCursor;
        m_costumeCursor = m_cursor->getRow();
        const bool changed = m_costumeCursor != old;
        if (changed)
            stepModelVariant(true);
        // Stored even when the position is unchanged; only the preview is spared the reload.
        commitCostume();
        showCostume(changed);
        break;
    }
    case Pad::kResultCancel:
        // Cancel also counts as leaving the entry, so its mark is cleared before the character
        // list recomputes its own.
        clearNewMark(m_markedPosition);
        if (m_list != nullptr)
            m_list->playEditCostumeOut();
        m_modes.changeMode(kModeCharacters);
        break;
    case Pad::kResultMoved:
        if (m_costumeOrder.empty())
            break;
        // m_markedPosition still names the entry being left. It may only move on after the mark is
        // cleared, or the wrong costume would lose it.
        clearNewMark(m_markedPosition);
        refreshCostumeEntriesOfCharacter();
        rebuildCostumeLists();
        m_markedPosition = m_cursor->getRow();
        followCursor(true);
        break;
    default:
        break;
    }
    return 0;
}

void CostumeChangeMenu::enterQuestion() {
    if (m_dialog == nullptr)
        return;
    m_dialog->open();
    m_dialog->setInputEnabled(true);
}

int32_t CostumeChangeMenu::updateQuestion(float dt) {
    if (m_dialog == nullptr) {
        m_modes.changeMode(kModeClosing);
        return 0;
    }
    // No input is taken while the dialog is still animating.
    if (m_dialog->isAnimating())
        return 0;
    // Drops an earlier answer first, so the result read below comes from this update's input.
    m_dialog->clearResult();
    m_dialog->updateInput(dt);
    const int32_t result = m_dialog->getResult();
    if (result != Pad::kResultDecide && result != Pad::kResultCancel)
        return 0;
    // Closing keeps the dialog on screen under the window's close animations.
    if (result == Pad::kResultDecide && m_dialog->getCursor() == kCloseItem) {
        m_modes.changeMode(kModeClosing);
        return 0;
    }
    // Cancel, or deciding on the stay item, ends up here and returns to the list that m_listMode
    // names.
    m_dialog->close();
    m_modes.changeMode(m_listMode == 1 ? kModeCharacters : kModeCostumes);
    return 0;
}

void CostumeChangeMenu::enterClosing() {
    if (m_list != nullptr)
        m_list->close();
}

int32_t CostumeChangeMenu::updateClosing(float) {
    // Only sets the flag; the menu does not destroy itself.
    if (m_list == nullptr || m_list->isCloseFinished())
        m_finished = true;
    return 0;
}
