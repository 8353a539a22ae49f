// Cut-in entries.
#include "battle/presentation/hud/BtlHudCutin.h"

#include "battle/presentation/BattleView.h"

bool BtlHudCutinEntry::trigger(BattleView* battle, float time) {
    if (battle == nullptr || time < startTime || handle >= 0)
        return false;
    // The battle's effect player takes the id, the parameter as its scale, the place and the
    // second vector; the entry's name and tag name the effect for the effect data alone.
    handle = battle->playEffect(effectId, effectParam, Vector4(0.0f, 0.0f, 0.0f, 1.0f), effectVector);
    return true;
}
