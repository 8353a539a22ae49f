// The support equipment screen: the player assigns the twelve support members to the teams of
// the three party members (four slots each). It lists the available members, shows the edited
// team with the details and support skill of the member under the cursor, switches party members
// with L1 and R1 and asks before leaving. The teams are written back to the party save section
// whenever the screen ends. The support equipment mode builds it through the factory that
// installSupportEquipScreen installs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/smallmode/SupportEquipMain.h"
#include "core/gamemode/UtilMode.h"
#include "menu/support/SupportEquipTeamView.h"
#include "menu/support/SupportTeams.h"
#include "screenlayout/PaneBase.h"

class PadConStrID;
class SupportEquipExit;
class SupportEquipWinBG;
class SupportEquipWinFormation;
class SupportEquipWinList;
class SupportEquipWinSkill;
class SupportEquipWinTab;

namespace ambrix {
class AXLayoutSystem;
}

class SupportEquipScreen final : public SupportEquipMain, public SupportEquipTeamView {
public:
    enum Mode : int32_t { kModeOpening, kModeIntro, kModeEditing, kModeExitQuestion, kModeClosing, kModeOut };

    // The party member switch sound and the exit question's system message.
    static constexpr int32_t kSwitchSe = 261;
    static constexpr int32_t kExitMessage = 16;
    // Logical pad buttons of the party member switch.
    static constexpr int32_t kButtonL1 = 4;
    static constexpr int32_t kButtonR1 = 7;

    SupportEquipScreen();
    // Stores the teams, then releases the windows.
    ~SupportEquipScreen() override;

    void initialize();
    void animate(float dt) override;
    void update(float dt) override;
    void render() override;

    // ---- queries of the windows (the team view they are handed) ----
    int32_t getPartyIndex() const override { return m_partyIndex; }
    const std::vector<int32_t>& getAvailableMembers() const override { return m_available; }
    int32_t getCursorMember() const override;
    const std::vector<int32_t>& getCurrentTeam() const override { return m_teams[size_t(m_partyIndex)]; }
    const std::vector<int32_t>& getTeam(int32_t n) const override;
    vxgl::scl::S_FLOAT_VECTOR4 getListChangePosition() const;

    // ---- team operations (the current team unless one is named) ----
    bool hasFreeSlot() const;
    void addToCurrentTeam(int32_t member);
    void removeFromCurrentTeam(int32_t member);
    void removeFromTeam(int32_t member, int32_t team);

    bool isAnyWindowAnimating() const;
    // Background, formation and tab only.
    bool isMainWindowAnimating() const;

    int32_t getMode() const { return m_modes.currentMode(); }
    bool isInputOn() const { return m_inputOn; }
    PadConStrID* getPad() const { return m_pad; }
    SupportEquipWinBG* getBackground() const { return m_background; }
    SupportEquipWinFormation* getFormation() const { return m_formation; }
    SupportEquipWinTab* getTab() const { return m_tab; }
    SupportEquipWinList* getList() const { return m_list; }
    SupportEquipWinSkill* getSkill() const { return m_skill; }
    SupportEquipExit* getExitDialog() const { return m_exit; }

private:
    void enterOpening();
    int32_t updateOpening(float dt);
    void enterIntro();
    int32_t updateIntro(float dt);
    void enterEditing();
    int32_t updateEditing(float dt);
    void enterExitQuestion();
    int32_t updateExitQuestion(float dt);
    void enterClosing();
    int32_t updateClosing(float dt);
    void enterOut();
    int32_t updateOut(float dt);

    void switchParty(bool backwards);
    void decideMember();
    void storeTeams() const;

    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
    PadConStrID* m_pad = nullptr;
    int32_t m_padResult = -1;
    UtilMode<SupportEquipScreen> m_modes{this};
    SupportEquipWinBG* m_background = nullptr;
    SupportEquipWinFormation* m_formation = nullptr;
    SupportEquipWinTab* m_tab = nullptr;
    SupportEquipWinList* m_list = nullptr;
    SupportEquipWinSkill* m_skill = nullptr;
    SupportEquipExit* m_exit = nullptr;
    uint8_t m_exitResult = 0;
    std::vector<int32_t> m_available;
    support_team::Teams m_teams;
    int32_t m_partyIndex = 0;
    bool m_inputOn = false;
    bool m_openingStepStarted = false;
    bool m_initialized = false;
};

// Installs (true) or removes (false) the factory the support equipment mode builds this screen
// with.
void installSupportEquipScreen(bool install);

// What the run reports of the screen: how many times it ended and the teams it stored the last
// time. Plain storage (no heap blocks), so it outlives the screen and the heaps.
struct SupportEquipRunRecord {
    int32_t ended = 0;
    int32_t teams[support_team::kTeamCount][support_team::kSlotCount] = {};
};
const SupportEquipRunRecord& supportEquipRunRecord();
// "support equipment: ended once; teams stored: party 0 [0 2], party 1 [7], party 2 []".
std::string describeSupportEquipRun(const SupportEquipRunRecord& record);
