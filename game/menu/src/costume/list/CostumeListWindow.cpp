// The costume menu's list window.
#include "menu/costume/list/CostumeListWindow.h"

#include <algorithm>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "menu/MenuLayoutSteps.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

using namespace menu_steps;
namespace steps = vxgl::scl::steps;

namespace {

// Shows the costume menu's title, background and scrolling rows, and plays their animations.
// Callers set the top entry, pass the entry list and then move the cursor, in that order, because
// the arrows and the highlight are worked out from the stored top. A cursor move only prepares the
// rows and marks them dirty; the next animate call puts the new highlight into the row panes.
// Screen row r stands for entry m_top + r and is drawn by one item layout of the list object.
// Without a list object the row count is 0 and no row is touched.
constexpr const char* kMainAnimationNames[CostumeListWindow::kMainAnimationCount] = {
    "Tag_costume_change_in", "Tag_costume_change_out", "Tag_edit_char_in", "Tag_edit_char_out",
    "Tag_edit_cos_in",       "Tag_edit_cos_out",       "Tag_arrow_u_mov",  "Tag_arrow_d_mov"};
// The entries of these name tables are picked by enumerator, so a name's position must match its
// enum value.
constexpr const char* kBackgroundAnimationNames[CostumeListWindow::kBackgroundAnimationCount] = {
    "Tag_costume_change_bg_in", "Tag_costume_change_bg_loop", "Tag_costume_change_bg_out"};
constexpr const char* kRowPaneNames[CostumeListWindow::kRowPaneCount] = {
    "Txt_chr_cos_name_0", "Txt_chr_cos_name_1", "cch_stmp_new0", "cch_stmp_new1", "cch_cursor"};

constexpr const char* kSlotIn = "Tag_costume_change_slot_in";
constexpr const char* kSlotOut = "Tag_costume_change_slot_out";
constexpr const char* kCursorIn = "Tag_cursor_in";
constexpr const char* kCursorOut = "Tag_cursor_out";
constexpr const char* kRowAnimationNames[] = {kSlotIn, kSlotOut, kCursorIn, kCursorOut};

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kCornerCount = 4;

// Stops a running animation before playing it, so a second call in mid-play starts it over.
void restart(vxgl::scl::CAnimatorBase* animator) {
    steps::stopIfPlaying(animator);
    steps::playOnce(animator);
}

vxgl::scl::CPaneBase* rootOf(ambrix::AXLayout* layout) { return layout != nullptr ? layout->getPane(0) : nullptr; }

} // namespace

CostumeListWindow::CostumeListWindow() {
    m_main = loadLayout("22_costume_change");
    m_background = ambrix::AXLayout::create();
    if (m_background != nullptr)
        m_background->load3D("22_costume_change_bg");
    m_row = loadLayout("22_costume_change_SL");
    m_listArea = loadLayout("22_costume_change_VL");
    m_characterName = findPane(m_main, "Txt_char_name");
    m_costumeName = findPane(m_main, "Txt_cos_name");
    m_arrowUp = findPane(m_main, "arrow_u");
    m_arrowDown = findPane(m_main, "arrow_d");
    m_scrollBar = findPane(m_main, "Scr_bar");
    for (int32_t a = 0; a < kMainAnimationCount; ++a)
        m_mainAnimators[size_t(a)] = createAnimator(m_main, kMainAnimationNames[a]);
    for (int32_t a = 0; a < kBackgroundAnimationCount; ++a)
        m_backgroundAnimators[size_t(a)] = createAnimator(m_background, kBackgroundAnimationNames[a]);
    // Hides the row layout itself; the rows the player sees are the item layouts the list hands
    // out, whose roots are shown and hidden one by one.
    steps::setVisible(rootOf(m_row), false);
    if (m_listArea != nullptr && m_row != nullptr)
        m_list = ambrix::AXLayoutList::create(m_listArea, m_row);
}

