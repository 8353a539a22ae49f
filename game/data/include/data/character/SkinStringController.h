// What a skin-string chain needs of its owner, the event character's skin-string controller:
// the character's current model object, whose bone matrices the chain reads and rewrites, and
// the wind that blows on the character. The controller registers with the skin-string table
// while it lives, so that reloading the table rebuilds its chains.
#pragma once

#include "vxgl/math/Vector.h"

namespace vxgl {
class CModelObject;
}

class SkinStringController {
public:
    // Registers with the skin-string table when the table exists.
    SkinStringController();
    // Unregisters from the table when it exists. The chains must be gone before the model is.
    virtual ~SkinStringController();
    SkinStringController(const SkinStringController&) = delete;
    SkinStringController& operator=(const SkinStringController&) = delete;

    // The character's current model object; null while it has none.
    virtual vxgl::CModelObject* getModelObject() = 0;
    // Drops the chains and builds them again from the table (the table calls it after loading).
    virtual void rebuildChains() = 0;
    // Puts every chain back at rest on the model's bones (a swing controller is about to be
    // attached to the model object). Nothing for an owner that keeps no chains.
    virtual void resetStrings() {}

    const Vector3& getWind() const { return m_wind; }
    void setWind(const Vector3& wind) { m_wind = wind; }

private:
    Vector3 m_wind{0.0f, 0.0f, 0.0f};
};
