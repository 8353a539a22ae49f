// The growth screen (window slot 3, layout "29_growth"). A party member spends growth points on
// the four growth stats (atk, def, spt, tec), one point raising one stat by one level up to 30, and
// confirms; confirming writes the stat levels and the points left into the member's record, which
// recomputes its level and figures, and plays the level-up presentation listing the skills gained.
// Nothing is written before a confirmation: an allotment left unconfirmed is dropped.
//
// The cursor is a grid of four columns (the stats) by rows that are the points allotted to the
// column's stat, so up raises the amount; the rows a stat offers end at level 30 or where the
// remaining points run out. SQUARE switches the right-hand skill list between the learn and get
// views, TRIANGLE browses the get view, L1 and R1 switch members.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/UtilMode.h"
#include "menu/GrowthSkillXml.h"
#include "menu/mainmenu/MainMenuWinBase.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
namespace prvt {
struct S_LAYOUT_TEXELEM;
}
} // namespace vxgl::scl
class CommonDialogWindow;
class GrowthSkillDetail;
class GrowthSkillPanel;
class MainMenu;
class MainMenuWinGrowthResultSkillList;
class MainMenuWinStatusBackGround;
class PadConStrID;
class PartyMember;

// The yes/no question of the growth screen: kind 10 asks whether to learn, 11 whether to drop the
// allotment. It opens on the second choice; cancelling answers no.
class MainMenuSelectGrowth {
public:
    static constexpr int32_t kLearnQuestion = 10;
    static constexpr int32_t kDiscardQuestion = 11;

    MainMenuSelectGrowth(int32_t kind, uint8_t* answer);
    ~MainMenuSelectGrowth();
    MainMenuSelectGrowth(const MainMenuSelectGrowth&) = delete;
    MainMenuSelectGrowth& operator=(const MainMenuSelectGrowth&) = delete;

    void animate(float dt);
    void draw();
    bool isFinished() const { return m_finished; }
    CommonDialogWindow* getDialog() const { return m_dialog; }

private:
    void enterOpen();
    int32_t updateOpen(float dt);
    void enterAsk();
    int32_t updateAsk(float dt);
    int32_t updateClose(float dt);

    UtilMode<MainMenuSelectGrowth> m_modes{this};
    CommonDialogWindow* m_dialog = nullptr;
    uint8_t* m_answer;
    bool m_finished = false;
};

// The level-up presentation over the growth layout: old and new level, the new figures and the
// list of skills just gained; CIRCLE closes it once the list has appeared.
class GrowthLevelUpPanel {
public:
    enum Phase : int32_t { kIdle = -1, kOpening = 0, kListAppearing = 1, kWaiting = 2, kClosing = 3 };

    explicit GrowthLevelUpPanel(ambrix::AXLayout* layout);
    ~GrowthLevelUpPanel();
    GrowthLevelUpPanel(const GrowthLevelUpPanel&) = delete;
    GrowthLevelUpPanel& operator=(const GrowthLevelUpPanel&) = delete;

    void open();
    void setup(int32_t slot, const GrowthLevels& stored, const GrowthLevels& levels);
    void start();
    void close();
    bool isBusy() const;
    bool isClosed() const { return m_closed; }
    void animate(float dt);
    void input(float dt);
    void draw();

    int32_t getPhase() const { return m_phase; }
    MainMenuWinGrowthResultSkillList* getResultList() const { return m_resultList.get(); }

private:
    enum Anim { kInLevelUp, kOutLevelUp, kEffectIn, kEffectOut, kEffectLoop, kAnimCount };

    ambrix::AXLayout* m_layout;
    std::unique_ptr<MainMenuWinGrowthResultSkillList> m_resultList;
    vxgl::scl::CPaneBase* m_root = nullptr;
    std::array<vxgl::scl::CPaneBase*, 2> m_oldLevelDigits{};
    std::array<vxgl::scl::CPaneBase*, 2> m_newLevelDigits{};
    std::array<vxgl::scl::CPaneBase*, 7> m_figurePanes{};
    std::array<vxgl::scl::CAnimatorBase*, kAnimCount> m_anims{};
    std::array<vxgl::scl::prvt::S_LAYOUT_TEXELEM*, 10> m_digits{};
    int32_t m_phase = kIdle;
    bool m_inputEnabled = false;
    bool m_closed = true;
};

class MainMenuWinGrowth final : public MainMenuWinBase {
public:
    static constexpr const char* kLayout = "29_growth";
    static constexpr int32_t kStatCount = kGrowthStatCount;
    static constexpr int32_t kMaxStatLevel = 30;
    static constexpr uint32_t kChangedColour = 0xFFFFFF00;
    static constexpr uint32_t kUnchangedColour = 0xFFFFFFFF;
    static constexpr int32_t kAllLevel50Achievement = 38;
    static constexpr int32_t kLevelUpEffect = 15;
    enum Mode : int32_t {
        kModeOpen,
        kModeStatIn,
        kModeAllot,
        kModeConfirmLearning,
        kModeLevelUp,
        kModeBrowse,
        kModeConfirmDiscard,
        kModeSwitchMember,
        kModeClose,
        kModeOut,
    };
    enum StatAnim : int32_t {
        kStatIn,
        kStatOut,
        kStatLoop,
        kStatUp,
        kStatDown,
        kStatUpNum,
        kStatDownNum,
        kStatIn0Num,
        kStatIn1Num,
        kStatArrowLoop,
        kStatAnimCount,
    };

    // slot: the party number the status background shows; a member list without it opens on its
    // first member.
    MainMenuWinGrowth(int32_t slot, MainMenuWindowRegistry* registry);
    ~MainMenuWinGrowth() override;

