// The support equipment screen.
#include "menu/support/SupportEquipScreen.h"

#include "ambrix/input/AXPadController.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/app/TernApp.h"
#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SoundUtil.h"
#include "data/battle/SupportMember.h"
#include "data/text/TextTable.h"
#include "menu/support/SupportEquipExit.h"
#include "menu/support/SupportEquipWinBG.h"
#include "menu/support/SupportEquipWinFormation.h"
#include "menu/support/SupportEquipWinList.h"
#include "menu/support/SupportEquipWinSkill.h"
#include "menu/support/SupportEquipWinTab.h"
#include "save/party/UserDataParty.h"

namespace {

// Runs the support equipment screen: it loads the teams of all parties, lets the player edit them
// and stores them when the screen is destroyed. The screen owns the teams, the party index and the
// pad cursor; its windows receive it as owner and read that state back when they are told to
// refresh. animate() turns pad input into m_padResult, which the editing mode acts on during
// update(). The modes go from opening through intro to editing, then to the exit question, which
// leads either back to editing or on through closing and out.
const std::vector<int32_t> kNoTeam;
SupportEquipRunRecord g_runRecord;

SupportEquipMain* createSupportEquipScreen() {
    SupportEquipScreen* screen = createGameObject<SupportEquipScreen>();
    if (screen != nullptr)
        screen->initialize();
    return screen;
}

} // namespace

void installSupportEquipScreen(bool install) {
    SupportEquipMain::setFactory(install ? &createSupportEquipScreen : nullptr);
}

const SupportEquipRunRecord& supportEquipRunRecord() { return g_runRecord; }

// Builds one line of text for a record. With ended at 1, members 3 and 7 in party 0 and nobody in
// party 1 it starts "support equipment: ended once; teams stored: party 0 [3 7], party 1 []".
// Empty slots are skipped, not printed.
std::string describeSupportEquipRun(const SupportEquipRunRecord& record) {
    std::string line = "support equipment: ended ";
    line += record.ended == 1 ? "once" : std::to_string(record.ended) + " times";
    line += "; teams stored:";
    for (int32_t n = 0; n < support_team::kTeamCount; ++n) {
        line += (n == 0 ? " party " : ", party ") + std::to_string(n) + " [";
        std::string members;
        for (int32_t member : record.teams[n])
            if (member != support_team::kEmpty)
                members += (members.empty() ? "" : " ") + std::to_string(member);
        line += members + "]";
    }
    return line;
}

SupportEquipScreen::SupportEquipScreen() = default;

SupportEquipScreen::~SupportEquipScreen() {
    // The teams are stored whatever way the screen ends.
    if (m_initialized) {
        // This depends on initialize() having run: before that m_teams has not been read from the
        // save, and storing it would overwrite the player's teams.
        storeTeams();
        ++g_runRecord.ended;
        // The record has a fixed number of slots per team while m_teams holds vectors, so slots
        // past the end of a shorter vector are written as kEmpty. That also clears what an earlier
        // run left there.
        for (int32_t n = 0; n < support_team::kTeamCount; ++n)
            for (int32_t k = 0; k < support_team::kSlotCount; ++k)
                g_runRecord.teams[n][k] =
                    size_t(k) < m_teams[size_t(n)].size() ? m_teams[size_t(n)][size_t(k)] : support_team::kEmpty;
    }
    destroyGameObject(m_exit);
    destroyGameObject(m_background);
    destroyGameObject(m_tab);
    destroyGameObject(m_formation);
    destroyGameObject(m_skill);
    destroyGameObject(m_list);
    destroyGameObject(m_pad);
}

