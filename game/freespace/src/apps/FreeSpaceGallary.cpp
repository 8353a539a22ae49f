// The extras phone's art album.
#include "freespace/apps/FreeSpaceGallary.h"

#include <algorithm>
#include <cstdio>

#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "freespace/phone/GameModeFreeSpace.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace freespace {

namespace {

// Runs the art album as a chain of modes: open, category menu, thumbnail album, picture viewer,
// then close and end. The app's animate() feeds the pads, and each window keeps its last result
// until the current mode reads and clears it in update() to decide where to go next. All windows
// share one layout, and normally one of them takes input at a time, with nothing read while an
// animation, scroll or picture fade runs. The menu's row selects the album's contents, and the
// viewer moves the album's cursor along with the picture on show. A global run record counts what
// happened and outlives the app.
constexpr int32_t kTextMove = 0x40003E;
constexpr int32_t kTextDecide = 0x40003F;
constexpr int32_t kTextCancel = 0x400040;
constexpr int kOptionBit3 = 3;
constexpr int kOptionReadingOrder = ambrix::AXPadController::kOptionReadingOrder;

GalleryRunRecord g_galleryRecord;

std::array<GallaryArtEntry, kGallaryArtCount> makeArtTable() {
    std::array<GallaryArtEntry, kGallaryArtCount> table{};
    // The whole table follows from the picture number n. Number 31 gets picture 0x1C001F, title
    // text 181 and category 1; number 2 gets title text 5 and stays disabled. Since 1 to 3 are
    // disabled, category 0 offers 27 pictures, 4 to 30.
    for (int32_t n = 1; n <= kGallaryArtCount; ++n) {
        int32_t category = 0;
        if (n >= 31 && n <= 42)
            category = 1;
        else if (n >= 43 && n <= 47)
            category = 2;
        else if (n >= 48 && n <= 57)
            category = 4;
        else if (n >= 58)
            category = 3;
        table[size_t(n - 1)] = {0x001C0000 + n, n <= 3 ? n + 3 : n + 150, category, -1, n > 3};
    }
    return table;
}

// Menu rows and category numbers differ at the end: row 3 shows category 4 and row 4 shows
// category 3. Go through getGallaryRowCategory() instead of using the row as a category.
const std::array<int32_t, 5> kRowCategories = {0, 1, 2, 4, 3};

std::string numbered(const char* format, int32_t n) {
    char name[48];
    // snprintf cuts off whatever does not fit in the buffer, so a pane or texture name must stay
    // under 48 characters to be found.
    std::snprintf(name, sizeof name, format, n);
    return name;
}

bool newlyPressed(int button) { return ambrix::isButtonInput(button, 1); }
bool held(int button) { return ambrix::isButtonInput(button, 0); }

LocalGameModeBase* createGalleryApp(const FreeSpaceAppArgs& args) {
    return createGameObject<FreeSpaceGallary>(args.parent);
}

} // namespace

const GalleryRunRecord& getGalleryRunRecord() { return g_galleryRecord; }
void resetGalleryRunRecord() { g_galleryRecord = GalleryRunRecord{}; }

const std::array<GallaryArtEntry, kGallaryArtCount>& getGallaryArtTable() {
    static const std::array<GallaryArtEntry, kGallaryArtCount> table = makeArtTable();
    return table;
}

int32_t getGallaryRowCategory(int32_t row) {
    return row >= 0 && row < int32_t(kRowCategories.size()) ? kRowCategories[size_t(row)] : -1;
}

