// The making count of the craft screen: a value from 1 to the craftable maximum chosen with up and
// down, shown as two digits with arrows, on the count panes of the recipe window's layout (which
// it does not own). Up raises the value.
#pragma once

#include <cstdint>

class PadConNoStrID;
namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class CraftCountWindow {
public:
    explicit CraftCountWindow(ambrix::AXLayout* layout);
    ~CraftCountWindow();
    CraftCountWindow(const CraftCountWindow&) = delete;
    CraftCountWindow& operator=(const CraftCountWindow&) = delete;

    // The value back to 1 within 1..maximum; the maximum shown; arrows for a value of 1.
    void setup(int32_t maximum);
    void open();
    void close(uint8_t result);
    bool isAnimating() const;
    uint8_t getCloseResult() const { return isAnimating() ? 0 : m_closeResult; }
    bool isOpen() const { return m_open; }
    void resetResult() { m_padResult = -1; }
    // The pad step: -1 nothing, 0 decide, 1 cancel, 2 moved.
    void update(float dt);
    int32_t getResult() const { return m_padResult; }
    int32_t getValue() const;
    int32_t getMaximum() const { return m_maximum; }
    // Runs every frame: after a move the digits and arrows follow the value.
    void displayStep();
    // Ones and tens digits of n; both stay shown.
    void setDigits(int32_t n);

    PadConNoStrID* getController() const { return m_pad; }

private:
    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_maximumText = nullptr;
    vxgl::scl::CPaneBase* m_ones = nullptr;
    vxgl::scl::CPaneBase* m_tens = nullptr;
    vxgl::scl::CPaneBase* m_up = nullptr;
    vxgl::scl::CPaneBase* m_down = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowUp = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowDown = nullptr;
    vxgl::scl::CAnimatorBase* m_tensUp = nullptr;
    vxgl::scl::CAnimatorBase* m_tensDown = nullptr;
    PadConNoStrID* m_pad = nullptr;
    int32_t m_padResult = -1;
    int32_t m_maximum = 0;
    bool m_open = false;
    uint8_t m_closeResult = 0;
};
