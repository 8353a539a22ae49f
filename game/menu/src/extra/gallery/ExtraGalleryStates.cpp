// The wallpaper and movie galleries of the extras mode.
#include "menu/extra/gallery/ExtraGalleryStates.h"

#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "data/sound/BgmRequest.h"
#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SeRequest.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/core/ExtraStateCreators.h"
#include "menu/extra/menu/ExtraMenuPages.h"
#include "menu/extra/viewer/ExtraStateModel.h"
#include "save/systemdata/SystemData.h"
#include "ui/widgets/UIMenu.h"

namespace {

// Runs the wallpaper and movie galleries on the shared list page. Each state fills the page from
// the catalog and then polls its result in update: a decision shows the chosen entry, and a cancel
// clears m_active. The next update then pops the state, whose destructor hides the list page.
constexpr int32_t kGalleryDecide = 0;
constexpr int32_t kGalleryCancel = 1;

// The sign is tested before the cast, because -1 as size_t would be a huge number.
bool galleryEntryIndexValid(const std::vector<ExtraEntry>& entries, int32_t index) {
    return index >= 0 && size_t(index) < entries.size();
}

ExtraStateBase* createExtraWall(ExtraCore& core, int32_t category) {
    return createGameObject<ExtraStateWall>(&core, category);
}
ExtraStateBase* createExtraMovie(ExtraCore& core, int32_t) { return createGameObject<ExtraStateMovie>(&core); }
ExtraStateBase* createExtraModel(ExtraCore& core, int32_t) { return createGameObject<ExtraStateModel>(&core); }

} // namespace

namespace extra_gallery {

// Must run before a menu asks for one of these states; until then createExtraState returns null
// for their kinds.
void installStates() {
    setExtraStateCreator(EXTRA_STATE_WALL, &createExtraWall);
    setExtraStateCreator(EXTRA_STATE_MOVIE, &createExtraMovie);
    setExtraStateCreator(EXTRA_STATE_MODEL, &createExtraModel);
}

} // namespace extra_gallery

// ---- wallpaper gallery ----

ExtraStateWall::ExtraStateWall(ExtraCore* core, int32_t category) : ExtraStateBase(core), m_category(category) {
    m_entries.reserve(kReservedEntries);
    // No row is chosen yet. Starting at 0 would make a first decision on row 0 look like a repeat
    // and be skipped.
    m_cursor = -1;
}

ExtraStateWall::~ExtraStateWall() { onClose(); }

// Called by the category menu once this state is on the stack, because stateBelow needs it on top
// to find the menu beneath.
void ExtraStateWall::onPushed() {
    if (m_core == nullptr)
        return;
    m_core->getCatalog().listWallpapers(m_category, m_entries, false);
    extra_gallery::fillListPage(*m_core, m_entries);
    extra_gallery::stateBelow(*this).showListPage();
    m_cursor = -1;
    m_previousCursor = -1;
}

void ExtraStateWall::onClose() { extra_gallery::stateBelow(*this).hideListPage(); }

bool ExtraStateWall::update(float) {
    if (extra_gallery::popIfInactive(*this, m_active))
        return true; // destroyed
    IpuManager* pictures = m_core->getIpuManager();
    // The pages can be toggled only while there is a picture to look at.
    if (pictures != nullptr && pictures->getPictureCount() > 0) {
        const bool visible = m_core->arePagesVisible();
        if (extra_gallery::pressToggle(*m_core, visible)) {
            m_core->setCaptionVisible(!m_core->isCaptionVisible());
            m_core->setPagesVisible(!visible);
        }
    }
    // Results aren't read during a fade, so a new choice can't start a second cross-fade on top of
    // the first. The toggle above still works.
    if (pictures != nullptr && pictures->isAnyFading())
        return true;
    if (!m_core->arePagesVisible())
        return true;
    ExtraMenuArtSelect* list = m_core->getListPage();
    if (list == nullptr)
        return true;
    switch (list->getResult()) {
    case kGalleryCancel:
        extra_gallery::stateBelow(*this).clearPicture();
        m_active = false;
        break;
    case kGalleryDecide:
        m_previousCursor = m_cursor;
        m_cursor = list->getCursor();
        // Choosing the same row twice does nothing. From -1, a decision on row 2 gives previous -1
        // and cursor 2 and starts a fade; a second one gives 2 and 2 and stops here.
        if (m_cursor == m_previousCursor || !galleryEntryIndexValid(m_entries, m_cursor))
            break;
        if (pictures != nullptr)
            pictures->crossFade(m_entries[size_t(m_cursor)].id, kCrossFadeSeconds);
        break;
    default: break;
    }
    return true;
}

// ---- movie gallery ----

ExtraStateMovie::ExtraStateMovie(ExtraCore* core) : ExtraStateBase(core) {
    if (m_core == nullptr)
        return;
    // The second argument is the flag that the first row of the debug tool's top menu sets.
    m_core->getCatalog().listMovies(m_entries, SystemData::getFlagRecord0());
    extra_gallery::fillListPage(*m_core, m_entries);
    // This runs before the state is pushed. With only the top menu on the stack previous() is
    // null, so stateBelow returns this state, which reaches the same list page through the core.
    extra_gallery::stateBelow(*this).showListPage();
    if (SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel))
        SoundUtil::fadeOutBgm(kBgmFadeSeconds, SoundUtil::kActiveBgmChannel);
}

ExtraStateMovie::~ExtraStateMovie() { onClose(); }

void ExtraStateMovie::onClose() { extra_gallery::stateBelow(*this).hideListPage(); }

bool ExtraStateMovie::update(float) {
    if (extra_gallery::popIfInactive(*this, m_active))
        return true; // destroyed
    GameModeManager* modes = m_core->getManager();
    // While a movie mode exists the list is left alone, and this state waits.
    if (modes != nullptr && modes->findMode(GAME_MODE_TYPE_MOVIE, 0) != nullptr)
        return true;
    ExtraMenuArtSelect* list = m_core->getListPage();
    if (list == nullptr)
        return true;
    // The first update after the movie mode is gone: decide input, switched off when the movie was
    // requested, comes back on.
    if (m_playing) {
        m_playing = false;
        list->setDecideEnabled(true);
    }
    switch (list->getResult()) {
    case kGalleryCancel: m_active = false; break;
    case kGalleryDecide: {
        m_previousCursor = m_cursor;
        m_cursor = list->getCursor();
        // Unlike the wallpapers, a repeated row is accepted, so the same movie can be played
        // again.
        if (!galleryEntryIndexValid(m_entries, m_cursor))
            break;
        GAMEMODE_CREATE_DATA request(GAME_MODE_TYPE_MOVIE);
        request.setMovie(m_entries[size_t(m_cursor)].id, true, -1, 0, 0);
        m_core->pushMode(0, request);
        // Set together with turning decide off; the branch near the top of update undoes both.
        m_playing = true;
        list->setDecideEnabled(false);
        break;
    }
    default: break;
    }
    return true;
}