std::span<const int32_t> getGallaryRowPageTextures(int32_t row) {
    // Constant arrays, not containers: the pages outlive the game's heaps, which go before exit.
    static constexpr int32_t kTextures[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Row 0 has page textures 0 to 2, rows 1 to 3 have one each, and row 4 has 6 to 8. The order
    // must match kRowCategories, because both are looked up with the same menu row.
    static constexpr std::array<std::span<const int32_t>, 5> kPages = {
        std::span<const int32_t>(kTextures, 3), std::span<const int32_t>(kTextures + 3, 1),
        std::span<const int32_t>(kTextures + 4, 1), std::span<const int32_t>(kTextures + 5, 1),
        std::span<const int32_t>(kTextures + 6, 3)};
    return row >= 0 && row < int32_t(kPages.size()) ? kPages[size_t(row)] : std::span<const int32_t>();
}

void registerGalleryApp(bool install) { registerFreeSpaceApp(kAppGallery, install ? &createGalleryApp : nullptr); }

namespace FreeSpaceGallaryWin {

void GallaryBase::input(float dt) {
    // An inactive window does not touch its pad and keeps its old result, which is why the modes
    // clear a result once they have read it.
    if (m_active)
        m_result = m_pad.update(dt);
}

// ---- background ----

void GallaryBG::init() {
    if (m_layout == nullptr)
        return;
    m_captionIn = m_layout->createAnimator("caption_in");
    m_listIn = m_layout->createAnimator("list_bg_in");
    m_captionOut = m_layout->createAnimator("caption_out");
    m_listOut = m_layout->createAnimator("list_bg_out");
}

void GallaryBG::playIn() {
    playAnimator(m_captionIn, 1.0f, false, true);
    playAnimator(m_listIn, 1.0f, false, true);
}

void GallaryBG::playOut() {
    playAnimator(m_captionOut, 1.0f, false, true);
    playAnimator(m_listOut, 1.0f, false, true);
}

// GallaryWinSet::isBusy() asks this, so the pads stay unread until the caption and the list
// background have finished moving.
bool GallaryBG::isAnimating() const {
    return isAnimatorPlaying(m_captionIn) || isAnimatorPlaying(m_listIn) || isAnimatorPlaying(m_captionOut) ||
           isAnimatorPlaying(m_listOut);
}

// ---- category menu ----

void GallaryMenu::init() {
    using ambrix::AXPadController;
    m_pad.setGrid(1, kRows, kTextMove);
    m_pad.resetCursorIfDisabled();
    m_pad.setButtonText(AXPadController::kOptionDecide, true, kTextDecide);
    m_pad.setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
    m_pad.setButtonText(AXPadController::kOptionVertical, true, kTextMove);
    m_pad.setOption(AXPadController::kOptionWrapVertical, true);
    m_pad.setOption(kOptionBit3, true);
    if (m_layout != nullptr)
        m_highlight = m_layout->createAnimator("select_hilight");
    playAnimator(m_highlight, 1.0f, true, true);
    m_row = m_pad.getRow();
    // Sets every row once, so that exactly the cursor's row is lit whatever the layout was saved
    // with; input() then changes just the two rows involved in a move.
    for (int32_t row = 0; row < kRows; ++row)
        showRow(row, row == m_row);
}

void GallaryMenu::showRow(int32_t row, bool shown) {
    setPaneVisibleByName(m_layout, numbered("hilight_%02d", row).c_str(), shown);
    setPaneVisibleByName(m_layout, numbered("material_%02d", row).c_str(), shown);
}

void GallaryMenu::input(float dt) {
    GallaryBase::input(dt);
    if (m_pad.getRow() != m_row) {
        showRow(m_row, false);
        m_row = m_pad.getRow();
        showRow(m_row, true);
    }
}

void GallaryMenu::setActive(bool active) {
    GallaryBase::setActive(active);
    // The row's material pane is left as it is, so the chosen category stays marked while the
    // album has the input.
    setPaneVisibleByName(m_layout, numbered("hilight_%02d", m_row).c_str(), active);
}

// ---- thumbnail album ----

void GallaryAlbum::init() {
    using ambrix::AXPadController;
    m_pad.setGrid(kColumns, kRows, kTextMove);
    m_pad.resetCursorIfDisabled();
    m_pad.setButtonText(AXPadController::kOptionDecide, true, kTextDecide);
    m_pad.setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
    m_pad.setButtonText(AXPadController::kOptionVertical, true, kTextMove);
    m_pad.setButtonText(AXPadController::kOptionHorizontal, true, kTextMove);
    for (int bit : {AXPadController::kOptionWrapVertical, AXPadController::kOptionWrapHorizontal, kOptionBit3,
                    kOptionReadingOrder})
        m_pad.setOption(bit, true);
    if (m_layout != nullptr) {
        m_highlight = m_layout->createAnimator("list_hilight");
        m_arrow = m_layout->createAnimator("list_arrow");
        m_scrollUp = m_layout->createAnimator("image_scroll_up");
        m_scrollDown = m_layout->createAnimator("image_scroll_down");
        // The panes are numbered in reading order, the same as column + kColumns * row, so a cell
        // number can be used directly as an index into m_cells.
        for (int32_t cell = 0; cell < kCells; ++cell)
            m_cells[size_t(cell)] = m_layout->findPane(numbered("Null_list_hilight_%04d", cell).c_str());
    }
    m_cell = m_pad.getColumn() + kColumns * m_pad.getRow();
    // No cell is lit until setActive() shows the one under the cursor.
    for (vxgl::scl::CPaneBase* pane : m_cells)
        setPaneVisible(pane, false);
    playAnimator(m_highlight, 1.0f, true, true);
    playAnimator(m_arrow, 1.0f, true, true);
}

int32_t GallaryAlbum::getGlobalIndex() const {
    // In a grid of 4 columns and 3 rows, column 1 of row 2 on page 1 gives 1 + 8 + 12 = 21.
    // moveTo() does the reverse.
    return m_pad.getColumn() + kColumns * m_pad.getRow() + kCells * m_page;
}

bool GallaryAlbum::isScrolling() const { return isAnimatorPlaying(m_scrollUp) || isAnimatorPlaying(m_scrollDown); }

void GallaryAlbum::showCell(int32_t cell, bool shown) {
    if (cell >= 0 && cell < kCells)
        setPaneVisible(m_cells[size_t(cell)], shown);
}

void GallaryAlbum::showCellChildren(bool shown) {
    // Just the first child of each cell is switched, apart from the cell's own visibility, so the
    // marks can vanish while m_cell goes on being tracked.
    for (vxgl::scl::CPaneBase* pane : m_cells)
        if (pane != nullptr)
            setPaneVisible(pane->getChild(0), shown);
}

void GallaryAlbum::setInputEnabled(bool enabled) {
    m_inputEnabled = enabled;
    showCellChildren(enabled);
}

// Fills the album for a menu row and goes back to its first page. The menu calls for this on every
// cursor move, so the album serves as a preview before it is entered.
void GallaryAlbum::rebuild(int32_t menuRow) {
    m_items.clear();
    const int32_t category = getGallaryRowCategory(menuRow);
    // The ordinal is the list size before the push, so it equals the item's position and runs from
    // 0 without gaps, even where the table skips disabled pictures.
    for (const GallaryArtEntry& entry : getGallaryArtTable())
        if (entry.enabled && entry.category == category)
            m_items.push_back({entry.pictureId, entry.titleTextId, int32_t(m_items.size())});
    m_pageTextures = getGallaryRowPageTextures(menuRow);
    m_page = 0;
    // Rounds up to whole pages and takes off one for the last index: 27 items in pages of 12 give
    // 38 / 12 - 1 = 2. An empty category would give -1, so it is held at 0.
    m_lastPage = std::max((int32_t(m_items.size()) + kCells - 1) / kCells - 1, 0);
    m_pad.setPosition(0, 0);
    m_cell = 0;
    refreshPage();
    setPaneVisibleByName(m_layout, "arrow01_01", m_lastPage > 0);
    setPaneVisibleByName(m_layout, "arrow01_02", m_lastPage > 0);
}

void GallaryAlbum::refreshPage() {
    m_pad.setGrid(kColumns, kRows, kTextMove);
    const int32_t count = int32_t(m_items.size());
    m_lastRow = 0;
    m_lastColumn = 0;
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column) {
            // Cells past the last item are disabled. The scan runs in reading order, so m_lastRow
            // and m_lastColumn end on the last filled cell: with 27 items in a 4 by 3 grid, page 2
            // holds three and ends at row 0, column 2.
            if (m_page * kCells + column + kColumns * row < count) {
                m_pad.enableCell(column, row);
                m_lastRow = row;
                m_lastColumn = column;
            } else {
                m_pad.disableCell(column, row);
            }
        }
    displayPage();
}

void GallaryAlbum::displayPage() {
    const int32_t texture =
        m_page >= 0 && size_t(m_page) < m_pageTextures.size() ? m_pageTextures[size_t(m_page)] : -1;
    const std::string name = numbered("23_design_image_list%02d", texture);
    // The direction comes from the button held now: up or left brings the new page in on one pane
    // with the down scroll, anything else uses the other pane and the up scroll. The main image
    // keeps the old page until animate() replaces it.
    if (held(ambrix::INPUT_UP) || held(ambrix::INPUT_LEFT)) {
        if (texture >= 0)
            setPaneTextureByName(m_layout, "design_image_list_0001", name.c_str());
        playAnimator(m_scrollDown, 1.0f, false, true);
    } else {
        if (texture >= 0)
            setPaneTextureByName(m_layout, "design_image_list_0002", name.c_str());
        playAnimator(m_scrollUp, 1.0f, false, true);
    }
    // The highlights belong to the standing page, so they are hidden during the scroll, and
    // animate() lights the current cell again.
    if (m_active)
        for (vxgl::scl::CPaneBase* pane : m_cells)
            setPaneVisible(pane, false);
    // The layout is driven with three slider markers, so they are set only when the album has at
    // most three pages.
    if (m_lastPage <= 2)
        for (int32_t marker = 0; marker < 3; ++marker)
            setPaneVisibleByName(m_layout, numbered("scroll_slider_%04d", marker).c_str(), marker == m_page);
    m_pagePending = true;
}

void GallaryAlbum::animate(float) {
    // Second half of a page turn: once the scroll has ended, the main image takes the new page's
    // texture and the highlight returns. Swapping it earlier would show the new page before it has
    // scrolled in.
    if (!m_pagePending || isScrolling())
        return;
    m_pagePending = false;
    const int32_t texture =
        m_page >= 0 && size_t(m_page) < m_pageTextures.size() ? m_pageTextures[size_t(m_page)] : -1;
    if (texture >= 0)
        setPaneTextureByName(m_layout, "design_image_list_0000", numbered("23_design_image_list%02d", texture).c_str());
    if (m_active)
        showCell(m_cell, true);
}

void GallaryAlbum::input(float dt) {
    if (!m_active || !m_inputEnabled)
        return;
    // The position is noted before the pad is updated, because a page turn depends on where the
    // cursor stood when the button was pressed, and the update may already have wrapped it.
    const int32_t column = m_pad.getColumn();
    const int32_t row = m_pad.getRow();
    GallaryBase::input(dt);
    // A page whose other rows are empty leaves the pad where it was on DOWN: the press still turns
    // the page, as it does from a full page.
    const bool stayed = m_result == ambrix::AXPadController::kResultNone &&
                        (newlyPressed(ambrix::INPUT_DOWN) || newlyPressed(ambrix::INPUT_UP) ||
                         newlyPressed(ambrix::INPUT_LEFT) || newlyPressed(ambrix::INPUT_RIGHT));
    if (stayed)
        m_result = ambrix::AXPadController::kResultMoved;
    if (m_result == ambrix::AXPadController::kResultMoved) {
        int32_t page = m_page;
        // Leaving the first row upwards, or the first cell to the left, goes a page back. Down
        // from the last filled row or right from the last filled cell goes a page on, with the
        // cursor sent to the start.
        if (row == 0 && (newlyPressed(ambrix::INPUT_UP) || (newlyPressed(ambrix::INPUT_LEFT) && column == 0))) {
            --page;
        } else if (row == m_lastRow && newlyPressed(ambrix::INPUT_DOWN)) {
            ++page;
            m_pad.setCursor(0);
        } else if (row == m_lastRow && newlyPressed(ambrix::INPUT_RIGHT) && column == m_lastColumn) {
            ++page;
            m_pad.setPosition(0, 0);
        }
        // Pages wrap at both ends. In an album of one page this always comes back to page 0, so
        // nothing is refreshed or scrolled.
        if (page < 0)
            page = m_lastPage;
        else if (page > m_lastPage)
            page = 0;
        if (page != m_page) {
            m_page = page;
            refreshPage();
        }
        // A wrapped cursor can land on an empty cell of a short page and is pulled back to a
        // filled one. With 27 items in a 4 by 3 grid, column 3 of row 2 on page 2 would be index
        // 35; it becomes column 2 of row 0, index 26.
        if (getGlobalIndex() >= int32_t(m_items.size()))
            m_pad.setPosition(std::min(m_pad.getColumn(), m_lastColumn), m_lastRow);
    }
    const int32_t cell = m_pad.getColumn() + kColumns * m_pad.getRow();
    // During a scroll the highlights are left alone; m_cell is still updated, and animate() shows
    // that cell at the end.
    if (!isScrolling() && cell != m_cell) {
        showCell(m_cell, false);
        showCell(cell, true);
    }
    m_cell = cell;
}

void GallaryAlbum::setActive(bool active) {
    GallaryBase::setActive(active);
    showCell(m_cell, active);
    // Sets the flag directly, without touching the cells' child panes; those change through
    // setInputEnabled().
    m_inputEnabled = active;
}

// Puts the cursor on an item of the whole album and turns the page if needed. With 4 columns and 3
// rows, index 21 is page 1, row (21 - 12) / 4 = 2 and column 1.
void GallaryAlbum::moveTo(int32_t index) {
    if (index < 0)
        return;
    const int32_t page = index / kCells;
    const int32_t row = (index - page * kCells) / kColumns;
    const int32_t oldCell = m_cell;
    m_pad.setPosition(index % kColumns, row);
    if (page != m_page) {
        m_page = page;
        refreshPage();
        // refreshPage() sets up the grid again and changes which cells are enabled, so the
        // position is set once more for the new page.
        m_pad.setPosition(index % kColumns, row);
    }
    m_cell = m_pad.getColumn() + kColumns * m_pad.getRow();
    // Without a page turn the highlight moves at once; otherwise animate() places it after the
    // scroll.
    if (!m_pagePending) {
        showCell(oldCell, false);
        showCell(m_cell, true);
    }
}

// ---- picture viewer ----

void GallaryArt::init() {
    using ambrix::AXPadController;
    m_pad.setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
    m_pad.setButtonText(AXPadController::kOptionHorizontal, true, kTextMove);
    m_pad.setOption(AXPadController::kOptionWrapHorizontal, true);
    m_pad.setOption(kOptionBit3, false);
    if (m_layout != nullptr)
        m_arrow = m_layout->createAnimator("image_arrow");
    playAnimator(m_arrow, 1.0f, true, true);
    setPaneVisibleByName(m_layout, "Root_artbook", false);
}

void GallaryArt::open(GallaryAlbum& album) {
    // The viewer's pad is a single row with one column per picture, so its column equals the
    // album's global index. At least one column is asked for, even if the album is empty.
    m_pad.setGrid(std::max(int32_t(album.getItems().size()), 1), 1, kTextMove);
    m_pad.setPosition(album.getGlobalIndex(), 0);
    m_pad.updateScroll();
    follow(album);
    setPaneVisibleByName(m_layout, "Root_artbook", true);
    setActive(true);
}

void GallaryArt::follow(GallaryAlbum& album) {
    // The album is moved first and then asked for its index, so its page and cursor already match
    // when the viewer closes.
    album.moveTo(m_pad.getColumn());
    const int32_t index = album.getGlobalIndex();
    if (index < 0 || size_t(index) >= album.getItems().size())
        return;
    m_shown = album.getItems()[size_t(index)];
    if (m_layout != nullptr) {
        setPaneTextId(m_layout->findPane("Txt_text"), m_shown.titleTextId, true);
        // The counter starts at 1 for the user, so ordinal 0 reads 01.
        ambrix::setPaneText(m_layout->findPane("Txt_count"), numbered("%02d", m_shown.ordinal + 1).c_str(), true);
    }
    // The picture changes only while the viewer is active, so it must be activated before open()
    // for the first one to appear.
    if (m_active && m_pictures != nullptr) {
        m_pictures->crossFade(m_shown.pictureId, 0.0f);
        // The array keeps the first kShownKept pictures while the count goes on past it, so a
        // reader must limit the count before using it as an array length.
        if (g_galleryRecord.shownCount < GalleryRunRecord::kShownKept)
            g_galleryRecord.shown[g_galleryRecord.shownCount] = m_shown.pictureId;
        ++g_galleryRecord.shownCount;
    }
}

void GallaryArt::close() {
    setPaneVisibleByName(m_layout, "Root_artbook", false);
    // The picture is shown by the picture manager and not by a pane, so hiding the pane would not
    // remove it.
    if (m_pictures != nullptr)
        m_pictures->show(IPU_ERASE, true);
}

} // namespace FreeSpaceGallaryWin

