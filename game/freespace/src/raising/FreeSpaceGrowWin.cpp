// The raising window.
#include "freespace/raising/FreeSpaceGrowWin.h"

#include <algorithm>
#include <cstdio>

#include "ambrix/camera/AXCamera.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/layout/PaneText.h"
#include "camera/Camera.h"
#include "camera/effect/EffectCreateParam.h"
#include "camera/effect/EffectManager.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"
#include "freespace/MonsterRaisingPanes.h"
#include "freespace/raising/FreeSpaceGrowHost.h"
#include "freespace/raising/FreeSpaceGrowState.h"
#include "freespace/raising/FreeSpaceGrowWinMonsterMove.h"
#include "freespace/screen/FSPadConStrID.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/sections/UserDataSNS.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace freespace {

namespace {

using ambrix::AXPadController;

// Shows the raising screen and runs it as a chain of modes, each with an enter step and an update
// step. start loads the layout, creates the raising state through the manager and picks the first
// mode: the opening, a normal visit or the ending's prelude. Each frame animate reads the pad into
// m_padResult, and update lets the current mode act on it. Modes switch m_inputEnabled off while
// screens move, which drops the pad result. The last mode of a path sets m_closed, and the manager
// then ends the app.
constexpr int32_t kTextDirection = 0x40003E;
constexpr int32_t kTextDecide = 0x40003F;
constexpr int32_t kTextClose = 0x400040;
constexpr int32_t kTextNext = 0x40000B;
constexpr int32_t kTextAnotherQuestion = 0x400069;
// Pad option 16 carries no caption of its own on this screen.
constexpr int32_t kOptionCaptionless = 16;
constexpr int32_t kSquareButton = 0;
constexpr int32_t kNewlyPressed = 1;
constexpr int32_t kAnotherQuestionSound = 327;
constexpr int32_t kOpeningMessages = 5;
// Pages count from 0, so the last one is one below the page count.
constexpr int32_t kLastEndingPage = kGrowEndingPages - 1;
constexpr int32_t kEvolvedAchievementTag = 9;
constexpr int32_t kEvolvedAchievement = 40;
// Texture list entries: the picture at the image number, the name 10 further, and the answers'
// pictures from 20 on, three per question tag.
constexpr int32_t kNameEntryOffset = 10;
// Question tag 2, answer 1 uses entry 20 + 3 * 2 + 1 = 27.
constexpr int32_t kAnswerEntryBase = 20;
constexpr const char* kGroups[3] = {"a", "b", "c"};
constexpr const char* kVariants[2] = {"on", "off"};
// The first gauge pane number of each parameter.
constexpr int32_t kGaugeFirst[kGrowParamCount] = {11, 16, 21, 26, 31};

// Lets the window run without loaded tables: lookups in the empty set give null or no rows, so no
// caller needs a check of its own.
const FreeSpaceGrowData& growData() {
    static const FreeSpaceGrowData empty;
    const FreeSpaceGrowData* data = FreeSpaceGrowData::peekInstance();
    return data != nullptr ? *data : empty;
}

void playOnce(vxgl::scl::CAnimatorBase* animator) {
    playAnimator(animator, 1.0f, false, true);
}
// An animator counts as done when it is not playing, so the modes wait on this and not on a time.
bool done(const vxgl::scl::CAnimatorBase* animator) {
    return !isAnimatorPlaying(animator);
}

} // namespace

// Picks the look of gauge segment l: 1 for filled and staying, 2 for filled but about to be lost,
// 3 for about to be gained, 0 for empty. With current 2 and target 4, segments 0 and 1 give 1, and
// 2 and 3 give 3. With current 3 and target 1, segment 0 gives 1, and 1 and 2 give 2.
int32_t growGaugeVariant(int32_t current, int32_t target, int32_t l) {
    if (l < current)
        return l < target ? 1 : 2;
    return l < target ? 3 : 0;
}

FreeSpaceGrowWin::FreeSpaceGrowWin(FreeSpaceGrowHost* manager) : m_manager(manager) {}

FreeSpaceGrowWin::~FreeSpaceGrowWin() {
    // Users go before what they use: the movement holds a plain pointer to the monster pane, which
    // in turn wraps a pane of the layout.
    m_movement.reset();
    m_monsterPane.reset();
    m_pad.reset();
    m_layout.reset();
}

