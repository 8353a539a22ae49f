// The save/load select screen.
#include "core/savescreen/GameModeSaveLoadMenuSelect.h"

#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "core/savescreen/SaveLoadMenuParts.h"
#include "core/rules/SystemDataQueries.h"
#include "data/sound/SoundUtil.h"
#include "event/EventMessageLogManager.h"
#include "event/SystemSaveQueue.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/systemdata/SystemData.h"
#include "ui/widgets/CommonDialogWindow.h"
#include "ui/widgets/SimpleMenuCtrl.h"

namespace {

constexpr int32_t kSaveLoadAnyMusicChannel = -1;
constexpr float kMusicFadeSeconds = 1.0f;
// Event flag whose setting opens the extras on the title.
constexpr int32_t kExtrasEventFlag = 1;
constexpr int32_t kTitleChoiceGroup = 0;
constexpr int32_t kStatusWorking = 0;
// Placements of the two simple-menu controllers.
constexpr int32_t kMenu1Placement = 1;
constexpr int32_t kMenu2Placement = 2;

// The save message of a bad-file status.
int32_t badFileMessage(int32_t status) { return status == -2 ? 4 : (status == -4 ? 6 : 5); }

// The getter fills in a default services object when none was given, so the pointer can be
// dereferenced without a test.
SaveLoadMenuServices& services() { return *getSaveLoadMenuFactory().services; }

} // namespace

// Turns the entry number, counted from 1, into an action. m_action keeps the entry number itself
// and is later compared with the ACTION_ codes directly, so the numbers and the codes have to
// agree.
int32_t GameModeSaveLoadMenuSelect::actionCodeOf(int32_t entry) {
    switch (entry) {
    case 1:
        return ACTION_SAVE;
    case 2:
        return ACTION_LOAD;
    case 3:
        return ACTION_TITLE;
    default:
        return -1;
    }
}

GameModeSaveLoadMenuSelect::GameModeSaveLoadMenuSelect(GameModeManager* manager, IGameMode* host)
    : GameModeBase(manager, GAME_MODE_TYPE_SAVELOAD_MENU_SELECT), m_pManager(manager), m_pHost(host) {}

// The host is not destroyed here; only a completed load does that, in pollSaveAction.
GameModeSaveLoadMenuSelect::~GameModeSaveLoadMenuSelect() {
    // After the return to the title was confirmed the music was faded out on purpose: putting it
    // right would start the field's music again under the title's fade.
    if (m_titleConfirm == 0 || m_finished == 0)
        services().putMusicRight();
    destroyGameObject(m_pIpuManager);
    destroyGameObject(m_pMenu2);
    destroyGameObject(m_pMessage);
    destroyGameObject(m_pMenu1);
    destroyGameObject(m_pDialog);
    destroyGameObject(m_pWin);
    destroyGameObject(m_pList);
    destroySaveAction();
}

void GameModeSaveLoadMenuSelect::start() {
    if (!SystemDataQueries::flagRecord0() && SystemDataQueries::eventFlagValue(kExtrasEventFlag) != 0)
        SystemDataQueries::setFlagRecord0To(1);
    const SaveLoadMenuFactory& factory = getSaveLoadMenuFactory();
    m_pWin = factory.createWindow();
    // A factory function may return null for a part, so the uses of the window, list and message
    // test for it.
    if (m_pWin != nullptr)
        m_pWin->start();
    // With the menu as host no list is created, so the result is preset: update has no list to
    // read one from.
    if (m_pHost != nullptr && m_pHost->getTypeId() == GAME_MODE_TYPE_MENU) {
        m_listResult = SaveLoadSelectList::kResultDecided;
        m_hostIsMenu = 1;
    } else {
        m_pMenu1 = createGameObject<SimpleMenuCtrl>(kMenu1Placement);
        m_pList = factory.createList();
        if (m_pList != nullptr) {
            m_pList->start();
            m_pList->setEntries({kEntryTextIds[0], kEntryTextIds[1], kEntryTextIds[2]});
        }
    }
    m_pMenu2 = createGameObject<SimpleMenuCtrl>(kMenu2Placement);
    m_pDialog = createGameObject<CommonDialogWindow>();
    m_pMessage = factory.createMessage();
    m_pIpuManager = createGameObject<IpuManager>();
    m_pLayoutSystem = ambrix::AXLayoutSystem::getInstance();
}

// A closed screen still counts as unfinished while its window animates, so the closing animation
// is seen to its end; without a window it is finished at once.
bool GameModeSaveLoadMenuSelect::isFinished() const {
    return m_finished != 0 && (m_pWin == nullptr || !m_pWin->isAnimating());
}

// Returns false only after the closing animation; until then the dialog and the list keep getting
// their input and animation steps.
bool GameModeSaveLoadMenuSelect::animate(float dt) {
    if (isFinished())
        return false;
    if (m_pDialog != nullptr)
        m_pDialog->updateInput(dt);
    if (m_pList != nullptr)
        m_pList->animate(dt);
    return true;
}

void GameModeSaveLoadMenuSelect::enableList(bool enabled) {
    if (m_pList != nullptr)
        m_pList->setEnabled(enabled);
}

