// The crafting gimmick's tab screen over the field.
#include "field/states/FMStateGimmickMakeSystem.h"

#include <algorithm>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeCreateData.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SeRequest.h"
#include "data/sound/VoiceRequest.h"
#include "field/mode/FMCore.h"
#include "field/world/FMWorld.h"
#include "field/event/FMPictureEventExec.h"
#include "field/states/FMFieldModePush.h"
#include "menu/MakingBackground.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "vxgl/system/Log.h"

namespace steps = vxgl::scl::steps;

namespace {

constexpr int32_t kCraftDecideButton = 1;
constexpr int32_t kCraftCancelButton = 2;
constexpr int32_t kCraftLeftButton = 12;
constexpr int32_t kCraftRightButton = 13;
constexpr int32_t kCloseCaption = 0x400040;
constexpr int32_t kTabCaption = 0x40003E;
constexpr int32_t kOpenCaption = 0x40003F;

// The tab animations by tab (0 "crt", 1 "mmr") and kind (in, loop, out).
constexpr const char* kTabAnimations[2][3] = {{"Tag_mkg_crt_IN", "Tag_mkg_crt_LOOP", "Tag_mkg_crt_OUT"},
                                              {"Tag_mkg_mmr_IN", "Tag_mkg_mmr_LOOP", "Tag_mkg_mmr_OUT"}};

// Plays once from the start at speed 1; nothing while it already plays.
void playFromStart(vxgl::scl::CAnimatorBase* animator) {
    // initialize() fills the animator slots only when the background has a top layout, so a null
    // slot is passed over here.
    if (animator != nullptr)
        animator->playAtSpeed(vxgl::scl::CAnimatorBase::kPlayOnce, 1.0f, true);
}

// Pictures made while the crafting screen is up take the higher picture shader.
constexpr int32_t kCraftPictureShader = 25;

// The field world's full-screen pictures; null without a world.
IpuManager* worldPictures() {
    // The world and its picture exec may each be missing. Both cases come out as the same null, so
    // a caller needs one check.
    FMWorld* world = FMWorld::getInstance();
    FMPictureEventExec* exec = world != nullptr ? world->getPictureExec() : nullptr;
    return exec != nullptr ? &exec->getPictures() : nullptr;
}

// A missing in animation counts as finished.
bool isFinishedOrAbsent(const vxgl::scl::CAnimatorBase* animator) {
    // An animator that was stopped or never started also counts as finished. A wait on this
    // therefore cannot hang on an animation that is not running.
    return animator == nullptr || animator->isFinished() || !animator->isPlaying();
}

} // namespace

// The screen runs opening, choosing and closing in that order. Opening waits for the animations,
// choosing reads the pad, and closing waits for the background before it reports done. The first
// mode is started by initialize(), after the animators have been asked for.
FMStateGimmickMakeSystem::FMStateGimmickMakeSystem()
    : m_runner(std::make_unique<UtilMode<FMStateGimmickMakeSystem>>(this)),
      m_background(std::make_unique<MakingBackground>()) {
    using S = FMStateGimmickMakeSystem;
    // The order of these calls gives the mode numbers that changeMode() is called with: 0 opening,
    // 1 choosing, 2 closing. Moving a line means changing those calls too.
    m_runner->addMode(&S::enterOpening, &S::updateOpening, nullptr);
    m_runner->addMode(&S::enterChoosing, &S::updateChoosing, nullptr);
    m_runner->addMode(&S::enterClosing, &S::updateClosing, nullptr);
}

FMStateGimmickMakeSystem::~FMStateGimmickMakeSystem() {
    // This reaches the pictures through the world and not through members, so it also works when
    // initialize() never ran or the world has already gone.
    endStep();
    m_background.reset();
    m_runner.reset();
}

int32_t FMStateGimmickMakeSystem::movedTab(int32_t tab, int32_t delta) {
    // The ends do not wrap. With two tabs, tab 0 moved by -1 stays 0 and tab 1 moved by 1 stays 1,
    // which updateChoosing() reads as no change.
    return std::clamp(tab + delta, 0, kTabCount - 1);
}

vxgl::scl::CAnimatorBase* FMStateGimmickMakeSystem::getAnimator(int32_t tab, int32_t kind) const {
    // The tab indexes the arrays directly, so it is checked first. The kinds are numbered as in
    // kTabAnimations, and an unknown kind gives null as well.
    if (tab < 0 || tab >= kTabCount)
        return nullptr;
    return kind == 0 ? m_in[tab] : kind == 1 ? m_loop[tab] : kind == 2 ? m_out[tab] : nullptr;
}

void FMStateGimmickMakeSystem::endStep() {
    IpuManager* pictures = worldPictures();
    if (pictures == nullptr)
        return;
    // The still of the field leaves with the crafting screens: an active picture left in the
    // world's queue would stand in for the live field in every later frame.
    if (Ipu* still = pictures->getBack(); still != nullptr && still->isCapture() && still->isActive())
        still->hide();
    // Pictures made after the crafting screen go back to the normal shader.
    pictures->setShaderId(kIpuLogoShader);
}

void FMStateGimmickMakeSystem::initialize() {
    setStateId(kStateId);
    // A still of the field (picture 0 is the screen capture) stays behind the crafting screens.
    IpuManager* pictures = worldPictures();
    if (pictures != nullptr) {
        // The shader goes in before the capture is shown, because it applies to pictures made from
        // then on. endStep() puts the normal one back.
        pictures->setShaderId(kCraftPictureShader);
        pictures->show(IPU_CAPTURE, false);
    }
    // The layout must be loaded before getTopLayout() is asked for it below. The pictures handed
    // over next may be null when there is no world.
    m_background->load();
    m_background->setPictures(pictures);
    if (ambrix::AXLayout* top = m_background->getTopLayout())
        for (int32_t tab = 0; tab < kTabCount; ++tab) {
            m_in[tab] = top->createAnimator(kTabAnimations[tab][0]);
            m_loop[tab] = top->createAnimator(kTabAnimations[tab][1]);
            m_out[tab] = top->createAnimator(kTabAnimations[tab][2]);
        }
    if (FMCore* mode = FMCore::getInstance())
        mode->setRepeat(true);
    // This comes last because enterOpening() plays the in animation that was created above.
    m_runner->changeMode(0);
}

