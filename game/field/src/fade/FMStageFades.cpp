// The placed objects' camera-occlusion and distance fades and the rail-view lists.
#include "field/fade/FMStageFades.h"

#include <algorithm>
#include <cmath>

#include "ambrix/model/AXCharacterMatrix.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXFieldObject.h"
#include "camera/Camera.h"
#include "camera/CameraCFieldMap.h"
#include "core/event/EventManager.h"
#include "field/camera/FMCameraHelper.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMModeLink.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMStage.h"
#include "field/mode/FMFrontState.h"
#include "field/world/FMWorldFacts.h"
#include "vxgl/collision/CollisionObject.h"
#include "vxgl/collision/ObjectPairQueries.h"

namespace {

// The player's joint the camera must see.
constexpr int32_t kFadePlayerJoint = 2;
// The front state id of the event state.
constexpr int32_t kFadeEventStateId = 8;

// Fades placed objects out when the camera is in them, when they stand between camera and player
// or when they are too far off, and swaps two sets for the rail view. addObject fills the camera
// and distance lists; animateCTFD and animateFTFD claim objects through a list's atomic counter,
// so resetCounters must come before each new pass. The object's fade state links the fades: each
// animated fade acts only on states it handles, and kRailHidden keeps both off. currentView
// gathers what the camera fade needs.
float fadeDot(const Vector3& a, const float axis[4]) {
    return a.getX() * axis[0] + a.getY() * axis[1] + a.getZ() * axis[2];
}

// The point in the box's own frame (along its three axes, from its centre).
Vector3 fadeLocal(const ambrix::OrientedBox& box, const Vector3& point) {
    const Vector3 d(point.getX() - box.centre.x(), point.getY() - box.centre.y(), point.getZ() - box.centre.z());
    return Vector3(fadeDot(d, box.axes[0]), fadeDot(d, box.axes[1]), fadeDot(d, box.axes[2]));
}

float fadeAlpha(const ambrix::AXFieldObject& object) { return object.m_color[3]; }

bool fadeEventRunning() {
    const EventManager* events = FMModeLink::runningEventQueue();
    return events != nullptr && events->isNumberedEventRunning();
}

Camera* fadeFieldCamera() {
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    return fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
}

// A body without a collision object touches nothing. The shape is copied into local storage, and
// its kind tells the penetration test how to read those bytes.
bool fadeBodyTouchesSphere(const ambrix::AXCollisionBody& body, const Vector3& centre, float radius) {
    const vxgl::CCollisionObject* object = body.getObject();
    if (object == nullptr)
        return false;
    vxgl::S_COLL_SHAPE_STORAGE shape;
    object->copyShape(shape);
    vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(centre.getX(), centre.getY(), centre.getZ()), radius};
    vxgl::CollVector onSphere, onShape;
    return vxgl::getShapePenetration(onSphere, onShape, vxgl::COLL_SHAPE_SPHERE, &sphere, object->getKind(),
                                     shape.bytes, nullptr);
}

// The hit point is written only when the result is true, so the caller must not use it otherwise.
bool fadeBodyRayHit(const ambrix::AXCollisionBody& body, const Vector3& origin, const Vector3& direction,
                    Vector3& hit) {
    const vxgl::CCollisionObject* object = body.getObject();
    if (object == nullptr)
        return false;
    vxgl::S_COLL_RAY ray{vxgl::CollVector(origin.getX(), origin.getY(), origin.getZ()),
                         vxgl::CollVector(direction.getX(), direction.getY(), direction.getZ(), 0.0f)};
    vxgl::CollVector point, normal;
    if (!object->castRay(point, normal, ray, nullptr))
        return false;
    hit = Vector3(point.x(), point.y(), point.z());
    return true;
}

} // namespace

FMFadeCollisionTests defaultFadeCollisionTests() { return {&fadeBodyTouchesSphere, &fadeBodyRayHit}; }