void FreeSpaceGrowWin::start() {
    m_pad = std::make_unique<FSPadConStrID>();
    m_layout = std::make_unique<ambrix::AXLayout>();
    m_layout->load(kLayoutName);
    findPanes();
    m_layout->loadExternal(kLayoutName);
    m_captionIn = m_layout->createAnimator("caption_in");
    m_captionOut = m_layout->createAnimator("caption_out");
    // The first and the third screen use the same animation names; only the middle one, with the
    // question, has its own.
    constexpr const char* kScreenGroups[3] = {"ac", "b", "ac"};
    for (size_t g = 0; g < 3; ++g) {
        char name[40];
        std::snprintf(name, sizeof name, "playscreen_%s_in", kScreenGroups[g]);
        m_screenIn[g] = m_layout->createAnimator(name);
        std::snprintf(name, sizeof name, "playscreen_%s_out", kScreenGroups[g]);
        m_screenOut[g] = m_layout->createAnimator(name);
    }
    m_highlight = m_layout->createAnimator("hilight01");
    setRootVisible(true);

    m_gameState = int8_t(UserDataSNS::getGameState());
    if (m_manager != nullptr) {
        FreeSpaceGrowState* state = new FreeSpaceGrowState(m_manager->resetRequestFlag());
        // The manager deletes any former state here, which saves it, so init reads the save data
        // only after that. The manager must also hold the new state before getMonsterTag and
        // isComplete are asked below.
        m_manager->setState(state);
        state->init(growData());
        m_monsterTag = m_manager->getMonsterTag();
    }
    const GrowMainData* main = growData().findMain(m_monsterTag);
    // An unknown monster gets -1, which setMonsterImages takes as nothing to draw.
    m_imageNo = main != nullptr ? main->imageNo : -1;
    setMonsterImages(m_imageNo);

    m_monsterPane = std::make_unique<LayoutGrowMovePane>(m_monsterImage);
    m_movement = std::make_unique<FreeSpaceGrowWinMonsterMove>(m_monsterPane.get(), m_monsterTag);
    m_movement->createBehaviour();

    // The order of registration has to agree with the mode numbers used by changeMode, from kIntro
    // as 0 to kEndingClose as 11. Insert a mode in the middle and every later number shifts.
    m_modes.addMode(&FreeSpaceGrowWin::enterIntro, &FreeSpaceGrowWin::updateIntro, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterOpening, &FreeSpaceGrowWin::updateOpening, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterStartChoice, &FreeSpaceGrowWin::updateStartChoice, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterIntroClose, &FreeSpaceGrowWin::updateIntroClose, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterFirstQuestion, &FreeSpaceGrowWin::updateFirstQuestion, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterEntry, &FreeSpaceGrowWin::updateEntry, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterRelay, &FreeSpaceGrowWin::updateRelay, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterMain, &FreeSpaceGrowWin::updateMain, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterClose, &FreeSpaceGrowWin::updateClose, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterComplete, &FreeSpaceGrowWin::updateComplete, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterEnding, &FreeSpaceGrowWin::updateEnding, nullptr);
    m_modes.addMode(&FreeSpaceGrowWin::enterEndingClose, &FreeSpaceGrowWin::updateEndingClose, nullptr);

    if (m_gameState == kGrowNone) {
        // Before a raising has begun, the second monster picture stays hidden and the status is
        // not refreshed. It is refreshed once the player chooses to start.
        setPaneVisible(m_monsterImage2, false);
        m_modes.changeMode(kIntro);
        return;
    }
    refreshStatus();
    // Both parts are needed: the monster must be the one with this tag, and this must be the visit
    // that shows its evolution.
    if (m_gameState == kGrowEvolved && m_monsterTag == kEvolvedAchievementTag)
        PlatformAchievement::unlock(kEvolvedAchievement);
    // A full completion gauge takes the place of the normal visit, so no question is asked on the
    // way to the ending.
    m_modes.changeMode(m_manager != nullptr && m_manager->isComplete() ? kComplete : kEntry);
}