// ---- window set ----

GallaryWinSet::GallaryWinSet(IpuManager* pictures) : m_pictures(pictures) {
    // The layout comes first because all four windows are given its pointer; the destructor goes
    // in reverse, so no window outlives it.
    m_layout = createGameObject<ambrix::AXLayout>();
    if (m_layout != nullptr) {
        m_layout->load(kLayoutName);
        m_layout->loadExternal(kLayoutName);
    }
    m_background = createGameObject<FreeSpaceGallaryWin::GallaryBG>(m_layout);
    m_menu = createGameObject<FreeSpaceGallaryWin::GallaryMenu>(m_layout);
    m_album = createGameObject<FreeSpaceGallaryWin::GallaryAlbum>(m_layout);
    m_viewer = createGameObject<FreeSpaceGallaryWin::GallaryArt>(m_layout, pictures);
}

GallaryWinSet::~GallaryWinSet() {
    destroyGameObject(m_viewer);
    destroyGameObject(m_album);
    destroyGameObject(m_menu);
    destroyGameObject(m_background);
    destroyGameObject(m_layout);
}

void GallaryWinSet::init() {
    if (m_background == nullptr || m_menu == nullptr || m_album == nullptr || m_viewer == nullptr)
        return;
    m_background->init();
    m_menu->init();
    m_album->init();
    m_viewer->init();
    // The starting row is remembered and built here, because input() rebuilds the album only when
    // the row changes.
    m_categoryRow = m_menu->getCursorRow();
    m_album->rebuild(m_categoryRow);
}