void SupportEquipScreen::initialize() {
    // A second run would append the available members again and register every mode twice.
    if (m_initialized)
        return;
    m_initialized = true;
    // The member list and the teams have to be ready before the windows are created, because these
    // query the screen while they initialize; the formation panel, for one, counts the current
    // team there.
    for (int32_t i = 0; i < kSupportMemberCount; ++i)
        if (SupportMember::isUnlocked(i))
            m_available.push_back(i);
    for (int32_t n = 0; n < support_team::kTeamCount; ++n)
        UserDataParty::getEquipedSupporters(n, m_teams[size_t(n)]);
    // The stored teams are save data: what cannot be edited safely is dropped and written back so.
    if (support_team::repair(m_teams))
        storeTeams();
    m_layoutSystem = TernApp::getLayoutSystem();

    m_background = createGameObject<SupportEquipWinBG>(this);
    m_formation = createGameObject<SupportEquipWinFormation>(this);
    if (m_formation != nullptr)
        m_formation->initialize();
    m_tab = createGameObject<SupportEquipWinTab>(this);
    if (m_tab != nullptr)
        m_tab->initialize();
    m_list = createGameObject<SupportEquipWinList>(this);
    if (m_list != nullptr)
        m_list->initialize();
    m_skill = createGameObject<SupportEquipWinSkill>(this);
    if (m_skill != nullptr)
        m_skill->initialize();

    m_pad = createGameObject<PadConStrID>();
    if (m_pad != nullptr) {
        // One pad row per available member, so a row number is an index into m_available and not a
        // member number.
        m_pad->setRows(int32_t(m_available.size()), TextTable::nameToId("STR_MENU_DEFINE_061"));
        m_pad->setButtonText(ambrix::AXPadController::kOptionDecide, true,
                             TextTable::nameToId("STR_MENU_DEFINE_062"));
        m_pad->setButtonText(ambrix::AXPadController::kOptionCancel, true,
                             TextTable::nameToId("STR_MENU_DEFINE_063"));
        m_pad->setButtonText(ambrix::AXPadController::kOptionWrapVertical, true, -1);
        m_pad->setCursor(0);
    }

    // The registration order must match the kMode values passed to changeMode.
    m_modes.addMode(&SupportEquipScreen::enterOpening, &SupportEquipScreen::updateOpening, nullptr);
    m_modes.addMode(&SupportEquipScreen::enterIntro, &SupportEquipScreen::updateIntro, nullptr);
    m_modes.addMode(&SupportEquipScreen::enterEditing, &SupportEquipScreen::updateEditing, nullptr);
    m_modes.addMode(&SupportEquipScreen::enterExitQuestion, &SupportEquipScreen::updateExitQuestion, nullptr);
    m_modes.addMode(&SupportEquipScreen::enterClosing, &SupportEquipScreen::updateClosing, nullptr);
    m_modes.addMode(&SupportEquipScreen::enterOut, &SupportEquipScreen::updateOut, nullptr);
    m_modes.changeMode(kModeOpening);
}

// ---- queries ----

int32_t SupportEquipScreen::getCursorMember() const {
    // Maps the pad row to a member number. With members 0, 2 and 5 available, row 1 gives 2 and
    // row 3 gives -1. Before the pad exists row 0 counts as the cursor, so windows initialized
    // earlier still get the first available member.
    const int32_t row = m_pad != nullptr ? m_pad->getRow() : 0;
    return row >= 0 && size_t(row) < m_available.size() ? m_available[size_t(row)] : -1;
}

const std::vector<int32_t>& SupportEquipScreen::getTeam(int32_t n) const {
    // A reference is returned, so the fallback for a bad index has to be an object that outlives
    // the call. Callers must expect a team with fewer entries than kSlotCount.
    return n >= 0 && n < support_team::kTeamCount ? m_teams[size_t(n)] : kNoTeam;
}

vxgl::scl::S_FLOAT_VECTOR4 SupportEquipScreen::getListChangePosition() const {
    return m_formation != nullptr ? m_formation->getListChangePosition() : vxgl::scl::S_FLOAT_VECTOR4{};
}

// ---- team operations ----

bool SupportEquipScreen::hasFreeSlot() const {
    return support_team::hasFreeSlot(getCurrentTeam());
}

void SupportEquipScreen::addToCurrentTeam(int32_t member) {
    // m_partyIndex is used unchecked here and in removeFromCurrentTeam; switchParty keeps it in
    // range by wrapping at both ends.
    support_team::add(m_teams[size_t(m_partyIndex)], member);
}

void SupportEquipScreen::removeFromCurrentTeam(int32_t member) {
    support_team::remove(m_teams[size_t(m_partyIndex)], member);
}

void SupportEquipScreen::removeFromTeam(int32_t member, int32_t team) {
    if (team >= 0 && team < support_team::kTeamCount)
        support_team::remove(m_teams[size_t(team)], member);
}

bool SupportEquipScreen::isMainWindowAnimating() const {
    // The list and skill windows are left out on purpose of this test: it gates pad input, and
    // their animations should not hold up the cursor. isAnyWindowAnimating adds them for the mode
    // changes that wait for everything.
    return (m_background != nullptr && m_background->isAnimating()) ||
           (m_formation != nullptr && m_formation->isAnimating()) ||
           (m_tab != nullptr && m_tab->isAnimating());
}

bool SupportEquipScreen::isAnyWindowAnimating() const {
    return isMainWindowAnimating() || (m_list != nullptr && m_list->isAnimating()) ||
           (m_skill != nullptr && m_skill->isAnimating());
}