// The list goes first because it was created from the list area and row layouts.
CostumeListWindow::~CostumeListWindow() {
    ambrix::deleteLayoutList(m_list);
    ambrix::deleteLayout(m_listArea);
    ambrix::deleteLayout(m_row);
    ambrix::deleteLayout(m_background);
    ambrix::deleteLayout(m_main);
}

// Gives 0 without a list, which turns the loops over rows into no-ops.
int32_t CostumeListWindow::rowCount() const { return m_list != nullptr ? m_list->getSlotCount() : 0; }

int32_t CostumeListWindow::getSlotCount() const { return rowCount(); }

ambrix::AXLayout* CostumeListWindow::getRowLayout(int32_t row) const {
    return m_list != nullptr ? m_list->getItemLayout(row) : nullptr;
}

vxgl::scl::CPaneBase* CostumeListWindow::rowPane(int32_t row, RowPane pane) const {
    return findPane(getRowLayout(row), kRowPaneNames[pane]);
}

void CostumeListWindow::animate(float dt) {
    for (ambrix::AXLayout* layout : {m_main, m_background, m_row, m_listArea})
        if (layout != nullptr)
            layout->update(dt);
    if (m_list != nullptr)
        m_list->updateItems(dt);
    // Runs after the layouts and items have advanced, so a highlight changed since the last call
    // is in place before the next draw.
    if (m_rowsDirty)
        redrawCursorRows();
}

void CostumeListWindow::draw() {
    // Draw order is depth order: background first, then the row and list area layouts, the list
    // items, and the main layout on top.
    for (ambrix::AXLayout* layout : {m_background, m_row, m_listArea})
        if (layout != nullptr)
            layout->draw();
    if (m_list != nullptr)
        m_list->drawItems();
    if (m_main != nullptr)
        m_main->draw();
}

// ---- animations ----

void CostumeListWindow::open() {
    steps::playOnce(m_mainAnimators[kAnimIn]);
    steps::playOnce(m_backgroundAnimators[kBgIn]);
}

// Watches the main layout's animation alone; the background's may still be running when this turns
// true.
bool CostumeListWindow::isOpenFinished() const { return !steps::isPlaying(m_mainAnimators[kAnimIn]); }

void CostumeListWindow::playBackgroundLoop() { steps::playLooped(m_backgroundAnimators[kBgLoop]); }

void CostumeListWindow::playInEveryRow(const char* animation) {
    for (int32_t r = 0; r < rowCount(); ++r)
        steps::playOnce(createAnimator(getRowLayout(r), animation));
}

// Uses findAnimator where playInEveryRow uses createAnimator, so asking about an animation never
// adds an animator to a row.
bool CostumeListWindow::isPlayingInAnyRow(const char* animation) const {
    for (int32_t r = 0; r < rowCount(); ++r) {
        const ambrix::AXLayout* layout = getRowLayout(r);
        if (layout != nullptr && steps::isPlaying(layout->findAnimator(animation)))
            return true;
    }
    return false;
}

int32_t CostumeListWindow::playSlotsIn() {
    playInEveryRow(kSlotIn);
    return rowCount();
}

// With no rows nothing can be playing, so this is true at once and a caller waiting on it is not
// held up.
bool CostumeListWindow::areSlotsInFinished() const { return !isPlayingInAnyRow(kSlotIn); }

int32_t CostumeListWindow::close() {
    steps::playOnce(m_mainAnimators[kAnimOut]);
    steps::playOnce(m_backgroundAnimators[kBgOut]);
    playInEveryRow(kSlotOut);
    return rowCount();
}

// Only the main layout's closing animation counts; the background and the rows are not waited for.
bool CostumeListWindow::isCloseFinished() const { return !steps::isPlaying(m_mainAnimators[kAnimOut]); }