bool GallaryWinSet::isBusy() const {
    if (m_background != nullptr && m_background->isAnimating())
        return true;
    if (m_album != nullptr && m_album->isScrolling())
        return true;
    return m_pictures != nullptr && m_pictures->isAnyFading();
}

// Stricter than not being busy: every window must also have been deactivated. The app waits for
// this before it ends, so the closing animation and the last fade can finish.
bool GallaryWinSet::isIdle() const {
    if (isBusy())
        return false;
    for (const FreeSpaceGallaryWin::GallaryBase* window :
         {static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_background), static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_menu),
          static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_album), static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_viewer)})
        if (window != nullptr && window->isActive())
            return false;
    return true;
}

void GallaryWinSet::input(float dt) {
    if (isBusy() || m_menu == nullptr || m_album == nullptr || m_viewer == nullptr)
        return;
    // All three are called each time; the inactive ones ignore it. While the viewer is open the
    // album is still active, but its disabled input keeps it from reading the same buttons.
    m_menu->input(dt);
    m_album->input(dt);
    m_viewer->input(dt);
    if (m_menu->isActive() && m_menu->getCursorRow() != m_categoryRow) {
        m_categoryRow = m_menu->getCursorRow();
        m_album->rebuild(m_categoryRow);
    } else if (m_viewer->isActive() && m_viewer->getResult() == ambrix::AXPadController::kResultMoved) {
        m_viewer->follow(*m_album);
    }
}

