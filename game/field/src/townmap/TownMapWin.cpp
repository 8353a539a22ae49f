// The town map presentation and its modes.
#include "field/townmap/TownMapWin.h"

#include <cstdio>

#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/FrameDevice.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/sound/SeRequest.h"
#include "event/Contrast.h"
#include "save/sections/UserDataTownMap.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "ui/widgets/UIAccessors.h"

using vxgl::scl::CAnimatorBase;

namespace {

// Runs the town map screen for one place as a chain of modes: fade in, then either a first visit
// (reveal, then marker) or a revisit (both at once), a timed hold, the same animations run
// backward, and a fade to black that sets m_finished. A mode's enter method starts its animators
// or the contrast, and its update method polls them and changes mode once they are done. The
// constructor finds the panes and animators that the modes work on.
constexpr int kTownMapDecideButton = 1;
constexpr int kTownMapCancelButton = 2;

bool townMapSkipPressed() {
    return ambrix::isButtonInput(kTownMapDecideButton, 1) || ambrix::isButtonInput(kTownMapCancelButton, 1);
}

void townMapPlayFromStart(CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    animator->stop();
    animator->play(CAnimatorBase::kPlayOnce, true);
}

// Leaves the animator running backward at normal speed from the given frame down to its start. The
// frame is set after the play call, so it decides where the backward run begins.
void townMapPlayBackwardFrom(CAnimatorBase* animator, float frame) {
    if (animator == nullptr)
        return;
    animator->stop();
    animator->playAtSpeed(CAnimatorBase::kPlayOnce, -1.0f, false);
    animator->setFrame(frame);
}

// Only a running animator is moved, so a press after one animation has ended does not disturb it
// while the other still runs.
void townMapJumpToEnd(CAnimatorBase* animator) {
    if (animator != nullptr && isAnimatorPlaying(animator))
        animator->setFrame(animator->getEndFrame());
}

void townMapShow(vxgl::scl::CPaneBase* pane) {
    if (pane != nullptr)
        pane->setVisible(true);
}

} // namespace

// Takes 0 to kMarkCount - 2, plus the school place as a special case outside or inside that range.
// With a mark count of 20, 0 to 18 pass and 19 passes only if it is the school place.
bool TownMapWin::isValidPoint(int32_t point) {
    return (point >= 0 && point < UserDataTownMap::kMarkCount - 1) || point == UserDataTownMap::kSchoolPlace;
}

TownMapWin::TownMapWin(int32_t point) : m_point(point) {
    m_pLayoutSystem = ambrix::AXLayoutSystem::getInstance();
    m_pTownLayout = ambrix::AXLayout::create();
    if (m_pTownLayout != nullptr)
        m_pTownLayout->load("10_town_map");
    m_pPointLayout = ambrix::AXLayout::create();
    if (m_pPointLayout != nullptr)
        m_pPointLayout->load("10_town_map_point_1");
    m_pContrast = createGameObject<Contrast>(kContrastOwner);

    char name[32];
    if (m_pTownLayout != nullptr) {
        m_pBackground = m_pTownLayout->findPane("townmap_bg");
        // Two digits with a leading zero: point 3 looks up "townmap_pic_03" here and
        // "Grp_hassei_03" below.
        std::snprintf(name, sizeof name, "townmap_pic_%02d", int(point));
        m_pPicture = m_pTownLayout->findPane(name);
        std::snprintf(name, sizeof name, "Grp_hassei_%02d", int(point));
        m_pReveal = m_pTownLayout->createAnimator(name);
        // A second animator on the same group, kept for the backward run in the out mode; the
        // first one only plays forward.
        m_pRevealBack = m_pTownLayout->createAnimator(name);
    }
    if (m_pPointLayout != nullptr) {
        m_pMarkerRoot = m_pPointLayout->findPane("Root_town_map_point_1");
        m_pMarker = m_pPointLayout->createAnimator("Grp_point1");
        m_pMarkerBack = m_pPointLayout->createAnimator("Grp_point1");
    }
    // The marker sits on the point's picture.
    if (m_pMarkerRoot != nullptr && m_pPicture != nullptr)
        m_pMarkerRoot->setPosition(m_pPicture->getPosition());
    townMapShow(m_pBackground);
    townMapShow(m_pPicture);
    townMapShow(m_pMarkerRoot);

    // The modes are registered without a number but chosen by the kMode constants, so the order of
    // these calls has to match those constants. A new mode needs its place in both.
    m_modes.addMode(&TownMapWin::enterFadeIn, &TownMapWin::updateFadeIn, nullptr);
    m_modes.addMode(&TownMapWin::enterFirstVisit, &TownMapWin::updateFirstVisit, nullptr);
    m_modes.addMode(&TownMapWin::enterMarker, &TownMapWin::updateMarker, nullptr);
    m_modes.addMode(&TownMapWin::enterRevisit, &TownMapWin::updateRevisit, nullptr);
    m_modes.addMode(&TownMapWin::enterHold, &TownMapWin::updateHold, nullptr);
    m_modes.addMode(&TownMapWin::enterOut, &TownMapWin::updateOut, nullptr);
    m_modes.addMode(&TownMapWin::enterFadeOut, &TownMapWin::updateFadeOut, nullptr);
    m_modes.changeMode(kModeFadeIn);
}