void FreeSpaceGrowWin::findPanes() {
    ambrix::AXLayout& layout = *m_layout;
    m_roots = {layout.findPane("Root_caption"), layout.findPane("Root_playscreen")};
    m_menuRoots = {layout.findPane("Null_a"), layout.findPane("Null_b"), layout.findPane("Null_c")};
    m_answerRoots = {layout.findPane("Null_select_b_01"), layout.findPane("Null_select_b_02"),
                     layout.findPane("Null_select_b_03")};
    // Per menu group and variant, the panes are collected in item order, so the index equals the
    // cursor position. The names count from 1: group "b", item 2, "on" gives 17_text_n01_b_02_on.
    for (size_t g = 0; g < 3; ++g) {
        for (size_t v = 0; v < 2; ++v) {
            m_itemTexts[g][v].clear();
            m_itemAccessories[g][v].clear();
            for (int32_t i = 1; i <= kMenuItems[g]; ++i) {
                char name[48];
                std::snprintf(name, sizeof name, "17_text_n01_%s_%02d_%s", kGroups[g], i, kVariants[v]);
                m_itemTexts[g][v].push_back(layout.findPane(name));
                std::snprintf(name, sizeof name, "17_text_acc%02d_%s_%s", i, kGroups[g], kVariants[v]);
                m_itemAccessories[g][v].push_back(layout.findPane(name));
            }
        }
    }
    // The three groups have two, three and one highlight panes, so users of these lists go by the
    // list's size.
    m_highlights[0] = {layout.findPane("17_text_n01_hilight01"), layout.findPane("17_text_n01_hilight02")};
    m_highlights[1] = {layout.findPane("17_text_n01_hilight01_0001"),
                       layout.findPane("17_text_n01_hilight01_0002"),
                       layout.findPane("17_text_n01_hilight01_0003")};
    m_highlights[2] = {layout.findPane("17_text_n01_hilight01_0004")};
    m_monsterImage = layout.findPane("tex_monster_image");
    m_monsterImage2 = layout.findPane("tex_monster_image_0000");
    m_monsterName = layout.findPane("tex_monster_name");
    m_questionText = layout.findPane("txt_text");
    m_messageText = layout.findPane("txt_text_0000");
    m_talkText = layout.findPane("txt_text_0001");
    for (int32_t p = 0; p < 4; ++p) {
        char name[kPaneNameBytes];
        monsterRaisingPaneName(name, kPaneStar, p);
        m_starPanes[size_t(p)][0] = layout.findPane(name);
        monsterRaisingPaneName(name, kPaneText, p);
        m_starPanes[size_t(p)][1] = layout.findPane(name);
    }
    for (size_t p = 0; p < size_t(kGrowParamCount); ++p) {
        for (size_t v = 0; v < 3; ++v) {
            m_gauges[p][v].clear();
            for (int32_t l = 0; l < kGrowParamMax[p]; ++l) {
                char name[40];
                // The pane number is the parameter's first number plus the segment. Parameter 1,
                // segment 2 in the first look gives status_acc_01_0018. The format relies on
                // numbers of two digits.
                std::snprintf(name, sizeof name, "status_acc_%02d_00%2d", int(v) + 1, kGaugeFirst[p] + l);
                m_gauges[p][v].push_back(layout.findPane(name));
            }
        }
    }
}

void FreeSpaceGrowWin::animate(float dt) {
    // With input off or the effect running, the result is reset, so that an old press is not seen
    // again by a mode's update. The modes and the monster are not animated in that time either,
    // while update goes on and lets the screen animations finish.
    if (!m_inputEnabled || isEffectRunning()) {
        m_padResult = AXPadController::kResultNone;
        return;
    }
    m_padResult = m_pad != nullptr ? m_pad->update(dt) : AXPadController::kResultNone;
    m_modes.animate(dt);
    if (m_gameState != kGrowNone && m_movement != nullptr)
        m_movement->animate(dt);
}

void FreeSpaceGrowWin::update(float dt) {
    m_modes.update(dt);
    if (m_layout != nullptr)
        m_layout->update(dt);
    // The monster moves only once there is a raising. m_gameState changes during the first visit,
    // so the movement sets in when the player chooses to start.
    if (m_gameState != kGrowNone && m_movement != nullptr)
        m_movement->update(dt);
}

void FreeSpaceGrowWin::draw() {
    m_modes.draw();
    if (m_layout != nullptr)
        m_layout->draw();
}

bool FreeSpaceGrowWin::isEffectRunning() {
    // An effect value other than 0 means that the effect is still going. Before one has been
    // started there is no manager and the answer is false.
    return m_effects != nullptr && m_effects->getEffectValue(m_effectHandle) != 0.0f;
}

void FreeSpaceGrowWin::setRootVisible(bool visible) {
    for (vxgl::scl::CPaneBase* pane : m_roots)
        setPaneVisible(pane, visible);
}

void FreeSpaceGrowWin::setTextureFromList(vxgl::scl::CPaneBase* pane, int32_t entry) {
    if (entry >= 0)
        setPaneTextureFromNamedList(m_layout.get(), pane, entry, kTextureList);
}