    void create(MainMenuWindowRegistry& registry) override;
    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    bool isFinished() const override { return m_finishedRequest; }
    void resetFinished() override { m_finishedRequest = false; }

    void processInput(float dt);
    void setMenu(MainMenu* menu) { m_menu = menu; }

    int32_t getMode() const { return m_modes != nullptr ? m_modes->currentMode() : -1; }
    int32_t getSelectedStat() const { return m_selectedStat; }
    int32_t getAllotted(int32_t stat) const { return m_allotted[size_t(stat)]; }
    const GrowthLevels& getCurrentLevels() const { return m_currentLevels; }
    const GrowthLevels& getStoredLevels() const { return m_storedLevels; }
    int32_t getRemainingPoints() const { return m_remainingPoints; }
    int32_t getStartPoints() const { return m_startPoints; }
    int32_t getMemberIndex() const { return m_memberIndex; }
    int32_t getMemberCount() const { return m_memberCount; }
    // The party slot of the shown member; -1 without one.
    int32_t getMemberSlot() const;
    // The grid rows the stat offers now.
    int32_t rowCountOf(int32_t stat) const;
    bool isExiting() const { return m_exiting; }
    bool isSkillViewShown() const { return m_skillViewShown != 0; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    PadConStrID* getPad() const { return m_pad.get(); }
    GrowthSkillPanel* getSkillPanel() const { return m_skillPanel.get(); }
    GrowthSkillDetail* getSkillDetail() const { return m_skillDetail.get(); }
    GrowthLevelUpPanel* getLevelUp() const { return m_levelUp.get(); }
    MainMenuSelectGrowth* getSelection() const { return m_selection.get(); }

private:
    void selectStat(int32_t stat);
    void setAmount(int32_t amount);
    void switchMember();
    void loadMemberValues();
    void updateGauge(int32_t stat);
    void showStatValue(int32_t stat, int32_t oldLevel, int32_t newLevel);
    void showGaugeValue(int32_t stat, int32_t level);
    void showPoints(int32_t points);
    void showName();
    void showStatHelp();
    void setFramePanesVisible(bool visible);
    void toggleSkillView(bool animate);
    void setGrid();
    void restartLoop();
    void writeBack();
    void stopStatAnims(int32_t stat);
    void playNumberIntro();
    vxgl::scl::CAnimatorBase* statAnim(int32_t stat, StatAnim which) const {
        return m_statAnims[size_t(stat)][size_t(which)];
    }
    PartyMember* currentMember() const;
    bool isBackgroundBusy() const;

    void enterOpen();
    int32_t updateOpen(float dt);
    void enterStatIn();
    int32_t updateStatIn(float dt);
    void enterAllot();
    int32_t updateAllot(float dt);
    void enterConfirmLearning();
    int32_t updateConfirmLearning(float dt);
    void enterLevelUp();
    int32_t updateLevelUp(float dt);
    void enterBrowse();
    int32_t updateBrowse(float dt);
    void enterConfirmDiscard();
    int32_t updateConfirmDiscard(float dt);
    void enterSwitchMember();
    int32_t updateSwitchMember(float dt);
    void enterClose();
    int32_t updateClose(float dt);
    void enterOut();
    int32_t updateOut(float dt);

    std::unique_ptr<UtilMode<MainMenuWinGrowth>> m_modes;
    ambrix::AXLayout* m_layout = nullptr;
    MainMenu* m_menu = nullptr;
    MainMenuWinStatusBackGround* m_background = nullptr;
    std::unique_ptr<GrowthSkillPanel> m_skillPanel;
    std::unique_ptr<GrowthSkillDetail> m_skillDetail;
    std::unique_ptr<GrowthLevelUpPanel> m_levelUp;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_padResult = -1;
    int32_t m_selectedStat = 0;
    std::array<int32_t, kStatCount> m_allotted{};
    int32_t m_skillViewShown = 0;
    int32_t m_memberIndex = 0;
    int32_t m_memberCount = 0;
    std::vector<PartyMember*> m_members;
    std::vector<int32_t> m_memberSlots;
    std::array<vxgl::scl::CPaneBase*, 2> m_framePanes{};
    std::array<vxgl::scl::CPaneBase*, 4> m_gaugePanes{};
    std::array<vxgl::scl::CPaneBase*, 2> m_pointDigits{};
    std::array<std::array<vxgl::scl::CPaneBase*, 2>, kStatCount> m_statDigits{};
    std::array<std::array<vxgl::scl::CPaneBase*, 2>, kStatCount> m_gaugeDigits{};
    vxgl::scl::CPaneBase* m_namePane = nullptr;
    vxgl::scl::CPaneBase* m_helpPane = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, 2> m_screenAnims{};
    vxgl::scl::CAnimatorBase* m_rightChangeAnim = nullptr;
    std::array<std::array<vxgl::scl::CAnimatorBase*, kStatAnimCount>, kStatCount> m_statAnims{};
    std::array<vxgl::scl::CAnimatorBase*, 2> m_buttonHelpAnims{};
    std::array<vxgl::scl::prvt::S_LAYOUT_TEXELEM*, 10> m_pointTextures{};
    std::array<vxgl::scl::prvt::S_LAYOUT_TEXELEM*, 10> m_gaugeTextures{};
    GrowthLevels m_currentLevels{};
    GrowthLevels m_storedLevels{};
    int32_t m_remainingPoints = 0;
    int32_t m_startPoints = 0;
    int32_t m_switchDirection = 1;
    bool m_padActive = true;
    bool m_loopPending = false;
    bool m_listClosing = false;
    bool m_levelUpHandled = false;
    std::unique_ptr<MainMenuSelectGrowth> m_selection;
    uint8_t m_answer = 0;
    bool m_exiting = false;
};
