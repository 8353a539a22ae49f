// The movie app's list window: entries, paging, the page-picture strip and opening and closing.
#include "menu/MovieChannelList.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/text/TextTable.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace steps = vxgl::scl::steps;

namespace {

// The movie table as stored: title text, movie number, -1, flag.
constexpr int32_t kMovieTable[][4] = {
    {0x1D0001, 2, -1, 1},  {0x1D0002, 21, -1, 1}, {0x1D0003, 23, -1, 1}, {0x1D0004, 24, -1, 1},
    {0x1D0005, 25, -1, 1}, {0x1D0006, 4, -1, 1},  {0x1D0007, 26, -1, 1}, {0x1D0008, 11, -1, 1},
    {0x1D0009, 6, -1, 1},  {0x1D000A, 13, -1, 1}, {0x1D000B, 7, -1, 1},  {0x1D000C, 15, -1, 1},
    {0x1D000D, 8, -1, 1},  {0x1D000E, 17, -1, 1}, {0x1D000F, 16, -1, 1}, {0x1D0010, 14, -1, 1},
    {0x1D0011, 18, -1, 1}, {0x1D0012, 5, -1, 1},  {0x1D0013, 12, -1, 1}, {0x1D0014, 9, -1, 1},
    {0x1D0015, 19, -1, 1}, {0x1D0016, 20, -1, 1}, {0x1D0017, 10, -1, 1}, {0x1D0018, 1, -1, 1},
};

constexpr const char* kAnimNames[] = {
    "bg_in", "bg_out", "list_bg_in", "list_arrow", "image_scroll_up", "image_scroll_down", "list_bg_out"};

std::string movieName(const char* pattern, int32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

vxgl::scl::CPaneBase* moviePane(const ambrix::AXLayout* layout, const std::string& name) {
    return layout != nullptr ? layout->findPane(name.c_str()) : nullptr;
}

void setMovieTwoDigits(vxgl::scl::CPaneBase* pane, int32_t value) {
    ambrix::setPaneText(pane, movieName("%02d", value).c_str());
}

void stopMovieAnim(vxgl::scl::CAnimatorBase* animator) {
    steps::stopIfPlaying(animator);
}

} // namespace

MovieChannelList::~MovieChannelList() {
    ambrix::deleteLayout(m_layout);
}

void MovieChannelList::load() {
    ambrix::deleteLayout(m_layout);
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr) {
        m_layout->load("23_moviechannel");
        m_layout->loadExternal("23_moviechannel");
    }
    m_pageNumberPane = moviePane(m_layout, "Tex_page01");
    m_pageCountPane = moviePane(m_layout, "Tex_page03");
    for (int32_t i = 0; i < kPageDotCount; ++i) {
        m_dotsOn[size_t(i)] = moviePane(m_layout, movieName("ten_on_%04d", i));
        m_dotsOff[size_t(i)] = moviePane(m_layout, movieName("ten_off_%04d", i));
        steps::setVisible(m_dotsOn[size_t(i)], false);
    }
    for (int32_t r = 0; r < kRowsPerPage; ++r) {
        m_highlights[size_t(r)] = moviePane(m_layout, movieName("Null_hilight%04d", r));
        m_titlePanes[size_t(r)] = moviePane(m_layout, movieName("Tex_text_%04d", r));
        m_imagePanes[size_t(r)] = moviePane(m_layout, movieName("23_movie_image_list_%04d", r));
        steps::setVisible(m_highlights[size_t(r)], false);
    }
    for (int32_t a = 0; a < kAnimCount; ++a)
        m_anims[size_t(a)] = m_layout != nullptr ? m_layout->createAnimator(kAnimNames[a]) : nullptr;

    m_entries.clear();
    for (const auto& record : kMovieTable)
        m_entries.push_back({record[0], record[1], record[3]});
    const int32_t count = int32_t(m_entries.size());
    m_pageCount = count / kRowsPerPage + (count % kRowsPerPage != 0 ? 1 : 0);
    setMovieTwoDigits(m_pageCountPane, m_pageCount);
    m_cursor = m_row = m_page = 0;
    moveCursor(0, false);
    showPagePicture(0, m_page);
}

void MovieChannelList::showPagePicture(int32_t pane, int32_t page) {
    m_shownPages[size_t(pane)] = page;
    vxgl::scl::CPaneBase* target = m_imagePanes[size_t(pane)];
    if (m_layout == nullptr || target == nullptr)
        return;
    // The sheet's pictures have no underscore before the page number, unlike the panes.
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* texture =
        m_layout->findTexture(movieName("23_movie_image_list%02d", page).c_str());
    vxgl::scl::S_TEXTURE_STAGE* stage = texture != nullptr ? target->getTextureStage(0, 0) : nullptr;
    if (stage != nullptr && stage->property != nullptr)
        stage->property->setTextureHandle(texture);
}

