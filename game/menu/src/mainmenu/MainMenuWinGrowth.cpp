// The growth screen's window, its question and its level-up presentation.
#include "menu/mainmenu/MainMenuWinGrowth.h"

#include <algorithm>
#include <numeric>

#include "ambrix/input/AXPadController.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/dialog/SystemMessage.h"
#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"
#include "menu/MenuConstants.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuGrowthSkill.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "save/party/PartyDataManager.h"
#include "save/party/PartyMember.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "ui/widgets/CommonDialogWindow.h"
#include "vxgl/math/Vector.h"

namespace steps = vxgl::scl::steps;
using Pad = ambrix::AXPadController;
using growthmenu::kStatTags;
using mainmenu::PaneName;

namespace {

constexpr int32_t kButtonSquare = 0;
constexpr int32_t kButtonCircle = 1;
constexpr int32_t kButtonTriangle = 3;
constexpr int32_t kGrowthButtonL1 = 4;
constexpr int32_t kGrowthButtonR1 = 7;
constexpr int32_t kCaptionSkillView = 0x400002;
constexpr int32_t kCaptionMember = 0x400003;
constexpr int32_t kCaptionClose = 0x40000B;
constexpr int32_t kCaptionBrowse = 0x400065;
constexpr int32_t kStatHelpText = 0x400072;
constexpr int32_t kYesText = 0x400047;
constexpr int32_t kNoText = 0x400048;
constexpr int32_t kSeBrowse = 256;
constexpr int32_t kSeMember = 261;
constexpr int32_t kSeSkillView = 262;
constexpr int32_t kSeLearn = 269;
constexpr int32_t kLevelForAchievement = 50;
// The order follows the StatAnim indexes: create() builds each animator's name from the suffix at
// the same position, so a new animation needs its suffix and its index added in step.
constexpr const char* kStatAnimSuffixes[MainMenuWinGrowth::kStatAnimCount] = {
    "in", "out", "loop", "up", "down", "up_num", "down_num", "in0_num", "in1_num", "arw_loop"};
// These values index m_gaugePanes, the name table in create() and the rows of sizes in
// updateGauge(). All of them run clockwise from the upper left and have to be reordered together.
enum Gauge { kGaugeLT, kGaugeRT, kGaugeRB, kGaugeLB };
// Used as indexes into the per-stat arrays. The rows of kTouched in updateGauge() rely on this
// order too.
enum Stat { kAtk, kDef, kSpt, kTec };

using Digits = std::array<vxgl::scl::prvt::S_LAYOUT_TEXELEM*, 10>;

// Fills ten entries in each case, with null handles when there is no layout, so showDigits() can
// index the result without asking whether the lookup worked.
void findDigits(const ambrix::AXLayout* layout, const char* format, Digits& out) {
    for (int32_t n = 0; n < 10; ++n)
        out[size_t(n)] = layout != nullptr ? layout->findTexture(PaneName(format, n)) : nullptr;
}

// Two digit pictures, tens then ones; numbers outside 0..99 show their nearest end.
void showDigits(const std::array<vxgl::scl::CPaneBase*, 2>& pair, const Digits& textures, int32_t n) {
    // The clamp also keeps the index valid: 120 would otherwise ask for picture 12 of ten. 73
    // gives pictures 7 and 3, and 5 gives 0 and 5, so hiding the leading zero is left to the
    // caller.
    n = std::clamp(n, 0, 99);
    mainmenu::setPaneTextureHandle(pair[0], textures[size_t(n / 10)]);
    mainmenu::setPaneTextureHandle(pair[1], textures[size_t(n % 10)]);
}

// Writes one of the two colours on each call, so a number that returns to its stored value loses
// the highlight without a separate reset.
void colourDigits(const std::array<vxgl::scl::CPaneBase*, 2>& pair, bool changed) {
    for (vxgl::scl::CPaneBase* pane : pair)
        if (pane != nullptr)
            for (uint32_t corner = 0; corner < 4; ++corner)
                pane->setVertexColour(corner,
                                      changed ? MainMenuWinGrowth::kChangedColour : MainMenuWinGrowth::kUnchangedColour);
}

} // namespace

// ---- the question ----

MainMenuSelectGrowth::MainMenuSelectGrowth(int32_t kind, uint8_t* answer) : m_answer(answer) {
    // The dialog may be missing. The modes below still run then, pass through opening, answer no
    // and finish, so the window that waits for an answer does not hang.
    m_dialog = createGameObject<CommonDialogWindow>();
    if (m_dialog != nullptr) {
        const SystemMessage* messages = SystemMessage::getInstance();
        const SystemMessage::Entry* entry = messages != nullptr ? messages->getEntry(kind) : nullptr;
        // A kind without a message entry leaves the id at -1.
        const int32_t message = entry != nullptr ? TextTable::validTextId(entry->textId) : -1;
        // Yes stands first, which makes it cursor position 0. updateAsk() relies on that position,
        // so the two texts must not be swapped on their own.
        m_dialog->setContent(message, std::vector<int32_t>{kYesText, kNoText}, mainmenu::kCaptionDirections, false);
        // The cursor starts on No, so a hasty press of the decide button neither spends nor
        // discards points.
        m_dialog->setCursor(1);
    }
    // The bare numbers given to changeMode() are positions in this list: 0 opens, 1 asks, 2
    // closes. Inserting a mode shifts them.
    m_modes.addMode(&MainMenuSelectGrowth::enterOpen, &MainMenuSelectGrowth::updateOpen, nullptr);
    m_modes.addMode(&MainMenuSelectGrowth::enterAsk, &MainMenuSelectGrowth::updateAsk, nullptr);
    m_modes.addMode(nullptr, &MainMenuSelectGrowth::updateClose, nullptr);
    m_modes.changeMode(0);
}

MainMenuSelectGrowth::~MainMenuSelectGrowth() {
    destroyGameObject(m_dialog);
}

void MainMenuSelectGrowth::animate(float dt) {
    m_modes.update(dt);
    // The modes have run by now, so an open() or close() issued by them gets its first animation
    // step in the same frame.
    if (m_dialog != nullptr)
        m_dialog->animate(dt);
}

void MainMenuSelectGrowth::draw() {
    if (m_dialog != nullptr)
        m_dialog->draw();
}

