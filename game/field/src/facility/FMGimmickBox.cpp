// The invisible wall gimmick.
#include "field/facility/FMGimmickBox.h"

#include "ambrix/field/AXCollisionScene.h"
#include "field/mode/FMGlobal.h"
#include "field/world/FMStage.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "vxgl/math/Quaternion.h"

namespace {

// Gives a gimmick an unseen collision body, a box or an upright cylinder, and keeps it in step
// with the gimmick. restoreState() creates the body; later changes to position, yaw, size and
// active state are passed to the base class first and then to the body. The body belongs to the
// stage's collision scene, so creating and removing it both need that scene.
constexpr int32_t kWallFormCylinder = 1;
constexpr float kWallDegToRad = 0.017453292f;

ambrix::AXCollisionScene* wallScene() {
    const FMStage* stage = FMGlobal::getStage();
    return stage != nullptr ? stage->getCollisionScene() : nullptr;
}

} // namespace

// Group parameter 1 gives collision group 4, 2 gives 128 and anything else 8. A size of (200, 300,
// 100) becomes a box with half extents (100, 150, 50), or a cylinder of height 300 and radius 100,
// where the z size is ignored.
FMGimmickBox::Shape FMGimmickBox::shapeOf(int32_t groupParameter, int32_t formTag, const Vector3& size) {
    Shape shape;
    shape.group = groupParameter == 1 ? 4 : groupParameter == 2 ? 128 : 8;
    if (formTag == kWallFormCylinder) {
        shape.cylinder = true;
        shape.height = size.getY();
        shape.radius = size.getX() * 0.5f;
    } else {
        shape.halfExtents = size * 0.5f;
    }
    return shape;
}

FMGimmickBox::FMGimmickBox(int32_t index, int32_t state, FMGimmickProperty* record)
    : FMGimmickBase(index, state, record) {}

FMGimmickBox::~FMGimmickBox() { removeBody(); }

// The tilt comes from the record in degrees, while the yaw is already in radians.
Vector3 FMGimmickBox::bodyRotation(float yaw) const {
    const float rotX = m_data != nullptr ? m_data->rotX * kWallDegToRad : 0.0f;
    return Vector3(rotX, yaw, 0.0f);
}

void FMGimmickBox::createBody() {
    ambrix::AXCollisionScene* scene = wallScene();
    // An existing body is kept, so a repeated call cannot put a second one in the scene.
    if (scene == nullptr || m_collisionBody != nullptr)
        return;
    const int32_t* values = getParameters();
    // Missing parameters count as 0 and a missing record as form -1, which yields a box in group
    // 8.
    const Shape shape = shapeOf(values != nullptr ? values[0] : 0, m_data != nullptr ? m_data->formTag : -1, m_size);
    const Vector3 rotation = bodyRotation(m_rotationY);
    m_collisionBody = shape.cylinder
                          ? scene->createCylinderBody(m_position, rotation, shape.height, shape.radius, shape.group)
                          : scene->createBoxBody(m_position, rotation, shape.halfExtents, shape.group);
    if (m_collisionBody != nullptr)
        m_collisionBody->setMask(kBodyMask);
}

void FMGimmickBox::removeBody() {
    ambrix::AXCollisionScene* scene = wallScene();
    if (m_collisionBody == nullptr || scene == nullptr)
        return;
    scene->removeObject(m_collisionBody);
    // Cleared so that the destructor, running after finalize(), does not remove the body twice.
    m_collisionBody = nullptr;
}

void FMGimmickBox::enableBody(bool on) {
    if (m_collisionBody == nullptr)
        return;
    if (on)
        m_collisionBody->enable();
    else
        m_collisionBody->disable();
}

void FMGimmickBox::restoreState() {
    FMGimmickBase::restoreState();
    if (m_collisionBody == nullptr)
        createBody();
    // A body may be new or left from before, so its state is set from the restored gimmick either
    // way.
    enableBody(isActive());
}

void FMGimmickBox::setActive(bool active, bool force) {
    if (isDisappearing())
        return;
    FMGimmickBase::setActive(active, force);
    // Asks the base class for the resulting state rather than trusting the argument.
    enableBody(isActive());
}

void FMGimmickBox::setPosition(const Vector3& p, bool flag) {
    FMGimmickBase::setPosition(p, flag);
    if (m_collisionBody != nullptr)
        m_collisionBody->setPosition(p);
}

void FMGimmickBox::setRotationY(float radians) {
    FMGimmickBase::setRotationY(radians);
    if (m_collisionBody != nullptr) {
        Quaternion rotation;
        // The record's tilt is added again, because setting the yaw alone would stand a tilted
        // wall upright.
        Quaternion::setEulerAngles(&rotation, bodyRotation(radians));
        m_collisionBody->setRotation(rotation);
    }
}

void FMGimmickBox::setSize(const Vector3& size) {
    FMGimmickBase::setSize(size);
    // The size is fixed when a body is created, so a new size means a new body, which then needs
    // its enabled state set again.
    if (m_collisionBody != nullptr && wallScene() != nullptr) {
        removeBody();
        createBody();
        enableBody(isActive());
    }
}

void FMGimmickBox::finalize() {
    FMGimmickBase::finalize();
    removeBody();
}
