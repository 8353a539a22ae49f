// The file screen: slot list, confirmation, and the file read or write.
#include "core/savescreen/StdSaveLoad.h"

#include <algorithm>
#include <cstring>

#include "ambrix/core/GraphicsSettings.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/dialog/MenuChoices.h"
#include "core/savescreen/SaveMessageBalloon.h"
#include "data/files/ByteBuffer.h"
#include "data/text/TextTable.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveFileIo.h"
#include "save/saveload/SaveFiles.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/saveload/SaveScreenRequest.h"
#include "ui/overlays/NowLoadingIcon.h"
#include "ui/widgets/SimpleMenuCtrl.h"

namespace {

// Lets the player pick a save slot, confirm, and then reads or writes the game file. A screen
// request is packed into mode data, from which the manager creates StdSaveLoad; start() picks the
// load or save mode. Both share the list, the confirmation and the row data made by
// buildEntries(). The outcome goes to the caller through saveRequestFlags(), and update() removes
// the screen once its machine has no current mode.
IGameMode* createStdSaveLoad(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    auto* buffer = reinterpret_cast<ByteBuffer*>(static_cast<intptr_t>(data.m_stdSaveLoadArgs[0]));
    return createGameObject<StdSaveLoad>(&manager, data.m_stdSaveLoadFlag, buffer);
}

// The save-data manager's request for the screen: pushed on the main layer, or added on the top
// layer for the clear-save path.
bool requestScreen(GameModeManager& manager, const SaveScreenRequest& request) {
    GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_STDSAVELOAD);
    // The mode's flag means load, the request's means save, hence the inversion.
    data.m_stdSaveLoadFlag = !request.save;
    // The buffer travels as an integer and createStdSaveLoad() casts it back. Only the address is
    // passed, so the buffer has to outlive the screen.
    data.m_stdSaveLoadArgs[0] = static_cast<int64_t>(reinterpret_cast<intptr_t>(request.gameBuffer));
    if (request.topLayerWithLoadingIcon) {
        // The screen opens over a loading screen: its indicator shows the icon alone.
        NowLoadingIcon::setMode(NowLoadingIcon::kModeIconOnly);
        manager.requestAdd(2, data);
    }
    else
        manager.requestPush(0, data);
    return true;
}

// Layout coordinates become screen pixels by proportion: half of kLayoutWidth lands on half the
// screen width, whatever the resolution.
float scaledX(float x) { return x * float(ambrix::getScreenWidth()) / StdSaveLoad::kLayoutWidth; }
float scaledY(float y) { return y * float(ambrix::getScreenHeight()) / StdSaveLoad::kLayoutHeight; }

} // namespace

// Needed before the first request: it registers both the creator for this mode type and the
// function that asks for the mode.
void StdSaveLoad::install() {
    registerGameModeCreator(GAME_MODE_TYPE_STDSAVELOAD, &createStdSaveLoad);
    setSaveScreenRequester(&requestScreen);
}

StdSaveLoad::StdSaveLoad(GameModeManager* manager, bool load, ByteBuffer* buffer)
    : GameModeBase(manager, GAME_MODE_TYPE_STDSAVELOAD), m_load(load), m_buffer(buffer) {}

StdSaveLoad::~StdSaveLoad() = default;

void StdSaveLoad::start() {
    m_machine = std::make_unique<UtilMode<StdSaveLoad>>(this);
    m_machine->addMode(&StdSaveLoad::enterLoad, &StdSaveLoad::updateLoad, nullptr);
    m_machine->addMode(&StdSaveLoad::enterSave, &StdSaveLoad::updateSave, nullptr);
    // The two modes above are registered in the order of MODE_LOAD and MODE_SAVE.
    m_machine->changeMode(m_load ? MODE_LOAD : MODE_SAVE);
    m_confirmMenu = std::make_unique<SimpleMenuCtrl>(2);
    m_confirmMessage = std::make_unique<SaveMessageBalloon>();
    m_heading = std::make_unique<SaveMessageBalloon>();
    BalloonMessageRecord record;
    fillMessageRecord(record, TextTable::getText(m_load ? kTextHeadingLoad : kTextHeadingSave));
    m_heading->showRecord(record);
    m_heading->balloon().setAdvanceMode(0); // stays while the screen is up
    m_heading->setPlace(std::nullopt, scaledY(kHeadingY));
}

bool StdSaveLoad::update(float dt) {
    if (m_ended)
        return true;
    m_heading->step(dt);
    m_machine->update(dt);
    if (m_machine->currentMode() == -1) {
        // Set before the removal is requested, so later updates return at the top and do not ask
        // for it twice.
        m_ended = true;
        if (saveRequestFlags().gameFileRead != 0)
            NowLoadingIcon::setMode(1);
        // Mirrors requestScreen(): a screen added on layer 2 is removed by type, a pushed one is
        // popped.
        if (getLayer() == 2)
            removeModeOfType(2, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_STDSAVELOAD));
        else
            popMode(getLayer());
    }
    return true;
}