void MainMenuSelectGrowth::enterOpen() {
    if (m_dialog != nullptr)
        m_dialog->open();
}

int32_t MainMenuSelectGrowth::updateOpen(float) {
    // Input stays off until the opening animation has ended. A missing dialog counts as already
    // open.
    if (m_dialog == nullptr || !m_dialog->isAnimating())
        m_modes.changeMode(1);
    return 0;
}

void MainMenuSelectGrowth::enterAsk() {
    if (m_dialog != nullptr)
        m_dialog->setInputEnabled(true);
}

int32_t MainMenuSelectGrowth::updateAsk(float dt) {
    // Without a dialog nobody can say yes.
    int32_t state = Pad::kResultCancel;
    if (m_dialog != nullptr) {
        m_dialog->updateInput(dt);
        state = m_dialog->getResult();
    }
    // Anything but decide or cancel keeps the question up. The answer is 1 only for decide on
    // position 0; the result is tested first, so a missing dialog, which reads as cancel, is not
    // dereferenced. The answer goes through the owner's pointer, which therefore has to outlive
    // this object.
    if (state != Pad::kResultDecide && state != Pad::kResultCancel)
        return 0;
    *m_answer = state == Pad::kResultDecide && m_dialog->getCursor() == 0 ? 1 : 0;
    if (m_dialog != nullptr) {
        m_dialog->setInputEnabled(false);
        m_dialog->close();
    }
    m_modes.changeMode(2);
    return 0;
}

int32_t MainMenuSelectGrowth::updateClose(float) {
    // The answer is already written at this point, but the owner waits for m_finished before it
    // destroys the question, which lets the closing animation play out.
    if (m_dialog == nullptr || !m_dialog->isAnimating())
        m_finished = true;
    return 0;
}

// ---- the level-up presentation ----

GrowthLevelUpPanel::GrowthLevelUpPanel(ambrix::AXLayout* layout) : m_layout(layout) {}

GrowthLevelUpPanel::~GrowthLevelUpPanel() = default;

// Has to run before setup(), which writes to the panes and digit textures looked up here.
// writeBack() calls open() and setup() in that order, and enterLevelUp() then calls start().
void GrowthLevelUpPanel::open() {
    m_resultList = std::make_unique<MainMenuWinGrowthResultSkillList>(m_layout);
    m_resultList->open();
    m_root = mainmenu::findPane(m_layout, "Null_grw_lvup");
    m_oldLevelDigits = {mainmenu::findPane(m_layout, "Tex_lvup_num_bk_10"),
                        mainmenu::findPane(m_layout, "Tex_lvup_num_bk_01")};
    m_newLevelDigits = {mainmenu::findPane(m_layout, "Tex_lvup_num_b_10"),
                        mainmenu::findPane(m_layout, "Tex_lvup_num_b_01")};
    // Entry 0 of the figure panes is the level and the preview figures follow from entry 1, which
    // is why setup() writes figure k to pane k + 1.
    for (size_t f = 0; f < m_figurePanes.size(); ++f)
        m_figurePanes[f] = mainmenu::findPane(m_layout, PaneName("Num_grw_stt_bk_%s_1", GrowthStatusPanel::kFigureTags[f]));
    // The names stand in the order of the Anim values. The endless loop has to stay last, because
    // isBusy() tests the animators in front of it.
    static constexpr const char* kAnimNames[kAnimCount] = {"Tag_grow_in_lvup", "Tag_grow_out_lvup", "Tag_lvup_eff_in",
                                                          "Tag_lvup_eff_out", "Tag_lvup_eff_loop"};
    for (int32_t a = 0; a < kAnimCount; ++a)
        m_anims[size_t(a)] = mainmenu::createAnimator(m_layout, kAnimNames[a]);
    findDigits(m_layout, "grw_num_%d", m_digits);
}

// Takes the levels before and after the growth. The caller must still hold the old ones: once
// writeBack() has copied the new levels over the stored ones, both numbers would come out equal.
void GrowthLevelUpPanel::setup(int32_t slot, const GrowthLevels& stored, const GrowthLevels& levels) {
    const int32_t oldLevel = growthmenu::levelOf(slot, stored);
    const int32_t newLevel = growthmenu::levelOf(slot, levels);
    showDigits(m_oldLevelDigits, m_digits, oldLevel);
    showDigits(m_newLevelDigits, m_digits, newLevel);
    int32_t figures[PartyMember::kPreviewFigures];
    PartyDataManager::previewStats(slot, levels.data(), figures);
    ambrix::setPaneNumber(m_figurePanes[0], newLevel);
    for (int32_t k = 0; k < PartyMember::kPreviewFigures; ++k)
        ambrix::setPaneNumber(m_figurePanes[size_t(k + 1)], figures[k]);
    if (m_resultList != nullptr) {
        // The list gets its slot, levels and level range first and is rebuilt last, so that one
        // rebuild covers all three.
        m_resultList->setSlot(slot);
        m_resultList->setLevels(levels);
        m_resultList->setLevelRange(oldLevel, newLevel);
        m_resultList->rebuild();
    }
}

// The opposite animations are stopped before the opening pair is replayed, so that they do not
// move the same panes. Despite its name, kOutLevelUp belongs to the start of the presentation and
// kInLevelUp to its end.
void GrowthLevelUpPanel::start() {
    m_phase = kOpening;
    m_closed = false;
    for (Anim a : {kInLevelUp, kEffectOut, kEffectLoop})
        steps::stopIfPlaying(m_anims[a]);
    for (Anim a : {kOutLevelUp, kEffectIn})
        mainmenu::replay(m_anims[a]);
}

// m_closed turns true at once, while the closing animations still run. The window uses that to
// bring its own parts back early and keeps the panel alive until isBusy() is false as well.
void GrowthLevelUpPanel::close() {
    m_inputEnabled = false;
    m_phase = kClosing;
    m_closed = true;
    for (Anim a : {kOutLevelUp, kEffectIn, kEffectLoop})
        steps::stopIfPlaying(m_anims[a]);
    if (m_resultList != nullptr)
        m_resultList->showOut();
    for (Anim a : {kInLevelUp, kEffectOut})
        mainmenu::replay(m_anims[a]);
}

