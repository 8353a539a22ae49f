// The scoring scans over the state tables of a shader file. Every scan visits the records in
// order and keeps the first record with the lowest score.
#include "vxgl/shader/ShaderStateBlocks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vxgl {

namespace {

// Picks from a shader file's state tables the record that best matches a wanted key. Each scan
// turns the differences between key and record into one number, with weights far enough apart that
// a missing flag usually outweighs several small mismatches. The scans share no state and return
// an index, or -1 when the table is empty. They also write the exact flag without a null check,
// and what counts as exact differs from scan to scan. Differences are taken in 64 bits so that
// subtracting two 32-bit values cannot overflow.
int64_t absDiff(int64_t a, int64_t b) {
    return a > b ? a - b : b - a;
}

} // namespace

// Kinds 13, 14 and 15 need 2, 3 and 4 textures. Every other value, zero and negative ones
// included, gives 1, so the result is never 0.
uint32_t getShadowTextureCount(int32_t shadowKind) {
    switch (shadowKind) {
    case 13:
        return 2;
    case 14:
        return 3;
    case 15:
        return 4;
    default:
        return 1;
    }
}

// Keeps two totals per record: P for mismatches that rule out a fit, S for surplus that is merely
// wasteful. Among records with P of 0 the lowest S wins; until one is found, the lowest P does.
// The exact flag reports a P of 0, even if S is not 0.
int32_t findLightConfiguration(const S_LIGHT_CONFIGURATION* records, uint32_t count,
                               const S_LIGHT_CONFIGURATION& key, bool* exact) {
    const int32_t* K = key.words;
    int32_t result = -1;
    int64_t bestPrimary = INT64_MAX;
    int64_t bestSecondary = INT64_MAX;
    bool fitFound = false;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t* R = records[i].words;
        const uint32_t k0 = uint32_t(K[0]);
        const uint32_t r0 = uint32_t(R[0]);
        int64_t P = 0;
        int64_t S = 0;
        // A missing flag costs its own bit value times 65536, except 0x80, which costs 1. A key
        // with 0x81 against a record with no flags gives 65536 + 1 = 65537.
        const uint32_t missing = (k0 & 0x77FF) & ~r0;
        P += (missing >> 7) & 1;
        P += int64_t(missing & ~0x80u) << 16;
        S = (r0 & ~(k0 & 0xF77FF)) != 0 ? 1 : 0;
        // Words 1 to 4 are amounts, and bit k - 1 of the record's flags says whether a surplus is
        // acceptable. For a key of 2, a record with 4 adds 2 to S if the bit is set and 32 to P if
        // not, while a record with 1 adds 256 to P.
        for (int k = 1; k <= 4; ++k) {
            if (R[k] < K[k])
                P += int64_t(K[k] - R[k]) * 256;
            else if ((r0 >> (k - 1) & 1) != 0)
                S += R[k] - K[k];
            else
                P += int64_t(R[k] - K[k]) * 16;
        }
        // Word 7 matters only when the key's word 6 is set. A 5 in the record's word 6 accepts any
        // such key value but 4.
        if (K[6] != 0) {
            if (!(R[6] == 5 && K[6] != 4))
                P += absDiff(R[6], K[6]);
            P += absDiff(R[7], K[7]);
        } else {
            S += std::abs(int64_t(R[6]));
        }
        P += absDiff(K[5], R[5]) * 4096;
        const int64_t x = K[8];
        const int64_t y = R[8];
        if ((r0 & 0x100) == 0) {
            P += absDiff(x, y);
        } else if (y >= 7 && x >= 7 && y != x) {
            P += absDiff(x, y);
        } else if (y < x) {
            P += x - y;
        } else if ((x & 4) == 0 || y <= 7) {
            S += y - x;
        } else {
            P += x - y;
        }
        // Words 9 and 10 are compared only if the key's word 8 is set. A 5 in the record's word 10
        // matches any key value except 2, which costs 768, the same as the plain difference of 3
        // times 256.
        if (x != 0) {
            P += absDiff(K[9], R[9]) * 4096;
            if (R[10] == 5) {
                if (K[10] == 2)
                    P += 768;
            } else {
                P += absDiff(K[10], R[10]) * 256;
            }
        }
        if (P == 0) {
            if (!fitFound || S < bestSecondary) {
                result = int32_t(i);
                bestSecondary = S;
            }
            fitFound = true;
            bestPrimary = 0;
            // S is never negative, so no later record can beat a fit without surplus.
            if (S == 0)
                break;
        } else if (P < bestPrimary) {
            result = int32_t(i);
            bestPrimary = P;
        }
    }
    *exact = fitFound;
    return result;
}

