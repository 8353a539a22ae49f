// The battle camera: its controller step (reset in animate, stepped in update) and its field of
// view (radians).
#pragma once

#include <cstdint>

// Stores the battle camera's settings and records its controller calls. A reset only raises a
// count and a step only keeps its time, so neither changes the controller type or the field of
// view.
class BtlCharaMgr;

class BtlCamera {
public:
    explicit BtlCamera(BtlCharaMgr* charaMgr) : m_charaMgr(charaMgr) {}
    virtual ~BtlCamera() = default;
    BtlCamera(const BtlCamera&) = delete;
    BtlCamera& operator=(const BtlCamera&) = delete;

    virtual void resetController() { ++m_resetCount; }
    // Replaces the previous step; times are not summed.
    virtual void updateController(float dt) { m_lastStep = dt; }
    void setControllerType(int32_t kind) { m_controllerType = kind; }
    int32_t getControllerType() const { return m_controllerType; }
    void setFieldOfView(float radians) { m_fieldOfView = radians; }
    float getFieldOfView() const { return m_fieldOfView; }
    float getLastStep() const { return m_lastStep; }
    int32_t getResetCount() const { return m_resetCount; }
    BtlCharaMgr* getCharaMgr() const { return m_charaMgr; }

private:
    // Not owned: the destructor leaves it alone.
    BtlCharaMgr* m_charaMgr;
    // Stays -1 until a type is set.
    int32_t m_controllerType = -1;
    float m_fieldOfView = 0.0f;
    float m_lastStep = 0.0f;
    int32_t m_resetCount = 0;
};
