// Fading the map's placed objects so that the player stays visible and the far landscape stays
// light. Three mechanisms share each object's fade state (0 the camera is inside it, 1 shown,
// 2 half transparent between camera and player, 3 beyond the display range, 4 hidden by the rail
// view or an event):
// - the camera-occlusion fade: an object between the camera and the player turns half
//   transparent, an object the camera has entered disappears, both come back when the view clears;
// - the distance fade: an object farther on the ground plane than its list's display range
//   disappears and comes back 3 m nearer than that range;
// - the rail-view lists: on maps with a fixed camera listed objects are hidden or shown at once.
// The two fade jobs are registered once per worker and list; workers claim objects from the
// list's counter, so each object is handled by one worker per frame.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

namespace ambrix {
class AXCollisionBody;
class AXFieldObject;
struct OrientedBox;
}
class FMStage;

// The camera and player the camera-occlusion fade looks at this frame, and whether it may run.
struct FMFadeView {
    bool hasCamera = false;
    Vector3 camera{0.0f, 0.0f, 0.0f};
    Vector3 player{0.0f, 0.0f, 0.0f};
    // A numbered event runs, the camera helper focuses or moves, or the contrast overlay is in a
    // transition: the camera-occlusion fade holds still.
    bool held = false;
};

// What the collision objects of a placed object answer: whether a body's shape touches a sphere,
// and where a ray from origin along direction (unit length) first hits it.
struct FMFadeCollisionTests {
    bool (*touchesSphere)(const ambrix::AXCollisionBody& body, const Vector3& centre, float radius) = nullptr;
    bool (*rayHit)(const ambrix::AXCollisionBody& body, const Vector3& origin, const Vector3& direction,
                   Vector3& hit) = nullptr;
};
// The tests over the engine's collision objects.
FMFadeCollisionTests defaultFadeCollisionTests();

// Box geometry of the camera-occlusion fade (boxes as rows of axes, centre and half extents).
bool fadeSphereTouchesBox(const ambrix::OrientedBox& box, const Vector3& centre, float radius);
bool fadeSegmentCrossesBox(const ambrix::OrientedBox& box, const Vector3& from, const Vector3& to);
bool fadeBoxContains(const ambrix::OrientedBox& box, const Vector3& point);

class FMStageFades {
public:
    enum FadeState : int32_t { kInside = 0, kShown = 1, kHalf = 2, kFar = 3, kRailHidden = 4 };
    static constexpr int32_t kCameraFadeLists = 3;
    static constexpr int32_t kDistanceFadeLists = 4;
    static constexpr float kCameraSphereRadius = 150.0f;
    static constexpr float kHalfAlpha = 0.5f;
    // An object returns this much nearer than its display range (3 m).
    static constexpr float kReturnMargin = 300.0f;
    static constexpr float kMinHalfExtent = 0.001f;

    explicit FMStageFades(FMStage& stage) : m_stage(stage) {}

    // ---- the lists (filled as the map loads, emptied by clear) ----
    // Objects whose camera-fade flag is set go to camera list 0; the distance class picks the
    // distance list (class 2 list 0, 1 list 1, 0 list 2, 3 list 3, any other class none).
    void addObject(ambrix::AXFieldObject* object, bool cameraFaded, int32_t distanceClass);
    std::vector<ambrix::AXFieldObject*>& cameraFadeList(int32_t list) { return m_cameraLists[size_t(list)].objects; }
    std::vector<ambrix::AXFieldObject*>& distanceFadeList(int32_t list) { return m_distanceLists[size_t(list)].objects; }
    std::vector<ambrix::AXFieldObject*> railHiddenObjects;
    std::vector<ambrix::AXFieldObject*> railShownObjects;
    void clear();
    // The claim counters back to the start (before the frame's fade jobs).
    void resetCounters();

    // ---- the jobs ----
    void animateCTFD(int32_t list, const FMFadeView& view);
    void animateFTFD(int32_t list, const Vector3& camera, bool hasCamera);
    // The view of this frame from the field's camera, player, event, camera helper and contrast.
    static FMFadeView currentView();
    static bool currentCamera(Vector3& camera);

    // ---- at once ----
    void resetCameraFade();
    void applyDistanceFade(const Vector3& camera);
    // Unless forced: nothing during a numbered event or while the event state is in front.
    // Nothing without a field camera or on a free-camera map.
    void enterRailView(bool force);
    void leaveRailView();
    void showRailHiddenObjects();
    void showRailShownObjects();

    // The display range of distance list 0..3 (the stage's obj1, obj2, obj3, objLandmark).
    float getDisplayRange(int32_t list) const;
    void setCollisionTests(const FMFadeCollisionTests& tests) { m_tests = tests; }

private:
    struct ClaimedList {
        std::vector<ambrix::AXFieldObject*> objects;
        std::atomic<int32_t> counter{0};
    };
    void fadeTo(ambrix::AXFieldObject& object, float alpha) const;
    static void setAlphaNow(ambrix::AXFieldObject& object, float alpha);
    // Whether the object's collision bodies put it around the camera (inside) or in the way.
    void testBodies(const ambrix::AXFieldObject& object, const Vector3& camera, const Vector3& player,
                    bool& inside, bool& between) const;

    FMStage& m_stage;
    std::array<ClaimedList, kCameraFadeLists> m_cameraLists;
    std::array<ClaimedList, kDistanceFadeLists> m_distanceLists;
    FMFadeCollisionTests m_tests = defaultFadeCollisionTests();
};