// Only the key is masked. A record with a bit outside 0xF1FF1 can therefore never be an exact
// match, though it can still be the nearest one.
int32_t findFeatureMask(const uint32_t* records, uint32_t count, uint32_t key, bool* exact) {
    const uint32_t k = key & 0xF1FF1;
    int32_t result = -1;
    int32_t best = INT32_MAX;
    *exact = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (records[i] == k) {
            *exact = true;
            return int32_t(i);
        }
        // The XOR is read as a number, so the highest differing bit decides. For a key of 0x11,
        // record 0x10 scores 1 and beats record 0x31, which scores 0x20.
        const int32_t score = int32_t(k ^ records[i]);
        if (result < 0 || score < best) {
            result = int32_t(i);
            best = score;
        }
    }
    return result;
}

// All penalties add up in one unsigned score, and a record is exact only at 0. The heaviest
// penalty, 0x1000000, exceeds the cost of all the missing flags together.
int32_t findSkinning(const S_SKINNING_RECORD* records, uint32_t count, const S_SKINNING_RECORD& K,
                     bool* exact) {
    int32_t result = -1;
    uint64_t best = UINT64_MAX;
    *exact = false;
    for (uint32_t i = 0; i < count; ++i) {
        const S_SKINNING_RECORD& R = records[i];
        uint64_t s = uint64_t((K.flags & 0x1D) & ~R.flags) << 16;
        if ((R.flags & 4) == 0 && (R.bones != 0) != (K.bones != 0))
            s += uint64_t(R.bones) + K.bones == 1 ? 1 : 0x10000;
        if ((R.flags & 0x20) != 0 && (K.flags & 0x20) == 0)
            s += 0x10000;
        if ((K.flags & 0xC0) != (R.flags & 0xC0))
            s += 0x1000000;
        // Compares the larger of influences + 1 and bones on each side. A key with 3 influences
        // and no bones needs 4; a record with 1 influence and 2 bones has 2, which costs 2 * 4096
        // = 8192.
        const uint64_t need = std::max<uint64_t>(uint64_t(K.influences) + 1, K.bones);
        const uint64_t have = std::max<uint64_t>(uint64_t(R.influences) + 1, R.bones);
        if (need > have)
            s += (need - have) * 4096;
        if ((R.flags & 1) == 0)
            s += uint64_t(absDiff(R.influences, K.influences));
        // A nonzero capacity that is too small costs 65536 per missing unit; a record with none
        // costs as much as 256 missing units. Spare capacity is free unless the key asks for none.
        if (R.capacity < K.capacity)
            s += R.capacity != 0 ? uint64_t(K.capacity - R.capacity) << 16 : 0x1000000;
        if (K.capacity == 0 && R.capacity != 0)
            s += 0x1000000;
        if (s == 0) {
            *exact = true;
            return int32_t(i);
        }
        if (s < best) {
            result = int32_t(i);
            best = s;
        }
    }
    return result;
}

int32_t findVertexFormat(const S_VERTEX_FORMAT_RECORD* records, uint32_t count,
                         const S_VERTEX_FORMAT_RECORD& K, bool* exact) {
    int32_t result = -1;
    uint64_t best = UINT64_MAX;
    *exact = false;
    for (uint32_t i = 0; i < count; ++i) {
        const S_VERTEX_FORMAT_RECORD& R = records[i];
        uint64_t h = (uint64_t((K.flags & 0xF) & ~R.flags) << 16) + (K.mask ^ R.mask);
        if (h == 0) {
            *exact = true;
            return int32_t(i);
        }
        uint32_t l = 0;
        // Where the record's flag k is set, mask bits that only the record has are forgiven in
        // nibble k, at a cost of 1 if that clears the nibble. With key mask 0x3 and record mask
        // 0xF, the difference 0xC vanishes and the score is 1; without the flag it is 4 * 12 = 48.
        for (int k = 0; k < 4; ++k) {
            const uint64_t nibble = uint64_t(0xF) << (4 * k);
            if ((R.flags >> k & 1) == 0 || (h & nibble) == 0)
                continue;
            h &= ~(uint64_t(R.mask) & nibble);
            if ((h & nibble) == 0)
                ++l;
        }
        uint64_t score;
        if (h == 0) {
            *exact = true;
            score = l;
        } else {
            score = 4 * h + l;
        }
        if (score < best) {
            result = int32_t(i);
            best = score;
        }
    }
    return result;
}

