// The battle HUD's part at index 2: the monster target list of the third menu (layout 5). Up to
// eight rows of candidates, each with name, HP number and gauge, enemy icon, an evaluation icon of
// how well the chosen skill works on it and up to four status icons; a cursor on the current
// target and sub-cursors on the further targets of an area skill.
#pragma once

#include "battle/presentation/hud/BtlHudTargetBase.h"

class BtlHudTargetMonster final : public BtlHudTargetBase {
public:
    static constexpr int32_t kLayout = 5;
    static constexpr int32_t kRows = 8;
    static constexpr int32_t kStatusIcons = 4;

    explicit BtlHudTargetMonster(BattleView* battle);

    void open(BtlHudMgr*) override;
    void decide(int32_t) override;
    void cancel() override;
    void updateCursor() override;
    void showEvaluation(const BtlChara* user, const BtlCharaAction* action) override;

    void refresh();
    void setRowsVisible(bool visible, int32_t count);
    void showStatusIcons(BtlChara* chara, int32_t row);
    // How well a skill works by its combined attribute rate: level 0 (best) to 5, and the icon of
    // the evaluation list a level shows.
    static int32_t evaluationLevel(float rate);
    static int32_t evaluationIcon(int32_t level);

    int32_t getCursorRow() const { return m_cursorRow; }
    const std::vector<BtlChara*>& getTargets() const { return m_targets; }

private:
    struct Row {
        vxgl::scl::CPaneBase* root = nullptr;
        vxgl::scl::CPaneBase* name = nullptr;
        vxgl::scl::CPaneBase* hp = nullptr;
        vxgl::scl::CPaneBase* gauge = nullptr;
        // The gauge's authored (full) width.
        int16_t gaugeWidth = 0;
        vxgl::scl::CPaneBase* cursor = nullptr;
        vxgl::scl::CPaneBase* subCursor = nullptr;
        vxgl::scl::CPaneBase* icon = nullptr;
        vxgl::scl::CPaneBase* evaluation = nullptr;
        vxgl::scl::CPaneBase* status[kStatusIcons] = {};
        vxgl::scl::CAnimatorBase* cursorIn = nullptr;
        vxgl::scl::CAnimatorBase* cursorOut = nullptr;
        vxgl::scl::CAnimatorBase* subIn = nullptr;
    };

    ambrix::AXLayout* m_layout = nullptr;
    int32_t m_cursorRow = -1;
    std::vector<BtlChara*> m_targets;
    Row m_rows[kRows];
};
