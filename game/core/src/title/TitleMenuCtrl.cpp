// The title menu controller.
#include "core/title/TitleMenuCtrl.h"

#include <cstdio>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/input/Input.h"
#include "core/gamemode/GameHost.h"
#include "core/gamemode/FrameDevice.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/SystemDataQueries.h"
#include "core/title/TitleObserver.h"
#include "data/sound/SoundUtil.h"
#include "event/Contrast.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "ui/widgets/UIAccessors.h"

namespace {

using vxgl::scl::CAnimatorBase;

constexpr const char* kEntryNames[TitleMenuCtrl::kEntryCount] = {"newgame", "loadgame", "config", "extrachannel",
                                                                 "endgame"};
constexpr const char* kStateNames[3] = {"on", "off", "enter"};
// The event whose mark selects title animation n (index n, 1..13); the latest story point wins.
constexpr int32_t kTitleEvents[14] = {-1, 7, 7, 21, 35, 164, 54, 172, 71, 182, 194, 194, 202, 105};
constexpr int32_t kLastTitle = 13;
constexpr int32_t kNameBytes = 64;
// Logical buttons whose press passes the prompt (the directions do not count).
constexpr int32_t kPromptButtons = 12;

void playOnce(CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->play(CAnimatorBase::kPlayOnce, true);
}

void stopIfPlaying(CAnimatorBase* animator) {
    if (isAnimatorPlaying(animator))
        animator->stop();
}

void setVisible(vxgl::scl::CPaneBase* pane, bool visible) {
    if (pane != nullptr)
        pane->setVisible(visible);
}

} // namespace

TitleMenuCtrl::TitleMenuCtrl(TitleObserver* observer)
    : m_layoutSystem(ambrix::AXLayoutSystem::getInstance()), m_observer(observer) {}

TitleMenuCtrl::~TitleMenuCtrl() {
    destroyGameObject(m_modeMachine);
    destroyGameObject(m_pad);
    destroyGameObject(m_layout);
}

void TitleMenuCtrl::load(Contrast* contrast) {
    m_contrast = contrast;
    m_pad = createGameObject<PadConStrID>();
    m_layout = createGameObject<ambrix::AXLayout>();
    char name[kNameBytes];
    if (m_layout != nullptr) {
        m_layout->load(kLayoutName);
        m_rootPane = m_layout->findPane("Root_title");
        m_versionPane = m_layout->findPane("Txt_ver");
        m_promptPane = m_layout->findPane("fnt_press_any_btn");
        for (int32_t list = 0; list < 2; ++list)
            for (int32_t item = 0; item < kEntryCount; ++item) {
                std::snprintf(name, sizeof(name), "fnt_%s%d", kEntryNames[item], list);
                m_entryPanes[list][item] = m_layout->findPane(name);
            }
    }

    int32_t title = 0;
    for (int32_t n = kLastTitle; n >= 1; --n)
        if (SystemDataQueries::eventMark(kTitleEvents[n]) != 0) {
            title = n;
            break;
        }
    if (title == kLastTitle)
        std::snprintf(m_titleInName, sizeof(m_titleInName), "Tag_title_in");
    else
        std::snprintf(m_titleInName, sizeof(m_titleInName), "Tag_title_in_%02d", title);

    if (m_layout != nullptr) {
        m_titleIn = m_layout->createAnimator(m_titleInName);
        m_titleOut = m_layout->createAnimator("Tag_title_out");
        m_promptIn = m_layout->createAnimator("Tag_press_any_btn_in");
        m_promptLoop = m_layout->createAnimator("Tag_press_any_btn_loop");
        m_promptEnter = m_layout->createAnimator("Tag_press_any_btn_enter");
        m_menuIn[0] = m_layout->createAnimator("Tag_title_menu_in_loadgame_ghost");
        m_menuIn[1] = m_layout->createAnimator("Tag_title_menu_in");
        for (int32_t state = 0; state < kStateCount; ++state)
            for (int32_t item = 0; item < kEntryCount; ++item) {
                std::snprintf(name, sizeof(name), "Tag_menu_sel_%s_%s", kEntryNames[item], kStateNames[state]);
                m_entryAnimators[state][item] = m_layout->createAnimator(name);
            }
    }

    setVisible(m_rootPane, true);
    setVisible(m_promptPane, false);
    for (auto& list : m_entryPanes)
        for (vxgl::scl::CPaneBase* pane : list)
            setVisible(pane, false);
    setVisible(m_versionPane, false);

    m_modeMachine = createGameObject<UtilMode<TitleMenuCtrl>>(this);
    if (m_modeMachine == nullptr)
        return;
    m_modeMachine->addMode(&TitleMenuCtrl::enterTitleIn, &TitleMenuCtrl::updateTitleIn, nullptr);
    m_modeMachine->addMode(&TitleMenuCtrl::enterPrompt, &TitleMenuCtrl::updatePrompt, nullptr);
    m_modeMachine->addMode(&TitleMenuCtrl::enterMenuIn, &TitleMenuCtrl::updateMenuIn, nullptr);
    m_modeMachine->addMode(&TitleMenuCtrl::enterSelect, &TitleMenuCtrl::updateSelect, nullptr);
    m_modeMachine->addMode(&TitleMenuCtrl::enterDecided, &TitleMenuCtrl::updateDecided, nullptr);
    m_modeMachine->changeMode(STEP_TITLE_IN);
}