bool FMStateGimmickMakeSystem::update(float dt) {
    // The pad is handled before the background and the layouts step, so a tab change from this
    // frame's press is already in place when they update.
    m_runner->update(dt);
    m_background->update(dt);
    if (ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::findInstance())
        layouts->update(dt);
    return true;
}

bool FMStateGimmickMakeSystem::render() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    // The draw order is the stacking order: the world lies at the back, the background over it and
    // the layouts on top.
    m_background->draw();
    if (ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::findInstance())
        layouts->render(0);
    return true;
}

// ---- 0: opening ----

void FMStateGimmickMakeSystem::enterOpening() {
    playFromStart(m_in[m_tab]);
    m_background->playAllIn();
}

int32_t FMStateGimmickMakeSystem::updateOpening(float) {
    // Both the background and the tab's own in animation must be through. The tab's may be
    // missing, and then the background alone decides.
    if (!m_background->isBusy() && isFinishedOrAbsent(m_in[m_tab]))
        m_runner->changeMode(1);
    return 0;
}

// ---- 1: choosing a tab ----

void FMStateGimmickMakeSystem::enterChoosing() {
    steps::playLooped(m_loop[m_tab]);
    SoundUtil::playVoice(kChooseVoice, 0);
}

int32_t FMStateGimmickMakeSystem::updateChoosing(float) {
    // Presses are ignored while the background still moves, for example after a crafting mode was
    // opened from here.
    if (m_background->isBusy())
        return 0;
    vxgl::scl::CAnimatorBase* loop = m_loop[m_tab];
    // changeTab() starts just the in animation of the new tab. Once that has finished, this is
    // where its loop begins, and the pad is not read in that frame.
    if (loop != nullptr && !loop->isPlaying() && isFinishedOrAbsent(m_in[m_tab])) {
        steps::playLooped(loop);
        return 0;
    }
    // Cancel is tested first, so it wins when it is pressed together with a tab or decide button.
    if (checkPadButton(kCraftCancelButton, 1, kCloseCaption)) {
        SoundUtil::playSe(kCloseSound);
        m_runner->changeMode(2);
        return 0;
    }
    int32_t tab = m_tab;
    if (checkPadButton(kCraftLeftButton, 1, kTabCaption))
        tab = movedTab(m_tab, -1);
    else if (checkPadButton(kCraftRightButton, 1, kTabCaption))
        tab = movedTab(m_tab, 1);
    // At an end of the row the tab is unchanged, so there is no sound and no restart, and the
    // decide button is still looked at. On tab 0 a left press ends up here with 0 again.
    if (tab != m_tab) {
        changeTab(tab);
        return 0;
    }
    if (checkPadButton(kCraftDecideButton, 1, kOpenCaption))
        openChosenMode();
    return 0;
}

void FMStateGimmickMakeSystem::changeTab(int32_t tab) {
    // This has to be read before the two stops below. Afterwards both animations would report that
    // they are not playing, and the out animation would never start.
    const bool wasPlaying = steps::isPlaying(m_in[m_tab]) || steps::isPlaying(m_loop[m_tab]);
    steps::stopIfPlaying(m_in[m_tab]);
    steps::stopIfPlaying(m_loop[m_tab]);
    if (wasPlaying)
        playFromStart(m_out[m_tab]);
    // The old tab's animations are picked through m_tab, so it changes after they have been dealt
    // with and before the new in animation is played.
    m_tab = tab;
    steps::playOnce(m_in[m_tab]);
    SoundUtil::playSe(kTabSound);
}

void FMStateGimmickMakeSystem::openChosenMode() {
    FMCore* mode = FMCore::getInstance();
    if (mode == nullptr)
        return;
    // The cast to IGameMode comes before the pointer becomes a number. The base part may lie at
    // another address than the FMCore object, so whoever turns the number back must use IGameMode
    // too.
    const int64_t caller = int64_t(reinterpret_cast<intptr_t>(static_cast<IGameMode*>(mode)));
    // Just the address is lent out. m_background stays the owner, so this state has to outlive the
    // mode's use of it.
    const int64_t background = int64_t(reinterpret_cast<intptr_t>(m_background.get()));
    GAMEMODE_CREATE_DATA data;
    if (m_tab == 0)
        data.setCraft(caller, background);
    else
        data.setReinforceFragment(caller, background);
    mode->pushMode(0, data);
    // The push is carried out now and not later, so the check below can already tell whether the
    // mode was built.
    mode->flushRequests();
    if (!fmstates::isFieldModeOpen(data.m_type)) {
        // No screen to hand the background to: the tab screen closes instead of waiting.
        debugPrintf("field: crafting mode %d could not be built\n", data.m_type);
        m_runner->changeMode(2);
        return;
    }
    if (m_tab == 0)
        m_background->enterCrt();
    else
        m_background->enterMmr();
}

// ---- 2: closing ----

void FMStateGimmickMakeSystem::enterClosing() { m_background->playAllOut(); }

int32_t FMStateGimmickMakeSystem::updateClosing(float) {
    // The state is reported done after the out animations have ended, so they are seen to the end.
    if (!m_background->isBusy())
        setDone(true);
    return 0;
}
