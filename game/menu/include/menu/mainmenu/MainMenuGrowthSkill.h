// The skill lists and figures of the growth screen. The right-hand panel shows one of two lists:
// the learn view (the skills confirming the current allotment would teach) and the get view (every
// skill still to be gained through growth, with the four stat levels each needs, and a browsing
// cursor). Beside them the status panel previews the level and six figures the allotment gives;
// the level-up presentation shows the result list, and while the get view is browsed the detail
// pane shows the skill under its cursor.
//
// A list holds first the skills the member gains by level up to the list's new level, then the
// growth entries its rules take (entry index i past the level skills is growth entry i - L, clamped
// to the last one). A rebuilt list fills its rows at once but takes its new item count only once
// its rows' out animations have ended, so the screen plays them out before changing values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "menu/GrowthSkillXml.h"

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace growthmenu {

inline constexpr int32_t kStatCount = kGrowthStatCount;
inline constexpr const char* kStatTags[kStatCount] = {"atk", "def", "spt", "tec"};
// A requirement the levels do not meet, and the plain colour.
inline constexpr uint32_t kShortColour = 0xFF2D2DFF;
inline constexpr uint32_t kPlainColour = 0xFFFFFFFF;
// The member's level the stat levels give: 1 plus the levels above the slot's starting levels.
int32_t levelOf(int32_t slot, const GrowthLevels& levels);

} // namespace growthmenu

class MainMenuWinGrowthSkill {
public:
    enum RefreshState : int32_t { kRefreshIdle = 0, kRefreshWaiting = 1, kRefreshCancelled = 2 };

    explicit MainMenuWinGrowthSkill(ambrix::AXLayout* growthLayout);
    virtual ~MainMenuWinGrowthSkill();
    MainMenuWinGrowthSkill(const MainMenuWinGrowthSkill&) = delete;
    MainMenuWinGrowthSkill& operator=(const MainMenuWinGrowthSkill&) = delete;

    // Fills a display row with the entry the list shows there.
    virtual void fillSlot(int32_t row);
    // Refills the level skills and the growth entries.
    virtual void collect();
    void rebuild();
    void update(float dt);
    void draw();
    void showIn();
    void showOut();
    bool isAnimating() const;
    void stickScroll(float dt);
    void resetScroll();
    void cancelRefresh();
    void setSlot(int32_t slot) { m_slot = slot; }
    void setLevels(const GrowthLevels& levels) { m_levels = levels; }
    void setLevelRange(int32_t oldLevel, int32_t newLevel) {
        m_oldLevel = oldLevel;
        m_newLevel = newLevel;
    }
    void createSlotAnims();

    // The level skills and growth entries together.
    int32_t getCount() const { return int32_t(m_levelSkills.size() + m_entries.size()); }
    // The skill of entry index i; -1 when there is none.
    int32_t skillAt(int32_t index) const;
    // The growth entry of index i (null for a level skill or none).
    const GrowthSkillEntry* entryAt(int32_t index) const;
    const std::vector<int32_t>& getLevelSkills() const { return m_levelSkills; }
    ambrix::AXLayoutList* getList() const { return m_list; }
    int32_t getRefreshState() const { return m_refreshState; }
    bool isShown() const { return m_shown; }
    bool isScrollEnabled() const { return m_scrollEnabled; }

protected:
    void load(const char* itemName, const char* listName);
    // Icon and name, then the row extras of the list's kind.
    void fillRow(int32_t row, int32_t index);
    virtual void fillExtras(ambrix::AXLayout* row, int32_t index) = 0;
    // The category picture of the learn view and the result list.
    static void showCategory(ambrix::AXLayout* row, int32_t skill);
    void collectLevelSkills();

    ambrix::AXLayout* m_growthLayout;
    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayoutList* m_list = nullptr;
    std::vector<vxgl::scl::CAnimatorBase*> m_slotInAnims;
    std::vector<vxgl::scl::CAnimatorBase*> m_slotOutAnims;
    std::vector<int32_t> m_levelSkills;
    std::vector<const GrowthSkillEntry*> m_entries;
    int32_t m_oldLevel = 0;
    int32_t m_newLevel = 0;
    bool m_shown = false;
    int32_t m_slot = 0;
    GrowthLevels m_levels{};
    bool m_scrollEnabled = true;
    int32_t m_refreshState = kRefreshIdle;
};

class MainMenuWinGrowthLearnSkill final : public MainMenuWinGrowthSkill {
public:
    static constexpr const char* kItemLayout = "29_growth_SL_00";
    static constexpr const char* kListLayout = "29_growth_VL_00";

    explicit MainMenuWinGrowthLearnSkill(ambrix::AXLayout* growthLayout);

private:
    void fillExtras(ambrix::AXLayout* row, int32_t index) override;
};

class MainMenuWinGrowthResultSkillList final : public MainMenuWinGrowthSkill {
public:
    static constexpr const char* kItemLayout = "29_growth_SL_00";
    static constexpr const char* kListLayout = "29_growth_VL_02";

    explicit MainMenuWinGrowthResultSkillList(ambrix::AXLayout* growthLayout)
        : MainMenuWinGrowthSkill(growthLayout) {}
    // Loads the layouts, makes the slot animations and shows the list.
    void open();

private:
    void fillExtras(ambrix::AXLayout* row, int32_t index) override;
};

