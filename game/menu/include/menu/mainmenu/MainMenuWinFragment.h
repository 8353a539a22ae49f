// The fragment screen's three menu windows over one layout, "13_fragment", which the first menu
// loads and owns and the others borrow (registry slots 7, 8 and 9):
// - the first menu (skill level): the member cursor moved with L1 and R1 over the joined members,
//   the panel of the chosen skill and five rows naming the fragments in that skill's slots;
// - the second menu (slot level): five rows naming the effects of the fragments in the slots and
//   the detail of the fragment in the slot under the slot list's cursor;
// - the third menu (fragment level): the detail of the fragment under the fragment list's cursor,
//   with an icon telling whether it sits in a slot and whether it fits the chosen skill.
// The windows only show; the fragment state tells them what. A menu is busy while its opening or
// closing animation plays. Because the lists and the other two menus hold panes of the first
// menu's layout, the first menu lets the registry delete it only once those windows are gone.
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
} // namespace vxgl::scl
class PadConStrID;
class PartyMember;

namespace fragmentmenu {

inline constexpr const char* kLayout = "13_fragment";
// The skill panel's type texts are 0x520012 + type index 0 to 3.
inline constexpr int32_t kSkillTypeTextFirst = 0x520012;
inline constexpr int32_t kSkillTypeCount = 4;
// An attached fragment with an effect of this type shows its skill upgraded.
inline constexpr int32_t kUpgradeEffectType = 397;
inline constexpr int32_t kCaptionMemberSwitch = 0x400003;
inline constexpr int32_t kShownSlots = 5;

// The fragments in the first five slot indices of a character's skill, -1 where empty (of two
// naming one slot the higher-numbered one), and how many fragments name that skill at all.
struct SlotTable {
    std::array<int32_t, kShownSlots> fragments{};
    int32_t attached = 0;
};
SlotTable collectSlotTable(int32_t charaId, int32_t skill);
// The skill the panels show for a character's skill: the skill it upgrades into when one of the
// fragments in its slots brings the upgrade effect, else the skill itself.
int32_t shownSkill(int32_t charaId, int32_t skill);
// The fragment's owner-and-fit icon: 0 to 2 fitting and attached to character 0 to 2, 3 unfitting
// and free, 4 to 6 unfitting and attached to character 0 to 2; -1 for a fitting free fragment
// (no icon). Owners above 2 give numbers past 6, which name no picture.
int32_t equipIconNumber(int32_t fragment, int32_t skill);

} // namespace fragmentmenu

class FragmentSkillPanel {
public:
    explicit FragmentSkillPanel(ambrix::AXLayout* layout);

    // The panel of a party slot's skill with a count of attached fragments.
    void show(int32_t partySlot, int32_t skill, int32_t attached);
    int32_t getShownSkill() const { return m_shown; }

private:
    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_name;
    vxgl::scl::CPaneBase* m_type;
    vxgl::scl::CPaneBase* m_typeBase;
    vxgl::scl::CPaneBase* m_explanation;
    vxgl::scl::CPaneBase* m_icon;
    vxgl::scl::CPaneBase* m_equipped;
    vxgl::scl::CPaneBase* m_max;
    int32_t m_shown = -1;
};

// One slot row of the first menu: the fragment's own name and its kind's colour.
class FragmentSlotRow {
public:
    FragmentSlotRow(ambrix::AXLayout* layout, int32_t row);
    void showFragment(int32_t fragment);
    void setVisible(bool visible);

private:
    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_row;
    vxgl::scl::CPaneBase* m_name;
    vxgl::scl::CPaneBase* m_kind;
};

// One effect row of the second menu: the name of the fragment's effect (its base).
class FragmentEffectRow {
public:
    FragmentEffectRow(ambrix::AXLayout* layout, int32_t row);
    void showFragment(int32_t fragment);
    void setVisible(bool visible);

private:
    vxgl::scl::CPaneBase* m_row;
    vxgl::scl::CPaneBase* m_name;
};