// Drops the action of an earlier request first, so at most one exists and each request starts on a
// new one.
void GameModeSaveLoadMenuSelect::newSaveAction() {
    destroySaveAction();
    m_pSave = getSaveLoadMenuFactory().createAction(m_pManager);
}

void GameModeSaveLoadMenuSelect::destroySaveAction() {
    destroyGameObject(m_pSave);
    // The null matters beyond the cleanup: with m_action set and no save action, update takes it
    // that the title question is being asked.
    m_pSave = nullptr;
}

// Returns to idle after a request: with m_action at -1 and m_busy at 0, handleDecision accepts a
// choice again. The save action is destroyed here, so whatever still needs it must run before this
// call.
void GameModeSaveLoadMenuSelect::endAction() {
    m_busy = 0;
    m_timer = 0.0f;
    m_action = -1;
    if (m_pIpuManager != nullptr)
        m_pIpuManager->show(IPU_ERASE, false);
    if (m_messageOpen == 0)
        enableList(true);
    destroySaveAction();
}

// With m_action back at -1 the list can start another action, and the cleared m_titleConfirm lets
// the destructor put the music right.
void GameModeSaveLoadMenuSelect::cancelTitle() {
    enableList(true);
    m_titleConfirm = 0;
    m_action = -1;
    m_timer = 0.0f;
}

void GameModeSaveLoadMenuSelect::handleDecision() {
    // A decision starts an action only while none runs.
    if (m_action != -1 || m_busy != 0)
        return;
    if (m_hostIsMenu == 0 && m_pList != nullptr) {
        // The list counts from 0 and the entries from 1: choosing the second row gives 2, the
        // load.
        m_action = m_pList->getChosenIndex() + 1;
        m_pList->setEnabled(false);
    }
    switch (actionCodeOf(m_action)) {
    case ACTION_SAVE:
    case ACTION_LOAD:
        if (m_pIpuManager != nullptr)
            m_pIpuManager->crossFade(IPU_BLACK_BG, kPictureFadeSeconds);
        // Only prepares the action. The save or load call itself is made in update after
        // kActionDelaySeconds.
        newSaveAction();
        // Stops the host's updates from the next frame on; it is still drawn.
        m_fileOpen = 1;
        break;
    // Creates no save action, which is how update tells an open question from a request that waits
    // for its delay.
    case ACTION_TITLE:
        m_titleConfirm = 1;
        if (m_pDialog != nullptr) {
            m_pDialog->setContentFromSystemMessage(kTitleMessage, kTitleChoiceGroup, -1, true);
            // Row 0 is the yes, so the cursor starts away from it.
            m_pDialog->setCursor(1);
            m_pDialog->open();
            m_pDialog->setInputEnabled(true);
        }
        break;
    default:
        break;
    }
}

// Handles one answer of the running action. Statuses that do not fit the current action, such as 1
// during a save, are passed over and the polling goes on. m_action has to be read before endAction
// resets it.
void GameModeSaveLoadMenuSelect::pollSaveAction() {
    const int32_t status = m_pSave->poll();
    switch (status) {
    case kStatusWorking:
        break;
    case 1:
        if (m_action != ACTION_LOAD)
            break;
        // Unless the player backed out of the file screen (or the title's load left its mark),
        // the loaded game takes over on the action's own manager before the action goes; the
        // hosted screen belongs to the old game.
        if (saveRequestFlags().loadCancelled == 0) {
            m_pSave->startLoadedGame();
            endAction();
            destroyGameObject(m_pHost);
            m_pHost = nullptr;
            FieldTransition::resetChangeRequest();
            if (EventMessageLogManager* log = EventMessageLogManager::getInstance())
                log->clear();
        } else {
            endAction();
        }
        break;
    case 2:
        // An event asked that the next save be followed by the system file's.
        if (isSystemSaveQueued()) {
            // Cleared first, so that a status 2 from the system save ends the action instead of
            // starting yet another save.
            setSystemSaveQueued(false);
            m_timer = kSystemSaveDelay;
            m_action = ACTION_SAVE_SYSTEM;
            // Back to the waiting state: update issues the system save once the timer, which
            // starts from kSystemSaveDelay, exceeds kActionDelaySeconds.
            m_busy = 0;
            newSaveAction();
            SystemData::mergeFromGame();
        } else {
            endAction();
        }
        break;
    case -2:
    case -3:
    case -4:
        // Marked first, so that ending the action leaves the list off until the message closes.
        m_messageOpen = 1;
        endAction();
        // Only -3 resets the user data and sets the default leader; -2 and -4 just show their
        // message.
        if (status == -3) {
            m_newGame = 1;
            services().resetUserDataForNewGame();
            services().setDefaultLeader();
        }
        if (m_pMessage != nullptr) {
            // Status -2 shows message 4, -3 shows 5 and -4 shows 6.
            m_pMessage->show(badFileMessage(status));
            m_pMessage->openBalloon();
        }
        break;
    // Ends a system save only; with another action this status is ignored and the polling goes on.
    case 999:
        if (m_action == ACTION_SAVE_SYSTEM)
            endAction();
        break;
    default:
        // 3, 4, 5, 101, 102 and any other completion.
        endAction();
        break;
    }
}

