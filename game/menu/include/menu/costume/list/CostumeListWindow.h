// The screen part of the costume menu: a title area with the current character's and costume's
// names, a list of at most eight visible rows (characters or costumes) with a cursor, new-entry
// stamps, scroll arrows and a scroll bar, and an animated background drawn in the dressing room's
// 3D frame. The menu feeds it the list it browses, drives the cursor and waits for the window's
// animations; the window decides nothing itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

// One row of the costume menu's lists: a character (index 0..14) or a costume (0..117).
struct CostumeListEntry {
    int32_t index = -1;
    int32_t nameText = -1;
    bool isNew = false;
};

class CostumeListWindow {
public:
    static constexpr int32_t kVisibleRows = 8;

    enum MainAnimation : int32_t {
        kAnimIn,
        kAnimOut,
        kAnimEditCharIn,
        kAnimEditCharOut,
        kAnimEditCostumeIn,
        kAnimEditCostumeOut,
        kAnimArrowUp,
        kAnimArrowDown,
        kMainAnimationCount
    };
    enum BackgroundAnimation : int32_t { kBgIn, kBgLoop, kBgOut, kBackgroundAnimationCount };
    enum RowPane : int32_t { kRowName, kRowNameCursor, kRowNew, kRowNewCursor, kRowCursor, kRowPaneCount };

    // Loads the four layouts, finds the panes and animators, hides the row template and builds
    // the list over the list and row layouts.
    CostumeListWindow();
    ~CostumeListWindow();
    CostumeListWindow(const CostumeListWindow&) = delete;
    CostumeListWindow& operator=(const CostumeListWindow&) = delete;

    void animate(float dt);
    // Background, row template, list area, the rows, then the title layout.
    void draw();

    void open();
    bool isOpenFinished() const;
    void playBackgroundLoop();
    // Answers the row count.
    int32_t playSlotsIn();
    bool areSlotsInFinished() const;
    // Answers the row count.
    int32_t close();
    bool isCloseFinished() const;
    void playEditCharIn();
    void playEditCharOut();
    void playEditCostumeIn();
    void playEditCostumeOut();

    void setCharacterName(int32_t textId);
    void setCostumeName(int32_t textId);

    int32_t getVisibleRowCount() const { return kVisibleRows; }
    int32_t getTop() const { return m_top; }
    void setTop(int32_t index);
    int32_t getCursor() const { return m_cursor; }

    // The entries stay the caller's; the window keeps the pointers until the next list.
    void setList(const std::vector<CostumeListEntry*>& entries);
    void setListFrom(int32_t top, const std::vector<CostumeListEntry*>& entries);
    void moveCursor(int32_t entry, bool animateArrows);
    int32_t getSlotCount() const;

    ambrix::AXLayout* getMainLayout() const { return m_main; }
    ambrix::AXLayout* getBackgroundLayout() const { return m_background; }
    ambrix::AXLayoutList* getList() const { return m_list; }
    // The row layout shown at a row; null outside the rows.
    ambrix::AXLayout* getRowLayout(int32_t row) const;

private:
    int32_t rowCount() const;
    vxgl::scl::CPaneBase* rowPane(int32_t row, RowPane pane) const;
    void ensureRowAnimators();
    void fillRow(int32_t row, const CostumeListEntry* entry);
    void showRowNormalLook(int32_t row);
    void updateArrowsAndBar();
    void redrawCursorRows();
    void playInEveryRow(const char* animation);
    bool isPlayingInAnyRow(const char* animation) const;
    void restartMain(MainAnimation animation);

    ambrix::AXLayout* m_main = nullptr;
    ambrix::AXLayout* m_background = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, kMainAnimationCount> m_mainAnimators{};
    std::array<vxgl::scl::CAnimatorBase*, kBackgroundAnimationCount> m_backgroundAnimators{};
    ambrix::AXLayout* m_row = nullptr;
    ambrix::AXLayout* m_listArea = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    vxgl::scl::CPaneBase* m_characterName = nullptr;
    vxgl::scl::CPaneBase* m_costumeName = nullptr;
    vxgl::scl::CPaneBase* m_arrowUp = nullptr;
    vxgl::scl::CPaneBase* m_arrowDown = nullptr;
    vxgl::scl::CPaneBase* m_scrollBar = nullptr;
    int32_t m_top = 0;
    int32_t m_cursor = 0;
    bool m_rowsDirty = false;
    std::vector<CostumeListEntry*> m_entries;
};
