// Field path trackers: the base and the NPC walker.
#include "field/movement/TrackingBase.h"

#include <cmath>

#include "ambrix/field/FieldPathMap.h"
#include "field/character/FMICharacter.h"
#include "field/movement/TrackingNormal.h"
#include "vxgl/path/PathTracker.h"

namespace {

// Walks a character along a route on the field's path map. setDestination requests a route from
// the character's position and starts it; TrackingNormal::update then moves along it by speed
// times dt, hands back the new position and turns the character the way it went. The base update
// moves nothing. Each turn is given this many seconds.
constexpr float kTurnSeconds = 0.2f;

// The yaw that faces from one position toward another (0 when they coincide).
float yawToward(const Vector3& from, const Vector3& to) {
    const float dx = to.getX() - from.getX();
    const float dz = to.getZ() - from.getZ();
    // Yaw is measured from +z toward +x: a move along +z gives 0, one along +x about 1.57. update
    // relies on the same convention when it uses sin for x and cos for z.
    return dx == 0.0f && dz == 0.0f ? 0.0f : std::atan2(dx, dz);
}

} // namespace

TrackingBase::TrackingBase(ambrix::FieldPathMap* map, FMICharacter* character, bool obstacleAware)
    : m_pathTracker(map), m_character(character), m_obstacleAware(obstacleAware) {}

bool TrackingBase::update(float, Vector3&, bool&) {
    return false;
}

bool TrackingBase::restart() {
    return m_pathTracker.start(m_obstacleAware, false);
}

bool TrackingBase::setDestination(const Vector3& destination) {
    const Vector3 from = m_character != nullptr ? m_character->getPosition() : Vector3();
    const bool accepted = m_pathTracker.findPath(from, 0, destination, 0, false);
    // Set even when the path was refused; update follows a path only if it is smoothed.
    m_pathTracker.setSmoothing(kLookAhead);
    return accepted && m_pathTracker.start(m_obstacleAware, false);
}

bool TrackingBase::isTracking() const {
    return m_pathTracker.hasPath() && m_pathTracker.isActive();
}

bool TrackingBase::isReady() const { return m_pathTracker.isFinished(); }

bool TrackingNormal::update(float dt, Vector3& position, bool& outFlag) {
    if (m_character == nullptr)
        return false;
    const Vector3 here = m_character->getPosition();
    // step starts from this value and moves it on, which is why here is kept apart for working out
    // the facing.
    position = here;
    // At speed 6 and a dt of 0.5 the character may cover 3 units in this call.
    const float distance = m_character->getMoveSpeed() * dt;
    if (isTracking() && m_pathTracker.isSmoothed()) {
        // A character without a model has no extent to take the radius from: it keeps the one set.
        if (m_character->getModel() != nullptr)
            m_pathTracker.setRadius(m_character->getPathRadius());
        m_status = m_pathTracker.step(position, distance);
        const Vector3& rotation = m_character->getRotation();
        const Vector3 facing(rotation.getX(), yawToward(here, position), rotation.getZ());
        if (m_status == vxgl::PATH_STEP_MOVING || m_status == vxgl::PATH_STEP_ARRIVED)
            m_character->moveRotation(facing, kTurnSeconds);
        // Both outcomes end the walk with false, and outFlag tells them apart: true for an invalid
        // path, false for arrival. It is not written on the other ways out.
        if (m_status == vxgl::PATH_STEP_ARRIVED || m_status == vxgl::PATH_STEP_INVALID) {
            outFlag = m_status == vxgl::PATH_STEP_INVALID;
            return false;
        }
        return true;
    }
    // No started path: straight ahead along the character's facing.
    const float yaw = m_character->getRotation().getY();
    // The result is false although position has moved, so false does not mean that the character
    // stays where it is.
    position =
        Vector3(here.getX() + std::sin(yaw) * distance, here.getY(), here.getZ() + std::cos(yaw) * distance);
    return false;
}
