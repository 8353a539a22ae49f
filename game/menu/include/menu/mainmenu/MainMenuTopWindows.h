// The windows around the top menu's list: the opening banner (its own layout
// "99_cmn_menu_start"), and the headline with the story summary and the party panel with levels,
// HP, MP and unspent growth points, both showing panes of the list's layout (which draws them).
#pragma once

#include <array>
#include <cstdint>

#include "menu/mainmenu/MainMenuLayoutWindow.h"
#include "menu/mainmenu/MainMenuWinBase.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class MainMenuWinMenuStart final : public MainMenuLayoutWindow {
public:
    static constexpr const char* kLayout = "99_cmn_menu_start";
    static constexpr const char* kIn = "Tag_menu_start_in";
    static constexpr const char* kRoot = "Root_menu_start";

    MainMenuWinMenuStart();
    void setRootVisible(bool visible);
};

class MainMenuWinMenuDialog final : public MainMenuWinBase {
public:
    MainMenuWinMenuDialog(ambrix::AXLayout* topLayout);

    void open() override;
    void close(bool finishedRequest) override;
    void reEnter();
    bool isBusy() const;
    // The first story summary whose event window is open, into the headline panes.
    void refreshTexts();

private:
    void enter(vxgl::scl::CAnimatorBase* animation, bool skip);

    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_title = nullptr;
    vxgl::scl::CPaneBase* m_text = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    vxgl::scl::CAnimatorBase* m_reIn = nullptr;
    vxgl::scl::CAnimatorBase* m_current = nullptr;
};

class MainMenuWinMenuStatus final : public MainMenuWinBase {
public:
    static constexpr int32_t kRowCount = 3;

    MainMenuWinMenuStatus(ambrix::AXLayout* topLayout);

    void open() override;
    void close(bool finishedRequest) override;
    // Once per opening: the growth point loops of every row.
    void startPointLoops();
    void refresh();
    bool areLoopsStarted() const { return m_loopStarted; }

private:
    enum Pane {
        kPicture,
        kLevel,
        kHp,
        kHpMax,
        kHpSlash,
        kMp,
        kMpMax,
        kMpSlash,
        kGrowthBg,
        kGrowthWhite,
        kGrowthBlack,
        kPaneCount
    };
    struct Row {
        std::array<vxgl::scl::CPaneBase*, kPaneCount> panes{};
        vxgl::scl::CAnimatorBase* loop = nullptr;
    };

    ambrix::AXLayout* m_layout;
    bool m_loopStarted = false;
    std::array<Row, kRowCount> m_rows{};
};