std::array<int32_t, 3> MovieChannelList::scrollPages(int32_t oldPage, int32_t newPage, bool forward,
                                                     int32_t pageCount) {
    const int32_t last = std::max(pageCount - 1, 0);
    int32_t beyond = std::clamp(oldPage + (forward ? 1 : -1), 0, last);
    if (newPage == last)
        beyond = 0;
    if (newPage == 0)
        beyond = last;
    return forward ? std::array<int32_t, 3>{oldPage, beyond, newPage}
                   : std::array<int32_t, 3>{oldPage, newPage, beyond};
}

void MovieChannelList::setPageImages(int32_t newPage, bool forward) {
    const std::array<int32_t, 3> pages = scrollPages(m_page, newPage, forward, m_pageCount);
    for (int32_t pane = 0; pane < 3; ++pane)
        showPagePicture(pane, pages[size_t(pane)]);
}

void MovieChannelList::moveCursor(int32_t index, bool animate) {
    const int32_t count = int32_t(m_entries.size());
    if (index < 0 || index >= count)
        return;
    const int32_t page = index / kRowsPerPage;
    if (animate) {
        const int32_t old = m_cursor;
        const bool otherPage = page != m_page;
        const bool backward = ((index < old && otherPage) || (old == 0 && index == count - 1)) &&
                              !(old == count - 1 && index == 0);
        if (backward) {
            stopMovieAnim(m_anims[kScrollUp]);
            steps::playOnce(m_anims[kScrollDown]);
            m_animKind = kAnimScrollDown;
            setPageImages(page, false);
        } else if ((index > old && otherPage) || (old == count - 1 && index == 0)) {
            stopMovieAnim(m_anims[kScrollDown]);
            steps::playOnce(m_anims[kScrollUp]);
            m_animKind = kAnimScrollUp;
            setPageImages(page, true);
        }
    }
    if (m_page >= 0 && m_page < kPageDotCount)
        steps::setVisible(m_dotsOn[size_t(m_page)], false);
    if (page < kPageDotCount)
        steps::setVisible(m_dotsOn[size_t(page)], true);
    steps::setVisible(m_highlights[size_t(m_row)], false);
    steps::setVisible(m_highlights[size_t(index % kRowsPerPage)], true);
    for (int32_t r = 0; r < kRowsPerPage; ++r) {
        const int32_t entry = page * kRowsPerPage + r;
        std::string title;
        if (entry < count)
            TextTable::copyText(m_entries[size_t(entry)].titleText, title);
        ambrix::setPaneText(m_titlePanes[size_t(r)], title.c_str());
    }
    setMovieTwoDigits(m_pageNumberPane, page + 1);
    m_cursor = index;
    m_row = index % kRowsPerPage;
    m_page = page;
}

void MovieChannelList::open() {
    if (m_isOpen != 0)
        return;
    m_isOpen = 1;
    m_arrowStarted = 0;
    steps::playOnce(m_anims[kBgIn]);
    steps::playOnce(m_anims[kListBgIn]);
    m_animKind = kAnimOpen;
}

void MovieChannelList::update(float dt) {
    if (m_isOpen != 0 && m_arrowStarted == 0 && !steps::isPlaying(m_anims[kListBgIn])) {
        steps::playLooped(m_anims[kListArrow]);
        m_arrowStarted = 1;
    }
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void MovieChannelList::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

void MovieChannelList::close(uint8_t result) {
    if (m_isOpen != 0) {
        m_isOpen = 0;
        for (Anim anim : {kListArrow, kBgIn, kListBgIn, kScrollUp, kScrollDown})
            stopMovieAnim(m_anims[anim]);
        steps::playOnce(m_anims[kListBgOut]);
        steps::playOnce(m_anims[kBgOut]);
        m_animKind = kAnimClose;
    }
    m_result = result;
}

void MovieChannelList::finishScroll() {
    for (Anim anim : {kScrollUp, kScrollDown}) {
        if (!steps::isPlaying(m_anims[anim]))
            continue;
        steps::stop(m_anims[anim]);
        steps::setEndNow(m_anims[anim]);
    }
}

bool MovieChannelList::isAnimating() const {
    switch (m_animKind) {
    case kAnimOpen:
        return steps::isPlaying(m_anims[kBgIn]);
    case kAnimClose:
        return steps::isPlaying(m_anims[kBgOut]);
    case kAnimScrollUp:
        return steps::isPlaying(m_anims[kScrollUp]);
    case kAnimScrollDown:
        return steps::isPlaying(m_anims[kScrollDown]);
    default:
        return false;
    }
}

uint8_t MovieChannelList::getResult() const {
    return isAnimating() ? 0 : m_result;
}

int32_t MovieChannelList::currentMovie() const {
    return m_cursor >= 0 && m_cursor < int32_t(m_entries.size()) ? m_entries[size_t(m_cursor)].movie : -1;
}