bool fadeSphereTouchesBox(const ambrix::OrientedBox& box, const Vector3& centre, float radius) {
    const Vector3 local = fadeLocal(box, centre);
    float distance2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float h = box.halfExtents[k];
        const float v = local[k];
        // Gives how far the centre lies beyond the box on this axis, or 0 within it. With half
        // extent 2, a value of 3 gives 1 and a value of -5 gives 3.
        const float outside = v < -h ? -h - v : (v > h ? v - h : 0.0f);
        distance2 += outside * outside;
    }
    // Touching counts: a sphere of radius 1 whose centre is exactly 1 outside the box gives true.
    return distance2 <= radius * radius;
}

// Cuts the segment's range 0 to 1 down to the part inside the box, axis by axis. A segment lying
// wholly inside the box also counts as crossing it.
bool fadeSegmentCrossesBox(const ambrix::OrientedBox& box, const Vector3& from, const Vector3& to) {
    const Vector3 a = fadeLocal(box, from);
    const Vector3 b = fadeLocal(box, to);
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float h = box.halfExtents[k];
        const float d = b[k] - a[k];
        // A segment parallel to this pair of faces would divide by zero. It either lies between
        // them for its whole length or misses the box.
        if (d == 0.0f) {
            if (a[k] < -h || a[k] > h)
                return false;
            continue;
        }
        // With half extent 1 and a segment from -3 to 1 on this axis, d is 4, so it enters at 0.5
        // and leaves at 1.
        float enter = (-h - a[k]) / d;
        float leave = (h - a[k]) / d;
        // A segment running in the negative direction meets the far face first, so the two values
        // change places.
        if (enter > leave)
            std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1)
            return false;
    }
    return true;
}

bool fadeBoxContains(const ambrix::OrientedBox& box, const Vector3& point) {
    const Vector3 local = fadeLocal(box, point);
    for (int k = 0; k < 3; ++k)
        if (std::fabs(local[k]) > box.halfExtents[k])
            return false;
    return true;
}

// An object can go into both a camera list and a distance list. The lists keep plain pointers, so
// the objects must stay alive until clear is called.
void FMStageFades::addObject(ambrix::AXFieldObject* object, bool cameraFaded, int32_t distanceClass) {
    if (object == nullptr)
        return;
    if (cameraFaded)
        m_cameraLists[0].objects.push_back(object);
    // Distance class 2 -> list 0, 1 -> list 1, 0 -> list 2, 3 -> list 3; any other class fades by
    // no distance.
    constexpr int32_t kListOfClass[] = {2, 1, 0, 3};
    if (distanceClass < 0 || distanceClass > 3)
        return;
    m_distanceLists[size_t(kListOfClass[distanceClass])].objects.push_back(object);
}

void FMStageFades::clear() {
    for (ClaimedList& list : m_cameraLists)
        list.objects.clear();
    for (ClaimedList& list : m_distanceLists)
        list.objects.clear();
    railHiddenObjects.clear();
    railShownObjects.clear();
    resetCounters();
}

// A finished pass leaves the counters at or past the list ends, and without this reset the next
// pass would find nothing to claim. It must not run during a pass, or objects would be handed out
// twice.
void FMStageFades::resetCounters() {
    for (ClaimedList& list : m_cameraLists)
        list.counter.store(0, std::memory_order_relaxed);
    for (ClaimedList& list : m_distanceLists)
        list.counter.store(0, std::memory_order_relaxed);
}

// Lists 0 to 2 have their own ranges and list 3 uses the landmark range. A result of 0 means no
// distance fade, and the callers skip such a list.
float FMStageFades::getDisplayRange(int32_t list) const {
    if (list >= 0 && list < 3)
        return m_stage.dispObj[size_t(list)];
    return list == 3 ? m_stage.dispLandmark : 0.0f;
}

// Only the alpha gets a new target; the red, green and blue passed on are the object's present
// ones.
void FMStageFades::fadeTo(ambrix::AXFieldObject& object, float alpha) const {
    const Vector4& color = object.m_color;
    object.fadeColor(Vector4(color.x(), color.y(), color.z(), alpha), m_stage.cameraTransSpeed, 0);
}

void FMStageFades::setAlphaNow(ambrix::AXFieldObject& object, float alpha) {
    const Vector4& color = object.m_color;
    object.fadeColor(Vector4(color.x(), color.y(), color.z(), alpha), 0.0f, 0);
}