// Leaves out the looping effect, which has no end of its own: counted here, it would keep the
// panel in its opening phase.
bool GrowthLevelUpPanel::isBusy() const {
    return std::any_of(m_anims.begin(), m_anims.begin() + kEffectLoop, [](auto* a) { return steps::isPlaying(a); });
}

void GrowthLevelUpPanel::animate(float dt) {
    // The list is updated even after close(), since its way out, begun by showOut(), still has to
    // play.
    if (m_resultList != nullptr)
        m_resultList->update(dt);
    if (m_closed)
        return;
    // The phases advance one step per call: the opening animations end, the list comes in, and
    // only when the list stands still is input accepted. Without a list the second step passes
    // straight through.
    if (m_phase == kOpening && !isBusy()) {
        steps::playLooped(m_anims[kEffectLoop]);
        if (m_resultList != nullptr)
            m_resultList->showIn();
        m_phase = kListAppearing;
    } else if (m_phase == kListAppearing && (m_resultList == nullptr || !m_resultList->isAnimating())) {
        m_inputEnabled = true;
        m_phase = kWaiting;
    }
}

void GrowthLevelUpPanel::input(float dt) {
    if (m_resultList != nullptr)
        m_resultList->stickScroll(dt);
    // The button is asked for last, so a press during the opening or while the list appears does
    // not close the panel.
    if (!m_closed && m_inputEnabled && m_phase == kWaiting && checkPadButton(kButtonCircle, 1, kCaptionClose))
        close();
}

void GrowthLevelUpPanel::draw() {
    if (m_resultList != nullptr)
        m_resultList->draw();
}

// ---- the window ----

MainMenuWinGrowth::MainMenuWinGrowth(int32_t slot, MainMenuWindowRegistry* registry) {
    m_background = registry != nullptr ? registry->getStatusBackGround() : nullptr;
    // m_members and m_memberSlots run in parallel and share m_memberIndex. A slot is a place in
    // the party data and can differ from the index here when a slot in between has not joined.
    UserDataParty::collectJoinedMembers(m_members);
    for (const PartyMember* member : m_members)
        m_memberSlots.push_back(UserDataParty::findSlot(member->getCharaId()));
    m_memberCount = int32_t(m_members.size());
    // A slot that is not among the joined members selects the first one. With nobody joined the
    // index is 0 and the count 0, which currentMember() and getMemberSlot() answer with null and
    // -1.
    const auto found = std::find(m_memberSlots.begin(), m_memberSlots.end(), slot);
    m_memberIndex = found != m_memberSlots.end() ? int32_t(found - m_memberSlots.begin()) : 0;
}

// The level-up and skill panels were given m_layout, so they go before the layout is deleted. The
// background comes from the registry and is not released here.
MainMenuWinGrowth::~MainMenuWinGrowth() {
    m_selection.reset();
    m_skillDetail.reset();
    m_levelUp.reset();
    m_skillPanel.reset();
    m_pad.reset();
    ambrix::deleteLayout(m_layout);
    m_modes.reset();
}

PartyMember* MainMenuWinGrowth::currentMember() const {
    return m_memberIndex >= 0 && m_memberIndex < m_memberCount ? m_members[size_t(m_memberIndex)] : nullptr;
}

// Returns the party slot, not the position among the joined members. Calls into the party data
// need this number.
int32_t MainMenuWinGrowth::getMemberSlot() const {
    return m_memberIndex >= 0 && m_memberIndex < m_memberCount ? m_memberSlots[size_t(m_memberIndex)] : -1;
}

bool MainMenuWinGrowth::isBackgroundBusy() const {
    return m_background != nullptr && m_background->isBusy();
}

