// The wand behaviour: a wand swing whose hit point reaches the gimmick in the swing's hit window
// marks a hit (the object turns busy and the hit effect script runs); the next check fires.
// Only gimmicks with a remaining item count can be hit.
#pragma once

#include "field/gimmick/FMIGimmickBehaviorComponent.h"

class FMGimmickBehaviorWandAction final : public FMGimmickBehaviorBase {
public:
    static constexpr int32_t kExecKind = 1;

    // Runs the hit effect for a character id ("wandHitEffect" of the scripts); installed by the
    // script host. Nothing runs without one.
    using HitEffect = void (*)(int32_t charaId, int32_t value);
    static void setHitEffect(HitEffect effect);

    explicit FMGimmickBehaviorWandAction(FMIGimmick* gimmick) : FMGimmickBehaviorBase(gimmick) {}

    bool canUse() const override;
    bool check(int32_t& kind, int32_t frontStateId) override;

    bool hasHit() const { return m_hit; }

private:
    bool m_hit = false;
};
