// The mission screen's windows: the information panel (slot 13, "09x_missionmenu", whose layout is
// the screen's main layout), the mission-point total (slot 14, a pane of that layout) and the list
// (slot 15): rows "09x_missionmenu_SL" in the list area "09x_missionmenu_VL", five visible at a
// time, with a tab bar ("99_cmn_listchange") switching between current missions (tab 0) and
// completed ones (tab 1) with L1 and R1. The screen only shows: moving the cursor off a new mission
// and leaving the screen mark the mission under the cursor seen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "menu/mainmenu/MainMenuWinBase.h"

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl
class MissionInfoPanel;
class PadConStrID;

class MissionListTab {
public:
    static constexpr int32_t kTabCount = 2;

    explicit MissionListTab(ambrix::AXLayout* mainLayout);
    ~MissionListTab();
    MissionListTab(const MissionListTab&) = delete;
    MissionListTab& operator=(const MissionListTab&) = delete;

    // One pad pass; true when the tab changed.
    bool input(float dt);
    void open();
    void close();
    void update(float dt);
    void draw();

    int32_t getTab() const { return m_tab; }
    bool isOpen() const { return m_open; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    int32_t m_tab = 0;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, kTabCount> m_on{};
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_lastResult = -1;
    bool m_open = false;
};

class MainMenuWinMissionInfo final : public MainMenuWinBase {
public:
    static constexpr const char* kLayout = "09x_missionmenu";

    MainMenuWinMissionInfo();
    ~MainMenuWinMissionInfo() override;

    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    void open() override;
    void close(bool finishedRequest) override;
    bool isFinished() const override;

    MissionInfoPanel* getPanel() const { return m_panel.get(); }
    ambrix::AXLayout* getLayout() const;

private:
    std::unique_ptr<MissionInfoPanel> m_panel;
};

class MainMenuWinMissionUserInfo final : public MainMenuWinBase {
public:
    static constexpr int32_t kPointsShownMax = 999999999;

    // Writes the saved mission points, capped, into "Num_total_pt".
    explicit MainMenuWinMissionUserInfo(ambrix::AXLayout* mainLayout);

    void open() override;
    void close(bool finishedRequest) override;

private:
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CPaneBase* m_total = nullptr;
};

class MainMenuWinMissionList final : public MainMenuWinBase {
public:
    static constexpr const char* kRowLayout = "09x_missionmenu_SL";
    static constexpr const char* kListLayout = "09x_missionmenu_VL";
    static constexpr int32_t kPageRows = 5;

    MainMenuWinMissionList(MainMenuWindowRegistry* registry, ambrix::AXLayout* mainLayout);
    ~MainMenuWinMissionList() override;

    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    void open() override;
    void close(bool finishedRequest) override;

    // One frame of input: the tab, then the cursor; the panel follows the cursor.
    void handleInput(float dt);
    // Marks the mission under the cursor seen (status 1 becomes 2).
    void markCursorSeen();
    void showCursorMission();

    int32_t getLastResult() const { return m_lastResult; }
    int32_t getCursorMission() const;
    int32_t getCursorItem() const { return m_cursorItem; }
    const std::vector<int32_t>& getMissions() const { return m_missions; }
    MissionListTab* getTab() const { return m_tab.get(); }
    ambrix::AXLayoutList* getRows() const { return m_rows; }
    PadConStrID* getPad() const { return m_pad.get(); }
    int32_t getHighlightedSlot() const { return m_highlight; }

private:
    enum SlotAnim { kSlotIn, kSlotOut, kCursorIn, kCursorOut, kCursorLoop, kSlotAnimCount };

    void fill(int32_t tab);
    void refreshRows();
    void fillRow(ambrix::AXLayout* row, int32_t mission);
    void moveHighlight(int32_t item);
    void updateArrows();
    void setListSize();
    vxgl::scl::CAnimatorBase* slotAnim(int32_t slot, SlotAnim which) const;

    MainMenuWindowRegistry* m_registry;
    ambrix::AXLayout* m_mainLayout;
    ambrix::AXLayout* m_rowLayout = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayoutList* m_rows = nullptr;
    std::vector<std::array<vxgl::scl::CAnimatorBase*, kSlotAnimCount>> m_slotAnims;
    vxgl::scl::CPaneBase* m_arrowUp = nullptr;
    vxgl::scl::CPaneBase* m_arrowDown = nullptr;
    std::vector<int32_t> m_missions;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_lastResult = -1;
    int32_t m_cursorItem = 0;
    int32_t m_highlight = -1;
    bool m_loopPlaying = false;
    std::unique_ptr<MissionListTab> m_tab;
};