// Replaces the rough answer of the box test with one from the object's collision bodies. Both
// results start as false, so they stay false if a test function is not set.
void FMStageFades::testBodies(const ambrix::AXFieldObject& object, const Vector3& camera, const Vector3& player,
                              bool& inside, bool& between) const {
    inside = false;
    between = false;
    if (m_tests.touchesSphere == nullptr || m_tests.rayHit == nullptr)
        return;
    const Vector3 toPlayer(player.getX() - camera.getX(), player.getY() - camera.getY(),
                           player.getZ() - camera.getZ());
    const float distance2 = toPlayer.getX() * toPlayer.getX() + toPlayer.getY() * toPlayer.getY() +
                            toPlayer.getZ() * toPlayer.getZ();
    const float length = std::sqrt(distance2);
    // The camera can stand exactly at the player's point. The zero direction avoids a division by
    // zero, and the ray test below is then skipped.
    const Vector3 direction = length > 0.0f ? Vector3(toPlayer.getX() / length, toPlayer.getY() / length,
                                                      toPlayer.getZ() / length)
                                            : Vector3(0.0f, 0.0f, 0.0f);
    for (const ambrix::AXCollisionBody* body : object.getCollisionBodies()) {
        if (body == nullptr)
            continue;
        // The camera touching one body settles the matter, so the remaining bodies need no test.
        if (m_tests.touchesSphere(*body, camera, kCameraSphereRadius)) {
            inside = true;
            return;
        }
        Vector3 hit(0.0f, 0.0f, 0.0f);
        // After one body is found between, no more rays are cast, but the loop goes on because a
        // later body may still touch the camera.
        if (!between && length > 0.0f && m_tests.rayHit(*body, camera, direction, hit)) {
            const float dx = hit.getX() - camera.getX(), dy = hit.getY() - camera.getY(),
                        dz = hit.getZ() - camera.getZ();
            // The ray may also hit something behind the player. With the player 5 away, a hit at 6
            // compares 36 with 25 and does not count.
            if (dx * dx + dy * dy + dz * dz < distance2)
                between = true;
        }
    }
}

// A held view returns before any index is claimed, so the objects keep their present fade and
// state until the hold ends.
void FMStageFades::animateCTFD(int32_t listIndex, const FMFadeView& view) {
    if (listIndex < 0 || listIndex >= kCameraFadeLists)
        return;
    ClaimedList& list = m_cameraLists[size_t(listIndex)];
    if (list.objects.empty() || view.held || !view.hasCamera)
        return;
    const Vector3& extra = m_stage.boxSizeOffsets[size_t(listIndex)];
    for (;;) {
        // Each caller gets an index of its own, so several threads can share one list without
        // handling an object twice. The first index past the end stops that caller.
        const int32_t index = list.counter.fetch_add(1, std::memory_order_relaxed);
        if (index < 0 || size_t(index) >= list.objects.size())
            return;
        ambrix::AXFieldObject* object = list.objects[size_t(index)];
        if (object == nullptr || object->getFadeState() == kRailHidden)
            continue;
        ambrix::OrientedBox box = object->getFadeBounds();
        // The stage's offset can be negative and shrink the box; the lower limit keeps every half
        // extent from becoming too small or negative.
        for (int k = 0; k < 3; ++k)
            box.halfExtents[k] = std::max(box.halfExtents[k] + extra[k], kMinHalfExtent);
        bool inside = fadeSphereTouchesBox(box, view.camera, kCameraSphereRadius);
        bool between = !inside && fadeSegmentCrossesBox(box, view.player, view.camera);
        // The box alone decides for objects it rules out and for those without collision bodies.
        // Only the others pay for the costlier body tests.
        if ((!inside && !between) || object->getCollisionBodies().empty()) {
            // An object around the player never hides him.
            if (between && fadeBoxContains(box, view.player))
                between = false;
        } else {
            testBodies(*object, view.camera, view.player, inside, between);
        }
        const float alpha = fadeAlpha(*object);
        // The state changes as soon as a fade starts, so the same fade is not started again on the
        // next pass. The alpha checks make a fade wait until there is something to change: an
        // object still at alpha 1 is not faded back to 1.
        switch (object->getFadeState()) {
        case kInside:
            if (between) {
                fadeTo(*object, kHalfAlpha);
                object->setFadeState(kHalf);
            } else if (!inside && alpha < 1.0f) {
                fadeTo(*object, 1.0f);
                object->setFadeState(kShown);
            }
            break;
        case kShown:
            if (between) {
                fadeTo(*object, kHalfAlpha);
                object->setFadeState(kHalf);
            } else if (inside && alpha > 0.0f) {
                fadeTo(*object, 0.0f);
                object->setFadeState(kInside);
            }
            break;
        // Here the camera being inside comes before the object being in between, so a half-faded
        // object goes on to vanish when the camera moves into it.
        case kHalf:
            if (inside) {
                if (alpha > 0.0f) {
                    fadeTo(*object, 0.0f);
                    object->setFadeState(kInside);
                }
            } else if (!between && alpha < 1.0f) {
                fadeTo(*object, 1.0f);
                object->setFadeState(kShown);
            }
            break;
        // Objects hidden by distance are left alone; animateFTFD brings them back.
        default:
            break;
        }
    }
}

