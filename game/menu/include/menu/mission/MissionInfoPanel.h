// The mission information panel: the mission's title, description, icon labels, points and reward
// text, up to three targets with their progress and check marks, the client's portrait and name,
// and the player's mission-point total. It slides in and out with the layout's own animations.
// The main menu's mission screen shows it on "09x_missionmenu" beside its list; the field builds
// one on "09x_missionmenu_field" while the party enters a dungeon for a mission, and its notice
// owner updates and draws it while it is registered there.
//
// The panel reads the mission table, the goal definitions and conditions, the bonus table and the
// saved mission points. A pane the layout lacks is skipped wherever it would be written.
#pragma once

#include <cstdint>
#include <string>

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class MissionInfoPanel {
public:
    enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
    static constexpr const char* kDefaultLayout = "09x_missionmenu_field";
    static constexpr int32_t kTargetCount = 3;
    static constexpr int32_t kLabelCount = 3;
    // The portrait shown when no mission is shown.
    static constexpr int32_t kNoMissionPortrait = 15;
    static constexpr int32_t kPointsShownMax = 999999999;
    static constexpr int32_t kBonusIndexMax = 243;
    static constexpr int32_t kGoalIdMax = 1240;

    // Loads the layout (the default one for null), its external sheets and the three animations,
    // and shows mission 0.
    explicit MissionInfoPanel(const char* layoutName = nullptr);
    ~MissionInfoPanel();
    MissionInfoPanel(const MissionInfoPanel&) = delete;
    MissionInfoPanel& operator=(const MissionInfoPanel&) = delete;

    // Fills every pane group from the mission's record; -1, an id outside 0 .. 510 or a mission
    // without a record gives the empty panel.
    void show(int32_t mission);
    void open();
    void close();
    // Opening while the in animation plays, or closing while the out animation plays.
    bool isAnimating() const;
    // Moves the opening and closing states on once their animations end, then steps the layout.
    void update(float dt);
    void draw();

    // "current/target" with the current value capped at the target.
    static std::string formatTargetPoints(int32_t current, int32_t target);

    int32_t getState() const { return m_state; }
    int32_t getMission() const { return m_mission; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    struct TargetPanes {
        vxgl::scl::CPaneBase* group = nullptr;
        vxgl::scl::CPaneBase* icon = nullptr;
        vxgl::scl::CPaneBase* title = nullptr;
        vxgl::scl::CPaneBase* points = nullptr;
        vxgl::scl::CPaneBase* check = nullptr;
    };

    void findPanes();
    void fillDetails();
    void fillTargets();
    void fillClient();
    void fillTotal();

    ambrix::AXLayout* m_layout = nullptr;
    // Details.
    vxgl::scl::CPaneBase* m_detailRoot = nullptr;
    vxgl::scl::CPaneBase* m_title = nullptr;
    vxgl::scl::CPaneBase* m_description = nullptr;
    vxgl::scl::CPaneBase* m_points = nullptr;
    vxgl::scl::CPaneBase* m_labels[kLabelCount] = {};
    vxgl::scl::CPaneBase* m_bonusText = nullptr;
    vxgl::scl::CPaneBase* m_bonusLabel = nullptr;
    // Targets.
    vxgl::scl::CPaneBase* m_targetRoot = nullptr;
    vxgl::scl::CPaneBase* m_targetHeading = nullptr;
    TargetPanes m_targets[kTargetCount];
    // Client.
    vxgl::scl::CPaneBase* m_clientRoot = nullptr;
    vxgl::scl::CPaneBase* m_clientName = nullptr;
    vxgl::scl::CPaneBase* m_portrait = nullptr;
    vxgl::scl::CPaneBase* m_fromIcon = nullptr;
    // Total.
    vxgl::scl::CPaneBase* m_total = nullptr;

    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    // Made with the panel; the panel itself never plays it.
    vxgl::scl::CAnimatorBase* m_reloadAnim = nullptr;
    int32_t m_state = kClosed;
    int32_t m_mission = -1;
};