int32_t findTextureLayout(const S_TEXTURE_LAYOUT_RECORD* records, uint32_t count,
                          const S_TEXTURE_LAYOUT_RECORD& K, bool* exact) {
    // Normalises the key first, since some flags count only beside others: 0x80 needs 0x20, 0x10
    // needs 0x20 or 0x40, and 0x200 brings in 8. A key of 0x290 becomes 0x208.
    uint32_t F = K.flags & 0xFFF;
    if ((F & 0x20) == 0)
        F &= ~0x80u;
    if ((F & 0x60) == 0)
        F &= ~0x10u;
    if ((F & 0x200) != 0)
        F |= 8;
    const uint32_t Kn = std::min<uint32_t>(K.stageCount, 8);
    int32_t result = -1;
    int64_t best = INT64_MAX;
    *exact = false;
    for (uint32_t i = 0; i < count; ++i) {
        const S_TEXTURE_LAYOUT_RECORD& R = records[i];
        const uint32_t Rf = R.flags;
        const uint32_t Rn = std::min<uint32_t>(R.stageCount, 8);
        int64_t e = int64_t(F & ~Rf) << 16;
        // A missing 0x40 can be replaced: if the record has all the other wanted flags, 0x100
        // stands in for 1 point and 0x20 for 2, instead of the 65536 or more charged above.
        if (e != 0 && (F & 0x40) != 0) {
            const uint32_t G = F & ~0x40u;
            if ((Rf & (G | 0x100)) == (G | 0x100))
                e = 1;
            else if ((Rf & (G | 0x20)) == (G | 0x20))
                e = 2;
        }
        if ((Rf & 0x10) == 0) {
            const uint32_t compared = 0x20 | ((Rf & 0x100) == 0 ? 0x40 : 0);
            e += int64_t((F ^ Rf) & compared) << 16;
        }
        // With flag 1 a surplus stage costs 1 and a lacking one 16; without it both cost 16. For 2
        // wanted stages and 5 present that is 3 against 48.
        if ((Rf & 1) != 0)
            e += Rn < Kn ? int64_t(Kn - Rn) * 16 : int64_t(Rn - Kn);
        else
            e += absDiff(Kn, Rn) * 16;
        if (Kn != 0 && Rn != 0) {
            bool comparePairs = (Rf & 2) == 0;
            if (R.pairs[0][1] == 0) {
                if (K.pairs[0][1] != 0)
                    e += 16;
            } else if ((Rf & 0x100) == 0 && (Rf & 2) == 0 && R.pairs[0][1] != K.pairs[0][1]) {
                e += 4;
            }
            if (comparePairs) {
                for (uint32_t s = 1; s < Kn && s < 8; ++s)
                    e += 16 * ((R.pairs[s][0] != K.pairs[s][0] ? 1 : 0) +
                               (R.pairs[s][1] != K.pairs[s][1] ? 1 : 0));
            }
        }
        if ((F & 0x20) != 0 && ((F ^ Rf) & 0x80) != 0)
            e += 1;
        if ((F & 0x800) == 0 && (Rf & 0x800) != 0)
            e += 1;
        if (e == 0) {
            *exact = true;
            return int32_t(i);
        }
        // A best score below 16 is still reported as exact, so differences charged at 1, 2 or 4
        // can pass, but one charged at 16 cannot.
        if (e < best) {
            result = int32_t(i);
            best = e;
        }
    }
    *exact = result >= 0 && best < 16;
    return result;
}

// Compares three signed bytes, the lowest weighing most; the top byte is ignored. A difference is
// at most 255, so it cannot spill into the next digit. For key 0x000102, record 0x050102 scores 5
// and record 0x000103 scores 65536.
int32_t findThreeByteCode(const uint32_t* records, uint32_t count, uint32_t key, bool* exact) {
    int32_t result = -1;
    int64_t best = INT64_MAX;
    *exact = false;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t score = 0;
        for (int b = 0; b < 3; ++b)
            score = score * 256 + absDiff(int8_t(records[i] >> (8 * b)), int8_t(key >> (8 * b)));
        if (score == 0) {
            *exact = true;
            return int32_t(i);
        }
        if (score < best) {
            result = int32_t(i);
            best = score;
        }
    }
    return result;
}

} // namespace vxgl
