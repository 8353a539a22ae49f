// Battle constants read by the battle code: the boss threshold and the fallback positions of
// characters without a model, the HUD and the battle field.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

namespace btl {

// A boss total at or above this passes (`BtlBoss`). Kept with the tuning data: the boss
// controller keeps no total that would be compared with it.
inline constexpr int32_t kBossThreshold = 1000;

// The music slot the battle music plays in (the boss's phase music changes it there).
inline constexpr int32_t kBattleBgmSlot = 4;

// Position a character without a model answers (`BtlChara`), the HUD's fallback vector and the
// battle field's two kept vectors start here.
inline const Vector3 kOrigin(0.0f, 0.0f, 0.0f);

} // namespace btl

// HUD number kinds.
enum BtlNumberKind : int32_t {
    BTL_NUMBER_HP_DAMAGE = 0,
    BTL_NUMBER_MP_DAMAGE = 1,
    BTL_NUMBER_HP_RECOVERY = 2,
    BTL_NUMBER_MP_RECOVERY = 3,
};
