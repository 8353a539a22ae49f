// The phone's home screen.
#include "freespace/phone/FreeSpaceTop.h"

#include "ambrix/core/Framework.h"
#include "core/gamemode/GameObjectHeap.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/phone/FreeSpaceIntro.h"
#include "freespace/phone/FreeSpaceTopScreen.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "save/saveload/SaveDataManager.h"

namespace freespace {

namespace {

// Runs the phone's home screen: the pad moves over the icons, opens an app as the requested mode
// or closes the phone. Input waits until the intro is ready. update also drives the intro, so the
// closing steps go on after close, and the screen counts as finished only when the intro reaches
// its last step. In the extra variant, changed settings are saved first and update polls that
// save.
float frameTime() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr ? framework->getFrameDelta() : 0.0f;
}

} // namespace

FreeSpaceTop::FreeSpaceTop(FreeSpaceIntro* intro, int32_t variant, GameModeManager* manager)
    : LocalGameModeBase(intro), m_variant(variant), m_manager(manager), m_intro(intro) {
    // This can give null; the intro checks hasScreen before it calls init and drops a home screen
    // without one.
    m_screen = createGameObject<FreeSpaceTopScreen>(variant);
}

FreeSpaceTop::~FreeSpaceTop() {
    destroyGameObject(m_screen);
    destroyGameObject(m_save);
}

void FreeSpaceTop::init() {
    if (m_screen == nullptr)
        return;
    m_screen->setup();
    m_screen->playBand(true);
    setupPad();
}

void FreeSpaceTop::setupPad() {
    using ambrix::AXPadController;
    m_pad.setGrid(kIconColumns, kIconRows, kTextMove);
    m_pad.setButtonText(AXPadController::kOptionDecide, true, kTextDecide);
    m_pad.setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
    const int32_t shown = m_screen != nullptr ? int32_t(m_screen->getShownApps().size()) : 0;
    for (int32_t row = 0; row < kIconRows; ++row)
        for (int32_t column = 0; column < kIconColumns; ++column) {
            // Cells are numbered row by row, in the order of the shown apps. With 5 apps, cells 0
            // to 4 can be chosen and the rest are switched off.
            if (column + kIconColumns * row < shown) {
                m_pad.enableCell(column, row);
                m_pad.setCellDecidable(column, row);
            } else {
                m_pad.disableCell(column, row);
                m_pad.setCellUndecidable(column, row);
            }
        }
}

bool FreeSpaceTop::animate(float dt) {
    if (!m_started) {
        if (m_intro == nullptr || !m_intro->isReady())
            return true;
        m_started = true;
    }
    switch (m_pad.update(dt)) {
    case ambrix::AXPadController::kResultDecide:
        openApp();
        break;
    case ambrix::AXPadController::kResultMoved:
        if (m_screen != nullptr)
            m_screen->setCursor(m_pad.getRow() * kIconColumns + m_pad.getColumn());
        break;
    case ambrix::AXPadController::kResultCancel:
        cancel();
        break;
    default:
        break;
    }
    return true;
}

void FreeSpaceTop::openApp() {
    // A request still standing blocks a second app; onResume clears it.
    if (m_requested != nullptr || m_screen == nullptr)
        return;
    const int32_t appId = m_screen->getShownApp(m_pad.getRow() * kIconColumns + m_pad.getColumn());
    const FreeSpaceAppCreator creator = getFreeSpaceAppCreator(appId);
    if (creator == nullptr)
        return;
    LocalGameModeBase* app = creator(FreeSpaceAppArgs{this, m_variant, m_manager});
    if (app == nullptr)
        return;
    // The app is initialised before m_requested makes it visible as the next mode. Until then a
    // failed creation leaves the icons and the band as they were.
    app->init();
    recordFreeSpaceAppOpened(appId);
    m_requested = app;
    m_screen->showIcons(false);
    m_screen->playBand(false);
}

void FreeSpaceTop::cancel() {
    // The pad is switched off first, so a second cancel cannot come in while the save runs.
    m_pad.setOption(ambrix::AXPadController::kOptionActive, false, "");
    if (m_variant == kVariantExtra && m_settingsChanged) {
        // The manager is kept in m_save because update polls it; the destructor releases it.
        if (m_save == nullptr)
            m_save = createGameObject<SaveDataManager>(m_manager);
        if (m_save != nullptr)
            m_save->saveSystemData();
        else
            close(); // no room for the save: the settings stay in memory, the phone still closes
    } else {
        close();
    }
    if (BgmListMgr::exists())
        BgmListMgr::get()->stop(true);
}

void FreeSpaceTop::close() {
    // finish only marks this mode as done. The intro's closing steps decide when it really ends,
    // as isFinished shows.
    finish();
    if (m_intro != nullptr)
        m_intro->playStep(FreeSpaceIntro::kPhaseOut0);
}

bool FreeSpaceTop::update(float dt) {
    if (m_intro != nullptr)
        m_intro->update(dt);
    // The base's isFinished is asked on purpose. The override here stays false until the intro's
    // last step, so polling would go on after close and start the closing animation again and
    // again.
    if (m_variant == kVariantExtra && m_settingsChanged && m_save != nullptr && !LocalGameModeBase::isFinished()) {
        const int status = m_save->poll();
        // These results end the wait, including the two without a stored save, so the phone still
        // closes. With other results polling goes on.
        if (status == kSavePollSaved || status == kSavePollSaveAbandoned || status == kSavePollSystemNotRestored) {
            recordFreeSpaceSystemSave(status);
            close();
        }
    }
    return true;
}

bool FreeSpaceTop::draw() {
    if (m_screen != nullptr) {
        // draw receives no time step, so it takes the framework's. The screen's animations
        // therefore advance with drawing and not in update.
        m_screen->update(frameTime());
        m_screen->draw();
    }
    return true;
}

void FreeSpaceTop::onResume() {
    m_requested = nullptr;
    if (m_screen != nullptr) {
        m_screen->showIcons(true);
        m_screen->playBand(true);
    }
    if (m_variant == kVariantField)
        m_pad.setOption(ambrix::AXPadController::kOptionActive, true);
}

bool FreeSpaceTop::isFinished() const {
    return LocalGameModeBase::isFinished() && m_intro != nullptr && m_intro->getPhase() == FreeSpaceIntro::kPhaseOut1;
}

void FreeSpaceTop::rebuildScreen() {
    destroyGameObject(m_screen);
    m_screen = createGameObject<FreeSpaceTopScreen>(m_variant);
    if (m_screen == nullptr)
        return;
    m_screen->setup();
    // setup put the cursor back on slot 0, so it is restored from the pad's cell.
    m_screen->setCursor(m_pad.getRow() * kIconColumns + m_pad.getColumn());
    // The icons stay hidden until onResume shows them again.
    m_screen->showIcons(false);
}

} // namespace freespace