void FreeSpaceGrowWin::setMonsterImages(int32_t image) {
    // A monster without a main row has no picture or name to show.
    if (image < 0)
        return;
    setTextureFromList(m_monsterImage, image);
    // The second picture is only filled for a completed raising.
    if (m_manager != nullptr && m_manager->isComplete())
        setTextureFromList(m_monsterImage2, image);
    setTextureFromList(m_monsterName, image + kNameEntryOffset);
}

void FreeSpaceGrowWin::setAnswerImages() {
    // Without a question the panes keep the pictures they had; the callers hide the menu in that
    // case.
    if (!m_hasQuestion || m_question.questionTag < 0)
        return;
    for (int32_t i = 0; i < kGrowAnswerCount; ++i) {
        const int32_t entry = kAnswerEntryBase + 3 * m_question.questionTag + i;
        for (size_t v = 0; v < 2; ++v)
            if (size_t(i) < m_itemTexts[1][v].size())
                setTextureFromList(m_itemTexts[1][v][size_t(i)], entry);
    }
}

// A negative id clears the pane. Otherwise the text of an earlier message or question would stay
// on show.
void FreeSpaceGrowWin::setText(vxgl::scl::CPaneBase* pane, int32_t textId) {
    if (textId >= 0)
        setPaneTextId(pane, textId, true);
    else if (pane != nullptr)
        ambrix::setPaneText(pane, "", true);
}

// Switches the visible menu and the pad captions together. Menus 0 and 1 are lists with a cursor
// and menu 2 is a plain "next". Menu 3 uses the panes of 2 but captions cancel as "next" too,
// because updateEnding treats both buttons alike. Any other number, such as -1, hides the menus
// and leaves only the close caption.
void FreeSpaceGrowWin::setMenu(int32_t menu) {
    for (size_t r = 0; r < m_menuRoots.size(); ++r) {
        const int32_t group = menu == 3 ? 2 : menu;
        setPaneVisible(m_menuRoots[r], int32_t(r) == group);
    }
    if (m_pad != nullptr) {
        switch (menu) {
        case 0:
        case 1:
            m_pad->setButtonText(kOptionCaptionless, true, kTextDirection);
            m_pad->setButtonText(AXPadController::kOptionDecide, true, kTextDecide);
            m_pad->setButtonText(AXPadController::kOptionCancel, true, kTextClose);
            break;
        case 2:
        case 3:
            m_pad->setButtonText(kOptionCaptionless, true, -1);
            m_pad->setButtonText(AXPadController::kOptionDecide, true, kTextNext);
            m_pad->setButtonText(AXPadController::kOptionCancel, true, menu == 3 ? kTextNext : kTextClose);
            break;
        default:
            m_pad->setButtonText(kOptionCaptionless, false, -1);
            m_pad->setButtonText(AXPadController::kOptionDecide, false, -1);
            m_pad->setButtonText(AXPadController::kOptionCancel, true, kTextClose);
            break;
        }
    }
    // Menu 3 is remembered as 2, since the pane lists know only the groups. -1 makes refreshCursor
    // and hideHighlights do nothing.
    m_menu = menu == 3 ? 2 : (menu >= 0 && menu < kMenuCount ? menu : -1);
    // Every menu change puts the cursor back to the first item, here and on the pad, so the two
    // stay in step.
    m_cursor = 0;
    if (m_menu >= 0 && m_pad != nullptr) {
        m_pad->setRows(kMenuItems[size_t(menu)], kTextDirection);
        m_pad->setCursor(0);
    }
    refreshCursor();
}

void FreeSpaceGrowWin::refreshCursor() {
    if (m_menu < 0)
        return;
    const size_t m = size_t(m_menu);
    for (int32_t i = 0; i < kMenuItems[m]; ++i) {
        // Each item has an "on" and an "off" set of panes in the same place, and exactly one of
        // the two is shown.
        const bool on = i == m_cursor;
        const size_t at = size_t(i);
        if (at < m_highlights[m].size())
            setPaneVisible(m_highlights[m][at], on);
        setPaneVisible(m_itemTexts[m][0][at], on);
        setPaneVisible(m_itemAccessories[m][0][at], on);
        setPaneVisible(m_itemTexts[m][1][at], !on);
        setPaneVisible(m_itemAccessories[m][1][at], !on);
    }
}

void FreeSpaceGrowWin::setCursor(int32_t cursor) {
    m_cursor = cursor;
    refreshCursor();
}

void FreeSpaceGrowWin::hideHighlights() {
    if (m_menu < 0)
        return;
    // Works on the menu that is current at the time of the call, so it must come before setMenu
    // when the old menu's highlights are to go.
    for (vxgl::scl::CPaneBase* pane : m_highlights[size_t(m_menu)])
        setPaneVisible(pane, false);
}

