// What every cloth and hair object of a cloth set shares, as far as the set's broadcasts reach it:
// its state flags (reset requests, root rebase, the object's own limits), the time of a timed
// reset, the external force, the two value pairs and the element value pair, and its frame step. The
// simulation of each object class (cloth, ponytail, Verlet, skinned, Cloth2) grows behind step
// with the cloth library; until then a step counts and remembers its time so callers can see
// what they drove.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CClothBaseObject : public CResource {
public:
    // State flags.
    static constexpr uint32_t kResetPending = 0x001;
    static constexpr uint32_t kOwnTeleportLimits = 0x004;
    static constexpr uint32_t kOwnInertiaLimits = 0x008;
    static constexpr uint32_t kRebaseRoot = 0x040;
    static constexpr uint32_t kResetWithPreroll = 0x200;

    CClothBaseObject() { addRef(); }
    void destroySelf() override { delete this; }

    uint32_t getStateFlags() const { return m_stateFlags; }
    void setStateFlags(uint32_t bits, bool on) {
        m_stateFlags = on ? (m_stateFlags | bits) : (m_stateFlags & ~bits);
    }
    // A requested reset is consumed by the next step.
    void requestReset() { m_stateFlags |= kResetPending; }
    void requestTimedReset(uint32_t bit, float time) {
        m_stateFlags |= bit;
        m_resetTime = time;
    }
    float getResetTime() const { return m_resetTime; }
    void setExternalForce(const Vector4& force) { m_externalForce = force; }
    const Vector4& getExternalForce() const { return m_externalForce; }
    void setPairA(float a, float b) { m_pairA[0] = a, m_pairA[1] = b; }
    void setPairB(float a, float b) { m_pairB[0] = a, m_pairB[1] = b; }
    const float* getPairA() const { return m_pairA; }
    const float* getPairB() const { return m_pairB; }
    void setElementPair(float a, float b) { m_elementPair[0] = a, m_elementPair[1] = b; }
    const float* getElementPair() const { return m_elementPair; }

    // One frame step of dt seconds; clears the reset requests it served.
    void step(float dt);
    uint32_t getStepCount() const { return m_stepCount; }
    float getLastStepTime() const { return m_lastStepTime; }
    // Reset requests the last step served.
    uint32_t getLastServedResets() const { return m_lastServedResets; }

private:
    uint32_t m_stateFlags = 0;
    float m_resetTime = 0.0f;
    Vector4 m_externalForce{0.0f, 0.0f, 0.0f, 0.0f};
    float m_pairA[2] = {};
    float m_pairB[2] = {};
    float m_elementPair[2] = {};
    uint32_t m_stepCount = 0;
    float m_lastStepTime = 0.0f;
    uint32_t m_lastServedResets = 0;
};

} // namespace vxgl
