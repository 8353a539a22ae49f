// A row of up to six tabs over a UI scene's tab bar, driven as a one-row cursor grid: the cursor
// column is the selected tab, and the shoulder buttons move it. Each tab has a key (the image index
// its captions show; -1 hides the tab but keeps its cell) and three values its owner keeps per tab.
//
// The tab bar node holds "tab_group", whose children are the tabs in order; every tab holds the
// images "tab_image" (picture 1 selected, 0 not), "tab_text_off" and "tab_text_on".
#pragma once

#include <cstdint>

#include "data/text/PadConStrID.h"

class UINode;

class TabGroup : public PadConStrID {
public:
    static constexpr int32_t kTabCount = 6;
    static constexpr int32_t kStateMoved = ambrix::AXPadController::kResultMoved;
    static constexpr uint32_t kEnabledColour = 0xFFFFFFFFu;
    static constexpr uint32_t kDisabledColour = 0x808080FFu;

    struct Tab {
        int32_t key = -1;
        int32_t values[3] = {0, 0, 0};
    };

    TabGroup();
    virtual ~TabGroup() = default;

    void attach(UINode* root);
    UINode* getRoot() const { return m_root; }
    // Runs the cursor and answers the new state; nothing (-1 kept as it was) while the bar is
    // hidden. A move to another tab redraws every tab.
    int32_t update(float dt) override;

    // Index outside 0..5: nothing.
    void setTab(int32_t index, int32_t key);
    void setTabColour(int32_t index, uint32_t rgba);
    void select(int32_t index);
    void selectByKey(int32_t key);
    void setTabEnabled(int32_t index, bool enabled);
    void setTabEnabledByKey(int32_t key, bool enabled);
    void fixCursor();
    int32_t countEnabled() const;

    int32_t getSelectedKey() const;
    int32_t getSelection() const { return getColumn(); }
    // Null outside 0..5.
    Tab* getTab(int32_t index);
    // Every tab takes every item.
    bool accepts(int32_t key, int32_t itemId) const;

    void setVisible(bool visible);
    bool isVisible() const;
    void clearState() { m_state = -1; }
    // The last update's answer (2: another tab was selected); -1 for none.
    int32_t getState() const { return m_state; }

    void redraw(int32_t selected, int32_t old);

private:
    UINode* tabNode(int32_t index) const;
    void drawTab(int32_t index, bool selected);
    void redrawAll();
    int32_t findKey(int32_t key) const;

    UINode* m_root = nullptr;
    int32_t m_state = -1;
    Tab m_tabs[kTabCount];
};