void FreeSpaceGrowWin::previewAnswer() {
    // Cleared first, so that without a question or with a cursor outside the answers the gauges
    // show no change.
    m_preview = {};
    if (m_hasQuestion && m_cursor >= 0 && m_cursor < kGrowAnswerCount)
        m_preview = m_question.answers[size_t(m_cursor)].changes;
}

// Draws the gauges from the stored parameters plus the preview of the marked answer. It has to be
// called after each change of either one, as nothing else updates the segments.
void FreeSpaceGrowWin::refreshStatus() {
    std::vector<int32_t> current;
    if (m_manager != nullptr)
        m_manager->getParams(current);
    current.resize(kGrowParamCount, 0);
    for (size_t p = 0; p < size_t(kGrowParamCount); ++p) {
        // Limited by the maxima: a saved value out of range only changes what shows.
        const int64_t target = int64_t(current[p]) + m_preview[p];
        // The limits lie one step outside the gauge. With a maximum of 5, current 3 and a change
        // of -5, the target -2 becomes -1, and segments 0 to 2 show as about to be lost.
        const int32_t clampedTarget =
            int32_t(std::min<int64_t>(std::max<int64_t>(target, -1), kGrowParamMax[p] + 1));
        for (int32_t l = 0; l < kGrowParamMax[p]; ++l) {
            const int32_t variant = growGaugeVariant(current[p], clampedTarget, l);
            // Look 0 matches none of the three panes, so an empty segment has them all hidden.
            for (size_t v = 0; v < 3; ++v)
                setPaneVisible(m_gauges[p][v][size_t(l)], variant == int32_t(v) + 1);
        }
        // The first four parameters have a pair of panes that swap when the gauge is exactly full.
        // The fifth has none.
        if (p < 4) {
            const bool full = current[p] == kGrowParamMax[p];
            setPaneVisible(m_starPanes[p][0], full);
            setPaneVisible(m_starPanes[p][1], !full);
        }
    }
}

void FreeSpaceGrowWin::askQuestion() {
    const GrowQuestionData* question = m_manager != nullptr ? m_manager->pickQuestion() : nullptr;
    m_hasQuestion = question != nullptr;
    // The question is copied, so the answers and reactions stay usable whatever happens to the
    // state's rows.
    m_question = question != nullptr ? *question : GrowQuestionData{};
    showQuestion();
    setAnswerImages();
}

void FreeSpaceGrowWin::showOpeningMessage(int32_t n) {
    char name[40];
    // Messages are counted from 0 in the code and from 1 in the text names: n = 0 looks up the
    // name ending in MESSAGE01.
    std::snprintf(name, sizeof name, "STR_CHANNEL_GROW_OP_MESSAGE%02d", n + 1);
    setText(m_messageText, TextTable::findTextId(name));
}

void FreeSpaceGrowWin::showQuestion() {
    setText(m_questionText, m_hasQuestion ? m_question.questionText : -1);
}

// Must be given the answer chosen for the question still held in m_question, so it has to run
// before another question is asked.
void FreeSpaceGrowWin::showReaction(int32_t answer) {
    const bool valid = m_hasQuestion && answer >= 0 && answer < kGrowAnswerCount;
    setText(m_talkText, valid ? m_question.answers[size_t(answer)].reactionText : -1);
}

void FreeSpaceGrowWin::showNormalMessage() {
    const GrowMessageData* message = m_manager != nullptr ? m_manager->pickNormalMessage() : nullptr;
    setText(m_talkText, message != nullptr ? message->text : -1);
}

void FreeSpaceGrowWin::showEvolutionMessage() {
    const GrowMessageData* message = m_manager != nullptr ? m_manager->getEvolutionMessage() : nullptr;
    setText(m_talkText, message != nullptr ? message->text : -1);
}

// A missing ending or a page out of range clears the text, and paging goes on as usual.
void FreeSpaceGrowWin::showEndingPage(int32_t page) {
    const GrowEndingData* ending = m_manager != nullptr ? m_manager->getEnding() : nullptr;
    const bool valid = ending != nullptr && page >= 0 && page < kGrowEndingPages;
    setText(m_messageText, valid ? ending->pages[size_t(page)] : -1);
}