// Runs the parts first, then the list's result, then the waiting or running action, and last the
// dialog and the message. m_action other than -1 means something was chosen; m_busy then tells
// whether it has been carried out and is awaiting its outcome.
bool GameModeSaveLoadMenuSelect::update(float dt) {
    if (m_pHost != nullptr && m_fileOpen == 0)
        m_pHost->update(dt);
    if (m_pIpuManager != nullptr)
        m_pIpuManager->update(dt);
    if (m_pWin != nullptr)
        m_pWin->update(dt);
    if (m_pList != nullptr) {
        m_pList->update(dt);
        m_listResult = m_pList->getResult();
    }
    if (m_pLayoutSystem != nullptr)
        m_pLayoutSystem->update(dt);

    // The result can stay at decided over several frames, as it does without a list;
    // handleDecision ignores it while an action is set.
    if (m_listResult == SaveLoadSelectList::kResultDecided)
        handleDecision();
    if (m_listResult == SaveLoadSelectList::kResultCancelled) {
        if (m_pWin != nullptr)
            m_pWin->close();
        enableList(false);
        // The mode does not end in this frame: isFinished turns true once the window's animation
        // is over.
        m_finished = 1;
        return true;
    }

    if (m_action != -1) {
        m_timer += dt;
        if (m_busy == 0) {
            // No save action means that the title question is open, so the dialog's answer is read
            // instead of the timer.
            if (m_pSave == nullptr) {
                const int32_t result = m_pDialog != nullptr ? m_pDialog->getResult() : -1;
                // Only a "yes" on a question that shows its choices leaves the game: when the
                // texts are missing the dialog has no choices and its decide is not a yes.
                if (result == 0 && m_pDialog->getEntryCount() != 0 && m_pDialog->getCursor() == 0) {
                    m_pDialog->setInputEnabled(false);
                    SoundUtil::fadeOutBgm(kMusicFadeSeconds, kSaveLoadAnyMusicChannel);
                    if (m_pIpuManager != nullptr)
                        m_pIpuManager->crossFade(IPU_BLACK_BG, kPictureFadeSeconds);
                    m_busy = 1;
                    // Restarted so that the wait for the title counts from the yes, not from the
                    // opening of the question.
                    m_timer = 0.0f;
                } else if (result == 0 || result == 1) {
                    cancelTitle();
                }
                if ((result == 0 || result == 1) && m_pDialog != nullptr)
                    m_pDialog->close();
            } else if (m_timer > kActionDelaySeconds) {
                switch (m_action) {
                case ACTION_SAVE:
                    m_pSave->saveGame(false);
                    break;
                case ACTION_LOAD:
                    m_pSave->loadGame();
                    break;
                case ACTION_SAVE_SYSTEM:
                    m_pSave->saveSystemData();
                    break;
                default:
                    break;
                }
                // Keeps the request from being issued twice; the polling below starts in this same
                // frame.
                m_busy = 1;
            }
        }
    }

    if (m_busy != 0 && m_titleConfirm != 0) {
        // The timer runs at twice the frame time while the title is awaited.
        m_timer += dt;
        // With frames of 0.05 s the timer stands at 0.05 after the frame of the yes and at 0.15
        // after the next one.
        if ((m_pIpuManager == nullptr || !m_pIpuManager->isAnyFading()) && m_timer > kActionDelaySeconds) {
            clearLayer(getLayer());
            pushMode(getLayer(), GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
            m_busy = 0;
            m_action = -1;
            // m_titleConfirm stays set beside this flag, which tells the destructor to leave the
            // faded music alone.
            m_finished = 1;
        }
    }

    if (m_busy != 0 && m_pSave != nullptr)
        pollSaveAction();

    if (m_pDialog != nullptr)
        m_pDialog->animate(dt);

    if (m_messageOpen != 0 && m_pMessage != nullptr) {
        m_pMessage->update(dt);
        // endAction left the list off while the message was open, so it is turned on here.
        if (m_pMessage->getBalloonState() == SaveLoadMessage::kBalloonClosed) {
            m_messageOpen = 0;
            m_newGame = 0;
            if (m_pMenu1 != nullptr)
                m_pMenu1->setEnabled(true);
            enableList(true);
        }
    }
    return true;
}

// Draws from back to front, with the host lowest and the pictures last, so that the black cover
// hides the other parts too.
bool GameModeSaveLoadMenuSelect::render() {
    if (m_pHost != nullptr)
        m_pHost->render();
    if (m_pWin != nullptr)
        m_pWin->draw();
    if (m_pList != nullptr)
        m_pList->draw();
    if (m_pDialog != nullptr)
        m_pDialog->draw();
    if (m_messageOpen != 0 && m_pMessage != nullptr)
        m_pMessage->draw();
    if (m_pLayoutSystem != nullptr)
        m_pLayoutSystem->render(0);
    if (m_pIpuManager != nullptr)
        m_pIpuManager->render();
    return true;
}
