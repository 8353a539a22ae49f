// The save-point menu: actions, requests and their outcomes.
#include "core/savescreen/GameModeSaveLoad.h"

#include <algorithm>

#include "ambrix/core/Framework.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "core/dialog/MenuChoices.h"
#include "core/savescreen/SaveMessageBalloon.h"
#include "core/gamemode/FieldTransition.h"
#include "core/rules/SystemDataQueries.h"
#include "core/title/TitleServices.h"
#include "data/sound/SoundUtil.h"
#include "event/EventMessageLogManager.h"
#include "event/SystemSaveQueue.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/systemdata/SystemData.h"
#include "ui/widgets/SimpleMenuCtrl.h"

namespace {

// The time the player waited in this frame, which the black cover's fade and its waits count: the
// frame's real time where game time falls behind it (on a device slow enough that the frame loop
// and the game's step limit cut a frame's step, the cover's 2 s took 30 and more frames, many
// seconds of black), the game's step otherwise (a run on a fixed step keeps its own).
float waitedSeconds(float dt) {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    // A step of 0.03 s in a frame that really took 0.5 s counts as 0.5 s; a real delta shorter
    // than the step leaves the step.
    return framework != nullptr ? std::max(dt, framework->getRawFrameDelta()) : dt;
}

} // namespace

GameModeSaveLoad::GameModeSaveLoad(GameModeManager* manager, IGameMode* opener, int32_t modeValue)
    : GameModeBase(manager, GAME_MODE_TYPE_SAVELOAD), m_modeValue(modeValue), m_pOpener(opener) {}

GameModeSaveLoad::~GameModeSaveLoad() = default;

// Fills m_actions and the text rows in the same order, so that menu row n runs m_actions[n - 1].
// With the record flag set and no extra entry, rows 1 to 4 are save, load, system save and return
// to title. The action list is needed even without a menu, because a forced row is looked up in it
// too.
void GameModeSaveLoad::buildActions(bool withMenu) {
    m_actions = {ACTION_SAVE, ACTION_LOAD};
    std::vector<int32_t> rows = {kTextSave, kTextLoad};
    if (SystemDataQueries::flagRecord0()) {
        m_actions.push_back(ACTION_SAVE_SYSTEM);
        rows.push_back(kTextSaveClearData);
    }
    if (m_extraEntry) {
        m_actions.push_back(ACTION_CALENDAR);
        rows.push_back(kTextCalendar);
    }
    if (m_musicEntry >= 0)
        m_actions.push_back(ACTION_DLCBGM); // never with the menu: building it clears the entry
    m_actions.push_back(ACTION_TO_TITLE);
    rows.push_back(kTextReturnToTitle);
    // The closing -1 is not a row: with save, load and title the vector holds 4 values and setRows
    // gets 3.
    rows.push_back(-1);
    if (!withMenu)
        return;
    m_pMenu = std::make_unique<SimpleMenuCtrl>(1);
    m_pMenu->setItems(rows.data(), -1, true);
    m_pMenu->setRows(int32_t(rows.size()) - 1);
    m_pMenu->setPosition(Vector3(kMenuX, kMenuY, 0.0f));
}

void GameModeSaveLoad::start() {
    // Must come before buildActions, which asks flagRecord0 whether to add the system save row.
    if (!SystemDataQueries::flagRecord0() && SystemDataQueries::eventFlagValue(1) != 0)
        SystemDataQueries::setFlagRecord0To(1);
    // Without a menu of its own nothing overwrites m_menuResult in update, so the value preset
    // here stands until the forced row is taken there.
    if (m_pOpener != nullptr && m_pOpener->getType() == GAME_MODE_TYPE_MENU) {
        m_menuResult = 0;
        m_openedFromMenu = true;
        buildActions(false);
    } else if (m_modeValue == 1 || m_modeValue == 2) {
        m_menuResult = 0;
        buildActions(false);
    } else {
        // The DLCBGM action adds no text row, so leaving it in would shift the title row off its
        // action.
        m_musicEntry = -1;
        buildActions(true);
    }
    m_pConfirm = std::make_unique<SimpleMenuCtrl>(2);
    m_pConfirm->setEnabled(false);
    m_pMessage = std::make_unique<SaveMessageBalloon>();
    m_pPictures = std::make_unique<IpuManager>();
}