bool StdSaveLoad::render() {
    if (m_heading != nullptr)
        m_heading->draw();
    if (m_list != nullptr)
        m_list->draw();
    if (m_detail != nullptr)
        m_detail->draw();
    // Drawn last, so the question lies over the list and the detail text.
    if (m_confirmOpen) {
        m_confirmMenu->draw();
        m_confirmMessage->draw();
    }
    return true;
}

// Fills four parallel vectors in which one index is one list row; they must grow together, since
// the cursor indexes them all. When saving, the lowest free slot comes first as a new entry. With
// slots 0 and 2 in use, row 0 is slot 1, and the two files follow, newest first.
void StdSaveLoad::buildEntries(bool save) {
    m_slots.clear();
    m_stamps.clear();
    m_captions.clear();
    m_details.clear();
    if (save) {
        for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
            if (!saveFileExists(getGameDataPath(slot))) {
                m_slots.push_back(slot);
                // Records that the slot was empty when listed; completeSave() hands this stamp to
                // the write, which goes ahead only if the slot is unchanged.
                m_stamps.push_back(stampGameSlot(slot));
                m_captions.emplace_back(kNewEntryText);
                m_details.emplace_back(kNewEntryText);
                break;
            }
        }
    }
    std::vector<std::pair<SaveSlotEntry, SaveFileStamp>> files;
    // Runs downwards because the sort is stable: of two files with equal save times, the higher
    // slot is listed first.
    for (int32_t slot = kSaveSlotCount - 1; slot >= 0; --slot) {
        const std::u16string path = getGameDataPath(slot);
        if (saveFileExists(path)) {
            // Stamped before the file is read. A change during the read then differs from the
            // stamp, instead of being taken for the state the player saw.
            const SaveFileStamp stamp = stampSaveFile(path);
            files.emplace_back(readSlotInfo(path, slot), stamp);
        }
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const auto& a, const auto& b) { return a.first.saveTime > b.first.saveTime; });
    for (const auto& [entry, stamp] : files) {
        m_slots.push_back(entry.slot);
        m_stamps.push_back(stamp);
        m_captions.push_back(entry.caption);
        m_details.push_back(entry.detail);
    }
    // Has to be read before the old list is dropped; it keeps the player's row when the list is
    // rebuilt after a failed save.
    const int32_t keepCursor = m_list != nullptr ? m_list->getCursor() : 0;
    m_list.reset();
    m_detail.reset();
    // No row matches -1, so stepDetail() fills the new balloon on its next call.
    m_detailRow = -1;
    if (m_slots.empty())
        return;
    m_list = std::make_unique<SimpleMenuCtrl>(3);
    m_list->setItems(m_captions, nullptr, true);
    m_list->setRows(kVisibleRows);
    m_list->setCursor(keepCursor);
    m_detail = std::make_unique<SaveMessageBalloon>();
}

void StdSaveLoad::fillMessageRecord(BalloonMessageRecord& record, const std::string& text) {
    record = BalloonMessageRecord();
    record.mode = 9;
    record.textId = BalloonMessageRecord::kInlineTextMark;
    record.text = text;
}

void StdSaveLoad::stepDetail(float dt) {
    if (m_detail == nullptr || m_list == nullptr)
        return;
    const int32_t row = m_list->getCursor();
    // The record is shown again only when the row changes; otherwise the message would restart
    // every frame.
    if (row != m_detailRow && row >= 0 && size_t(row) < m_details.size()) {
        BalloonMessageRecord record;
        fillMessageRecord(record, m_details[size_t(row)]);
        m_detail->showRecord(record);
        m_detail->balloon().setAdvanceMode(0); // stays until the cursor moves on
        m_detail->setPlace(scaledX(kDetailX), scaledY(kDetailY));
        m_detailRow = row;
    }
    m_detail->step(dt);
}

void StdSaveLoad::openConfirm(int32_t kind) {
    // Indexed by kind, so the order has to follow the CONFIRM_ values. The two save-failure kinds
    // use fixed texts and never reach this table.
    static constexpr int32_t kTextOfKind[] = {kTextConfirmLoad, kTextConfirmSave, kTextNoSaveData};
    const bool withChoice = kind == CONFIRM_LOAD || kind == CONFIRM_SAVE;
    m_confirmMenu->reset();
    m_confirmMenu->setEnabled(true);
    if (withChoice) {
        setYesNoChoiceGroup(*m_confirmMenu, -1);
        // Starts on the second answer, so that pressing decide at once does not load or overwrite
        // anything.
        m_confirmMenu->setCursor(1);
    } else {
        // A message alone: the rows of an earlier question must not be drawn under it.
        m_confirmMenu->clearItems();
    }
    BalloonMessageRecord record;
    fillMessageRecord(record, kind == CONFIRM_SAVE_FAILED    ? std::string(kSaveFailedText)
                              : kind == CONFIRM_SLOT_CHANGED ? std::string(kSlotChangedText)
                                                             : std::string(TextTable::getText(kTextOfKind[kind])));
    m_confirmMessage->showRecord(record);
    // Lets the balloon's step() go from state 0 straight to 3, the state updateList() waits for.
    m_confirmMessage->setNoPortraitWait(true);
    // A question stays up until the menu is answered; a message alone is advanced by the player.
    m_confirmMessage->balloon().setAdvanceMode(withChoice ? 0 : 1);
    m_confirmMessage->setPlace(std::nullopt, scaledY(kConfirmY));
    m_confirmOpen = true;
    m_confirmKind = kind;
    if (m_list != nullptr)
        m_list->setEnabled(false);
}

