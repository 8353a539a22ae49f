// The background of the status screen (window slot 2, layout "02x_statusmenu_bg") and of the
// growth and fragment screens below it, which keep using the same window. It shows the picture of
// the party member whose page is shown ("ctrl_chara_00" to "_02"), slides one picture out and the
// next in when the member changes, steps one stage deeper (stages 0 to 3) when a sub-screen opens
// and one back when it closes, and owns the character tab bar.
//
// The tab bar ("99_cmn_listchange") marks the member shown and the neighbours the shoulder buttons
// lead to; it is built once the status window knows its party numbers (createTabs).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "menu/mainmenu/MainMenuWinBase.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
struct S_FLOAT_VECTOR4;
} // namespace vxgl::scl

class StatusCharacterTabs {
public:
    static constexpr const char* kLayout = "99_cmn_listchange";

    // numbers: the party numbers (0 to 2) that have a tab.
    explicit StatusCharacterTabs(const std::vector<int32_t>& numbers);
    ~StatusCharacterTabs();
    StatusCharacterTabs(const StatusCharacterTabs&) = delete;
    StatusCharacterTabs& operator=(const StatusCharacterTabs&) = delete;

    // Plays the tab of a listed number and marks its neighbours; nothing for an unlisted one.
    void select(int32_t number);
    void open();
    void close();
    void animate(float dt);
    void draw();
    void setPosition(const vxgl::scl::S_FLOAT_VECTOR4& position);

    bool isOpen() const { return m_open; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    const std::vector<int32_t>& getNumbers() const { return m_numbers; }

private:
    enum Mark { kLeft0, kLeft1, kRight0, kRight1, kMarkCount };

    bool isListed(int32_t number) const;
    void setMarks(int32_t current);

    ambrix::AXLayout* m_layout = nullptr;
    std::vector<int32_t> m_numbers;
    std::array<vxgl::scl::CAnimatorBase*, 3> m_onAnims{};
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_reInAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    std::array<vxgl::scl::CPaneBase*, kMarkCount> m_marks{};
    std::array<vxgl::scl::CPaneBase*, 2> m_buttons{};
    vxgl::scl::CPaneBase* m_root = nullptr;
    bool m_open = false;
    bool m_openedBefore = false;
};

class MainMenuWinStatusBackGround final : public MainMenuWinBase {
public:
    static constexpr const char* kLayout = "02x_statusmenu_bg";
    static constexpr int32_t kStageCount = 4;

    MainMenuWinStatusBackGround();
    ~MainMenuWinStatusBackGround() override;

    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    void open() override;
    void close(bool finishedRequest) override;
    bool isFinished() const override;

    // A character change, a stage transition or the opening or closing animation runs.
    bool isBusy() const;
    int32_t getCharacterIndex() const { return m_character; }
    int32_t getStage() const { return m_stage; }
    // Slides to the picture of party number 0 to 2 (from the left when backwards is false); only
    // at stages 0 and 1 and while no change runs.
    void switchCharacter(int32_t number, bool backwards);
    void stepIn();
    void stepOut();
    void createTabs(const std::vector<int32_t>& numbers);
    // Moves the tab bar onto the pane "Pos_listchange" of a screen's layout.
    void anchorTabs(ambrix::AXLayout* layout);
    void setTabAnchor(vxgl::scl::CPaneBase* pane);
    void showTabs();
    void hideTabs();

    StatusCharacterTabs* getTabs() const { return m_tabs.get(); }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    void stepCharacterChange();
    void stopAllAnimations();

    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_openAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_closeAnim = nullptr;
    int32_t m_character = 0;
    int32_t m_stage = -1;
    std::array<vxgl::scl::CAnimatorBase*, 3> m_forward{};
    std::array<vxgl::scl::CAnimatorBase*, 3> m_backward{};
    // Left-out, left-in, right-out, right-in of stages 0 and 1.
    std::array<std::array<vxgl::scl::CAnimatorBase*, 4>, 2> m_characterAnims{};
    std::array<vxgl::scl::CPaneBase*, 3> m_pictures{};
    bool m_characterIdle = true;
    bool m_characterInStarted = false;
    vxgl::scl::CAnimatorBase* m_characterIn = nullptr;
    vxgl::scl::CAnimatorBase* m_characterOut = nullptr;
    vxgl::scl::CPaneBase* m_newPicture = nullptr;
    vxgl::scl::CPaneBase* m_oldPicture = nullptr;
    bool m_stageIdle = true;
    vxgl::scl::CAnimatorBase* m_stageAnim = nullptr;
    std::unique_ptr<StatusCharacterTabs> m_tabs;
};
