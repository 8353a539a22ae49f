// A scripted object on a field map: a field character with a model and a static collision shape
// (a box, or a cylinder when its base record has no depth) made from its scale once the model is
// loaded, an event brain that only holds its rotation and scale, and no physics, ground following
// or brain-driven movement. Gimmicks and the character core make it.
#pragma once

#include <cstdint>
#include <memory>

#include "field/character/FMICharacter.h"

class FMObject : public FMICharacter {
public:
    // The collision group of object shapes.
    static constexpr uint64_t kObjectBodyGroup = 256;
    // Components within this of zero count as zero.
    static constexpr float kObjectEpsilon = 0.0011920929f;

    // x and y are not used.
    FMObject(int32_t charaId, int32_t x, int32_t y);
    ~FMObject() override;

    bool preUpdate(float dt) override;
    bool update(float dt, bool* fellOut) override;
    bool postUpdate(float dt) override;
    void onModelLoaded() override;
    // A rotation of (about) zero is dropped; the stored one turns the model and the shape.
    void setRotation(const Vector3& rotation) override;
    void setRotationY(float radians) override;
    // The shape is made with the model, not here.
    void createCollision(float radiusScale, float heightScale) override {}
    void unloadModelResources() override;
    void reloadModelResources() override;

    // (1, 1, 1) exactly drops the stored scale.
    void setObjectScale(const Vector3& scale);
    const Vector3* getObjectScale() const { return m_objectScale.get(); }
    const Vector3* getObjectRotation() const { return m_objectRotation.get(); }

    // The shape from the model's base record at this scale.
    void createObjectCollision(const Vector3& scale);
    // The shape from a radius, height and depth: a box of half extents (R sx, H sy, D sz) when the
    // depth is positive, else a cylinder of height H sy and radius R (sx + sz) / 2; either stands
    // on the model's position. No radius: no collision and no ground following.
    void createObjectCollisionWith(float radius, float height, float depth, const Vector3& scale);

private:
    void applyObjectRotation();

    std::unique_ptr<Vector3> m_objectScale;
    std::unique_ptr<Vector3> m_objectRotation;
};