// Works only on objects that are shown or far, so an object the camera fade has taken is left to
// that fade until it is shown again.
void FMStageFades::animateFTFD(int32_t listIndex, const Vector3& camera, bool hasCamera) {
    if (listIndex < 0 || listIndex >= kDistanceFadeLists)
        return;
    ClaimedList& list = m_distanceLists[size_t(listIndex)];
    const float range = getDisplayRange(listIndex);
    if (list.objects.empty() || !hasCamera || range <= 0.0f)
        return;
    // The way back needs a smaller distance than the way out, which stops flicker at the border.
    // With a range of 100 and a margin of 10, an object goes beyond 100 and returns at 90 or
    // nearer.
    const float nearRange = std::max(range - kReturnMargin, 0.0f);
    const float far2 = range * range;
    const float near2 = nearRange * nearRange;
    for (;;) {
        const int32_t index = list.counter.fetch_add(1, std::memory_order_relaxed);
        if (index < 0 || size_t(index) >= list.objects.size())
            return;
        ambrix::AXFieldObject* object = list.objects[size_t(index)];
        if (object == nullptr || object->getFadeState() == kRailHidden)
            continue;
        Vector4 position(0.0f, 0.0f, 0.0f, 0.0f);
        ambrix::getLayerWorldPosition(object->getLayers(), &position, object, 0);
        const float dx = position.x() - camera.getX();
        const float dz = position.z() - camera.getZ();
        // Only the ground distance counts, so a camera high above an object does not make it far.
        const float h2 = dx * dx + dz * dz;
        const float alpha = fadeAlpha(*object);
        if (object->getFadeState() == kShown && h2 > far2 && alpha > 0.0f) {
            fadeTo(*object, 0.0f);
            object->setFadeState(kFar);
        } else if (object->getFadeState() == kFar && h2 <= near2 && alpha < 1.0f) {
            fadeTo(*object, 1.0f);
            object->setFadeState(kShown);
        }
    }
}

// The argument is left untouched when there is no field camera, so the result has to be checked
// first.
bool FMStageFades::currentCamera(Vector3& camera) {
    const Camera* fieldCamera = fadeFieldCamera();
    if (fieldCamera == nullptr)
        return false;
    camera = fieldCamera->getEyePosition();
    return true;
}

FMFadeView FMStageFades::currentView() {
    FMFadeView view;
    view.hasCamera = currentCamera(view.camera);
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr)
        view.player = player->getJointPosition(kFadePlayerJoint);
    // The view is held during a numbered event, a camera shot, a move of the helper's eye, target
    // or distance, or a change of the field contrast. One of these is enough to pause the camera
    // fade.
    bool held = fadeEventRunning();
    if (const FMCameraHelper* helper = FMGlobal::getCameraHelper())
        held = held || helper->getShotKind() != -1 || helper->getEyeMover().isMoving() ||
               helper->getTargetMover().isMoving() || helper->getDistanceMover().isMoving();
    held = held || isFieldContrastInTransition();
    view.held = held;
    return view;
}