void FreeSpaceGrowWin::startEvolutionEffect() {
    // Set even when there is no effect manager, because updateEntry tests it and would otherwise
    // try again on each frame.
    m_effectStarted = true;
    m_effects = m_manager != nullptr ? m_manager->getOwnerEffectManager() : nullptr;
    if (m_effects == nullptr)
        return;
    m_effects->acquireFreeGroup();
    EffectCreateParam param;
    param.lifeTime = 1.0f;
    param.effectParam = 2.4f;
    param.colour = Vector4(1.0f, 0.4f, 0.0f, 32.0f);
    m_effectHandle = m_effects->createEffect(kEvolutionEffect, param);
    m_effects->setEffectPosition(m_effectHandle, Vector3(130.0f, 70.0f, 0.0f));
    m_effects->setEffectScale(m_effectHandle, Vector3(1.25f, 1.25f, 1.25f));
    // The manager is known to exist here, since the effect manager came from it. The camera may
    // still be missing, and the effect then keeps the view that is already set.
    if (Camera* camera = m_manager->getOwnerCamera()) {
        const float aspect = float(ambrix::getScreenWidth()) / float(ambrix::getScreenHeight());
        ambrix::setCameraView(camera->getCamera(), Vector3(0.0f, 100.0f, 1000.0f), Vector3(0.0f, 50.0f, 0.0f),
                              Vector3(0.0f, 1.0f, 0.0f), 0.0f, 0.61086524f, 8.0f, 10000.0f, aspect, 1.0f);
        camera->updateMatrices(true, true);
    }
}

// 0: the opening's first message, with the caption and the first screen coming in.
void FreeSpaceGrowWin::enterIntro() {
    // The "next" menu is set up first, but input is left alone here; it is switched on by the next
    // mode, once the caption and the screen have come in.
    setMenu(2);
    m_openingCounter = 0;
    showOpeningMessage(0);
    playOnce(m_captionIn);
    playOnce(m_screenIn[0]);
    playAnimator(m_highlight, 1.0f, true, true);
}
int32_t FreeSpaceGrowWin::updateIntro(float) {
    if (done(m_captionIn) && done(m_screenIn[0]))
        m_modes.changeMode(kOpening);
    return 0;
}

// 1: the opening messages, paged by decide.
void FreeSpaceGrowWin::enterOpening() {
    m_inputEnabled = true;
}
int32_t FreeSpaceGrowWin::updateOpening(float) {
    if (m_padResult == AXPadController::kResultDecide) {
        ++m_openingCounter;
        showOpeningMessage(m_openingCounter);
        // Four presses lead from message 0 to message 4. The last message is already on show when
        // the choice appears, so it serves as the text for the choice.
        if (m_openingCounter == kOpeningMessages - 1) {
            m_inputEnabled = false;
            m_modes.changeMode(kStartChoice);
        }
    } else if (m_padResult == AXPadController::kResultCancel) {
        // Cancel leaves at any message, with no raising started.
        m_inputEnabled = false;
        m_modes.changeMode(kIntroClose);
    }
    return 0;
}

// 2: start raising, or leave.
void FreeSpaceGrowWin::enterStartChoice() {
    m_inputEnabled = true;
    setMenu(0);
    m_cursor = 0;
    hideHighlights();
    refreshCursor();
}
int32_t FreeSpaceGrowWin::updateStartChoice(float) {
    switch (m_padResult) {
    case AXPadController::kResultCancel:
        m_modes.changeMode(kIntroClose);
        break;
    case AXPadController::kResultMoved:
        setCursor(m_pad->getRow());
        break;
    case AXPadController::kResultDecide:
        m_inputEnabled = false;
        // Item 0 starts the raising; the other item leaves, just as cancel does.
        if (m_cursor != 0) {
            m_modes.changeMode(kIntroClose);
            break;
        }
        // The window's copy and the state's copy have to change together: this one drives the
        // movement and the messages, while the state's one decides whether save writes a raising.
        m_gameState = kGrowRaising;
        refreshStatus();
        m_questionReady = true;
        // Marks the next question as due. If the player leaves the first question unanswered, the
        // next visit therefore asks again at once.
        UserDataSNS::setMapChangeCountFull();
        if (m_manager != nullptr)
            m_manager->setGameState(kGrowRaising);
        m_modes.changeMode(kFirstQuestion);
        break;
    default:
        break;
    }
    return 0;
}

// 3: the first visit ends without a raising.
void FreeSpaceGrowWin::enterIntroClose() {
    // The caption and the screen leave together, and the window counts as closed only when both
    // are done.
    playOnce(m_captionOut);
    playOnce(m_screenOut[0]);
    hideHighlights();
}
int32_t FreeSpaceGrowWin::updateIntroClose(float) {
    if (done(m_captionOut) && done(m_screenOut[0]))
        m_closed = true;
    return 0;
}