void MainMenuWinGrowth::create(MainMenuWindowRegistry&) {
    m_layout = mainmenu::loadLayout(kLayout);
    vxgl::scl::CPaneBase* anchor = mainmenu::findPane(m_layout, "Pos_listchange");
    if (m_background != nullptr)
        m_background->setTabAnchor(anchor);
    // The values must be loaded before the gauges and digits are first shown further down, since
    // those read m_currentLevels and m_storedLevels.
    loadMemberValues();
    m_framePanes = {mainmenu::findPane(m_layout, "Root_mainmenu_top"), anchor};
    static constexpr const char* kGauges[4] = {"Gg_graph_gauge_LT", "Gg_graph_gauge_RT", "Gg_graph_gauge_RB",
                                               "Gg_graph_gauge_LB"};
    for (size_t g = 0; g < m_gaugePanes.size(); ++g)
        m_gaugePanes[g] = mainmenu::findPane(m_layout, kGauges[g]);
    m_pointDigits = {mainmenu::findPane(m_layout, "grw_pt_num_00"), mainmenu::findPane(m_layout, "grw_pt_num_0")};
    for (int32_t stat = 0; stat < kStatCount; ++stat) {
        const char* tag = kStatTags[stat];
        m_statDigits[size_t(stat)] = {mainmenu::findPane(m_layout, PaneName("Tex_pt_num_00_%s", tag)),
                                      mainmenu::findPane(m_layout, PaneName("Tex_pt_num_0_%s", tag))};
        m_gaugeDigits[size_t(stat)] = {mainmenu::findPane(m_layout, PaneName("Tex_graph_num_00_%s", tag)),
                                       mainmenu::findPane(m_layout, PaneName("Tex_graph_num_0_%s", tag))};
    }
    m_namePane = mainmenu::findPane(m_layout, "grw_chr_name");
    m_helpPane = mainmenu::findPane(m_layout, "Txt_grw_pt_exp");
    // Entry 0 brings the screen in and entry 1 takes it out. The button help pair below has the
    // same order.
    m_screenAnims = {mainmenu::createAnimator(m_layout, PaneName("Tag_grow_%s", "in")),
                     mainmenu::createAnimator(m_layout, PaneName("Tag_grow_%s", "out"))};
    m_buttonHelpAnims = {mainmenu::createAnimator(m_layout, PaneName("Tag_pt_btn_help_%s", "in")),
                         mainmenu::createAnimator(m_layout, PaneName("Tag_pt_btn_help_%s", "out"))};
    for (int32_t stat = 0; stat < kStatCount; ++stat)
        for (int32_t a = 0; a < kStatAnimCount; ++a)
            m_statAnims[size_t(stat)][size_t(a)] =
                mainmenu::createAnimator(m_layout, PaneName("Tag_grow_pt_%s_%s", kStatTags[stat], kStatAnimSuffixes[a]));
    m_rightChangeAnim = mainmenu::createAnimator(m_layout, "Tag_grow_right_chg");
    // Mind the names: showStatValue() uses the pt_num pictures, while the gauge numbers and the
    // total of remaining points both use the grw_num ones.
    findDigits(m_layout, "pt_num_%d", m_pointTextures);
    findDigits(m_layout, "grw_num_%d", m_gaugeTextures);

    for (int32_t stat = 0; stat < kStatCount; ++stat)
        updateGauge(stat);
    showPoints(m_remainingPoints);
    for (int32_t stat = 0; stat < kStatCount; ++stat) {
        // The old level is given as 0, so a stat that starts at 10 or more plays the change to two
        // digits; a level of 12 does, a level of 7 plays nothing.
        showStatValue(stat, 0, m_currentLevels[size_t(stat)]);
        showGaugeValue(stat, m_currentLevels[size_t(stat)]);
    }
    if (m_layout != nullptr)
        m_layout->loadExternal(kLayout);
    if (m_background != nullptr)
        m_background->setTabAnchor(anchor);

    m_skillPanel = std::make_unique<GrowthSkillPanel>(m_layout);
    // With nobody joined the slot is -1, and the panel is given slot 0 instead.
    m_skillPanel->setValues(std::max(getMemberSlot(), 0), m_storedLevels, m_currentLevels);
    m_skillPanel->resetGetView();
    showName();
    showStatHelp();
    setFramePanesVisible(true);

    m_pad = std::make_unique<PadConStrID>();
    m_modes = std::make_unique<UtilMode<MainMenuWinGrowth>>(this);
    // The order must match the kMode constants. Opening leads through the stat's entrance to
    // allotting, which is the hub: learning, browsing, switching members and a declined question
    // return to it. Leaving goes through close and out, by way of the discard question when points
    // are allotted.
    m_modes->addMode(&MainMenuWinGrowth::enterOpen, &MainMenuWinGrowth::updateOpen, nullptr);
    m_modes->addMode(&MainMenuWinGrowth::enterStatIn, &MainMenuWinGrowth::updateStatIn, nullptr);
    m_modes->addMode(&MainMenuWinGrowth::enterAllot, &MainMenuWinGrowth::updateAllot, nullptr);
    m_modes->addMode(&MainMenuWinGrowth::enterConfirmLearning, &MainMenuWinGrowth::updateConfirmLearning, nullptr);
    m_modes->addMode(&MainMenuWinGrowth::enterLevelUp, &MainMenuWinGrowth::updateLevelUp, nullptr);
    m_modes->addMode(&MainMenuWinGrowth::enterBrowse, &MainMenuWinGrowth::updateBrowse, nullptr);
    m_modes->addMode(&MainMenuWinGrowth::enterConfirmDiscard, &MainMenuWinGrowth::updateConfirmDiscard, nullptr);
    m_modes->addMode(&MainMenuWinGrowth::enterSwitchMember, &MainMenuWinGrowth::updateSwitchMember, nullptr);
    m_modes->addMode(&MainMenuWinGrowth::enterClose, &MainMenuWinGrowth::updateClose, nullptr);
    m_modes->addMode(&MainMenuWinGrowth::enterOut, &MainMenuWinGrowth::updateOut, nullptr);
    m_modes->changeMode(kModeOpen);
}

void MainMenuWinGrowth::processInput(float dt) {
    // The level-up panel is served before the pad test, because the window's own pad is inactive
    // for as long as that panel is up.
    if (m_levelUp != nullptr)
        m_levelUp->input(dt);
    if (!m_padActive || m_pad == nullptr) {
        // The modes read m_padResult each frame. Clearing it here keeps the last press from being
        // handled again after the pad is switched off.
        m_padResult = Pad::kResultNone;
        return;
    }
    m_padResult = m_pad->update(dt);
    if (m_skillPanel != nullptr)
        m_skillPanel->stickScroll(dt);
}

void MainMenuWinGrowth::animate(float dt) {
    // Nobody to grow: the screen leaves at once.
    if (m_memberCount == 0) {
        m_exiting = true;
        m_finishedRequest = true;
        return;
    }
    // The modes go first because they create and destroy the panels updated below. A question
    // reset in this step is already null when its test is reached.
    if (m_modes != nullptr)
        m_modes->update(dt);
    if (m_layout != nullptr)
        m_layout->update(dt);
    if (m_levelUp != nullptr)
        m_levelUp->animate(dt);
    if (m_skillPanel != nullptr)
        m_skillPanel->animate(dt);
    if (m_skillDetail != nullptr)
        m_skillDetail->update(dt);
    if (m_selection != nullptr)
        m_selection->animate(dt);
}

void MainMenuWinGrowth::draw(MainMenuWindowRegistry&) {
    if (m_layout != nullptr)
        m_layout->draw();
    if (m_levelUp != nullptr)
        m_levelUp->draw();
    if (m_skillPanel != nullptr)
        m_skillPanel->draw();
    if (m_skillDetail != nullptr)
        m_skillDetail->draw();
    if (m_selection != nullptr)
        m_selection->draw();
}

// ---- values and panes ----

void MainMenuWinGrowth::loadMemberValues() {
    const PartyMember* member = currentMember();
    m_storedLevels = member != nullptr ? GrowthSkillXml::savedLevels(getMemberSlot()) : GrowthLevels{};
    // Both copies start equal, so nothing counts as changed. m_allotted is not touched here;
    // switchMember() clears it itself.
    m_currentLevels = m_storedLevels;
    // A negative store (a damaged save) counts as none.
    m_startPoints = std::max(member != nullptr ? PartyDataManager::getUsableGrowthPoints(getMemberSlot()) : 0, 0);
    m_remainingPoints = m_startPoints;
}

int32_t MainMenuWinGrowth::rowCountOf(int32_t stat) const {
    if (stat < 0 || stat >= kStatCount)
        return 1;
    // Rows stand for the amounts 0 up to the most this stat can take, and points already put into
    // it count as available. Stored 10, current 12 and 3 points left reach 15, hence six rows, 0
    // to 5, if the cap allows. A stat stored at the cap has the single row 0.
    const int32_t reach = std::min(kMaxStatLevel, m_currentLevels[size_t(stat)] + m_remainingPoints);
    return std::max(reach - m_storedLevels[size_t(stat)] + 1, 1);
}