void GallaryWinSet::animate(float dt) {
    for (FreeSpaceGallaryWin::GallaryBase* window :
         {static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_background), static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_menu),
          static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_album), static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_viewer)})
        if (window != nullptr)
            window->animate(dt);
    // The layout is updated after the windows, so pane changes they make in animate() are in place
    // for this frame's update.
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void GallaryWinSet::draw() {
    for (FreeSpaceGallaryWin::GallaryBase* window :
         {static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_background), static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_menu),
          static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_album), static_cast<FreeSpaceGallaryWin::GallaryBase*>(m_viewer)})
        if (window != nullptr)
            window->draw();
    if (m_layout != nullptr)
        m_layout->draw();
}

// ---- the app ----

FreeSpaceGallary::FreeSpaceGallary(LocalGameModeBase* parent) : LocalGameModeBase(parent) {
    // The picture manager belongs to the phone and is just borrowed. Under another root there is
    // none, and the viewer then shows its texts without a picture.
    GameModeFreeSpace* phone = GameModeFreeSpace::fromRoot(getRoot());
    m_windows = createGameObject<GallaryWinSet>(phone != nullptr ? &phone->getFrontPictures() : nullptr);
}

FreeSpaceGallary::~FreeSpaceGallary() { destroyGameObject(m_windows); }

