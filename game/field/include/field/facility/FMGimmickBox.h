// An invisible wall: a collision box or cylinder in the stage's collision scene that follows the
// gimmick's place, size, turn and active flag. Parameter 0 picks the collision group.
#pragma once

#include <cstdint>

#include "field/gimmick/FMGimmickBase.h"

namespace ambrix {
class AXCollisionBody;
}

class FMGimmickBox final : public FMGimmickBase {
public:
    // The shape a wall's body takes: its group, and a cylinder (radius, height) or a box (half
    // extents).
    struct Shape {
        uint64_t group = 8;
        bool cylinder = false;
        float radius = 0.0f;
        float height = 0.0f;
        Vector3 halfExtents{0.0f};
    };
    static constexpr uint64_t kBodyMask = 263;
    static Shape shapeOf(int32_t groupParameter, int32_t formTag, const Vector3& size);

    FMGimmickBox(int32_t index, int32_t state, FMGimmickProperty* record);
    ~FMGimmickBox() override;

    void setActive(bool active, bool force) override;
    void finalize() override;
    void setPosition(const Vector3& p, bool flag) override;
    void setRotationY(float radians) override;
    void setSize(const Vector3& size) override;
    void restoreState() override;

    ambrix::AXCollisionBody* getCollisionBody() const { return m_collisionBody; }

private:
    void createBody();
    void removeBody();
    void enableBody(bool on);
    Vector3 bodyRotation(float yaw) const;

    ambrix::AXCollisionBody* m_collisionBody = nullptr;
};