// 4: the raising starts with a question at once.
void FreeSpaceGrowWin::enterFirstQuestion() {
    // Comes before setMenu(1), because it acts on the start menu, which is still the current one.
    hideHighlights();
    showNormalMessage();
    setMenu(1);
    askQuestion();
    // When no question matches, the visit goes on with the message alone, and updateMain then only
    // waits for the player to leave.
    if (!m_hasQuestion) {
        m_questionReady = false;
        setMenu(-1);
    }
    setCursor(0);
    playOnce(m_screenOut[0]);
    // The first screen leaves while the question screen comes in; the next mode waits for both.
    playOnce(m_screenIn[1]);
}
int32_t FreeSpaceGrowWin::updateFirstQuestion(float) {
    if (done(m_screenOut[0]) && done(m_screenIn[1]))
        m_modes.changeMode(kRelay);
    return 0;
}

// 5: a later visit: a question when three map entries have passed, and the monster's message.
void FreeSpaceGrowWin::enterEntry() {
    m_questionReady = UserDataSNS::isMapChangeCountFull();
    if (m_questionReady) {
        setMenu(1);
        askQuestion();
        if (m_hasQuestion) {
            // The highlight loops, so it is started only if it is not already running.
            if (!isAnimatorPlaying(m_highlight))
                playAnimator(m_highlight, 1.0f, true, true);
            setCursor(0);
        } else {
            // Same fallback as on the first visit. The count of map entries is not cleared, so a
            // question is still due next time.
            m_questionReady = false;
            setMenu(-1);
        }
    } else {
        setMenu(-1);
    }
    if (m_gameState == kGrowRaising)
        showNormalMessage();
    else if (m_gameState == kGrowEvolved)
        showEvolutionMessage();
    playOnce(m_captionIn);
    playOnce(m_screenIn[1]);
}
int32_t FreeSpaceGrowWin::updateEntry(float) {
    // Waits for the screen, so the effect does not play over one that is still moving.
    // m_effectStarted keeps it to a single start, even if the caption takes longer than the
    // screen.
    if (!m_effectStarted && done(m_screenIn[1]) && m_gameState == kGrowEvolved)
        startEvolutionEffect();
    if (done(m_captionIn) && done(m_screenIn[1]))
        m_modes.changeMode(kRelay);
    return 0;
}

// Holds for a single update and hands over to the main mode.
int32_t FreeSpaceGrowWin::updateRelay(float) {
    m_modes.changeMode(kMain);
    return 0;
}

// 7: the question, or only the monster's message.
void FreeSpaceGrowWin::enterMain() {
    // The preview needs the cursor and the question, both set by the mode before, so the gauges
    // show the first answer's changes from the start.
    if (m_questionReady) {
        previewAnswer();
        refreshStatus();
    }
    m_inputEnabled = true;
}
int32_t FreeSpaceGrowWin::updateMain(float) {
    // With nothing to ask, or after the one answer that a visit allows, both buttons just close
    // the screen.
    if (!m_questionReady || m_answered) {
        if (m_padResult == AXPadController::kResultDecide || m_padResult == AXPadController::kResultCancel) {
            m_inputEnabled = false;
            m_modes.changeMode(kClose);
        }
        return 0;
    }
    switch (m_padResult) {
    case AXPadController::kResultDecide: {
        m_answered = true;
        // Only an answer uses up the wait for a question. Leaving with cancel keeps the count, so
        // the next visit asks again.
        UserDataSNS::clearMapChangeCount();
        m_applied.assign(m_preview.begin(), m_preview.end());
        if (m_manager != nullptr)
            m_manager->addParams(m_applied);
        // The changes are now part of the stored parameters. If the preview stayed, they would
        // show twice: 2 with +1 is stored as 3, and the gauge would then promise 4.
        m_preview = {};
        refreshStatus();
        showReaction(m_cursor);
        // The chosen answer stays on show and the other ones disappear.
        for (size_t r = 0; r < m_answerRoots.size(); ++r)
            setPaneVisible(m_answerRoots[r], int32_t(r) == m_cursor);
        if (m_highlight != nullptr) {
            m_highlight->stop();
            // Stopping alone would leave the highlight at some point in its loop, so it is put
            // back to its first frame.
            m_highlight->setFrame(m_highlight->getStartFrame());
        }
        m_pad->setButtonText(AXPadController::kOptionDecide, true, kTextClose);
        // One row leaves the cursor nothing to move to while the reaction is on show.
        m_pad->setRows(1, kTextDirection);
        break;
    }
    case AXPadController::kResultCancel:
        m_modes.changeMode(kClose);
        break;
    case AXPadController::kResultMoved:
        // The pad keeps the row; the window's cursor follows it, and the preview then has to be
        // taken again for the newly marked answer.
        setCursor(m_pad->getRow());
        previewAnswer();
        refreshStatus();
        break;
    default:
        if (m_effectStarted) {
            // No other question can be asked until the evolution effect is over. The flag is
            // dropped after that, so the check is not made again.
            if (isEffectRunning())
                return 0;
            m_effectStarted = false;
        }
        if (checkPadButton(kSquareButton, kNewlyPressed, kTextAnotherQuestion)) {
            SoundUtil::playSe(kAnotherQuestionSound);
            // Draws again from the questions that matched at the start of the visit, so the same
            // one can come back. The cursor stays where it was, which is why the preview must be
            // taken anew.
            askQuestion();
            previewAnswer();
            refreshStatus();
        }
        break;
    }
    return 0;
}