void CostumeListWindow::restartMain(MainAnimation animation) { restart(m_mainAnimators[size_t(animation)]); }
void CostumeListWindow::playEditCharIn() { restartMain(kAnimEditCharIn); }
void CostumeListWindow::playEditCharOut() { restartMain(kAnimEditCharOut); }
void CostumeListWindow::playEditCostumeIn() { restartMain(kAnimEditCostumeIn); }
void CostumeListWindow::playEditCostumeOut() { restartMain(kAnimEditCostumeOut); }

// ---- title ----

void CostumeListWindow::setCharacterName(int32_t textId) { setPaneTextId(m_characterName, textId); }
void CostumeListWindow::setCostumeName(int32_t textId) { setPaneTextId(m_costumeName, textId); }

// ---- rows ----

void CostumeListWindow::setTop(int32_t index) {
    // Kept here as well as in the list, because the arrows and the cursor rows are worked out from
    // m_top even when there is no list.
    m_top = index;
    if (m_list != nullptr)
        m_list->setTopIndex(index);
}

// Creates the four slot and cursor animators of each row up front.
void CostumeListWindow::ensureRowAnimators() {
    for (int32_t r = 0; r < rowCount(); ++r)
        for (const char* animation : kRowAnimationNames)
            createAnimator(getRowLayout(r), animation);
}

void CostumeListWindow::fillRow(int32_t row, const CostumeListEntry* entry) {
    // Rows past the list's item count are left alone, so setItemCount has to run before a row is
    // filled.
    if (entry == nullptr || m_list == nullptr || row >= m_list->getItemCount())
        return;
    // Each row holds its name and its new mark twice, plain and for the cursor row. Both name
    // panes get the text, so that moving the cursor only has to switch visibility.
    setPaneTextId(rowPane(row, kRowName), entry->nameText);
    setPaneTextId(rowPane(row, kRowNameCursor), entry->nameText);
    steps::setVisible(rowPane(row, kRowNew), entry->isNew);
    steps::setVisible(rowPane(row, kRowNewCursor), entry->isNew);
}

// Fills the rows from entry 0 on and leaves m_top as it is; setListFrom is the variant that starts
// at a given entry.
void CostumeListWindow::setList(const std::vector<CostumeListEntry*>& entries) {
    // Copies the pointers only. The entries stay the caller's and must outlive their use here,
    // since redrawCursorRows reads them in a later animate call.
    m_entries = entries;
    ensureRowAnimators();
    const int32_t n = std::min(int32_t(m_entries.size()), kVisibleRows);
    if (m_list != nullptr)
        m_list->setItemCount(n);
    for (int32_t i = 0; i < n && m_list != nullptr && i < m_list->getItemCount(); ++i) {
        fillRow(i, m_entries[size_t(i)]);
        steps::setVisible(rowPane(i, kRowName), true);
        steps::setVisible(rowPane(i, kRowNameCursor), false);
    }
    // Hides the rows left over by a short list: with 3 entries, rows 0 to 2 show and the rest
    // disappear.
    for (int32_t r = 0; r < rowCount(); ++r)
        steps::setVisible(rootOf(getRowLayout(r)), r < n);
    updateArrowsAndBar();
}

void CostumeListWindow::setListFrom(int32_t top, const std::vector<CostumeListEntry*>& entries) {
    m_entries = entries;
    const int32_t count = int32_t(m_entries.size());
    const int32_t n = std::min(count, kVisibleRows);
    if (m_list != nullptr)
        m_list->setItemCount(n);
    // Maps screen rows to entries: with 12 entries, eight visible rows and top 3, rows 0 to 7 take
    // entries 3 to 10.
    for (int32_t i = 0; i < n; ++i)
        if (top + i >= 0 && top + i < count)
            fillRow(i, m_entries[size_t(top + i)]);
    for (int32_t r = 0; r < rowCount(); ++r) {
        steps::setVisible(rootOf(getRowLayout(r)), r < n);
        steps::setVisible(rowPane(r, kRowName), r < n);
    }
    updateArrowsAndBar();
}