void StdSaveLoad::closeConfirm() {
    m_confirmOpen = false;
    m_confirmKind = -1;
    m_confirmMenu->reset();
    m_confirmMenu->setEnabled(false);
    if (m_list != nullptr)
        m_list->setEnabled(true);
}

void StdSaveLoad::stepConfirm(float dt) {
    // The menu has no rows for a message alone, so it gets input only for the two questions.
    if (m_confirmKind == CONFIRM_LOAD || m_confirmKind == CONFIRM_SAVE) {
        m_confirmMenu->updateInput(dt);
        m_confirmMenu->update(dt);
    }
    m_confirmMessage->checkAdvance();
    m_confirmMessage->step(dt);
}

// Returns 0 to keep the screen running, 1 when a load or save has been carried out, and 2 when it
// ends as cancelled. List and confirmation take turns: while a confirmation is open, the list gets
// no input.
int32_t StdSaveLoad::updateList(float dt, bool save) {
    SaveRequestFlags& flags = saveRequestFlags();
    if (m_slots.empty()) {
        // Only a load finds nothing: say so, then end as cancelled.
        if (!m_confirmOpen) {
            openConfirm(CONFIRM_NO_DATA);
            return 0;
        }
        // The message finished at an earlier step: its last frame has been shown.
        if (m_confirmMessage->getState() == 3) {
            flags.loadCancelled = 1;
            return 2;
        }
        stepConfirm(dt);
        return 0;
    }
    if (m_confirmOpen) {
        stepConfirm(dt);
    } else {
        stepDetail(dt);
        m_list->updateInput(dt);
        m_list->update(dt);
        const int32_t result = m_list->getResult();
        if (result == kMenuDecided) {
            openConfirm(save ? CONFIRM_SAVE : CONFIRM_LOAD);
        } else if (result == kMenuCancelled) {
            if (save)
                flags.saveCancelled = 1;
            else
                flags.loadCancelled = 1;
            return 2;
        }
        // Also taken when a question has just been opened, so its answer is looked at no earlier
        // than the next update.
        return 0;
    }
    if (m_confirmKind == CONFIRM_SAVE_FAILED || m_confirmKind == CONFIRM_SLOT_CHANGED) {
        if (m_confirmMessage->getState() == 3)
            closeConfirm();
        return 0;
    }
    const int32_t answer = m_confirmMenu->getResult();
    // Row 0 is yes. Any other decision, or a cancel, only closes the question and returns to the
    // list.
    if (answer == kMenuDecided && m_confirmMenu->getCursor() == 0)
        return save ? completeSave() : completeLoad();
    if (answer == kMenuDecided || answer == kMenuCancelled)
        closeConfirm();
    return 0;
}

int32_t StdSaveLoad::completeLoad() {
    const int32_t slot = m_slots[size_t(m_list->getCursor())];
    if (m_buffer == nullptr) {
        // Nothing to read into: the load is abandoned, never reported as a file read.
        saveRequestFlags().loadCancelled = 1;
        return 2;
    }
    // A file that cannot be read whole leaves zeros, which the load rejects; a buffer that cannot
    // be sized is abandoned (it would read as an empty archive, taken for a success).
    SaveFileObject files;
    // The file object is pointed at the requester's buffer, so the slot's data lands there
    // directly.
    files.game = m_buffer;
    loadGameSlot(files, slot);
    return 1;
}

int32_t StdSaveLoad::completeSave() {
    const size_t row = size_t(m_list->getCursor());
    const int32_t slot = m_slots[row];
    // Passes the stamp taken when the row was listed, so a file that has changed since then is not
    // overwritten. Without a buffer the save counts as failed.
    const SlotWrite outcome =
        m_buffer != nullptr ? writeGameFileIfUnchanged(slot, *m_buffer, m_stamps[row]) : SlotWrite::Failed;
    if (outcome == SlotWrite::Written) {
        saveRequestFlags().saveWritten = 1;
        closeConfirm();
        return 1;
    }
    // The old file (if any) is intact, or another game's file is; list the files again and tell
    // the player.
    closeConfirm();
    // Comes before openConfirm(), which disables the current list; a list built afterwards would
    // miss that. It also renews the stamps, so another try compares with the files as they are
    // now.
    buildEntries(true);
    openConfirm(outcome == SlotWrite::ChangedMeanwhile ? CONFIRM_SLOT_CHANGED : CONFIRM_SAVE_FAILED);
    return 0;
}
