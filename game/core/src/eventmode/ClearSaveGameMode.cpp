// The clear-save mode: the clear marks, the question and save-screen sequence and its registry.
#include "core/eventmode/ClearSaveGameMode.h"

#include <algorithm>

#include "core/gamemode/GameModeType.h"
#include "core/savescreen/YesNoPrompt.h"
#include "save/saveload/SaveDataManager.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataGlobal.h"

namespace {

// Runs the save sequence of a cleared game. The start command sets the clear marks and the first
// step, update() then takes at most one step per call through the prompts and the save screen, and
// the wait command holds the event until m_busy is back at 0. The step and the earlier values of
// the marks sit in one static that the modes share, while m_saveManager and m_busy belong to the
// single mode. If the player confirms going on without a save, takeMarksBack() restores the values
// taken at the start.
constexpr int32_t kClearFlagMark = 2;

// This outlives the modes, so the step may still hold a value from an earlier mode. update()
// leaves it alone until the mode has a save manager, which startClearSave() makes in the same call
// that sets the step.
struct ClearSaveShared {
    int32_t step = ClearSaveGameMode::STEP_NONE;
    bool savedClearFlag = false;
    int32_t savedEventFlag1 = 0;
    std::vector<ClearSaveGameMode*> registry;
};

ClearSaveShared& clearSaveShared() {
    static ClearSaveShared shared;
    return shared;
}

} // namespace

ClearSaveGameMode::ClearSaveGameMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_CLEAR_SAVE) {
    clearSaveShared().registry.push_back(this);
    takeSavedValues();
}

ClearSaveGameMode::~ClearSaveGameMode() {
    m_saveManager.reset();
    // A question still shown goes with the mode that asked it.
    YesNoPrompt::close();
    std::vector<ClearSaveGameMode*>& modes = clearSaveShared().registry;
    if (auto it = std::find(modes.begin(), modes.end(), this); it != modes.end())
        modes.erase(it);
    // The registry is a static that lives until the process exits, after the framework's heaps
    // are gone: storage kept from the heaps would be freed into nothing then. With no mode left it
    // keeps none.
    if (modes.empty())
        std::vector<ClearSaveGameMode*>().swap(modes);
}

int32_t ClearSaveGameMode::getStep() { return clearSaveShared().step; }

const std::vector<ClearSaveGameMode*>& ClearSaveGameMode::getRegistry() { return clearSaveShared().registry; }

// Must run before the marks are set. Afterwards it would store the marks themselves, and
// takeMarksBack() would have nothing older to restore.
void ClearSaveGameMode::takeSavedValues() {
    ClearSaveShared& shared = clearSaveShared();
    shared.savedClearFlag = SystemData::getFlagRecord0();
    shared.savedEventFlag1 = UserDataEvent::getFlagValue(1);
}

// More than a test: each matching call also overwrites the stored resume record with a default
// one, so do not call it just to ask.
bool ClearSaveGameMode::isMyCommand(const EventCmdArgList& cmd) {
    if (cmd.getCode() != kStart && cmd.getCode() != kWaitSaved)
        return false;
    // A cleared game resumes from no stored field position.
    UserDataGlobal::storeRecord(ResumeRecord{});
    return true;
}

bool ClearSaveGameMode::execCommand(const EventCmdArgList& cmd) {
    if (cmd.getCode() == kStart) {
        // Reading starts at word 1, behind the command code.
        int32_t cursor = 1;
        int32_t keepFlag = 0;
        cmd.readInt(cursor, keepFlag);
        startClearSave(keepFlag);
    }
    return true;
}

bool ClearSaveGameMode::updateCommand(float, const EventCmdArgList& cmd) {
    if (cmd.getCode() != kWaitSaved)
        return true;
    if (m_busy != 0)
        return false;
    // The manager goes only once the sequence is over; from here update() and render() return
    // early.
    m_saveManager.reset();
    return true;
}

void ClearSaveGameMode::startClearSave(int32_t keepFlag) {
    takeSavedValues();
    // A nonzero keepFlag leaves the system flag as it was; event flags 1 and 2 are set either way.
    if (keepFlag == 0)
        SystemData::setFlagRecord0(true);
    UserDataEvent::setFlagValue(1, kClearFlagMark);
    UserDataEvent::setFlagValue(2, 1);
    if (m_saveManager == nullptr)
        m_saveManager = std::make_unique<SaveDataManager>(getManager());
    clearSaveShared().step = STEP_ASK_SAVE;
    m_busy = 1;
}

void ClearSaveGameMode::takeMarksBack() {
    const ClearSaveShared& shared = clearSaveShared();
    SystemData::setFlagRecord0(shared.savedClearFlag);
    UserDataEvent::setFlagValue(1, shared.savedEventFlag1);
}

bool ClearSaveGameMode::update(float dt) {
    if (m_saveManager == nullptr)
        return true;
    // A reference into the shared state: an assignment below is stored at once, but its case runs
    // on the next update().
    int32_t& step = clearSaveShared().step;
    switch (step) {
    case STEP_ASK_SAVE:
        YesNoPrompt::open(kAskSave, 0);
        step = STEP_WAIT_SAVE_ANSWER;
        break;
    case STEP_WAIT_SAVE_ANSWER:
        // The answer may be read only after the prompt's update() returns true. Here the first
        // choice means to save; in the two later questions it means to go on without saving.
        if (YesNoPrompt::update(dt))
            step = YesNoPrompt::isFirstChoice() ? STEP_OPEN_SAVE_SCREEN : STEP_ASK_SURE;
        break;
    case STEP_ASK_SURE:
        YesNoPrompt::open(kAskSure, 0);
        step = STEP_WAIT_SURE_ANSWER;
        break;
    case STEP_ASK_AFTER_LEAVING:
        YesNoPrompt::open(kAskAfterLeaving, 0);
        step = STEP_WAIT_LEAVING_ANSWER;
        break;
    case STEP_WAIT_SURE_ANSWER:
    case STEP_WAIT_LEAVING_ANSWER:
        if (YesNoPrompt::update(dt)) {
            if (YesNoPrompt::isFirstChoice()) {
                takeMarksBack();
                step = STEP_DONE;
            } else {
                step = STEP_OPEN_SAVE_SCREEN;
            }
        }
        break;
    case STEP_OPEN_SAVE_SCREEN:
        // Counted before saveGame(), so the new count is in place when the save begins.
        UserDataGlobal::addClearSaveCount(1);
        m_saveManager->saveGame(true);
        step = STEP_POLL_SAVE;
        break;
    case STEP_POLL_SAVE: {
        const int status = m_saveManager->poll();
        // With any other status the step stays, and the next update() polls again.
        if (status == kSavePollSaved) {
            m_saveManager->saveSystemData();
            step = STEP_DONE;
        } else if (status == kSavePollSaveAbandoned) {
            step = STEP_ASK_AFTER_LEAVING;
            // The second try gets a fresh manager. The pointer must not be left empty here,
            // because update() would then return early, m_busy would stay 1 and the wait command
            // would never end.
            m_saveManager = std::make_unique<SaveDataManager>(getManager());
        }
        break;
    }
    case STEP_DONE:
        m_busy = 0;
        break;
    default:
        break;
    }
    return true;
}

bool ClearSaveGameMode::render() {
    if (m_saveManager != nullptr)
        YesNoPrompt::render();
    return true;
}
