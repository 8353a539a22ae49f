// The fragment screen's state (index 6), pushed by the status screen. It walks three levels over
// the status background, one background stage each: a member's skills (L1 and R1 switch the
// member), the chosen skill's slots (SQUARE takes the fragment out of the slot under the cursor)
// and the owned fragments (decide puts the chosen one into the chosen slot, taking it out of any
// slot it sat in). Every attach and removal is written into the fragment save section at once and
// plays the menu's effect of the fragment's kind; leaving recomputes every joined member and fills
// up their HP and MP. With no joined member the screen closes again at once.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "menu/mainmenu/MainMenuStateBase.h"

class MainMenuFragmentList;
class MainMenuFragmentSkillAttachList;
class MainMenuFragmentSkillList;
class MainMenuWinFragmentFirstMenu;
class MainMenuWinFragmentSecondMenu;
class MainMenuWinFragmentThirdMenu;
class MainMenuWinStatusBackGround;

class MainMenuStateFragment final : public MainMenuStateBase {
public:
    enum Mode : int32_t {
        kModeOpenSkills,
        kModeCloseToLeave,
        kModeOpenSlots,
        kModeBackToSkills,
        kModeOpenFragments,
        kModeBackToSlots,
        kModeSkillSelection,
        kModeSlotSelection,
        kModeFragmentSelection,
        kModeLeave,
        kModeCount
    };
    // The menu effects: attach effects from 9, remove effects from 12, by fragment kind.
    static constexpr int32_t kAttachEffectFirst = 9;
    static constexpr int32_t kRemoveEffectFirst = 12;
    static constexpr int32_t kCaptionRemove = 0x400004;

    MainMenuStateFragment(MainMenu* owner, int32_t index);
    ~MainMenuStateFragment() override;

    void enter() override;
    void leave() override;
    void suspend() override;
    void animate(float dt) override;
    void update(float dt) override;
    void draw() override;

    int32_t getMode() const;
    int32_t getStep() const { return m_step; }
    int32_t getEffectKind() const { return m_effectKind; }
    // The menu effect group played last (-1 none yet) and how many were played.
    int32_t getLastEffect() const { return m_lastEffect; }
    int32_t getEffectCount() const { return m_effectCount; }

private:
    void enterOpenSkills();
    int32_t updateOpenSkills(float dt);
    void enterCloseToLeave();
    int32_t updateCloseToLeave(float dt);
    void enterOpenSlots();
    int32_t updateOpenSlots(float dt);
    void enterBackToSkills();
    int32_t updateBackToSkills(float dt);
    void enterOpenFragments();
    int32_t updateOpenFragments(float dt);
    void enterBackToSlots();
    int32_t updateBackToSlots(float dt);
    void enterSkillSelection();
    int32_t updateSkillSelection(float dt);
    int32_t updateSlotSelection(float dt);
    int32_t updateFragmentSelection(float dt);
    int32_t updateLeave(float dt);

    void removeFragment();
    void attachFragment();
    void playEffect(int32_t first);
    bool hasMembers() const;

    int32_t m_effectKind = -1;
    int32_t m_step = -1;
    int32_t m_lastEffect = -1;
    int32_t m_effectCount = 0;
    std::unique_ptr<UtilMode<MainMenuStateFragment>> m_modes;
    MainMenuWinFragmentFirstMenu* m_first = nullptr;
    MainMenuWinFragmentSecondMenu* m_second = nullptr;
    MainMenuWinFragmentThirdMenu* m_third = nullptr;
    MainMenuFragmentSkillList* m_skills = nullptr;
    MainMenuFragmentSkillAttachList* m_slots = nullptr;
    MainMenuFragmentList* m_fragments = nullptr;
    MainMenuWinStatusBackGround* m_background = nullptr;
};
