// The support members' charge reduction.
#include "core/rules/SupportCharge.h"

#include "save/sections/UserDataEvent.h"
#include "vxgl/math/ScalarMath.h"

int32_t getSupportChargeReduction(int32_t chargeTime, int32_t member) {
    const int32_t flag = UserDataEvent::getFlagValue(kSupportChargeFlagBase + member);
    // Single precision throughout, the flag scaled through 100 and back as the battle always did.
    const float cut = float(chargeTime) * (100.0f + float(100 * flag) / 100.0f) / 1000.0f;
    return truncToInt32(cut);
}