// Only feeds input; what the player chose is read back in update through getResult. m_pConfirm is
// used without a null test, so start must have run before a question opens.
bool GameModeSaveLoad::animate(float dt) {
    if (m_pMenu != nullptr)
        m_pMenu->updateInput(dt);
    if (m_toTitle || m_confirmOpen)
        m_pConfirm->updateInput(dt);
    return true;
}

// Rows count from 1. With save, load and title, row 3 gives the title action, while rows 0, 4 and
// -1 give -1, which dispatch ignores.
int32_t GameModeSaveLoad::actionOfRow(int32_t row) const {
    return row >= 1 && size_t(row) <= m_actions.size() ? m_actions[size_t(row - 1)] : -1;
}

void GameModeSaveLoad::removeSelf() {
    if (m_pMenu != nullptr)
        m_pMenu->setEnabled(false);
    // A second call must not pop again, since by then another mode may be on top of the layer.
    if (!m_removed)
        popMode(getLayer());
    m_removed = true;
}

// Starts the black cover and makes sure a manager exists, but sends nothing: update issues the
// request once the delay has passed. A manager left from an earlier request is used again. A
// paused opener is no longer updated but is still drawn.
void GameModeSaveLoad::beginRequest(bool pauseOpener) {
    m_pPictures->crossFade(IPU_BLACK_BG, kFadeSeconds);
    if (m_pSaveDataManager == nullptr)
        m_pSaveDataManager = std::make_unique<SaveDataManager>(getManager());
    if (pauseOpener)
        m_openerPaused = true;
}

void GameModeSaveLoad::openChoice(int32_t systemMessage, bool selectNo) {
    m_pConfirm->reset();
    setYesNoChoiceGroup(*m_pConfirm, -1);
    m_pConfirm->setEnabled(true);
    // Row 0 is the yes and row 1 the no, so with selectNo a hasty confirm declines the question.
    if (selectNo)
        m_pConfirm->setCursor(1);
    m_pConfirm->update(kChoiceFirstStep);
    m_pMessage->showSystemMessage(systemMessage);
    m_pMessage->balloon().setAdvanceMode(0);
}

// Returns false when the action handed over to another mode through changeMode; update then leaves
// the frame at once. With true the frame goes on, and m_requestAction tells the later steps what
// to issue and how to read the outcome.
bool GameModeSaveLoad::dispatch(int32_t action) {
    m_requestAction = action;
    switch (action) {
    case ACTION_SAVE:
    case ACTION_LOAD:
        beginRequest(true);
        return true;
    case ACTION_SAVE_SILENT:
    case ACTION_LOAD_SILENT:
        // No request is begun yet: updateConfirmation calls beginRequest once the player says yes,
        // and m_requestAction keeps which of the two it was.
        m_confirmOpen = true;
        openChoice(action == ACTION_SAVE_SILENT ? kSystemMessageSaveSilent : kSystemMessageLoadSilent, false);
        return true;
    case ACTION_SAVE_SYSTEM:
        beginRequest(false);
        // Merged now, ahead of the saveSystemData call that issueRequest makes after the delay.
        SystemData::mergeFromGame();
        return true;
    case ACTION_CALENDAR: {
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_CALENDAR_MENU);
        data.setCalendarMenu(1, 0, 0, 0, false);
        changeMode(0, data);
        return false;
    }
    case ACTION_DLCBGM: {
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_DLCBGM);
        data.m_dlcBgmArg = GAME_MODE_TYPE_SAVELOAD;
        changeMode(0, data);
        return false;
    }
    case ACTION_OPTION: {
        GAMEMODE_CREATE_DATA data;
        data.setOption(3);
        changeMode(0, data);
        return false;
    }
    case ACTION_TO_TITLE:
        m_toTitle = true;
        openChoice(kSystemMessageToTitle, true);
        return true;
    case ACTION_COSTUME: {
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_COSTUME);
        data.m_menuArg = 1;
        changeMode(0, data);
        return false;
    }
    default:
        return true;
    }
}

// Needs the manager that beginRequest creates. The issued flag is set whatever the action was, so
// update calls this once per request and begins polling in the same frame.
void GameModeSaveLoad::issueRequest() {
    switch (m_requestAction) {
    case ACTION_SAVE:
        m_pSaveDataManager->saveGame(false);
        break;
    case ACTION_LOAD:
        m_pSaveDataManager->loadGame();
        break;
    case ACTION_SAVE_SILENT:
        m_pSaveDataManager->saveGameSilent();
        break;
    case ACTION_LOAD_SILENT:
        m_pSaveDataManager->loadGameSilent();
        break;
    case ACTION_SAVE_SYSTEM:
        m_pSaveDataManager->saveSystemData();
        break;
    default:
        break;
    }
    m_requestIssued = true;
}