void MainMenuWinGrowth::showPoints(int32_t points) {
    showDigits(m_pointDigits, m_gaugeTextures, points);
    // Below ten the points show one digit, as the levels do (their animations hide the tens digit;
    // none covers the points): the tens picture would show a leading zero.
    if (m_pointDigits[0] != nullptr)
        m_pointDigits[0]->setVisible(points >= 10);
    // The colour depends on the members, not on the argument, so m_remainingPoints and
    // m_startPoints must be up to date before the call.
    colourDigits(m_pointDigits, m_remainingPoints < m_startPoints);
}

void MainMenuWinGrowth::showStatValue(int32_t stat, int32_t oldLevel, int32_t newLevel) {
    showDigits(m_statDigits[size_t(stat)], m_pointTextures, newLevel);
    colourDigits(m_statDigits[size_t(stat)], m_storedLevels[size_t(stat)] < newLevel);
    // The number animations play only when the count of digits changes: 9 to 10 plays up, 10 to 9
    // plays down, 12 to 15 neither. Passing the same level twice, as writeBack() does, just
    // refreshes the pictures and colour.
    if (oldLevel < 10 && newLevel > 9)
        mainmenu::replay(statAnim(stat, kStatUpNum));
    else if (oldLevel > 9 && newLevel < 10)
        mainmenu::replay(statAnim(stat, kStatDownNum));
}

void MainMenuWinGrowth::showGaugeValue(int32_t stat, int32_t level) {
    showDigits(m_gaugeDigits[size_t(stat)], m_gaugeTextures, level);
    colourDigits(m_gaugeDigits[size_t(stat)], m_storedLevels[size_t(stat)] < level);
}

void MainMenuWinGrowth::updateGauge(int32_t stat) {
    float r[kStatCount];
    // A stat at level 0 still gets a quarter of the scale, so the graph does not collapse to a
    // point. The rest grows in proportion to the level, up to the ramp factor at kMaxStatLevel.
    for (int32_t i = 0; i < kStatCount; ++i)
        r[i] = 0.25f + menu_constants::kGrowthRampFactor * float(m_currentLevels[size_t(i)]) / float(kMaxStatLevel);
    // atk points up, def down, spt right, tec left: each quadrant takes its two neighbours.
    const float sizes[4][2] = {{r[kTec], r[kAtk]}, {r[kSpt], r[kAtk]}, {r[kSpt], r[kDef]}, {r[kTec], r[kDef]}};
    // One stat is shared by two quadrants, and only those two are rescaled. A change in def, for
    // example, touches RB and LB and leaves the upper half alone.
    static constexpr Gauge kTouched[kStatCount][2] = {
        {kGaugeLT, kGaugeRT}, {kGaugeRB, kGaugeLB}, {kGaugeRT, kGaugeRB}, {kGaugeLB, kGaugeLT}};
    for (Gauge g : kTouched[stat])
        if (vxgl::scl::CPaneBase* pane = m_gaugePanes[size_t(g)])
            pane->setScale(sizes[g][0], sizes[g][1]);
    showGaugeValue(stat, m_currentLevels[size_t(stat)]);
}

void MainMenuWinGrowth::showName() {
    mainmenu::setPaneTexture(m_layout, m_namePane, PaneName("29_grw_chr_name_pc%02d", getMemberSlot()));
}

void MainMenuWinGrowth::showStatHelp() {
    std::string text;
    // The help texts have consecutive ids in stat order: stat 2 reads 0x400074.
    TextTable::copyText(kStatHelpText + m_selectedStat, text);
    ambrix::setPaneText(m_helpPane, text.c_str());
}

void MainMenuWinGrowth::setFramePanesVisible(bool visible) {
    for (vxgl::scl::CPaneBase* pane : m_framePanes)
        steps::setVisible(pane, visible);
}

// Stops the whole set, the loop and the number animations included, so that a following replay
// does not run against one of them.
void MainMenuWinGrowth::stopStatAnims(int32_t stat) {
    for (vxgl::scl::CAnimatorBase* animator : m_statAnims[size_t(stat)])
        steps::stop(animator);
}

void MainMenuWinGrowth::playNumberIntro() {
    // Levels of two digits have their own entrance: 10 plays in1_num, 9 plays in0_num.
    for (int32_t stat = 0; stat < kStatCount; ++stat)
        mainmenu::replay(statAnim(stat, m_currentLevels[size_t(stat)] > 9 ? kStatIn1Num : kStatIn0Num));
}

// The pad's grid is the allotment itself: a column is a stat and a row is the number of points put
// into it. The cursor is placed on the amount the selected stat already has.
void MainMenuWinGrowth::setGrid() {
    if (m_pad == nullptr)
        return;
    m_pad->setGrid(kStatCount, rowCountOf(m_selectedStat), mainmenu::kCaptionDirections);
    m_pad->setPosition(m_selectedStat, m_allotted[size_t(m_selectedStat)]);
}

void MainMenuWinGrowth::selectStat(int32_t stat) {
    if (stat == m_selectedStat || stat < 0 || stat >= kStatCount)
        return;
    const int32_t old = m_selectedStat;
    // The new selection must be set before the next two calls, since the help text and the grid
    // are both taken from m_selectedStat.
    m_selectedStat = stat;
    showStatHelp();
    setGrid();
    stopStatAnims(old);
    stopStatAnims(stat);
    mainmenu::replay(statAnim(old, kStatOut));
    mainmenu::replay(statAnim(stat, kStatIn));
    // The loop cannot start yet because the entrance has just begun. restartLoop() picks it up
    // from updateAllot() when the entrance is over.
    m_loopPending = true;
}

