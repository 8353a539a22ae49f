// A gimmick's character object: a field object character of the record's model (a model with
// collision) that the character core makes and releases, turned by the gimmick's rotation and the
// record's object rotation, hidden with its collision when the gimmick hides, and busy from a
// wand hit until the swing that made it has ended.
#pragma once

#include <cstdint>

#include "field/gimmick/FMIGimmickObject.h"
#include "vxgl/math/Vector.h"

class FMGimmickBase;

class FMGimmickObjectChara final : public FMIGimmickObject {
public:
    // Object rotations whose every component lies within this are treated as none.
    static constexpr float kNoRotation = 0.0011920929f;
    // A release waits for a model still loading, in 1 ms steps, at most this long.
    static constexpr int32_t kLoadWaitMilliseconds = 3000;

    FMGimmickObjectChara(FMGimmickBase& gimmick, int32_t variant);
    ~FMGimmickObjectChara() override;

    void create() override;
    void release() override;
    void rebuild(int variant) override;
    void update(float dt) override;
    void fadeOut() override;
    void setRotationY(float radians) override;
    void setObjectRotation(const Vector3& radians) override;
    void setPosition(const Vector3& position) override;
    void setObjectScale(const Vector3& scale) override;
    void setVisible(bool visible) override;
    void setBusy(bool busy) override { m_isBusy = busy; }
    bool isBusy() const override { return m_isBusy; }
    FMICharacter* getCharacter() const override { return m_character; }

    // The Euler angles (radians) a character takes for a gimmick turned by yaw with the object
    // rotation: (0, yaw, 0) when the object rotation is none, else the object rotation turned
    // about the vertical axis by yaw.
    static Vector3 combinedRotation(float yaw, const Vector3& objectRotation);

private:
    void applyRotation();

    FMICharacter* m_character = nullptr;
    FMGimmickBase& m_gimmick;
    float m_rotationY;
    Vector3 m_objectRotation;
    int32_t m_createVariant;
    bool m_isBusy = false;
};