void SupportEquipScreen::storeTeams() const {
    for (int32_t n = 0; n < support_team::kTeamCount; ++n)
        UserDataParty::setEquipedSupporters(n, m_teams[size_t(n)]);
}

// ---- frame ----

void SupportEquipScreen::animate(float dt) {
    // The result is reset to none while input is off or a main window moves, so an old decide or
    // cancel is not acted on again.
    if (!m_inputOn || m_pad == nullptr || isMainWindowAnimating())
        m_padResult = ambrix::AXPadController::kResultNone;
    else
        m_padResult = m_pad->update(dt);
}

void SupportEquipScreen::update(float dt) {
    if (!m_initialized)
        return;
    // Modes go first, so a window that a mode opens or closes is updated in the same frame. It
    // also means that a finished exit question is removed before the m_exit check below.
    m_modes.update(dt);
    if (m_background != nullptr)
        m_background->update(dt);
    if (m_formation != nullptr)
        m_formation->update(dt);
    if (m_tab != nullptr)
        m_tab->update(dt);
    if (m_list != nullptr)
        m_list->update(dt);
    if (m_skill != nullptr)
        m_skill->update(dt);
    if (m_exit != nullptr)
        m_exit->update(dt);
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
}

void SupportEquipScreen::render() {
    if (!m_initialized)
        return;
    if (m_background != nullptr)
        m_background->draw();
    if (m_formation != nullptr)
        m_formation->draw();
    if (m_tab != nullptr)
        m_tab->draw();
    if (m_list != nullptr)
        m_list->draw();
    if (m_skill != nullptr)
        m_skill->draw();
    if (m_exit != nullptr)
        m_exit->draw();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(0);
}

// ---- modes ----

void SupportEquipScreen::enterOpening() {
    if (m_background != nullptr)
        m_background->open();
    if (m_formation != nullptr)
        m_formation->open();
    if (m_tab != nullptr)
        m_tab->open();
    if (m_skill != nullptr) {
        m_skill->open();
        m_skill->refresh();
    }
}

int32_t SupportEquipScreen::updateOpening(float) {
    const bool backgroundAnimating = m_background != nullptr && m_background->isAnimating();
    // Opening has two steps: the background's own in animation has to end before stepForward()
    // starts the next one, and the flag makes that happen once. Only on a later update does the
    // second branch wait for all windows.
    if (!m_openingStepStarted && !backgroundAnimating) {
        m_openingStepStarted = true;
        if (m_background != nullptr)
            m_background->stepForward();
    } else if (m_openingStepStarted && !isAnyWindowAnimating()) {
        m_modes.changeMode(kModeIntro);
    }
    return 0;
}

void SupportEquipScreen::enterIntro() {
    if (m_formation != nullptr)
        m_formation->showArrows();
    if (m_list != nullptr) {
        m_list->open();
        m_list->showCursor();
    }
    // -1 stands for no previous team, so every filled slot plays its in animation.
    if (m_formation != nullptr)
        m_formation->showTeamSlots(-1, m_partyIndex);
}

int32_t SupportEquipScreen::updateIntro(float) {
    if (!isAnyWindowAnimating())
        m_modes.changeMode(kModeEditing);
    return 0;
}

void SupportEquipScreen::enterEditing() {
    if (m_formation != nullptr)
        m_formation->loopArrows();
    m_inputOn = true;
}

int32_t SupportEquipScreen::updateEditing(float) {
    // Party switches are held back as well while a main window moves; the background would ignore
    // a new switch during a running one, and its panel would no longer match m_partyIndex.
    if (isMainWindowAnimating())
        return 0;
    const int32_t switchCaption = TextTable::nameToId("STR_MENU_DEFINE_002");
    // Shoulder buttons come before the pad result. When one of them fires, a decide or move of the
    // same frame is dropped, so it cannot be applied to the newly selected party.
    if (checkPadButton(kButtonL1, 1, switchCaption)) {
        switchParty(true);
        return 0;
    }
    if (checkPadButton(kButtonR1, 1, switchCaption)) {
        switchParty(false);
        return 0;
    }
    switch (m_padResult) {
    case ambrix::AXPadController::kResultDecide:
        decideMember();
        break;
    case ambrix::AXPadController::kResultCancel:
        // The member list must not react to the pad while the question is open. enterEditing turns
        // input on again if the player stays.
        m_inputOn = false;
        m_modes.changeMode(kModeExitQuestion);
        break;
    case ambrix::AXPadController::kResultMoved:
        if (m_list != nullptr && m_pad != nullptr)
            m_list->moveCursor(m_pad->getRow());
        if (m_formation != nullptr)
            m_formation->showDetails();
        if (m_skill != nullptr)
            m_skill->refresh();
        break;
    default:
        break;
    }
    return 0;
}