// The amount is the total for the selected stat, not a step, so lowering it hands points back. How
// many points are left is not tested here; the row count given to the pad by setGrid() sets that
// limit.
void MainMenuWinGrowth::setAmount(int32_t amount) {
    const size_t s = size_t(m_selectedStat);
    const int32_t level = m_storedLevels[s] + amount;
    // An unchanged level returns early, which keeps a sideways move from replaying animations. The
    // other tests hold the level between its stored value and the cap.
    if (level == m_currentLevels[s] || level < m_storedLevels[s] || level > kMaxStatLevel)
        return;
    const int32_t old = m_currentLevels[s];
    m_currentLevels[s] = level;
    m_allotted[s] = amount;
    mainmenu::replay(statAnim(m_selectedStat, old < level ? kStatUp : kStatDown));
    showStatValue(m_selectedStat, old, level);
    updateGauge(m_selectedStat);
    // Recounted from the whole allotment instead of adjusted: 10 points at the start with 3, 0, 2
    // and 0 allotted leave 5. The selected stat's row count needs no update, since its level rises
    // by what the points fall and their sum stays the same.
    m_remainingPoints = m_startPoints - std::accumulate(m_allotted.begin(), m_allotted.end(), 0);
    showPoints(m_remainingPoints);
    if (m_skillPanel != nullptr) {
        m_skillPanel->cancelRefresh();
        m_skillPanel->setValues(getMemberSlot(), m_storedLevels, m_currentLevels);
    }
    m_loopPending = true;
}

// Called each frame while allotting. It waits until none of the selected stat's entrance, up and
// down animations is playing and then starts the loop once.
void MainMenuWinGrowth::restartLoop() {
    if (!m_loopPending)
        return;
    for (StatAnim a : {kStatIn, kStatUp, kStatDown})
        if (steps::isPlaying(statAnim(m_selectedStat, a)))
            return;
    steps::playLooped(statAnim(m_selectedStat, kStatLoop));
    m_loopPending = false;
}

void MainMenuWinGrowth::toggleSkillView(bool animate) {
    // One animation serves both directions. It is set to its start and played forwards to show the
    // skill view, or set to its end and played backwards to hide it. The starting point is chosen
    // before the flag flips, the speed after.
    if (animate) {
        if (m_skillViewShown == 0)
            steps::setStartNow(m_rightChangeAnim);
        else
            steps::setEndNow(m_rightChangeAnim);
    }
    m_skillViewShown ^= 1;
    if (animate && m_rightChangeAnim != nullptr)
        m_rightChangeAnim->playAtSpeed(0, m_skillViewShown != 0 ? 1.0f : -1.0f, false);
    if (m_skillPanel != nullptr)
        m_skillPanel->switchView(animate);
}

void MainMenuWinGrowth::switchMember() {
    if (m_memberCount == 0)
        return;
    // Wraps at both ends: with four members, index 3 going forward gives 0 and index 0 going back
    // gives 3. A single member comes back to itself and leaves the screen untouched.
    int32_t next = m_memberIndex + m_switchDirection;
    if (next >= m_memberCount)
        next = 0;
    else if (next < 0)
        next = m_memberCount - 1;
    if (next == m_memberIndex)
        return;
    m_memberIndex = next;
    // Kept before loadMemberValues() overwrites it, so the number animations can compare the two
    // members: going from a level of 12 to one of 7 plays the change to one digit.
    const GrowthLevels old = m_currentLevels;
    loadMemberValues();
    showPoints(m_remainingPoints);
    for (int32_t stat = 0; stat < kStatCount; ++stat) {
        showStatValue(stat, old[size_t(stat)], m_currentLevels[size_t(stat)]);
        updateGauge(stat);
    }
    if (m_skillPanel != nullptr) {
        m_skillPanel->resetScroll();
        m_skillPanel->cancelRefresh();
        m_skillPanel->setValues(getMemberSlot(), m_storedLevels, m_currentLevels);
        m_skillPanel->resetGetView();
    }
    // The amounts belonged to the previous member. They were held only in this window, so nothing
    // has to be undone in the party data.
    m_allotted = {};
    if (m_pad != nullptr)
        m_pad->setGrid(kStatCount, rowCountOf(m_selectedStat), mainmenu::kCaptionDirections);
    if (m_skillPanel != nullptr)
        m_skillPanel->showIn();
    if (m_background != nullptr)
        m_background->switchCharacter(getMemberSlot(), m_switchDirection < 0);
    showName();
}

void MainMenuWinGrowth::writeBack() {
    SoundUtil::playSe(kSeLearn);
    m_levelUp = std::make_unique<GrowthLevelUpPanel>(m_layout);
    m_levelUp->open();
    // Has to come before the stored levels are overwritten below, or the panel would show no
    // difference between old and new.
    m_levelUp->setup(getMemberSlot(), m_storedLevels, m_currentLevels);
    // Returns to the plain view without the animation, as the level-up presentation is about to
    // take over.
    if (m_skillViewShown == 1)
        toggleSkillView(false);
    if (PartyMember* member = currentMember()) {
        for (int32_t stat = 0; stat < kStatCount; ++stat) {
            // The level comes first and the stat index second; both are integers, so the compiler
            // would not catch them swapped.
            member->setDistribution(m_currentLevels[size_t(stat)], stat);
            m_storedLevels[size_t(stat)] = m_currentLevels[size_t(stat)];
        }
        member->setGrowthPoints(m_remainingPoints);
        MainMenuRunLog::noteGrowthConfirmed(getMemberSlot(), member->getLevel(), m_remainingPoints);
    }
    // With both counts equal nothing is allotted any more, and the showPoints() call below puts
    // the digits back in the unchanged colour.
    m_startPoints = m_remainingPoints;
    showPoints(m_remainingPoints);
    for (int32_t stat = 0; stat < kStatCount; ++stat) {
        showStatValue(stat, m_currentLevels[size_t(stat)], m_currentLevels[size_t(stat)]);
        showGaugeValue(stat, m_currentLevels[size_t(stat)]);
    }
    if (m_skillPanel != nullptr)
        m_skillPanel->cancelRefresh();
    bool allAtTop = true;
    // Runs after the new distribution is set, so the growth just confirmed counts. One empty slot,
    // one member who has not joined or one below level 50 is enough to withhold the achievement.
    for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot) {
        const PartyMember* member = UserDataParty::getMember(slot);
        allAtTop = allAtTop && member != nullptr && member->isJoined() && member->getLevel() >= kLevelForAchievement;
    }
    if (allAtTop)
        PlatformAchievement::unlock(kAllLevel50Achievement);
    m_modes->changeMode(kModeLevelUp);
}

// ---- modes ----

void MainMenuWinGrowth::enterOpen() {
    setFramePanesVisible(true);
    mainmenu::replay(m_screenAnims[0]);
    playNumberIntro();
}

