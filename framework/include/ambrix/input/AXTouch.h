// The framework's touch input. The input layer asks it first for every button query; the only
// implementation, AXTouchDummy, reports nothing, so the answers come from keyboard and pad.
#pragma once

namespace ambrix {

class AXTouch {
public:
    virtual ~AXTouch() = default;
    virtual void initialize() = 0;
    virtual void terminate() = 0;
    virtual void update() = 0;
    virtual bool isPressed(int button) = 0;
    virtual bool isHeld(int button) = 0;
    virtual bool query(int value) = 0;
};

class AXTouchDummy final : public AXTouch {
public:
    void initialize() override {}
    void terminate() override {}
    void update() override {}
    bool isPressed(int) override { return false; }
    bool isHeld(int) override { return false; }
    bool query(int) override { return false; }
};

} // namespace ambrix