// 8: the visit ends.
void FreeSpaceGrowWin::enterClose() {
    playOnce(m_captionOut);
    // Reached from the main mode and from the completed one, both of which show the middle screen.
    playOnce(m_screenOut[1]);
}
int32_t FreeSpaceGrowWin::updateClose(float) {
    if (done(m_captionOut) && done(m_screenOut[1]))
        m_closed = true;
    return 0;
}

// 9: the completion gauge is full: the ending waits behind decide.
void FreeSpaceGrowWin::enterComplete() {
    m_inputEnabled = false;
    setMenu(2);
    playOnce(m_captionIn);
    playOnce(m_screenIn[1]);
    setCursor(0);
    // The message depends on the state as on a normal visit. After an evolution the effect starts
    // at once, and animate drops pad results until it has ended.
    if (m_gameState == kGrowRaising) {
        showNormalMessage();
    } else if (m_gameState == kGrowEvolved) {
        showEvolutionMessage();
        startEvolutionEffect();
    }
    playAnimator(m_highlight, 1.0f, true, true);
}
int32_t FreeSpaceGrowWin::updateComplete(float) {
    // Input opens only when the caption and the screen are both in place, so an early press cannot
    // skip ahead.
    if (!m_inputEnabled && done(m_captionIn) && done(m_screenIn[1]))
        m_inputEnabled = true;
    if (m_padResult == AXPadController::kResultDecide) {
        // This screen has to be sent off here, as enterEnding only brings in the third one.
        playOnce(m_screenOut[1]);
        m_modes.changeMode(kEnding);
    } else if (m_padResult == AXPadController::kResultCancel) {
        // Leaving here requests no reset, so the raising stays complete and the ending is offered
        // again on a later visit.
        m_modes.changeMode(kClose);
    }
    return 0;
}

// 10: four ending pages; the last one resets the raising.
void FreeSpaceGrowWin::enterEnding() {
    m_inputEnabled = false;
    setMenu(3);
    m_endingPage = 0;
    showEndingPage(0);
    playOnce(m_screenIn[2]);
    setCursor(0);
    playAnimator(m_highlight, 1.0f, true, true);
}
int32_t FreeSpaceGrowWin::updateEnding(float) {
    // Pages can be turned only after the ending's screen has fully come in.
    if (!m_inputEnabled && done(m_screenIn[2]))
        m_inputEnabled = true;
    if (m_padResult != AXPadController::kResultDecide && m_padResult != AXPadController::kResultCancel)
        return 0;
    if (m_endingPage >= kLastEndingPage) {
        // Nothing is erased yet. The state reads the request when it is saved, at the time the
        // manager deletes it, and then writes "no monster". If the app ends before the last page
        // has been passed, the raising is kept.
        if (m_manager != nullptr)
            m_manager->setResetRequest(true);
        m_modes.changeMode(kEndingClose);
    } else {
        // Decide and cancel both turn the page, so the ending cannot be broken off with a button.
        ++m_endingPage;
        showEndingPage(m_endingPage);
    }
    return 0;
}

// 11: the raising is over.
void FreeSpaceGrowWin::enterEndingClose() {
    setMenu(-1);
    playOnce(m_captionOut);
    // The ending runs on the third screen, so that is the one to send off, unlike in the normal
    // close.
    playOnce(m_screenOut[2]);
}
int32_t FreeSpaceGrowWin::updateEndingClose(float) {
    if (done(m_captionOut) && done(m_screenOut[2]))
        m_closed = true;
    return 0;
}

} // namespace freespace