vxgl::scl::CAnimatorBase* TitleMenuCtrl::entryAnimator(int32_t item, int32_t state) const {
    return item >= 0 && item < kEntryCount ? m_entryAnimators[state][item] : nullptr;
}

void TitleMenuCtrl::updateInput(float dt) {
    m_lastPadResult = m_inputActive && m_pad != nullptr ? m_pad->update(dt) : -1;
}

void TitleMenuCtrl::update(float dt) {
    if (m_modeMachine != nullptr)
        m_modeMachine->update(dt);
    if (m_layout != nullptr)
        m_layout->update(dt);
    m_layoutSystem->update(dt);
    if (m_contrast != nullptr)
        m_contrast->update(dt);
}

void TitleMenuCtrl::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
    m_layoutSystem->render(0);
    drawContrast();
}

void TitleMenuCtrl::drawContrast() {
    if (m_contrast != nullptr)
        m_contrast->draw(getDrawingDevice());
}

int32_t TitleMenuCtrl::getDecidedItem() const {
    return m_cursor >= 0 && m_cursor < int32_t(m_entries.size()) ? m_entries[size_t(m_cursor)] : -1;
}

bool TitleMenuCtrl::isContrastBusy() const { return m_contrast != nullptr && m_contrast->isBusy(); }

// ---- 0: title in ----
void TitleMenuCtrl::enterTitleIn() {
    if (m_contrast != nullptr)
        m_contrast->start(CONTRAST_MODE_BLACK_IN, kFadeSeconds);
    playOnce(m_titleIn);
}

int32_t TitleMenuCtrl::updateTitleIn(float) {
    if (isContrastBusy())
        return 0;
    if (ambrix::isButtonInput(ambrix::INPUT_CIRCLE, 1) && m_titleIn != nullptr)
        m_titleIn->setFrame(m_titleIn->getEndFrame());
    if (!isAnimatorPlaying(m_titleIn))
        m_modeMachine->changeMode(STEP_PROMPT);
    return 0;
}

// ---- 1: prompt ----
void TitleMenuCtrl::enterPrompt() {
    setVisible(m_promptPane, true);
    playOnce(m_promptIn);
}

int32_t TitleMenuCtrl::updatePrompt(float) {
    if (!isAnimatorPlaying(m_promptIn) && !m_loopStarted) {
        if (m_promptLoop != nullptr)
            m_promptLoop->play(CAnimatorBase::kPlayLoop, true);
        m_loopStarted = true;
    }
    if (m_loopStarted && !m_enterStarted) {
        bool pressed = false;
        for (int32_t button = 0; button < kPromptButtons && !pressed; ++button)
            pressed = ambrix::isButtonInput(button, 1);
        if (pressed) {
            stopIfPlaying(m_promptIn);
            stopIfPlaying(m_promptLoop);
            playOnce(m_promptEnter);
            SoundUtil::playSe(kSeEnter);
            m_enterStarted = true;
        }
    }
    if (m_enterStarted && !isAnimatorPlaying(m_promptEnter))
        m_modeMachine->changeMode(STEP_MENU_IN);
    return 0;
}

