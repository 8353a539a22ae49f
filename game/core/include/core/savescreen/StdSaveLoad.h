// The file screen (game mode STDSAVELOAD): lists the game save files newest first (in save mode
// with a "[NEW]" entry on the first free slot) under a heading that says Save or Load, shows the
// chosen file's details in a balloon, asks for confirmation and reads or writes the file. Its
// outcome leaves only through the completion flags, which the requesting save-data manager turns
// into a poll status.
//
// A save that cannot be written is reported on the screen and the list stays, the old file still
// in it: the player may pick another slot or back out (which reports the save as abandoned). A
// save to a slot whose file another game on the same folder made or wrote after the list was
// built is not written: the screen says so and lists the files anew (that game's file among them,
// a later free slot as the new entry), and the player chooses again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/gamemode/GameModeBase.h"
#include "core/savescreen/SaveSlotEntry.h"
#include "core/gamemode/UtilMode.h"
#include "save/saveload/SaveFileIo.h"

class ByteBuffer;
class GameModeManager;
class SaveMessageBalloon;
class SimpleMenuCtrl;
struct BalloonMessageRecord;

class StdSaveLoad : public GameModeBase {
public:
    enum Mode : int32_t { MODE_LOAD = 0, MODE_SAVE = 1 };
    enum ConfirmKind : int32_t {
        CONFIRM_LOAD = 0,
        CONFIRM_SAVE = 1,
        CONFIRM_NO_DATA = 2,
        CONFIRM_SAVE_FAILED = 3,
        CONFIRM_SLOT_CHANGED = 4
    };
    static constexpr int32_t kTextConfirmSave = 0x440040;
    static constexpr int32_t kTextConfirmLoad = 0x440041;
    static constexpr int32_t kTextNoSaveData = 0x440042;
    // The heading over the list: the save-point menu's own names of the two commands.
    static constexpr int32_t kTextHeadingSave = 0x440005;
    static constexpr int32_t kTextHeadingLoad = 0x440006;
    // Shown when a slot cannot be written (no text id exists for it).
    static constexpr const char* kSaveFailedText = "The game could not be saved to this slot.";
    // Shown when another game wrote the chosen slot's file after the list was shown.
    static constexpr const char* kSlotChangedText =
        "Another game saved to this file after the list was shown. The files are listed again.";
    static constexpr const char* kNewEntryText = "[NEW] GAMEDATA";
    static constexpr int32_t kVisibleRows = 7;
    // Balloon places in a 960 x 540 layout.
    static constexpr float kLayoutWidth = 960.0f, kLayoutHeight = 540.0f;
    static constexpr float kConfirmY = 200.0f;
    static constexpr float kDetailX = 52.0f, kDetailY = 340.0f;
    static constexpr float kHeadingY = 12.0f;

    // load: list for a load (else a save); buffer: the requester's game buffer.
    StdSaveLoad(GameModeManager* manager, bool load, ByteBuffer* buffer);
    ~StdSaveLoad() override;

    void start() override;
    bool animate(float) override { return true; }
    bool update(float dt) override;
    bool render() override;

    // Installs the creator of this mode and the requester through which save-data managers ask
    // for it.
    static void install();

    // ---- state, for tests ----
    const std::vector<int32_t>& getSlots() const { return m_slots; }
    const std::vector<std::string>& getCaptions() const { return m_captions; }
    const std::vector<std::string>& getDetails() const { return m_details; }
    bool isConfirmOpen() const { return m_confirmOpen; }
    int32_t getConfirmKind() const { return m_confirmKind; }
    SimpleMenuCtrl* getList() const { return m_list.get(); }
    SimpleMenuCtrl* getConfirmMenu() const { return m_confirmMenu.get(); }
    SaveMessageBalloon* getConfirmMessage() const { return m_confirmMessage.get(); }
    SaveMessageBalloon* getDetailMessage() const { return m_detail.get(); }
    SaveMessageBalloon* getHeading() const { return m_heading.get(); }
    int32_t getDetailRow() const { return m_detailRow; }
    bool isLoadMode() const { return m_load; }

private:
    void enterLoad() { buildEntries(false); }
    int32_t updateLoad(float dt) { return updateList(dt, false); }
    void enterSave() { buildEntries(true); }
    int32_t updateSave(float dt) { return updateList(dt, true); }

    void buildEntries(bool save);
    int32_t updateList(float dt, bool save);
    void stepConfirm(float dt);
    void stepDetail(float dt);
    void openConfirm(int32_t kind);
    void closeConfirm();
    // Reads or writes the slot under the list's cursor; the answer of the mode's update.
    int32_t completeLoad();
    int32_t completeSave();
    static void fillMessageRecord(BalloonMessageRecord& record, const std::string& text);

    bool m_load;
    ByteBuffer* m_buffer;
    std::vector<int32_t> m_slots;
    // Each listed slot's file as it was when the list was built.
    std::vector<SaveFileStamp> m_stamps;
    std::vector<std::string> m_captions;
    std::vector<std::string> m_details;
    std::unique_ptr<SimpleMenuCtrl> m_list;
    std::unique_ptr<UtilMode<StdSaveLoad>> m_machine;
    std::unique_ptr<SimpleMenuCtrl> m_confirmMenu;
    std::unique_ptr<SaveMessageBalloon> m_confirmMessage;
    bool m_confirmOpen = false;
    int32_t m_confirmKind = -1;
    std::unique_ptr<SaveMessageBalloon> m_detail;
    int32_t m_detailRow = -1;
    // The screen opens on the black picture of the screen that asked for it: the heading, centred
    // across at the top, says whether the chosen file is to be written or read.
    std::unique_ptr<SaveMessageBalloon> m_heading;
    bool m_ended = false;
};
