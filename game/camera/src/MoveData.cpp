// Shared operations of event movers.
#include "camera/MoveData.h"

#include <cmath>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/memory/AllocCategory.h"

namespace {

// Below this on both horizontal axes a movement has no direction to face.
constexpr float kFacingDeadZone = 0.01f;
constexpr float kHundredth = 0.01f;

float yawOf(const Vector3& horizontal) {
    float yaw = std::acos(Vector3::dotClamped(horizontal, Vector3(0.0f, 0.0f, 1.0f)));
    return horizontal.getX() < 0.0f ? -yaw : yaw;
}

// The User heap when it is operator new's heap; null otherwise.
vxgl::IMemoryAllocator* moverHeap() {
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    return user != nullptr && user == getDefaultHeap() ? user : nullptr;
}

} // namespace

void* MoveData::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (vxgl::IMemoryAllocator* heap = moverHeap())
        if (void* block = heap->allocate(size, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT}))
            return block;
    return ::operator new(size, std::nothrow);
}

void* MoveData::operator new(std::size_t size) {
    if (vxgl::IMemoryAllocator* heap = moverHeap())
        if (void* block = heap->allocate(size, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT}))
            return block;
    return ::operator new(size);
}

// A block inside the default heap goes back to it (the global delete would do the same in the
// game; programs on the host's allocator never made one there).
void MoveData::operator delete(void* pointer) noexcept {
    if (pointer != nullptr && isInDefaultHeap(pointer)) {
        if (vxgl::IMemoryAllocator* heap = getDefaultHeap())
            heap->free(pointer);
        return;
    }
    ::operator delete(pointer);
}

void MoveData::update(float dt) {
    if (m_remainingTime <= 0.0f) {
        m_isMoving = false;
        m_isNearEndPending = false;
    }
    if (!m_isMoving)
        return;
    m_remainingTime -= dt;
    move(dt);
    if (m_facingMode != 0) {
        if (Vector3::dot(m_previousPosition, m_previousPosition) != 0.0f) {
            Vector3 rotation = m_facing;
            computeFacing(m_position - m_previousPosition, rotation);
        }
        m_previousPosition = m_position;
    }
    if (m_isNearEndPending && m_nearEndThreshold >= m_remainingTime)
        m_isNearEndPending = false;
    if (m_remainingTime <= 0.0f && landsOnTarget()) {
        m_position = m_target;
        m_remainingTime = 0.0f;
    }
}

bool MoveData::getFacing(Vector3& rotation) const {
    rotation = m_facing;
    return m_isFacingValid;
}

void MoveData::computeFacing(const Vector3& d, Vector3& r) {
    if (std::fabs(d.getX()) < kFacingDeadZone && std::fabs(d.getZ()) < kFacingDeadZone) {
        m_isFacingValid = false;
        return;
    }
    m_isFacingValid = true;
    Vector3 horizontal(d.getX(), 0.0f, d.getZ());
    if (m_facingMode == kMoveFacingYaw) {
        horizontal.normalize();
        r = Vector3(0.0f, yawOf(horizontal), 0.0f);
    } else if (m_facingMode == kMoveFacingYawPitch) {
        float yaw = 0.0f;
        float pitch = 0.0f;
        if (d.length() != 0.0f && horizontal.length() != 0.0f) {
            horizontal.normalize();
            yaw = yawOf(horizontal);
            Vector3 full = d;
            full.normalize();
            pitch = std::acos(Vector3::dotClamped(full, horizontal));
            if (d.getY() > 0.0f)
                pitch = -pitch;
        }
        r = Vector3(pitch, yaw, 0.0f);
    }
    m_facing = r;
}

float MoveData::getSpeedTo(const Vector3& position, bool whole) const {
    // A mover with no time left has no speed to give (rather than an infinite one).
    if (m_remainingTime <= 0.0f)
        return 0.0f;
    float speed = (m_target - position).length() * kHundredth / m_remainingTime;
    return whole ? speed : speed / 2.0f;
}

// Beyond this many radians an angle is reduced by a remainder instead of whole-turn steps.
constexpr float kLargeAngle = 64.0f * kTwoPi;

void wrapAngle(float& angle) {
    // An angle many turns away (event arguments and accumulated speeds are not bounded) is brought
    // near the range in one step: whole-turn steps would take that many iterations, and past the
    // float's precision a step no longer changes the angle and they would never end.
    if (!std::isfinite(angle)) {
        angle = 0.0f;
        return;
    }
    if (std::fabs(angle) > kLargeAngle)
        angle = std::remainder(angle, kTwoPi);
    while (angle < -kPi)
        angle += kTwoPi;
    while (angle > kPi)
        angle -= kTwoPi;
}