void CostumeListWindow::updateArrowsAndBar() {
    const int32_t count = int32_t(m_entries.size());
    steps::setVisible(m_arrowUp, m_top != 0);
    // With 10 entries and eight visible rows, top 0 shows the down arrow because 0 + 8 < 10. At
    // top 2 the last entry is on screen, 2 + 8 is not below 10, and the arrow goes.
    steps::setVisible(m_arrowDown, count > kVisibleRows && m_top + kVisibleRows < count);
    if (m_scrollBar == nullptr)
        return;
    const bool shown = count > kVisibleRows;
    steps::setVisible(m_scrollBar, shown);
    if (shown)
        for (uint32_t corner = 0; corner < kCornerCount; ++corner)
            m_scrollBar->setVertexColour(corner, kOpaqueWhite);
}

void CostumeListWindow::redrawCursorRows() {
    const int32_t rows = std::min(rowCount(), kVisibleRows);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t e = m_top + i;
        // A row without an entry behind it is treated as not new.
        const CostumeListEntry* entry = e >= 0 && e < int32_t(m_entries.size()) ? m_entries[size_t(e)] : nullptr;
        const bool isNew = entry != nullptr && entry->isNew;
        ambrix::AXLayout* layout = getRowLayout(i);
        // The cursor row swaps the plain new mark for its cursor version and starts the cursor-in
        // animation over.
        if (e == m_cursor) {
            steps::setVisible(rowPane(i, kRowCursor), true);
            steps::setVisible(rowPane(i, kRowNameCursor), true);
            steps::setVisible(rowPane(i, kRowNew), false);
            if (isNew)
                steps::setVisible(rowPane(i, kRowNewCursor), true);
            restart(createAnimator(layout, kCursorIn));
        } else {
            steps::setVisible(rowPane(i, kRowName), true);
            steps::setVisible(rowPane(i, kRowCursor), false);
            steps::setVisible(rowPane(i, kRowNameCursor), false);
            steps::setVisible(rowPane(i, kRowNewCursor), false);
            // Only switched on here; fillRow has already hidden the plain mark of entries that are
            // not new.
            if (isNew)
                steps::setVisible(rowPane(i, kRowNew), true);
            steps::stopIfPlaying(createAnimator(layout, kCursorOut));
        }
    }
    m_rowsDirty = false;
}

// The entry is a position in the whole list, not a screen row. Call it after setTop and
// setListFrom, since it reads the new top and the arrows' updated visibility.
void CostumeListWindow::moveCursor(int32_t entry, bool animateArrows) {
    const int32_t rows = std::min(rowCount(), kVisibleRows);
    for (int32_t i = 0; i < rows; ++i) {
        ambrix::AXLayout* layout = getRowLayout(i);
        // m_cursor still holds the old position here. With top 0 and a move from 3 to 4, row 3 has
        // its cursor-out animation put at its end, while the other rows are reset to their plain
        // look.
        if (i + m_top == m_cursor) {
            stopAtEnd(createAnimator(layout, kCursorOut));
            continue;
        }
        steps::setVisible(rowPane(i, kRowName), true);
        steps::setVisible(rowPane(i, kRowNameCursor), false);
        steps::setVisible(rowPane(i, kRowCursor), false);
        steps::setVisible(rowPane(i, kRowNewCursor), false);
        steps::stopIfPlaying(createAnimator(layout, kCursorIn));
    }
    if (animateArrows) {
        // An arrow moves only if it is still visible after the scroll, so a step that brings the
        // last entry on screen plays no down arrow.
        if (entry < m_cursor && steps::isVisible(m_arrowUp))
            steps::playOnce(m_mainAnimators[kAnimArrowUp]);
        else if (entry > m_cursor && steps::isVisible(m_arrowDown))
            steps::playOnce(m_mainAnimators[kAnimArrowDown]);
    }
    // Replaced last, because the row loop and the arrow choice both compare against the old
    // position.
    m_cursor = entry;
    m_rowsDirty = true;
}