int32_t MainMenuWinGrowth::updateOpen(float) {
    // The stat's own entrance waits for the screen's, which keeps the pad inactive during both.
    if (!steps::isPlaying(m_screenAnims[0]))
        m_modes->changeMode(kModeStatIn);
    return 0;
}

void MainMenuWinGrowth::enterStatIn() {
    mainmenu::replay(statAnim(m_selectedStat, kStatIn));
    if (m_skillPanel != nullptr)
        m_skillPanel->showIn();
}

int32_t MainMenuWinGrowth::updateStatIn(float) {
    if (steps::isPlaying(statAnim(m_selectedStat, kStatIn)) || (m_skillPanel != nullptr && m_skillPanel->isAnimating()))
        return 0;
    steps::playLooped(statAnim(m_selectedStat, kStatLoop));
    // The loop is started directly here, so the pending mark is cleared to keep restartLoop() from
    // starting it a second time.
    m_loopPending = false;
    m_modes->changeMode(kModeAllot);
    return 0;
}

void MainMenuWinGrowth::enterAllot() {
    m_padActive = true;
    if (m_pad == nullptr)
        return;
    // Columns wrap, so the last stat leads to the first. Rows do not: stepping below zero points
    // must not jump to the largest amount.
    m_pad->setButtonString(Pad::kOptionWrapHorizontal, true, nullptr);
    m_pad->setButtonString(Pad::kOptionVertical, true, nullptr);
    m_pad->setButtonString(Pad::kOptionWrapVertical, false, nullptr);
    m_pad->setButtonString(Pad::kOptionInvertVertical, true, nullptr);
    m_pad->setButtonText(Pad::kOptionDecide, false, mainmenu::kCaptionDecide);
    m_pad->setButtonText(Pad::kOptionCancel, true, mainmenu::kCaptionCancel);
    setGrid();
}

int32_t MainMenuWinGrowth::updateAllot(float) {
    // Having spent something is the condition for both questions. Without it decide does nothing
    // and cancel leaves without asking.
    const bool allotted = m_remainingPoints < m_startPoints;
    if (m_pad != nullptr)
        m_pad->setButtonText(Pad::kOptionDecide, allotted, mainmenu::kCaptionDecide);
    switch (m_padResult) {
    case Pad::kResultDecide:
        if (allotted)
            m_modes->changeMode(kModeConfirmLearning);
        break;
    case Pad::kResultCancel:
        m_modes->changeMode(allotted ? kModeConfirmDiscard : kModeClose);
        break;
    case Pad::kResultMoved:
        // The order matters. On a new column selectStat() moves the cursor to that stat's own
        // amount, and only then is the row read. Going from a stat with 3 points to one with none
        // therefore yields amount 0, not 3.
        selectStat(m_pad->getColumn());
        setAmount(m_pad->getRow());
        break;
    default:
        // The view cannot be turned again while it is still turning, since the animation would be
        // restarted from one end.
        if (!steps::isPlaying(m_rightChangeAnim) && checkPadButton(kButtonSquare, 1, kCaptionSkillView)) {
            SoundUtil::playSe(kSeSkillView);
            toggleSkillView(true);
        }
        // Browsing needs the skill view on screen. The break skips the member buttons, so one
        // frame does not ask for two modes.
        if (m_skillViewShown == 1 && checkPadButton(kButtonTriangle, 1, kCaptionBrowse)) {
            SoundUtil::playSe(kSeBrowse);
            m_modes->changeMode(kModeBrowse);
            break;
        }
        if (m_memberCount > 1) {
            if (checkPadButton(kGrowthButtonR1, 1, kCaptionMember))
                m_switchDirection = 1;
            else if (checkPadButton(kGrowthButtonL1, 1, kCaptionMember))
                m_switchDirection = -1;
            else
                break;
            SoundUtil::playSe(kSeMember);
            m_modes->changeMode(kModeSwitchMember);
        }
        break;
    }
    restartLoop();
    return 0;
}

void MainMenuWinGrowth::enterConfirmLearning() {
    m_selection = std::make_unique<MainMenuSelectGrowth>(MainMenuSelectGrowth::kLearnQuestion, &m_answer);
    // The question has its own input. With the window's pad left on, the same presses would also
    // move the allotment behind it.
    m_padActive = false;
}

int32_t MainMenuWinGrowth::updateConfirmLearning(float) {
    if (m_selection == nullptr || !m_selection->isFinished())
        return 0;
    m_selection.reset();
    // On yes, writeBack() chooses the next mode itself. On no, the allotment is untouched and
    // enterAllot() puts the cursor back on it.
    if (m_answer == 1)
        writeBack();
    else
        m_modes->changeMode(kModeAllot);
    return 0;
}

void MainMenuWinGrowth::enterLevelUp() {
    m_padActive = false;
    if (m_skillPanel != nullptr)
        m_skillPanel->resetScroll();
    stopStatAnims(m_selectedStat);
    mainmenu::replay(statAnim(m_selectedStat, kStatOut));
    if (m_skillPanel != nullptr)
        m_skillPanel->showOut();
    if (m_levelUp != nullptr)
        m_levelUp->start();
    // Marks that the screen behind the panel has not been brought back yet; updateLevelUp() does
    // that once per presentation.
    m_levelUpHandled = false;
    if (m_background != nullptr)
        m_background->hideTabs();
    if (m_menu != nullptr)
        m_menu->playEffect(kLevelUpEffect, Vector3(0.0f, 0.0f, 0.0f));
}

int32_t MainMenuWinGrowth::updateLevelUp(float) {
    // First of two stages. As soon as the panel is closed, and while it still animates out, the
    // skill panel, numbers and tabs return with the new levels.
    if (!m_levelUpHandled && (m_levelUp == nullptr || m_levelUp->isClosed())) {
        m_levelUpHandled = true;
        if (m_skillPanel != nullptr) {
            m_skillPanel->resetScroll();
            m_skillPanel->cancelRefresh();
            m_skillPanel->setValues(getMemberSlot(), m_storedLevels, m_currentLevels);
            m_skillPanel->showIn();
        }
        playNumberIntro();
        if (m_background != nullptr)
            m_background->showTabs();
        // The points are now part of the stored levels. A stat raised from 10 to 13 starts again
        // at amount 0; a leftover 3 would be subtracted from the points once more.
        m_allotted = {};
        if (m_pad != nullptr)
            m_pad->setCursor(0);
    }
    // Second stage: the panel is destroyed and the pad switched on only when the panel's closing
    // animations and the background have finished.
    if (!m_levelUpHandled || (m_levelUp != nullptr && m_levelUp->isBusy()) || isBackgroundBusy())
        return 0;
    m_padActive = true;
    m_levelUp.reset();
    mainmenu::replay(statAnim(m_selectedStat, kStatIn));
    m_modes->changeMode(kModeAllot);
    return 0;
}