void FreeSpaceGallary::init() {
    if (m_windows != nullptr)
        m_windows->init();
    // changeMode() selects by the kMode numbers, so the modes must be added in that order: open,
    // close, menu, album, viewer, end.
    m_modes.addMode(&FreeSpaceGallary::enterOpen, &FreeSpaceGallary::updateOpen, nullptr);
    m_modes.addMode(&FreeSpaceGallary::enterClose, &FreeSpaceGallary::updateClose, nullptr);
    m_modes.addMode(&FreeSpaceGallary::enterMenu, &FreeSpaceGallary::updateMenu, nullptr);
    m_modes.addMode(&FreeSpaceGallary::enterAlbum, &FreeSpaceGallary::updateAlbum, nullptr);
    m_modes.addMode(&FreeSpaceGallary::enterViewer, &FreeSpaceGallary::updateViewer, nullptr);
    m_modes.addMode(&FreeSpaceGallary::enterEnd, &FreeSpaceGallary::updateEnd, nullptr);
    m_modes.changeMode(kModeOpen);
}

bool FreeSpaceGallary::animate(float dt) {
    if (m_windows != nullptr)
        m_windows->input(dt);
    return true;
}

bool FreeSpaceGallary::update(float dt) {
    m_modes.update(dt);
    if (m_windows != nullptr)
        m_windows->animate(dt);
    return true;
}