// ---- 2: menu in ----
void TitleMenuCtrl::enterMenuIn() {
    for (auto& list : m_entryPanes)
        for (vxgl::scl::CPaneBase* pane : list)
            setVisible(pane, true);
    m_entries.clear();
    m_entries.push_back(ITEM_NEW_GAME);
    if (m_hasSaveData) {
        m_entries.push_back(ITEM_LOAD_GAME);
        m_cursor = 1;
    }
    m_entries.push_back(ITEM_CONFIG);
    if (SystemDataQueries::flagRecord0()) {
        m_entries.push_back(ITEM_EXTRA);
    } else {
        setVisible(m_entryPanes[0][ITEM_EXTRA], false);
        setVisible(m_entryPanes[1][ITEM_EXTRA], false);
        closeExtrasRow();
    }
    m_entries.push_back(ITEM_END);
    m_entryCount = int32_t(m_entries.size());
    if (m_pad != nullptr) {
        m_pad->setButtonCaption(ambrix::AXPadController::kOptionWrapVertical, -1);
        m_pad->setButtonText(ambrix::AXPadController::kOptionDecide, true, kTextDecide);
        m_pad->setGrid(1, m_entryCount, kTextMove);
        m_pad->setCursor(m_cursor);
    }
    playOnce(m_menuIn[m_hasSaveData ? 1 : 0]);
}

// A layout that sets each entry's row under a group of its own (the texts, the cursor's bar and
// mark) lets the end game row take the unoffered extras' place, so that no empty row stands
// between the config and end game entries. Rows hung straight on the root stay where they are.
void TitleMenuCtrl::closeExtrasRow() {
    vxgl::scl::CPaneBase* const extras = m_entryPanes[0][ITEM_EXTRA];
    vxgl::scl::CPaneBase* const end = m_entryPanes[0][ITEM_END];
    if (extras == nullptr || end == nullptr)
        return;
    vxgl::scl::CPaneBase* const extrasRow = extras->getParent();
    vxgl::scl::CPaneBase* const endRow = end->getParent();
    if (extrasRow == nullptr || endRow == nullptr || extrasRow == endRow || extrasRow == m_rootPane || endRow == m_rootPane)
        return;
    endRow->setPosition(extrasRow->getPosition());
}

int32_t TitleMenuCtrl::updateMenuIn(float) {
    if (!isAnimatorPlaying(m_menuIn[m_hasSaveData ? 1 : 0]))
        m_modeMachine->changeMode(STEP_SELECT);
    return 0;
}

// ---- 3: select ----
void TitleMenuCtrl::enterSelect() {
    // Here entries[cursor] is the item with the cursor's own number (0, or 1 with save data).
    playOnce(entryAnimator(m_cursor, STATE_ON));
    m_inputActive = true;
}

int32_t TitleMenuCtrl::updateSelect(float) {
    if (m_pad == nullptr)
        return 0;
    const int32_t row = m_pad->getRow();
    const bool rowValid = row >= 0 && row < int32_t(m_entries.size());
    if (m_lastPadResult == ambrix::AXPadController::kResultDecide && rowValid) {
        const int32_t item = m_entries[size_t(row)];
        stopIfPlaying(entryAnimator(item, STATE_ON));
        playOnce(entryAnimator(item, STATE_ENTER));
        playOnce(m_titleOut);
        m_inputActive = false;
        m_modeMachine->changeMode(STEP_DECIDED);
    } else if (m_lastPadResult == ambrix::AXPadController::kResultMoved && rowValid) {
        const int32_t previous = m_entries[size_t(m_cursor)];
        const int32_t next = m_entries[size_t(row)];
        stopIfPlaying(entryAnimator(previous, STATE_ON));
        playOnce(entryAnimator(previous, STATE_OFF));
        stopIfPlaying(entryAnimator(next, STATE_OFF));
        playOnce(entryAnimator(next, STATE_ON));
        m_cursor = row;
    }
    return 0;
}

// ---- 4: decided ----
int32_t TitleMenuCtrl::updateDecided(float) {
    if (isAnimatorPlaying(m_titleOut))
        return 0;
    if (m_contrast != nullptr)
        m_contrast->start(CONTRAST_MODE_BLACK_OUT, kFadeSeconds);
    getGameHost().setClearColor(0);
    if (m_observer != nullptr)
        m_observer->notify(1);
    m_decided = true;
    // The machine pops the step and is left empty.
    return 1;
}