// Puts the request state back to idle, lifts the cover and lets the opener run again. The menu
// stays off while an error is shown, so a caller that wants the message must set m_errorShown
// first. The manager is kept for the next request.
void GameModeSaveLoad::finishRequest() {
    m_requestIssued = false;
    m_menuRow = -1;
    m_requestAction = -1;
    m_timer = 0.0f;
    m_openerPaused = false;
    m_pPictures->show(IPU_ERASE, false);
    if (m_pMenu != nullptr && !m_errorShown)
        m_pMenu->setEnabled(true);
}

// Called each frame while a request is out. A pending status changes nothing, so the polling goes
// on; the final outcomes go through finishRequest, except a save that is followed by the system
// save.
void GameModeSaveLoad::pollRequest() {
    const int status = m_pSaveDataManager->poll();
    switch (status) {
    case kSavePollPending:
        break;
    case kSavePollGameLoaded:
        // Tested before finishRequest, which resets m_requestAction to -1.
        if (m_requestAction != ACTION_LOAD && m_requestAction != ACTION_LOAD_SILENT)
            break;
        finishRequest();
        // After a cancelled load the old game stays: finishRequest has already lifted the cover
        // and turned the menu back on.
        if (saveRequestFlags().loadCancelled == 0) {
            // The loaded game replaces the layer, the field that opened the menu with it; from
            // here on the opener is neither updated nor drawn.
            if (const auto start = getTitleServices().startLoadedGame)
                start(*m_pSaveDataManager);
            m_pOpener = nullptr;
            FieldTransition::resetChangeRequest();
            if (EventMessageLogManager* log = EventMessageLogManager::getInstance())
                log->clear();
        }
        break;
    case kSavePollSaved:
        // The queued system save follows the game save without a call to finishRequest, so the
        // cover and the paused opener last through both. The queue mark is cleared first, so it
        // causes one system save only.
        if (isSystemSaveQueued() && m_requestAction == ACTION_SAVE) {
            setSystemSaveQueued(false);
            // Leaves 0.01 s of the delay to run: with frames of 0.03 s the system save is issued
            // on the next update.
            m_timer = kRequestDelaySeconds - 0.01f;
            // While the request waits, m_menuRow only has to differ from -1 to keep the timer in
            // update running.
            m_menuRow = ACTION_SAVE_SYSTEM;
            m_requestAction = ACTION_SAVE_SYSTEM;
            m_requestIssued = false;
            m_menuResult = 2;
            m_pSaveDataManager = std::make_unique<SaveDataManager>(getManager());
            SystemData::mergeFromGame();
            break;
        }
        removeSelf();
        finishRequest();
        break;
    case kSavePollSystemApplied:
        finishRequest();
        break;
    case kSavePollLoadAbandoned:
    case kSavePollSaveAbandoned:
        removeSelf();
        finishRequest();
        break;
    case kSavePollGameRejected:
        // Set before finishRequest, which would otherwise enable the menu under the message.
        m_errorShown = true;
        finishRequest();
        // Once the message is closed, update clears the layer and pushes the title.
        m_restartAfterError = true;
        if (const auto reset = getTitleServices().resetGameSections)
            reset(true);
        if (const auto join = getTitleServices().joinSquad)
            join(0);
        m_pMessage->showSystemMessage(kSystemMessageRejected);
        m_pMessage->balloon().setAdvanceMode(1);
        break;
    default:
        break;
    }
}