bool FreeSpaceGallary::draw() {
    if (m_windows != nullptr)
        m_windows->draw();
    return true;
}

bool FreeSpaceGallary::isFinished() const {
    // Even after finish() the app does not count as finished until its windows are idle.
    return LocalGameModeBase::isFinished() && (m_windows == nullptr || m_windows->isIdle());
}

void FreeSpaceGallary::enterOpen() {
    ++g_galleryRecord.openings;
    if (m_windows != nullptr)
        m_windows->background().playIn();
}

int32_t FreeSpaceGallary::updateOpen(float) {
    // Does not wait for the opening animation: the menu becomes active now, but isBusy() holds
    // back its input until the background is in place.
    m_modes.changeMode(kModeMenu);
    return 0;
}

void FreeSpaceGallary::enterClose() {
    ++g_galleryRecord.closings;
    if (m_windows != nullptr)
        m_windows->background().playOut();
}

int32_t FreeSpaceGallary::updateClose(float) {
    // Moves on at once as well; the end mode does the waiting for the closing animation.
    m_modes.changeMode(kModeEnd);
    return 0;
}

void FreeSpaceGallary::enterMenu() {
    if (m_windows != nullptr)
        m_windows->menu().setActive(true);
}

int32_t FreeSpaceGallary::updateMenu(float) {
    // Without windows there is nothing to choose from, so the app goes straight to the end mode,
    // which finishes it.
    if (m_windows == nullptr) {
        m_modes.changeMode(kModeEnd);
        return 0;
    }
    FreeSpaceGallaryWin::GallaryMenu& menu = m_windows->menu();
    const int32_t result = menu.getResult();
    // Clearing makes one press count once. Input is skipped while the windows are busy, so an old
    // result would otherwise be read again on the next update.
    menu.clearResult();
    if (result == ambrix::AXPadController::kResultDecide) {
        ++g_galleryRecord.albums;
        g_galleryRecord.lastCategory = getGallaryRowCategory(m_windows->getCategoryRow());
        g_galleryRecord.lastAlbumSize = int32_t(m_windows->album().getItems().size());
        menu.setActive(false);
        m_modes.changeMode(kModeAlbum);
    } else if (result == ambrix::AXPadController::kResultCancel) {
        menu.setActive(false);
        m_modes.changeMode(kModeClose);
    }
    return 0;
}