class MainMenuWinGrowthGetSkill final : public MainMenuWinGrowthSkill {
public:
    static constexpr const char* kItemLayout = "29_growth_SL_01";
    static constexpr const char* kListLayout = "29_growth_VL_01";
    static constexpr int32_t kWindowRows = 5;

    explicit MainMenuWinGrowthGetSkill(ambrix::AXLayout* growthLayout);

    void collect() override;
    void resetCursor();
    void beginBrowse();
    void endBrowse();
    void setBrowseCursor(int32_t index);
    int32_t currentSkill() const { return skillAt(m_cursor); }
    void restartCursorLoop();
    void refillRows();

    int32_t getCursor() const { return m_cursor; }
    int32_t getEntryCount() const { return m_entryCount; }
    int32_t getTopIndex() const { return m_topIndex; }
    int32_t getBottomIndex() const { return m_bottomIndex; }

private:
    enum CursorAnim { kCursorIn, kCursorOut, kCursorLoop, kCursorAnimCount };

    void fillExtras(ambrix::AXLayout* row, int32_t index) override;
    vxgl::scl::CAnimatorBase* cursorAnim(int32_t row, CursorAnim which) const;
    void stopCursorAnims(int32_t row);

    std::vector<std::array<vxgl::scl::CAnimatorBase*, kCursorAnimCount>> m_cursorAnims;
    int32_t m_cursor = 0;
    int32_t m_entryCount = 0;
    int32_t m_visibleRows = 0;
    int32_t m_topIndex = 0;
    int32_t m_bottomIndex = -1;
    bool m_cursorLoopStarted = true;
};

// The level and six figures before the allotment and the change it brings.
class GrowthStatusPanel {
public:
    static constexpr int32_t kFigureCount = 7;
    static constexpr const char* kFigureTags[kFigureCount] = {"lv", "hp", "mp", "atk", "def", "spd", "lck"};

    explicit GrowthStatusPanel(ambrix::AXLayout* growthLayout);

    void setSlot(int32_t slot) { m_slot = slot; }
    void setLevels(const GrowthLevels& stored, const GrowthLevels& current) {
        m_storedLevels = stored;
        m_currentLevels = current;
    }
    // Computes the preview on the side: the party record is never written.
    void refresh();

private:
    ambrix::AXLayout* m_layout;
    std::array<vxgl::scl::CPaneBase*, kFigureCount> m_beforePanes{};
    std::array<vxgl::scl::CPaneBase*, kFigureCount> m_afterPanes{};
    vxgl::scl::CPaneBase* m_arrowPane = nullptr;
    int32_t m_slot = 0;
    GrowthLevels m_storedLevels{};
    GrowthLevels m_currentLevels{};
};

class GrowthSkillPanel {
public:
    enum View : int32_t { kLearnView = 0, kGetView = 1 };

    explicit GrowthSkillPanel(ambrix::AXLayout* growthLayout);
    ~GrowthSkillPanel();
    GrowthSkillPanel(const GrowthSkillPanel&) = delete;
    GrowthSkillPanel& operator=(const GrowthSkillPanel&) = delete;

    void resetGetView();
    void animate(float dt);
    void stickScroll(float dt);
    void draw();
    void showIn();
    void showOut();
    // Browsing acts on the get view and does nothing while the learn view is shown.
    void beginBrowse();
    void endBrowse();
    void setBrowseCursor(int32_t index);
    // -1 while the learn view is shown.
    int32_t currentSkill() const;
    int32_t entryCount() const;
    bool isAnimating() const;
    void switchView(bool animate);
    void setValues(int32_t slot, const GrowthLevels& stored, const GrowthLevels& current);
    void cancelRefresh();
    void resetScroll();

    int32_t getViewIndex() const { return m_viewIndex; }
    MainMenuWinGrowthSkill* getShownView() const { return m_shownView; }
    MainMenuWinGrowthLearnSkill* getLearnView() const { return m_learnView.get(); }
    MainMenuWinGrowthGetSkill* getGetView() const { return m_getView.get(); }

private:
    MainMenuWinGrowthSkill* m_shownView = nullptr;
    std::unique_ptr<GrowthStatusPanel> m_statusPanel;
    std::unique_ptr<MainMenuWinGrowthGetSkill> m_getView;
    std::unique_ptr<MainMenuWinGrowthLearnSkill> m_learnView;
    int32_t m_viewIndex = kLearnView;
};

// The skill under the get view's cursor while it is browsed.
class GrowthSkillDetail {
public:
    static constexpr const char* kLayout = "29_growth_add";

    GrowthSkillDetail() = default;
    ~GrowthSkillDetail();
    GrowthSkillDetail(const GrowthSkillDetail&) = delete;
    GrowthSkillDetail& operator=(const GrowthSkillDetail&) = delete;

    void load();
    // A category outside the four keeps the type text and colour shown before; -1 (no skill)
    // empties the name and explanation.
    void show(int32_t skill);
    void showIn();
    void showOut();
    bool isOutPlaying() const;
    void update(float dt);
    void draw();

    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CPaneBase* m_nameBase = nullptr;
    vxgl::scl::CPaneBase* m_icon = nullptr;
    vxgl::scl::CPaneBase* m_type = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_explanation = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
};