void MainMenuWinGrowth::enterBrowse() {
    m_skillDetail = std::make_unique<GrowthSkillDetail>();
    m_skillDetail->load();
    m_listClosing = false;
    if (m_skillPanel != nullptr) {
        // The panel enters browsing before currentSkill() is asked for below, so the detail opens
        // on the skill under the browse cursor. Without a panel it gets -1.
        m_skillPanel->resetScroll();
        m_skillPanel->beginBrowse();
    }
    m_skillDetail->showIn();
    stopStatAnims(m_selectedStat);
    mainmenu::replay(statAnim(m_selectedStat, kStatOut));
    steps::stopIfPlaying(m_buttonHelpAnims[0]);
    mainmenu::replay(m_buttonHelpAnims[1]);
    m_skillDetail->show(m_skillPanel != nullptr ? m_skillPanel->currentSkill() : -1);
    if (m_pad == nullptr)
        return;
    // The list is a single column, so sideways movement is off. Up and down wrap here and are not
    // inverted, unlike in the allotment.
    m_pad->setButtonString(Pad::kOptionHorizontal, false, nullptr);
    m_pad->setButtonString(Pad::kOptionWrapHorizontal, false, nullptr);
    m_pad->setButtonString(Pad::kOptionVertical, true, nullptr);
    m_pad->setButtonString(Pad::kOptionWrapVertical, true, nullptr);
    m_pad->setButtonString(Pad::kOptionInvertVertical, false, nullptr);
    m_pad->setButtonText(Pad::kOptionDecide, false, mainmenu::kCaptionDecide);
    m_pad->setButtonText(Pad::kOptionCancel, true, mainmenu::kCaptionCancel);
    // A get view without entries still gives the cursor one row; no skill lies under it.
    const int32_t entries = m_skillPanel != nullptr ? m_skillPanel->entryCount() : 0;
    m_pad->setGrid(1, std::max(entries, 1), mainmenu::kCaptionDirections);
    m_pad->setPosition(0, 0);
}

int32_t MainMenuWinGrowth::updateBrowse(float) {
    // After cancel the mode stays on until the detail has slid out, and the pad's results are
    // ignored meanwhile. The detail is destroyed only then, because it is still being drawn.
    if (m_listClosing) {
        if (m_skillDetail == nullptr || !m_skillDetail->isOutPlaying()) {
            m_skillDetail.reset();
            m_modes->changeMode(kModeAllot);
        }
        return 0;
    }
    if (m_padResult == Pad::kResultCancel) {
        if (m_skillPanel != nullptr)
            m_skillPanel->endBrowse();
        if (m_skillDetail != nullptr)
            m_skillDetail->showOut();
        m_listClosing = true;
        stopStatAnims(m_selectedStat);
        mainmenu::replay(statAnim(m_selectedStat, kStatIn));
        // The loop is left to restartLoop(), which runs again once the mode is back at allotting.
        m_loopPending = true;
        steps::stopIfPlaying(m_buttonHelpAnims[1]);
        mainmenu::replay(m_buttonHelpAnims[0]);
    } else if (m_padResult == Pad::kResultMoved && m_skillPanel != nullptr) {
        // With one column the row is the position in the list. The cursor moves first, so that
        // currentSkill() names the new entry.
        m_skillPanel->setBrowseCursor(m_pad->getRow());
        if (m_skillDetail != nullptr)
            m_skillDetail->show(m_skillPanel->currentSkill());
    }
    return 0;
}

void MainMenuWinGrowth::enterConfirmDiscard() {
    m_selection = std::make_unique<MainMenuSelectGrowth>(MainMenuSelectGrowth::kDiscardQuestion, &m_answer);
    m_padActive = false;
}

int32_t MainMenuWinGrowth::updateConfirmDiscard(float) {
    if (m_selection == nullptr || !m_selection->isFinished())
        return 0;
    m_selection.reset();
    // Nothing has been written to the party member so far, so discarding needs no more than
    // closing. On no, the allotment stays as it was.
    if (m_answer == 1) {
        m_modes->changeMode(kModeClose);
    } else {
        m_padActive = true;
        m_modes->changeMode(kModeAllot);
    }
    return 0;
}

void MainMenuWinGrowth::enterSwitchMember() {
    m_padActive = false;
    // The new member's values are in place at once; the mode remains only to keep the pad off
    // while the background changes character.
    switchMember();
}

int32_t MainMenuWinGrowth::updateSwitchMember(float) {
    if (isBackgroundBusy())
        return 0;
    m_padActive = true;
    m_modes->changeMode(kModeAllot);
    return 0;
}

void MainMenuWinGrowth::enterClose() {
    m_padActive = false;
    // The stat leaves first and the screen follows in the next mode, so the two animations play
    // one after the other.
    mainmenu::replay(statAnim(m_selectedStat, kStatOut));
}

int32_t MainMenuWinGrowth::updateClose(float) {
    if (!steps::isPlaying(statAnim(m_selectedStat, kStatOut)))
        m_modes->changeMode(kModeOut);
    return 0;
}

void MainMenuWinGrowth::enterOut() {
    mainmenu::replay(m_screenAnims[1]);
    if (m_skillPanel != nullptr)
        m_skillPanel->showOut();
    // Set when the way out begins, whereas m_finishedRequest follows at its end. Code that reads
    // them can tell a window that is leaving from one that is done.
    m_exiting = true;
}

int32_t MainMenuWinGrowth::updateOut(float) {
    if (steps::isPlaying(m_screenAnims[1]) || (m_skillPanel != nullptr && m_skillPanel->isAnimating()))
        return 0;
    // The frame panes are hidden only after the screen and skill panel have stopped moving, so
    // they do not vanish in the middle of the animation.
    setFramePanesVisible(false);
    m_finishedRequest = true;
    return 0;
}