void FreeSpaceGallary::enterAlbum() {
    if (m_windows == nullptr)
        return;
    m_windows->album().setActive(true);
    // Needed after setActive(), because coming back from the viewer the cells' child panes are
    // still hidden by setInputEnabled(false).
    m_windows->album().setInputEnabled(true);
}

int32_t FreeSpaceGallary::updateAlbum(float) {
    if (m_windows == nullptr)
        return 0;
    FreeSpaceGallaryWin::GallaryAlbum& album = m_windows->album();
    const int32_t result = album.getResult();
    album.clearResult();
    if (result == ambrix::AXPadController::kResultDecide) {
        // The album stays active and loses just its input, so it can follow the viewer's picture
        // from page to page behind it. Cancel below deactivates it fully.
        album.setInputEnabled(false);
        m_modes.changeMode(kModeViewer);
    } else if (result == ambrix::AXPadController::kResultCancel) {
        album.setActive(false);
        m_modes.changeMode(kModeMenu);
    }
    return 0;
}

void FreeSpaceGallary::enterViewer() {
    if (m_windows == nullptr)
        return;
    // Must come before open(), which shows the first picture through follow(), and that skips the
    // picture while the viewer is inactive.
    m_windows->viewer().setActive(true);
    m_windows->viewer().open(m_windows->album());
}

int32_t FreeSpaceGallary::updateViewer(float) {
    if (m_windows == nullptr)
        return 0;
    FreeSpaceGallaryWin::GallaryArt& viewer = m_windows->viewer();
    const int32_t result = viewer.getResult();
    viewer.clearResult();
    if (result == ambrix::AXPadController::kResultCancel) {
        // The album gets its input back in enterAlbum(), with the cursor on the picture last
        // viewed.
        viewer.close();
        viewer.setActive(false);
        m_modes.changeMode(kModeAlbum);
    }
    return 0;
}

int32_t FreeSpaceGallary::updateEnd(float) {
    // By now the windows have been deactivated by the modes that left them, so this waits just for
    // the closing animation and any picture fade.
    if (m_windows == nullptr || m_windows->isIdle())
        finish();
    return 0;
}

} // namespace freespace
