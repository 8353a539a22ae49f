// A behaviour decides when the player triggers its gimmick: canUse tells whether it may fire at
// all now (the player character's state), check whether it fires this frame and with which
// execution kind. The gimmick owns its behaviours; a behaviour keeps a plain pointer back to the
// gimmick's interface, which is all it asks of its gimmick. The id of the field state in front is
// handed down by whoever asks (the gimmick manager reads it), so a behaviour that waits behind a
// screen of its own never asks the state stack.
#pragma once

#include <cstdint>

class FMIGimmick;

// The front field state's id when no state stack runs.
inline constexpr int32_t kNoFrontFieldState = -1;

class FMIGimmickBehaviorComponent {
public:
    virtual ~FMIGimmickBehaviorComponent() = default;
    virtual bool canUse() const = 0;
    // On true, kind may have been written with the execution kind. frontStateId is the id of the
    // field state in front, or kNoFrontFieldState.
    virtual bool check(int32_t& kind, int32_t frontStateId) = 0;
    virtual FMIGimmick* getGimmick() const = 0;
};

// The common base of the behaviour classes; it adds nothing but the owner.
class FMGimmickBehaviorBase : public FMIGimmickBehaviorComponent {
public:
    explicit FMGimmickBehaviorBase(FMIGimmick* gimmick) : m_gimmick(gimmick) {}
    FMIGimmick* getGimmick() const override { return m_gimmick; }

protected:
    FMIGimmick* m_gimmick;
};
