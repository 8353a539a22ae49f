// The phone's opening and closing, and the home screen's loader thread.
#include "freespace/phone/FreeSpaceIntro.h"

#include "FreeSpaceIntroRecords.h"

#include "core/gamemode/GameObjectHeap.h"
#include "data/sound/SeRequest.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/phone/FreeSpaceTop.h"
#include "screenlayout/AnimatorBase.h"
#include "vxgl/system/SimpleThread.h"
#include "vxgl/system/System.h"

namespace freespace {

namespace introrecords {

FreeSpaceIntro::ThreadSource g_threadSource = nullptr;

} // namespace introrecords

namespace {

using introrecords::g_threadSource;

} // namespace

FreeSpaceIntro::FreeSpaceIntro(LocalGameModeBase* parent, int32_t variant, GameModeManager* manager)
    : LocalGameModeBase(parent), m_variant(variant), m_manager(manager) {}

FreeSpaceIntro::~FreeSpaceIntro() {
    joinLoader();
    // A home screen built but never handed to the stack; its end tells this intro, which is fine
    // while the intro is still being destroyed.
    destroyGameObject(m_loaded);
    m_loaded = nullptr;
}

FreeSpaceTop* FreeSpaceIntro::buildTop() {
    FreeSpaceTop* top = createGameObject<FreeSpaceTop>(this, m_variant, m_manager);
    if (top != nullptr && !top->hasScreen()) {
        // Without its screen the home screen could show nothing: the phone closes instead.
        destroyGameObject(top);
        return nullptr;
    }
    if (top != nullptr)
        top->init();
    return top;
}

uint32_t FreeSpaceIntro::loadTopThread(vxgl::CDX11SimpleThread*, void* argument) {
    auto* intro = static_cast<FreeSpaceIntro*>(argument);
    intro->m_loaded = intro->buildTop();
    return 0;
}

void FreeSpaceIntro::init() {
    m_layout.load(kLayoutName);
    playStep(kPhaseIn0);
    vxgl::CDX11System* system = vxgl::getSystem();
    if (g_threadSource != nullptr)
        m_thread = g_threadSource(this);
    else if (system != nullptr)
        m_thread = system->createThread(&FreeSpaceIntro::loadTopThread, this, kThreadStackSize, kThreadPriority, kThreadName);
    if (m_thread != nullptr && !m_thread->wake()) {
        // A thread that never passes its wake gate could not be joined: treat it as not started.
        if (system != nullptr)
            system->destroyThread(m_thread);
        m_thread = nullptr;
    }
    if (m_thread == nullptr) {
        m_builtWithoutThread = true;
        m_loaded = buildTop();
    }
    SeRequest sound;
    sound.id = kOpenSound;
    sound.delay = m_variant == kVariantExtra ? 0.0f : kOpenSoundDelay;
    sound.play();
}

void FreeSpaceIntro::joinLoader() {
    if (m_thread == nullptr)
        return;
    m_thread->join();
    if (vxgl::CDX11System* system = vxgl::getSystem())
        system->destroyThread(m_thread);
    m_thread = nullptr;
}

void FreeSpaceIntro::playStep(int32_t n) {
    m_phase = n;
    m_step = n >= kPhaseIn0 && n <= kPhaseOut1 ? m_layout.findAnimator(kStepNames[n]) : nullptr;
    if (m_step == nullptr && n >= kPhaseIn0 && n <= kPhaseOut1)
        m_step = m_layout.createAnimator(kStepNames[n]);
    if (m_step == nullptr)
        return;
    if (m_step->isPlaying())
        m_step->stop();
    m_step->playAtSpeed(vxgl::scl::CAnimatorBase::kPlayOnce, 1.0f, true);
    if (m_variant == kVariantExtra && (n == kPhaseIn0 || n == kPhaseIn1))
        m_step->setFrame(m_step->getEndFrame());
}

void FreeSpaceIntro::endStep() {
    switch (m_phase) {
    case kPhaseIn0:
        joinLoader();
        m_requested = m_loaded;
        m_loaded = nullptr;
        if (m_requested != nullptr) {
            playStep(kPhaseIn1);
        } else {
            // No home screen could be built: the phone closes through its closing steps.
            playStep(kPhaseOut0);
        }
        break;
    case kPhaseIn1:
        m_ready = true;
        break;
    case kPhaseOut0:
        playStep(kPhaseOut1);
        break;
    case kPhaseOut1:
        finish();
        break;
    default:
        break;
    }
}

bool FreeSpaceIntro::update(float dt) {
    m_layout.update(dt);
    // A step whose animation the layout lacks ends at once, so a phone with a damaged intro
    // layout still opens and closes.
    if (m_phase != kPhaseNone && (m_step == nullptr || !m_step->isPlaying()))
        endStep();
    return true;
}

bool FreeSpaceIntro::draw() {
    m_layout.draw();
    return true;
}

} // namespace freespace
