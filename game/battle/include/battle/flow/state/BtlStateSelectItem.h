// State 10: the item information window, opened for the character whose turn it is, with the
// command menu faded away under it. The state asks for nothing by itself: whatever pushed it pops
// it, and leaving deletes the window.
#pragma once

#include <memory>

#include "battle/flow/state/BtlState.h"

class BtlChara;
class ItemInfo;

class BtlStateSelectItem final : public BtlState {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/q27_item_info/uil_q27_item_info.xml";
    static constexpr float kMenuFadeSeconds = 0.25f;

    explicit BtlStateSelectItem(GameModeBattle* battle);
    ~BtlStateSelectItem() override;

    void enter() override;
    void exit() override;
    bool render() override;

    ItemInfo* getInfo() const { return m_info.get(); }
    BtlChara* getChara() const { return m_chara; }

private:
    std::unique_ptr<ItemInfo> m_info;
    BtlChara* m_chara = nullptr;
};
