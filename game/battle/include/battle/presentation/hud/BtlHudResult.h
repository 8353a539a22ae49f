// The battle result screen (part 6): its title animation, up to nine sub-titles and the items
// obtained, one row per distinct item with its count, on the result item list.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "battle/presentation/hud/BtlHud.h"

class BattleView;
namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class BtlHudResult final : public BtlHud {
public:
    static constexpr int32_t kSubTitleCount = 9;
    // The text shown when nothing was obtained.
    static constexpr int32_t kNoItemsText = 4718614;

    explicit BtlHudResult(BattleView* battle);
    ~BtlHudResult() override;

    void open(BtlHudMgr* hud) override;
    void close(BtlHudMgr* hud) override;

    void setPending(bool pending) {
        if (m_isPending != pending)
            m_isPending = pending;
    }
    bool isPending() const { return m_isPending; }
    // Items obtained in order, repeats allowed: merged into (item, count) pairs in first-seen order.
    void showItems(const std::vector<int32_t>& items);
    void hideSubTitles() { showSubTitle(0); }
    static std::vector<std::pair<int32_t, int32_t>> mergeItems(const std::vector<int32_t>& items);

private:
    // The tests' reader of the private state (tests/support/battle).
    friend struct BattleProbe;
    void showNoItems();
    void showSubTitle(int32_t n);
    void playRowIn(int32_t rowLayout);
    ambrix::AXLayout* getRowLayout() const;

    BattleView* m_battle;
    bool m_isPending = true;
    vxgl::scl::CPaneBase* m_rootPane = nullptr;
    vxgl::scl::CAnimatorBase* m_resultIn = nullptr;
    std::vector<vxgl::scl::CAnimatorBase*> m_itemGetIn;
    vxgl::scl::CAnimatorBase* m_subTitleIn[kSubTitleCount] = {};
    ambrix::AXLayoutList* m_list = nullptr;
    ambrix::AXLayout* m_layout = nullptr;
};
