// A development sequence: one simple menu in the default menu style with twenty rows, each
// showing a count, run until R3 is pressed. No part of the game creates it.
#pragma once

#include "ambrix/task/AXSequenceBase.h"
#include "ui/widgets/SimpleMenu.h"

namespace ambrix {
class AXSequenceManager;
}

class SequenceMenuTest final : public ambrix::AXSequenceBase {
public:
    static constexpr int32_t kRows = 10;
    static constexpr const char* kStyleName = "default_menu";
    static constexpr int32_t kItemCount = 20;
    static constexpr const char* kItemText = "あいうえお12345";
    static constexpr const char* kCountNodeName = "item_count";
    static constexpr const char* kCountText = "123";

    // Sets the clear colour 0 and builds the menu.
    explicit SequenceMenuTest(ambrix::AXSequenceManager& manager);

    bool update(float dt) override;
    bool animate(float dt) override;
    bool render() override;

    SimpleMenu& getMenu() { return m_menu; }

private:
    ambrix::AXSequenceManager& m_manager;
    SimpleMenu m_menu;
};
