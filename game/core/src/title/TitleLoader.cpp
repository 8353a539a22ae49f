// The title's continue step.
#include "core/title/TitleLoader.h"

#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "core/rules/SystemDataQueries.h"
#include "core/dialog/SystemMessage.h"
#include "core/title/TitleServices.h"
#include "save/saveload/SaveDataManager.h"
#include "save/saveload/SaveRequestFlags.h"

namespace {
// Event flag 1 is not 0 once the saved game had reached clear data.
constexpr int32_t kClearDataFlag = 1;
} // namespace

TitleLoader::TitleLoader(GameModeManager* manager, bool silent) : m_isSilent(silent) {
    m_pSaveData = createGameObject<SaveDataManager>(manager);
    m_pPictures = createGameObject<IpuManager>();
    if (m_pPictures != nullptr)
        m_pPictures->show(IPU_BLACK_BG, false);
    m_pBalloon = std::make_unique<Balloon>();
    m_pBalloon->reset(false);
}

TitleLoader::~TitleLoader() {
    destroyGameObject(m_pPictures);
    destroyGameObject(m_pSaveData);
}

bool TitleLoader::finish() {
    m_state = STATE_DONE;
    if (m_pPictures != nullptr)
        m_pPictures->show(IPU_ERASE, false);
    destroyGameObject(m_pSaveData);
    m_pSaveData = nullptr;
    return true;
}

bool TitleLoader::update(float dt) {
    const TitleServices& services = getTitleServices();
    switch (m_state) {
    case STATE_WAITING:
        m_timer += dt;
        if (m_timer > kRequestDelaySeconds && m_pSaveData != nullptr) {
            if (m_isSilent)
                m_pSaveData->loadGameSilent();
            else
                m_pSaveData->loadGame();
            m_timer = 0.0f;
            m_state = STATE_LOADING;
        }
        break;
    case STATE_LOADING: {
        if (m_pSaveData == nullptr)
            return true;
        const int status = m_pSaveData->poll();
        if (status == kSavePollGameLoaded) {
            FieldTransition::setStartKind(SystemDataQueries::eventFlagValue(kClearDataFlag) != 0
                                              ? FIELD_START_LOADED_CLEAR_DATA
                                              : FIELD_START_LOADED);
            if (saveRequestFlags().loadCancelled == 0 && services.startLoadedGame != nullptr)
                services.startLoadedGame(*m_pSaveData);
            return finish();
        }
        if (status == kSavePollLoadAbandoned || status == kSavePollSaved)
            return finish();
        if (status == kSavePollGameRejected) {
            m_state = STATE_ERROR;
            destroyGameObject(m_pSaveData);
            m_pSaveData = nullptr;
            if (services.resetGameSections != nullptr)
                services.resetGameSections(true);
            if (services.joinSquad != nullptr)
                services.joinSquad(0);
            m_pBalloon->reset(false);
            BalloonMessageRecord record;
            SystemMessage::getInstance()->makeBalloonMessage(&record, kRejectedMessage);
            m_pBalloon->addMessage(record, true);
            m_pBalloon->setMessageRange(0, 0);
            m_pBalloon->showMessage(0, true);
        }
        break;
    }
    case STATE_ERROR:
        // The message stays until the player closes it.
        m_pBalloon->checkAdvance();
        if (m_pBalloon->isClosed()) {
            m_state = STATE_DONE;
            if (m_pPictures != nullptr)
                m_pPictures->show(IPU_ERASE, false);
            return true;
        }
        break;
    default:
        return true;
    }
    if (m_pPictures != nullptr)
        m_pPictures->update(dt);
    m_pBalloon->update(dt);
    return false;
}

bool TitleLoader::draw() {
    if (m_pPictures != nullptr)
        m_pPictures->render();
    m_pBalloon->draw();
    return false;
}