void SupportEquipScreen::switchParty(bool backwards) {
    SoundUtil::playSe(kSwitchSe);
    const int32_t last = support_team::kTeamCount - 1;
    const int32_t oldIndex = m_partyIndex;
    int32_t newIndex;
    if (backwards)
        newIndex = oldIndex == 0 ? last : oldIndex - 1;
    else
        newIndex = oldIndex == last ? 0 : oldIndex + 1;
    // The order matters: the background asks its owner for the party index to find the panel that
    // leaves, so m_partyIndex must still hold the old value here.
    if (m_background != nullptr)
        m_background->switchCharacter(newIndex, backwards);
    if (m_tab != nullptr)
        m_tab->select(newIndex);
    if (m_formation != nullptr)
        m_formation->switchTeam(backwards ? -1 : 1, oldIndex, newIndex);
    m_partyIndex = newIndex;
    // switchTeam() has already refreshed the count, but at that point the current team was still
    // the old one. This second call shows the number for the new party.
    if (m_formation != nullptr)
        m_formation->refreshCount();
}

void SupportEquipScreen::decideMember() {
    const int32_t m = getCursorMember();
    // Nothing to place without an available member.
    if (m < 0)
        return;
    // Looks for the first team that holds the member; the result decides between taking it out,
    // moving it over and adding it.
    int32_t foundTeam = -1;
    for (int32_t n = 0; n < support_team::kTeamCount && foundTeam < 0; ++n)
        if (support_team::findSlot(m_teams[size_t(n)], m) >= 0)
            foundTeam = n;
    if (foundTeam == m_partyIndex) {
        // The panel is told before the team changes, because it needs the member's slot and those
        // behind it as they were.
        if (m_formation != nullptr)
            m_formation->showRemovedMember(m);
        removeFromCurrentTeam(m);
    } else if (foundTeam >= 0) {
        removeFromTeam(m, foundTeam);
        addToCurrentTeam(m);
        if (m_formation != nullptr)
            m_formation->showAddedMember(m);
    } else if (hasFreeSlot()) {
        // Adding comes first here, the reverse of removal: showAddedMember looks the member up in
        // the team to find its slot.
        addToCurrentTeam(m);
        if (m_formation != nullptr)
            m_formation->showAddedMember(m);
    } else {
        // With the current team full nothing changes, so the count and the list's decide reaction
        // are skipped too.
        return;
    }
    if (m_formation != nullptr)
        m_formation->refreshCount();
    if (m_list != nullptr)
        m_list->decide();
}

void SupportEquipScreen::enterExitQuestion() {
    destroyGameObject(m_exit);
    // Cleared before the question is created: should creation fail, updateExitQuestion finds 0 and
    // returns to editing instead of closing the screen.
    m_exitResult = 0;
    m_exit = createGameObject<SupportEquipExit>(kExitMessage, &m_exitResult);
}

int32_t SupportEquipScreen::updateExitQuestion(float) {
    if (m_exit == nullptr || m_exit->isFinished()) {
        m_modes.changeMode(m_exitResult == 1 ? kModeClosing : kModeEditing);
        destroyGameObject(m_exit);
        // Without this reset update() and render() would go on using the destroyed object, and the
        // destructor would destroy it a second time.
        m_exit = nullptr;
    }
    return 0;
}

void SupportEquipScreen::enterClosing() {
    // The arrows leave in this mode and the panel itself in enterOut. The formation tracks one
    // animation state at a time, so closing the panel here would make it stop waiting for the
    // arrows.
    if (m_formation != nullptr)
        m_formation->hideArrows();
    if (m_tab != nullptr)
        m_tab->close();
    if (m_list != nullptr)
        m_list->close();
}

int32_t SupportEquipScreen::updateClosing(float) {
    if (!isAnyWindowAnimating())
        m_modes.changeMode(kModeOut);
    return 0;
}

void SupportEquipScreen::enterOut() {
    if (m_background != nullptr)
        m_background->close(0);
    if (m_skill != nullptr)
        m_skill->close();
    if (m_formation != nullptr)
        m_formation->close();
}

int32_t SupportEquipScreen::updateOut(float) {
    // The screen reports itself finished only after the last out animation, as its windows vanish
    // with it.
    if (!isAnyWindowAnimating())
        setFinished(true);
    return 0;
}
