// The extras phone's movie channel.
#include "freespace/apps/FreeSpaceMovie.h"

#include <algorithm>

#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/screen/FSPadConStrID.h"
#include "menu/MovieChannelList.h"

namespace freespace {

namespace {

// Lists the movies and hands the chosen one to the mode manager as a pushed movie mode. While that
// mode exists the list neither advances nor draws. m_movieRequested bridges the gap: animate()
// sets it with the push, and the first update() that finds no movie mode clears it, turns the pad
// back on and restores the music. The manager and the music list are borrowed; the pad and the
// window belong to the app.
LocalGameModeBase* createMovieApp(const FreeSpaceAppArgs& args) {
    return createGameObject<FreeSpaceMovie>(args.parent, args.manager);
}

} // namespace

void registerMovieApp(bool install) { registerFreeSpaceApp(kAppMovie, install ? &createMovieApp : nullptr); }

FreeSpaceMovie::FreeSpaceMovie(LocalGameModeBase* parent, GameModeManager* manager)
    : LocalGameModeBase(parent), m_manager(manager) {
    m_pad = createGameObject<FSPadConStrID>();
    m_window = createGameObject<MovieChannelList>();
    // A music list that was never made in this run stays unmade: nothing to pause.
    if (BgmListMgr::exists())
        m_music = BgmListMgr::get();
}

FreeSpaceMovie::~FreeSpaceMovie() {
    destroyGameObject(m_window);
    destroyGameObject(m_pad);
}

void FreeSpaceMovie::init() {
    if (m_window != nullptr) {
        // The entries must be loaded before the cursor is placed and before the pad takes its row
        // count from them.
        m_window->load();
        m_window->moveCursor(0, false);
    }
    if (m_pad != nullptr) {
        using ambrix::AXPadController;
        const int32_t rows = m_window != nullptr ? int32_t(m_window->getEntries().size()) : 0;
        m_pad->setRows(std::max(rows, 1), kTextMove);
        m_pad->setButtonText(AXPadController::kOptionDecide, true, kTextPlay);
        m_pad->setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
        m_pad->setPageSize(kRowsPerPage);
    }
    if (m_window != nullptr)
        m_window->open();
}

void FreeSpaceMovie::switchPad(bool on) {
    if (m_pad != nullptr)
        m_pad->setOption(ambrix::AXPadController::kOptionActive, on, "");
}

// Without a manager this is false, so the list keeps running.
bool FreeSpaceMovie::isMoviePlaying() const {
    return m_manager != nullptr && m_manager->findMode(GAME_MODE_TYPE_MOVIE, 0) != nullptr;
}

// Called in pairs, before and after the movie. Music that was playing is toggled off and on again;
// music that was already paused is left alone both times.
void FreeSpaceMovie::musicStep() {
    if (m_music != nullptr && !m_musicWasPaused)
        m_music->togglePause();
}

bool FreeSpaceMovie::animate(float dt) {
    if (m_pad == nullptr || m_window == nullptr)
        return true;
    switch (m_pad->update(dt)) {
    case ambrix::AXPadController::kResultDecide:
        if (m_manager == nullptr) {
            // Nothing can play the movie: the list stays as it is.
            m_pad->setRows(m_pad->getRows(), kTextMove);
            m_pad->updateScroll();
            switchPad(true);
            break;
        }
        // Any scroll still under way is completed before the current movie is read from the
        // window.
        m_window->finishScroll();
        {
            GAMEMODE_CREATE_DATA request(GAME_MODE_TYPE_MOVIE);
            request.setMovie(m_window->currentMovie(), true, -1, 0, 0);
            m_manager->requestPush(0, request);
        }
        m_movieRequested = true;
        switchPad(false);
        if (m_music != nullptr) {
            // Must be read before musicStep(), which changes the pause state and relies on this
            // value now and on return.
            m_musicWasPaused = m_music->isPaused();
            musicStep();
        }
        break;
    case ambrix::AXPadController::kResultCancel:
        finish();
        m_window->close(1);
        switchPad(false);
        break;
    case ambrix::AXPadController::kResultMoved:
        m_window->moveCursor(m_pad->getRow(), true);
        break;
    default:
        break;
    }
    return true;
}

bool FreeSpaceMovie::update(float dt) {
    if (isMoviePlaying())
        return false;
    if (!m_movieRequested) {
        if (m_window != nullptr)
            m_window->update(dt);
        return true;
    }
    // Reached on the first update after a request with no movie mode present. The list itself
    // advances again from the next call.
    m_movieRequested = false;
    switchPad(true);
    musicStep();
    return true;
}

bool FreeSpaceMovie::draw() {
    // Testing the request as well keeps the list off the screen until update() has handled the
    // return.
    if (isMoviePlaying() || m_movieRequested)
        return true;
    if (m_window != nullptr)
        m_window->draw();
    return true;
}

bool FreeSpaceMovie::isFinished() const {
    // After a cancel the app stays until the window is no longer open and holds a nonzero result.
    return LocalGameModeBase::isFinished() && (m_window == nullptr || (!m_window->isOpen() && m_window->getResult() != 0));
}

} // namespace freespace
