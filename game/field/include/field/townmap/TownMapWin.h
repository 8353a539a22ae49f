// The town map presentation: fades in on the town picture, shows one landmark with its marker
// (a first visit plays the landmark's reveal and records the visit), holds for a moment or until
// decide or cancel, plays both animations backwards and fades out. The mode that owns it pops
// itself once the window reports finished.
#pragma once

#include <cstdint>

#include "core/gamemode/UtilMode.h"

namespace ambrix {
class AXLayout;
class AXLayoutSystem;
} // namespace ambrix

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class Contrast;

class TownMapWin {
public:
    enum Mode : int32_t {
        kModeFadeIn = 0,
        kModeFirstVisit = 1,
        kModeMarker = 2,
        kModeRevisit = 3,
        kModeHold = 4,
        kModeOut = 5,
        kModeFadeOut = 6,
    };
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kHoldSeconds = 1.5f;
    static constexpr float kLandmarkSoundFrame = 22.0f;
    static constexpr float kRevealLastFrame = 53.0f;
    static constexpr float kMarkerLastFrame = 30.0f;
    static constexpr int32_t kSeLandmark = 274;
    static constexpr int32_t kSeLandmarkOn = 275;
    static constexpr int32_t kContrastOwner = 1;

    // The point index must be valid (see isValidPoint).
    explicit TownMapWin(int32_t point);
    ~TownMapWin();
    TownMapWin(const TownMapWin&) = delete;
    TownMapWin& operator=(const TownMapWin&) = delete;

    // Points 0 to 14 and 99 (the school): the ones with a visited slot in the save data.
    static bool isValidPoint(int32_t point);

    void animate(float dt);
    void update(float dt);
    void draw();

    bool isFinished() const { return m_finished != 0; }
    int32_t getPoint() const { return m_point; }
    int32_t getMode() const { return m_modes.currentMode(); }
    ambrix::AXLayout* getTownLayout() const { return m_pTownLayout; }
    ambrix::AXLayout* getPointLayout() const { return m_pPointLayout; }
    Contrast* getContrast() const { return m_pContrast; }

private:
    void enterFadeIn();
    int32_t updateFadeIn(float dt);
    void enterFirstVisit();
    int32_t updateFirstVisit(float dt);
    void enterMarker();
    int32_t updateMarker(float dt);
    void enterRevisit();
    int32_t updateRevisit(float dt);
    void enterHold();
    int32_t updateHold(float dt);
    void enterOut();
    int32_t updateOut(float dt);
    void enterFadeOut();
    int32_t updateFadeOut(float dt);

    void playLandmarkSoundAt(const vxgl::scl::CAnimatorBase* marker);

    ambrix::AXLayoutSystem* m_pLayoutSystem = nullptr;
    ambrix::AXLayout* m_pTownLayout = nullptr;
    ambrix::AXLayout* m_pPointLayout = nullptr;
    UtilMode<TownMapWin> m_modes{this};
    Contrast* m_pContrast = nullptr;
    vxgl::scl::CPaneBase* m_pBackground = nullptr;
    vxgl::scl::CPaneBase* m_pPicture = nullptr;
    vxgl::scl::CPaneBase* m_pMarkerRoot = nullptr;
    vxgl::scl::CAnimatorBase* m_pReveal = nullptr;
    vxgl::scl::CAnimatorBase* m_pRevealBack = nullptr;
    vxgl::scl::CAnimatorBase* m_pMarker = nullptr;
    vxgl::scl::CAnimatorBase* m_pMarkerBack = nullptr;
    int32_t m_point = 0;
    float m_timer = 0.0f;
    uint8_t m_landmarkSoundPlayed = 0;
    uint8_t m_finished = 0;
};