// Undoes only what the camera fade did. Objects hidden by distance or by the rail view keep their
// state and stay hidden.
void FMStageFades::resetCameraFade() {
    for (ClaimedList& list : m_cameraLists)
        for (ambrix::AXFieldObject* object : list.objects)
            if (object != nullptr && (object->getFadeState() == kInside || object->getFadeState() == kHalf)) {
                setAlphaNow(*object, 1.0f);
                object->setFadeState(kShown);
            }
}

// Hides everything beyond its list's range at once, without a visible fade. It brings nothing
// back: objects within range are untouched, and animateFTFD shows them again later.
void FMStageFades::applyDistanceFade(const Vector3& camera) {
    for (int32_t i = 0; i < kDistanceFadeLists; ++i) {
        const float range = getDisplayRange(i);
        if (range <= 0.0f)
            continue;
        for (ambrix::AXFieldObject* object : m_distanceLists[size_t(i)].objects) {
            if (object == nullptr)
                continue;
            Vector4 position(0.0f, 0.0f, 0.0f, 0.0f);
            ambrix::getLayerWorldPosition(object->getLayers(), &position, object, 0);
            const float dx = position.x() - camera.getX();
            const float dz = position.z() - camera.getZ();
            if (dx * dx + dz * dz > range * range) {
                setAlphaNow(*object, 0.0f);
                object->setFadeState(kFar);
            }
        }
    }
}

void FMStageFades::enterRailView(bool force) {
    // An event, whether seen in the queue or by the front state, blocks the switch unless it is
    // forced. The camera conditions below hold for a forced call too.
    if (!force) {
        if (fadeEventRunning() || FMFrontState::getId() == kFadeEventStateId)
            return;
    }
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    if (fieldCamera == nullptr || fieldCamera->getCamera() == nullptr)
        return;
    CameraCFieldMap* controller = fieldCamera->getFieldMapController();
    // The switch happens only while the field-map controller has no camera data.
    if (controller == nullptr || controller->hasCameraData())
        return;
    for (ambrix::AXFieldObject* object : railHiddenObjects)
        if (object != nullptr && object->getFadeState() != kRailHidden) {
            setAlphaNow(*object, 0.0f);
            object->setFadeState(kRailHidden);
        }
    // These objects are the reverse set: they carry kRailHidden outside the rail view and appear
    // only in it. The state check leaves those already shown alone.
    for (ambrix::AXFieldObject* object : railShownObjects)
        if (object != nullptr && object->getFadeState() == kRailHidden) {
            setAlphaNow(*object, 1.0f);
            object->setFadeState(kShown);
        }
}

// Mirrors enterRailView by swapping the two sets back, but asks for no camera and no event state.
// Calling it twice changes nothing the second time, as the states already match.
void FMStageFades::leaveRailView() {
    for (ambrix::AXFieldObject* object : railHiddenObjects)
        if (object != nullptr && object->getFadeState() == kRailHidden) {
            setAlphaNow(*object, 1.0f);
            object->setFadeState(kShown);
        }
    for (ambrix::AXFieldObject* object : railShownObjects)
        if (object != nullptr && object->getFadeState() != kRailHidden) {
            setAlphaNow(*object, 0.0f);
            object->setFadeState(kRailHidden);
        }
}

// Shows the objects of the normal view and hides those of the rail view by alpha alone. The fade
// states stay as they were, so the animated fades still pass over objects marked kRailHidden.
void FMStageFades::showRailHiddenObjects() {
    for (ambrix::AXFieldObject* object : railHiddenObjects)
        if (object != nullptr)
            setAlphaNow(*object, 1.0f);
    for (ambrix::AXFieldObject* object : railShownObjects)
        if (object != nullptr)
            setAlphaNow(*object, 0.0f);
}

// The opposite picture to showRailHiddenObjects, again without touching the states, so
// enterRailView and leaveRailView go on judging by the states set before.
void FMStageFades::showRailShownObjects() {
    for (ambrix::AXFieldObject* object : railHiddenObjects)
        if (object != nullptr)
            setAlphaNow(*object, 0.0f);
    for (ambrix::AXFieldObject* object : railShownObjects)
        if (object != nullptr)
            setAlphaNow(*object, 1.0f);
}