// What both fragment details show of a fragment: its effect's name and explanation, and the name
// and picture of the support member it comes from.
class FragmentSourcePanes {
public:
    // The panes by their names on the layout.
    FragmentSourcePanes(ambrix::AXLayout* layout, const char* effectName, const char* effectInfo,
                        const char* ownerName, const char* ownerPicture);
    void show(int32_t fragment);

private:
    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_effectName;
    vxgl::scl::CPaneBase* m_effectInfo;
    vxgl::scl::CPaneBase* m_ownerName;
    vxgl::scl::CPaneBase* m_ownerPicture;
};

// The second menu's detail of a fragment.
class FragmentDetailPanel {
public:
    explicit FragmentDetailPanel(ambrix::AXLayout* layout);
    void show(int32_t fragment);

private:
    vxgl::scl::CPaneBase* m_base;
    vxgl::scl::CPaneBase* m_text;
    vxgl::scl::CPaneBase* m_picture;
    FragmentSourcePanes m_source;
};

// The third menu's detail of a fragment for a skill, with the owner-and-fit icon.
class FragmentChoicePanel {
public:
    explicit FragmentChoicePanel(ambrix::AXLayout* layout);
    void show(int32_t fragment, int32_t skill);

private:
    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_detail;
    vxgl::scl::CPaneBase* m_picture;
    vxgl::scl::CPaneBase* m_icon;
    FragmentSourcePanes m_source;
};

// The open and close steps the three menus share: one opening and one closing animation of the
// shared layout.
class FragmentMenuWindow : public MainMenuWinBase {
public:
    void open() override;
    void close(bool finishedRequest) override;
    bool isFinished() const override;
    bool isBusy() const;

protected:
    FragmentMenuWindow(ambrix::AXLayout* layout, const char* in, const char* out);

    ambrix::AXLayout* m_sharedLayout;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
};

class MainMenuWinFragmentFirstMenu final : public FragmentMenuWindow {
public:
    explicit MainMenuWinFragmentFirstMenu(MainMenuWindowRegistry* registry);
    ~MainMenuWinFragmentFirstMenu() override;

    void create(MainMenuWindowRegistry& registry) override;
    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    bool isFinished() const override;

    // One pass of the member cursor while input is enabled and the window is idle.
    void input(float dt);
    // The pad result of the last pass (-1 none, 2 moved); reading resets it.
    int32_t takeResult();
    // Selects the member of a party slot when it is listed.
    void selectMember(int32_t partySlot);
    PartyMember* getSelectedMember() const;
    void setInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    bool isInputEnabled() const { return m_inputEnabled; }
    bool isBackwards() const { return m_backwards; }
    void showSkill(int32_t skill);

    ambrix::AXLayout* getLayout() const { return m_layout; }
    PadConStrID* getPad() const { return m_pad.get(); }
    const std::vector<PartyMember*>& getMembers() const { return m_members; }
    int32_t getSelectedIndex() const { return m_selected; }
    const FragmentSkillPanel& getSkillPanel() const { return *m_panel; }

private:
    MainMenuWindowRegistry* m_registry;
    int32_t m_selected = 0;
    int32_t m_lastResult = -1;
    bool m_backwards = false;
    bool m_inputEnabled = false;
    ambrix::AXLayout* m_layout = nullptr;
    std::unique_ptr<PadConStrID> m_pad;
    std::unique_ptr<FragmentSkillPanel> m_panel;
    std::vector<PartyMember*> m_members;
    std::vector<FragmentSlotRow> m_rows;
};

class MainMenuWinFragmentSecondMenu final : public FragmentMenuWindow {
public:
    explicit MainMenuWinFragmentSecondMenu(ambrix::AXLayout* layout);

    void showSlots(const PartyMember* member, int32_t skill);
    void showDetail(int32_t fragment);
    void input(float) {}

private:
    FragmentDetailPanel m_detail;
    std::vector<FragmentEffectRow> m_rows;
};

class MainMenuWinFragmentThirdMenu final : public FragmentMenuWindow {
public:
    explicit MainMenuWinFragmentThirdMenu(ambrix::AXLayout* layout);

    void showDetail(int32_t fragment, int32_t skill);
    void input(float) {}

private:
    FragmentChoicePanel m_choice;
};