// A decide on row 0 is the yes; a decide on another row and a cancel both count as no. While there
// is no result yet, nothing changes and the question stays open.
void GameModeSaveLoad::updateConfirmation() {
    const int32_t result = m_pConfirm->getResult();
    if (result == kMenuDecided && m_pConfirm->getCursor() == 0) {
        m_pConfirm->setEnabled(false);
        if (m_toTitle) {
            SoundUtil::fadeOutBgm(kBgmFadeSeconds, -1);
            m_pPictures->crossFade(IPU_BLACK_BG, kFadeSeconds);
            // No save request is out here. The flag makes update wait for the cover and then push
            // the title, while m_toTitle keeps it from polling the manager.
            m_requestIssued = true;
            m_timer = 0.0f;
        } else {
            m_confirmOpen = false;
            // The timer is not restarted: it has counted since the question opened, so an answer
            // given after kRequestDelaySeconds has the request issued on the next frame.
            beginRequest(false);
        }
    } else if (result == kMenuDecided || result == kMenuCancelled) {
        m_pConfirm->setEnabled(false);
        if (m_toTitle) {
            // A no to the title question closes the whole save mode on the next update, while a no
            // to a silent save or load returns to the menu.
            m_closeRequested = true;
            if (m_pMenu != nullptr)
                m_pMenu->setEnabled(false);
        } else {
            if (m_pMenu != nullptr)
                m_pMenu->setEnabled(true);
            m_confirmOpen = false;
            m_menuRow = -1;
        }
        m_timer = 0.0f;
    }
}

// Runs one frame in a fixed order: opener, menu result, delay and request, poll, then question and
// error message. The early returns end the frame once this mode has been removed or has handed
// over to another.
bool GameModeSaveLoad::update(float dt) {
    if (m_pOpener != nullptr && !m_openerPaused)
        m_pOpener->update(dt);
    if (m_closeRequested) {
        removeSelf();
        return true;
    }
    const float waited = waitedSeconds(dt);
    m_pPictures->update(waited);
    if (m_pMenu != nullptr) {
        m_pMenu->update(dt);
        m_menuResult = m_pMenu->getResult();
    }
    if (m_menuResult == kMenuCancelled) {
        removeSelf();
        return true;
    }
    if (m_menuResult == kMenuDecided) {
        if (!m_openedFromMenu) {
            // Mode value 1 forces row 1, the save, and 2 forces row 3, which is the system save
            // when the record flag is set. Otherwise the cursor counts from 0 and the rows from 1,
            // so cursor 1 becomes row 2, the load.
            if (m_modeValue == 1)
                m_menuRow = 1;
            else if (m_modeValue == 2)
                m_menuRow = 3;
            else
                m_menuRow = m_pMenu->getCursor() + 1;
        }
        if (m_pMenu != nullptr)
            m_pMenu->setEnabled(false);
        m_menuResult = kMenuNothing; // a forced row is taken once
        if (!dispatch(actionOfRow(m_menuRow)))
            return true;
    }
    if (m_menuRow != -1) {
        m_timer += waited;
        if (!m_requestIssued) {
            if (m_pSaveDataManager != nullptr) {
                if (m_timer > kRequestDelaySeconds)
                    issueRequest();
            } else if (m_toTitle || m_confirmOpen) {
                updateConfirmation();
            }
        }
    }
    // m_menuRow is still set here, so the timer gains the waited time twice a frame: 0.1 s for a
    // frame of 0.05 s. The title also waits until no picture is fading.
    if (m_requestIssued && m_toTitle) {
        m_timer += waited;
        if (!m_pPictures->isAnyFading() && m_timer > kRequestDelaySeconds) {
            clearLayer(getLayer());
            pushMode(getLayer(), GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
            m_requestIssued = false;
        }
    }
    if (m_pSaveDataManager != nullptr && m_requestIssued && !m_toTitle)
        pollRequest();
    if (m_toTitle || m_confirmOpen) {
        m_pConfirm->update(dt);
        m_pMessage->step(dt);
    }
    if (m_errorShown) {
        m_pMessage->checkAdvance();
        m_pMessage->step(dt);
        if (m_pMessage->balloon().isClosed()) {
            m_errorShown = false;
            if (m_restartAfterError) {
                m_restartAfterError = false;
                clearLayer(getLayer());
                pushMode(getLayer(), GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
            }
            if (m_pMenu != nullptr)
                m_pMenu->setEnabled(true);
        }
    }
    return true;
}

// Draws from back to front: the opener lies lowest, even while paused, and the cover comes last so
// that it hides the menu and the messages as well.
bool GameModeSaveLoad::render() {
    if (m_pOpener != nullptr)
        m_pOpener->render();
    if (m_pMenu != nullptr)
        m_pMenu->draw();
    if (m_toTitle || m_confirmOpen) {
        m_pMessage->draw();
        m_pConfirm->draw();
    }
    if (m_errorShown)
        m_pMessage->draw();
    m_pPictures->render();
    return true;
}
