// Gimmicks with two states that run hooks on entering and during each state (class kind 23), and
// the delivery gimmick (type 29): the player uses an item on it, and the item named by its first
// parameter starts the type's reaction.
#pragma once

#include <cstdint>

#include "field/gimmick/FMGimmickBase.h"

class FMIntaractiveGimmickBase : public FMGimmickBase {
public:
    static constexpr int32_t kKind = 23;

    using FMGimmickBase::FMGimmickBase;

    void initialize() override;
    // The enter hook of a state runs once, on the first frame after the change, before that
    // frame's update hook.
    void update(float dt) override;
    void execute() override {}

    virtual void updateOffState(float dt) {}
    virtual void enterOffState() {}
    virtual void updateOnState(float dt) {}
    virtual void enterOnState() {}

    bool isSwitched() const { return m_isSwitched; }

protected:
    // A derived class that changes state sets both together.
    void switchState(bool on) {
        m_isSwitched = on;
        m_stateChanged = true;
    }

private:
    bool m_isSwitched = false;
    bool m_stateChanged = false;
};

class FMIntaractiveBridge final : public FMIntaractiveGimmickBase {
public:
    static constexpr int32_t kTypeId = 29;  // "FIELDMAP_GIMMICK_TYPE_DELIVERY"

    using FMIntaractiveGimmickBase::FMIntaractiveGimmickBase;

    void finalize() override { FMGimmickBase::finalize(); }
    // The chosen item is the one the first parameter names: the reaction stream runs. Any other
    // item, or none, does nothing and the gimmick stays usable.
    void execute() override;
};

void installInteractiveGimmickClasses();
