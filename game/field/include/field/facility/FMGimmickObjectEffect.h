// A gimmick's effect object: the visual effect group the gimmick's record names, played as a set at
// the gimmick's place, turned by the gimmick's rotation and the record's object rotation and
// scaled by the record's object scale. A map effect gimmick with a positive first parameter
// plays its effect in the alternate form. Hidden, the effects are let run out; shown again, the
// group plays anew unless it still plays.
#pragma once

#include <memory>

#include "field/effect/FMVisualEffectSet.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "vxgl/math/Vector.h"

class FMGimmickBase;

class FMGimmickObjectEffect final : public FMIGimmickObject {
public:
    // The gimmick type of map effects.
    static constexpr int32_t kMapEffectType = 28;

    FMGimmickObjectEffect(FMGimmickBase& gimmick, float effectScale);
    ~FMGimmickObjectEffect() override;

    void create() override;
    void release() override;
    void rebuild(int variant) override;
    void fadeOut() override;
    void setVisible(bool visible) override;
    void setRotationY(float radians) override;
    void setObjectRotation(const Vector3& radians) override;
    void setPosition(const Vector3& position) override;
    void setObjectScale(const Vector3& scale) override;
    void setEffectScale(float scale) override { m_effectScale = scale; }
    bool isAlternate() const override { return m_isAlternate; }
    void getEffectNodePosition(Vector3& out, int node) const override;
    void getEffectNodeDirection(Vector3& out, int node) const override;
    void onDisappear() override;

    const FMVisualEffectSet& getEffectSet() const { return *m_effectSet; }

private:
    void applyRotation();

    FMGimmickBase& m_gimmick;
    std::unique_ptr<FMVisualEffectSet> m_effectSet;
    float m_effectScale;
    float m_rotationY;
    Vector3 m_objectRotation{0.0f};
    bool m_isAlternate = false;
};