TownMapWin::~TownMapWin() {
    // The layout system is shared and only fetched by the constructor, so it is not freed here.
    destroyGameObject(m_pContrast);
    ambrix::deleteLayout(m_pPointLayout);
    ambrix::deleteLayout(m_pTownLayout);
}

void TownMapWin::animate(float dt) { m_modes.animate(dt); }

void TownMapWin::update(float dt) {
    m_modes.update(dt);
    if (m_pTownLayout != nullptr)
        m_pTownLayout->update(dt);
    if (m_pPointLayout != nullptr)
        m_pPointLayout->update(dt);
    if (m_pLayoutSystem != nullptr)
        m_pLayoutSystem->update(dt);
    if (m_pContrast != nullptr)
        m_pContrast->update(dt);
}

void TownMapWin::draw() {
    m_modes.draw();
    if (m_pTownLayout != nullptr)
        m_pTownLayout->draw();
    if (m_pPointLayout != nullptr)
        m_pPointLayout->draw();
    if (m_pLayoutSystem != nullptr)
        m_pLayoutSystem->render(0);
    // Drawn last so that the black of the fade covers both layouts.
    if (m_pContrast != nullptr)
        m_pContrast->draw(getDrawingDevice());
}

// Compares with >= because a frame step can pass over the exact sound frame. The flag keeps the
// sound to once per window, though this is called on each update while the marker plays.
void TownMapWin::playLandmarkSoundAt(const CAnimatorBase* marker) {
    // A jump to the end lands beyond the sound's frame, so the sound still plays once.
    if (m_landmarkSoundPlayed == 0 && marker != nullptr && marker->getCurrentFrame() >= kLandmarkSoundFrame) {
        SoundUtil::playSe(kSeLandmarkOn);
        m_landmarkSoundPlayed = 1;
    }
}

void TownMapWin::enterFadeIn() {
    if (m_pContrast != nullptr)
        m_pContrast->start(CONTRAST_MODE_BLACK_IN, kFadeSeconds);
}

int32_t TownMapWin::updateFadeIn(float) {
    // The visited flag is read before enterFirstVisit sets it, so the first showing takes the long
    // path and later ones the revisit. Without a contrast the fade counts as over.
    if (m_pContrast == nullptr || !m_pContrast->isBusy())
        m_modes.changeMode(UserDataTownMap::isVisited(m_point) ? kModeRevisit : kModeFirstVisit);
    return 0;
}

void TownMapWin::enterFirstVisit() {
    // Recorded before the reveal plays, so leaving early still counts as a visit.
    UserDataTownMap::setVisited(m_point, true);
    SoundUtil::playSe(kSeLandmark);
    townMapPlayFromStart(m_pReveal);
}

// The skip buttons are not read here: on a first visit the reveal runs to its end, and only the
// marker after it can be skipped.
int32_t TownMapWin::updateFirstVisit(float) {
    if (!isAnimatorPlaying(m_pReveal))
        m_modes.changeMode(kModeMarker);
    return 0;
}

void TownMapWin::enterMarker() { townMapPlayFromStart(m_pMarker); }

int32_t TownMapWin::updateMarker(float) {
    if (!isAnimatorPlaying(m_pMarker)) {
        m_modes.changeMode(kModeHold);
        return 0;
    }
    if (townMapSkipPressed())
        townMapJumpToEnd(m_pMarker);
    // Comes after the jump and in the same update. On the next one the animator may have stopped,
    // and the mode would go to the hold before reaching the sound.
    playLandmarkSoundAt(m_pMarker);
    return 0;
}

void TownMapWin::enterRevisit() {
    townMapPlayFromStart(m_pReveal);
    townMapPlayFromStart(m_pMarker);
}

int32_t TownMapWin::updateRevisit(float) {
    // Both animations run together and may differ in length, so the hold waits for the longer one.
    if (!isAnimatorPlaying(m_pReveal) && !isAnimatorPlaying(m_pMarker)) {
        m_modes.changeMode(kModeHold);
        return 0;
    }
    if (townMapSkipPressed()) {
        townMapJumpToEnd(m_pReveal);
        townMapJumpToEnd(m_pMarker);
    }
    playLandmarkSoundAt(m_pMarker);
    return 0;
}

void TownMapWin::enterHold() { m_timer = 0.0f; }

int32_t TownMapWin::updateHold(float dt) {
    // The timer is tested before it grows. With a hold of 2 seconds and steps of 0.5, the fifth
    // update brings it to 2.5 and the sixth leaves.
    if (townMapSkipPressed() || m_timer > kHoldSeconds)
        m_modes.changeMode(kModeOut);
    else
        m_timer += dt;
    return 0;
}

void TownMapWin::enterOut() {
    townMapPlayBackwardFrom(m_pRevealBack, kRevealLastFrame);
    townMapPlayBackwardFrom(m_pMarkerBack, kMarkerLastFrame);
}

int32_t TownMapWin::updateOut(float) {
    if (!isAnimatorPlaying(m_pRevealBack) && !isAnimatorPlaying(m_pMarkerBack))
        m_modes.changeMode(kModeFadeOut);
    return 0;
}

void TownMapWin::enterFadeOut() {
    if (m_pContrast != nullptr)
        m_pContrast->start(CONTRAST_MODE_BLACK_OUT, kFadeSeconds);
}

int32_t TownMapWin::updateFadeOut(float) {
    // The window does not close itself: it stays in this mode with m_finished set.
    if (m_pContrast == nullptr || !m_pContrast->isBusy())
        m_finished = 1;
    return 0;
}
