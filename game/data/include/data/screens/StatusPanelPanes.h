// The panes of one party member's panel (0 to 2) on the main menu's status screen, found once by
// their numbered names so that the status window addresses them as fields: the value numbers,
// the evaluation textures, the growth graph with its four gauges and the panel's in and out
// animations. A pane the layout does not hold stays null and is left alone.
#pragma once

#include <cstdint>

namespace ambrix {
class AXLayout;
}

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class StatusPanelPanes {
public:
    enum Value : int32_t {
        VALUE_HP,
        VALUE_HP_MAX,
        VALUE_MP,
        VALUE_MP_MAX,
        VALUE_LEVEL,
        VALUE_ATTACK,
        VALUE_ATTACK_BONUS,
        VALUE_DEFENCE,
        VALUE_DEFENCE_BONUS,
        VALUE_SPEED,
        VALUE_SPEED_BONUS,
        VALUE_LUCK,
        VALUE_LUCK_BONUS,
        VALUE_PANEL_ROOT,
        kValueCount
    };
    static constexpr int32_t kEvaluationTextureCount = 4;
    // The four textures, then the attribute root.
    static constexpr int32_t kEvaluationCount = 5;
    static constexpr int32_t kEvaluationAttributeRoot = 4;
    // The graph's null pane, then the gauges left-top, right-top, right-bottom, left-bottom.
    static constexpr int32_t kGraphCount = 5;

    StatusPanelPanes(ambrix::AXLayout& layout, int32_t panel);
    ~StatusPanelPanes();
    StatusPanelPanes(const StatusPanelPanes&) = delete;
    StatusPanelPanes& operator=(const StatusPanelPanes&) = delete;

    bool isAnimating() const;
    void setPanelVisible(bool visible);
    void setGraphVisible(bool visible);
    void setAttributeVisible(bool visible);

    vxgl::scl::CPaneBase* getValue(int32_t index) const;
    vxgl::scl::CPaneBase* getEvaluation(int32_t index) const;
    vxgl::scl::CPaneBase* getGraph(int32_t index) const;
    vxgl::scl::CAnimatorBase* getInAnimation() const { return m_inAnimation; }
    vxgl::scl::CAnimatorBase* getOutAnimation() const { return m_outAnimation; }
    int32_t getPanel() const { return m_panel; }

private:
    vxgl::scl::CPaneBase** m_values = nullptr;
    vxgl::scl::CPaneBase** m_evaluation = nullptr;
    vxgl::scl::CPaneBase** m_graph = nullptr;
    vxgl::scl::CAnimatorBase* m_inAnimation = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnimation = nullptr;
    int32_t m_panel;
};
