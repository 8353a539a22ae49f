// The voice rows: which line of a voice set an occasion draws, and the occasion kinds the rules pick.
#include "battle/model/BtlVoiceRow.h"

#include "vxgl/math/Random.h"

int32_t btlvoice::drawOccasionRow(int32_t kind) {
    if (kind < 0 || kind >= kOccasionKindCount)
        return -1;
    if (kind <= 20)
        return kind * 3 + randRaw() % 3;
    return kind * 5 - 42 + randRaw() % 5;
}

int32_t btlvoice::skillTargetKind(bool partyTarget, bool self, int32_t voiceKind) {
    if (partyTarget)
        return self ? 20 : 19;
    return voiceKind >= 0 && voiceKind <= 2 ? 16 + voiceKind : -1;
}

int32_t btlvoice::damageKind(int32_t damage, int32_t maxHp, bool chargeBonus) {
    // A maximum of 0 counts as the heaviest damage rather than dividing by it.
    const float ratio = maxHp > 0 ? float(damage) / float(maxHp) : 1.0f;
    const int32_t step = ratio < 0.15f ? 0 : ratio < 0.3f ? 1 : 2;
    return 21 + step + (chargeBonus ? 3 : 0);
}

int32_t btlvoice::eventKind(int32_t first, int32_t count) {
    // A count below 1 draws nothing (there is no remainder of a division by it). A kind outside
    // 0 .. 26 is handed on as it is: it has no row, so nothing plays.
    const int32_t draw = count > 0 ? randRaw() % count : 0;
    return first + draw;
}
