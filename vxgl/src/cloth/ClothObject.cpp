// The cloth sheet: construction with its springs, pinned-point skinning, spring forces, the
// sub-stepped and single steps with chain projections and collision, and the reset with pre-roll.
#include "vxgl/cloth/ClothObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "ClothMath.h"
#include "ClothPinSkinning.h"
#include "vxgl/cloth/ClothAir.h"
#include "vxgl/cloth/ClothChains.h"
#include "vxgl/cloth/ClothCollision.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothWorkArena.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Record head offsets.
constexpr uint32_t kPointCount = 0x04;
constexpr uint32_t kPinnedCount = 0x08;
constexpr uint32_t kVerticalChains = 0x0C;
constexpr uint32_t kHorizontalChains = 0x10;
constexpr uint32_t kPaletteIndex = 0x20;
constexpr uint32_t kRestPositions = 0x78;
constexpr uint32_t kNeighbours = 0x80;
constexpr uint32_t kPins = 0x88;
constexpr uint32_t kChainStarts = 0x90;

// Stiffness inputs are scaled by this before use.
constexpr float kSpringScale = 4900.0f;
// Added under square roots so that coincident points give finite directions.
constexpr float kSpringEpsilon = 1e-6f;
// Speeds below this are never limited.
constexpr float kSmallestLimitedSpeed = 1.1920929e-05f;

// Counts the sub-steps of every sheet in the process. No other data is ordered by it, so relaxed
// access is enough.
std::atomic<uint64_t> g_sheetSubsteps{0};

// Copying the four bytes with memcpy needs no alignment and respects the aliasing rules. The
// caller has to make sure that the record reaches offset + 4.
float recordFloat(const void* record, uint32_t offset) {
    float f;
    std::memcpy(&f, static_cast<const uint8_t*>(record) + offset, 4);
    return f;
}

float distance3(const Vector4& a, const Vector4& b) {
    return std::sqrt(lengthSq3(sub4(a, b)));
}

// a / b, or 0 when the rest shape gives no length to divide by (coincident rest points make an
// inert spring instead of an infinite one).
float ratioOrZero(float a, float b) {
    return b > 0.0f ? a / b : 0.0f;
}

// A negative neighbour index means that there is no link in that direction.
bool exists(int32_t index) {
    return index >= 0;
}

// Visits the springs a record's construction creates, in creation order: bend(a, b, mid, K),
// shear(p0, p1, p2, p3, K) and pin(pin, partner, u, v, K).
template <typename Bend, typename Shear, typename Pin>
void forEachClothSpring(const void* record, Bend bend, Shear shear, Pin pin) {
    // countClothSprings runs this walk to size the spring arrays and buildSprings runs it again to
    // fill them, so a condition changed here changes both alike. The two runs agree only as long
    // as the record's links and settings stay the same between them.
    const ClothSheetSettings s = readClothSheetSettings(record);
    const uint32_t n = clothRecordWord(record, kPointCount);
    const uint32_t p = clothRecordWord(record, kPinnedCount);
    const auto* nb = clothRecordPointer<S_CLOTH_NEIGHBOR>(record, kNeighbours);
    const auto* pins = clothRecordPointer<S_CLOTH_PIN>(record, kPins);
    const auto* rest = clothRecordPointer<Vector4>(record, kRestPositions);
    if (n == 0 || nb == nullptr)
        return;
    // Only free points become the middle of a bend spring or the first corner of a shear quad. The
    // ends of a bend may be pinned, but a quad whose first corner is pinned gets no shear spring.
    for (uint32_t i = p; i < n; ++i) {
        const S_CLOTH_NEIGHBOR& at = nb[i];
        if (s.horizontalBend > 0.0f && exists(at.left) && exists(at.right))
            bend(at.left, at.right, int32_t(i), kSpringScale * s.horizontalBend);
        if (s.verticalBend > 0.0f && exists(at.up) && exists(at.down))
            bend(at.up, at.down, int32_t(i), kSpringScale * s.verticalBend);
        if (!(s.shear > 0.0f))
            continue;
        const int32_t r = at.right, d = at.down;
        if (!exists(r) || !exists(d))
            continue;
        // The fourth corner can be reached in two ways, down from the right neighbour and right
        // from the lower one. In a regular grid they meet: for point 5 with right 6 and lower 9,
        // both lead to 10 and the quad is 5, 6, 9, 10.
        const int32_t rd = nb[r].down, dr = nb[d].right;
        if (!exists(rd) || !exists(dr))
            continue;
        int32_t q = rd;
        // Where the two ways disagree, rd is still taken if it has a left link. Without one the
        // lower row is searched: if dr is 10 with no upper link and its right neighbour 11 has
        // one, q becomes 11. A search that runs off the row or finds nothing in n steps drops the
        // quad.
        if (rd != dr && !exists(nb[rd].left)) {
            // The lower-right corner is the first point along the lower row that has an upper
            // neighbour; the walk is bounded so that a row that cycles ends.
            q = dr;
            for (uint32_t steps = 0; exists(q) && !exists(nb[q].up) && steps < n; ++steps)
                q = nb[q].right;
            if (!exists(q) || !exists(nb[q].up))
                continue;
        }
        shear(int32_t(i), r, d, q, kSpringScale * s.shear);
    }
    if (s.pinSprings == 0)
        return;
    // A pinned point gets at most two of these springs, one along its column and one along its
    // row, each switched by the bend stiffness of that direction.
    for (uint32_t i = 0; i < p; ++i) {
        const S_CLOTH_NEIGHBOR& at = nb[i];
        // The first choice of partner wins whenever it exists, so a pinned one ends the attempt
        // without trying the second. u and v span the direction across the spring; if one is
        // missing the pinned point stands in for it, and if both are missing there is no spring.
        const auto pinSpring = [&](int32_t first, int32_t second, int32_t u, int32_t v, float k) {
            const int32_t partner = exists(first) ? first : second;
            if (!exists(partner))
                return;
            if (!exists(u)) {
                if (!exists(v))
                    return;
                u = int32_t(i);
            } else if (!exists(v)) {
                v = int32_t(i);
            }
            if (uint32_t(partner) < p)
                return;
            if (rest != nullptr && pins != nullptr) {
                // applySpringForces takes its normal from the cross product of these same two
                // differences. Swapping u and v where the rest shape gives a product against the
                // pin's normal makes the two agree at rest; otherwise the spring would try to fold
                // the sheet over to the other side.
                const Vector4 d = sub4(rest[partner], rest[i]);
                const Vector4 side = sub4(rest[v], rest[u]);
                const Vector4 normal(pins[i].normal[0], pins[i].normal[1], pins[i].normal[2], 0.0f);
                if (dot3(cross3(d, side), normal) < 0.0f)
                    std::swap(u, v);
            }
            pin(int32_t(i), partner, u, v, k);
        };
        if (s.verticalBend > 0.0f)
            pinSpring(at.down, at.up, at.left, at.right, kSpringScale * s.verticalBend);
        if (s.horizontalBend > 0.0f)
            pinSpring(at.left, at.right, at.up, at.down, kSpringScale * s.horizontalBend);
    }
}

// Rounds up to a multiple of 16: 40 becomes 48 and 48 stays. The argument is 64 bits wide so that
// count times size does not wrap, but the result has to fit in 32 bits.
uint32_t round16(uint64_t bytes) {
    return uint32_t((bytes + 15u) & ~uint64_t(15));
}

} // namespace

// The fields are copied one by one from byte offsets, so ClothSheetSettings can be reordered
// without touching the record's layout. stepMultiplier is copied as two bytes and has to stay that
// wide.
ClothSheetSettings readClothSheetSettings(const void* record) {
    ClothSheetSettings s{};
    s.gravityScale = recordFloat(record, 0x24);
    s.airDrag = recordFloat(record, 0x28);
    s.tangentDrag = recordFloat(record, 0x2C);
    s.horizontalBend = recordFloat(record, 0x30);
    s.verticalBend = recordFloat(record, 0x34);
    s.shear = recordFloat(record, 0x38);
    s.stretchLimit = recordFloat(record, 0x3C);
    s.slideFactor = recordFloat(record, 0x40);
    s.stepRate = recordFloat(record, 0x44);
    std::memcpy(&s.stepMultiplier, static_cast<const uint8_t*>(record) + 0x48, 2);
    s.pinSprings = static_cast<const uint8_t*>(record)[0x4B];
    s.prerollTime = recordFloat(record, 0x4C);
    s.prerollStep = recordFloat(record, 0x50);
    s.noiseAmplitude = recordFloat(record, 0x54);
    s.noiseFrequency = recordFloat(record, 0x58);
    s.loopRelaxation = recordFloat(record, 0x5C);
    s.windShield = recordFloat(record, 0x60);
    return s;
}

// Needs only the record and no object, so the block can be sized before anything is constructed in
// it.
ClothSpringCounts countClothSprings(const void* record) {
    ClothSpringCounts counts;
    forEachClothSpring(
        record, [&](int32_t, int32_t, int32_t, float) { ++counts.bend; },
        [&](int32_t, int32_t, int32_t, int32_t, float) { ++counts.shear; },
        [&](int32_t, int32_t, int32_t, int32_t, float) { ++counts.pin; });
    return counts;
}

// The sum mirrors the constructor's walk through the block: object, positions, velocities, a
// second position buffer if double buffered, then the three spring arrays. With 100 points the
// vectors take 3200 bytes, or 4800 double buffered. A new array has to be added in both places, or
// the arrays run past the reserved head.
uint64_t CClothObject::headBytesFor(const void* record, const ClothSpringCounts& springs, bool doubleBuffered) {
    const uint64_t n = clothRecordWord(record, kPointCount);
    return clothRoundUp16(uint32_t(sizeof(CClothObject))) + n * 16u * (doubleBuffered ? 3u : 2u) +
           round16(uint64_t(springs.bend) * sizeof(S_CLOTH_BEND_SPRING)) +
           round16(uint64_t(springs.shear) * sizeof(S_CLOTH_SHEAR_SPRING)) +
           round16(uint64_t(springs.pin) * sizeof(S_CLOTH_PIN_SPRING));
}

// The arrays are laid out behind the object in its own block, so the memory must be at least
// headBytesFor bytes long. The spring counts have to come from the same record, as they fix where
// each spring array begins. The pinned count is clamped, which keeps m_pinned at or below m_count
// for the loops over free points.
CClothObject::CClothObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, const void* record,
                           CModelData* modelData, IModelAttachment* boneSource, CModelData* secondModelData,
                           const ClothSpringCounts& springs, bool doubleBuffered)
    : CClothRecordObject(blockSize, headSize, set, kClothKindCloth, record, modelData, boneSource, secondModelData,
                         doubleBuffered),
      m_settings(readClothSheetSettings(record)), m_count(clothRecordWord(record, kPointCount)),
      m_pinned(std::min(clothRecordWord(record, kPinnedCount), m_count)),
      m_verticalChains(clothRecordWord(record, kVerticalChains)),
      m_horizontalChains(clothRecordWord(record, kHorizontalChains)), m_springCounts(springs) {
    deriveTuning();

    auto* cursor = reinterpret_cast<uint8_t*>(this) + clothRoundUp16(uint32_t(sizeof(CClothObject)));
    m_positions = reinterpret_cast<Vector4*>(cursor);
    m_velocities = m_positions + m_count;
    // Single buffered, both pointers name the same array, so the swap in update changes nothing
    // and readers see the positions that are being worked on.
    m_outputPositions = doubleBuffered ? m_velocities + m_count : m_positions;
    cursor = reinterpret_cast<uint8_t*>(m_velocities + m_count * (doubleBuffered ? 2u : 1u));
    m_bendSprings = reinterpret_cast<S_CLOTH_BEND_SPRING*>(cursor);
    cursor += round16(uint64_t(springs.bend) * sizeof(S_CLOTH_BEND_SPRING));
    m_shearSprings = reinterpret_cast<S_CLOTH_SHEAR_SPRING*>(cursor);
    cursor += round16(uint64_t(springs.shear) * sizeof(S_CLOTH_SHEAR_SPRING));
    m_pinSprings = reinterpret_cast<S_CLOTH_PIN_SPRING*>(cursor);

    const Vector4* rest = restPositions();
    for (uint32_t i = 0; i < m_count; ++i) {
        m_positions[i] = asPoint(rest[i]);
        m_velocities[i] = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        m_outputPositions[i] = m_positions[i];
    }
    buildSprings();

    uint32_t longestColumn = 0, longestRow = 0;
    const int32_t* starts = getChainStarts();
    if (starts != nullptr) {
        // The start list holds the columns first and the rows right behind them. With 4 columns
        // and 3 rows, entries 0 to 3 start columns and 4 to 6 start rows; takeStepScratch splits
        // the list in the same way.
        m_chainBytes = chainWorkspaceSize(m_verticalChains, starts, neighbours(), m_count, false, &longestColumn) +
                       chainWorkspaceSize(m_horizontalChains, starts + m_verticalChains, neighbours(), m_count,
                                          true, &longestRow);
    }
    // One row array of this length serves every chain, because projectChains solves them one after
    // another.
    m_longestChain = std::max(longestColumn, longestRow);
}

const Vector4* CClothObject::restPositions() const {
    return clothRecordPointer<Vector4>(m_record, kRestPositions);
}

void CClothObject::deriveTuning() {
    // A multiplier of 2 and a rate of 30 give 60 sub-steps per second, so stepSubsteps advances by
    // 1/60 s at a time.
    m_substepRate = float(m_settings.stepMultiplier) * m_settings.stepRate;
    // The tangential share is taken out of the normal one: airDrag 0.5 and tangentDrag 0.1 give a
    // normal drag of 12 and a tangential drag of 3.
    m_normalDrag = 30.0f * (m_settings.airDrag - m_settings.tangentDrag);
    m_tangentialDrag = 30.0f * m_settings.tangentDrag;
    m_slideFactor = m_settings.slideFactor;
    m_prerollTime = m_settings.prerollTime;
    m_prerollStep = m_settings.prerollStep;
    // Kept as the excess over 1, the form in which cutBackChain receives it: a limit of 1.1
    // becomes 0.1.
    m_stretchExcess = m_settings.stretchLimit - 1.0f;
    m_loopRelaxation = m_settings.loopRelaxation;
    m_noiseAmplitude = m_settings.noiseAmplitude;
    m_noiseFrequency = m_settings.noiseFrequency;
    m_gravity = cloth_math::clothGravity(m_settings.gravityScale);
}

// New bend, shear and pin stiffnesses do not reach the simulation this way, because buildSprings
// baked them into the spring arrays and is not run again. Drag, gravity, step rate, stretch and
// noise are derived anew, and the wind shield is read straight from m_settings.
void CClothObject::reloadTuning() {
    m_settings = readClothSheetSettings(m_record);
    deriveTuning();
}

// Edited links are seen by the normals and by the chain building of the next step, while the
// springs, m_chainBytes and m_longestChain keep their values from construction. An edit must
// therefore not make the chains need more room than was measured then.
S_CLOTH_NEIGHBOR* CClothObject::editNeighbours() {
    // The links live in the model data's own block, which the data keeps writable.
    return const_cast<S_CLOTH_NEIGHBOR*>(clothRecordPointer<S_CLOTH_NEIGHBOR>(m_record, kNeighbours));
}

const S_CLOTH_NEIGHBOR* CClothObject::neighbours() const {
    return clothRecordPointer<S_CLOTH_NEIGHBOR>(m_record, kNeighbours);
}

const S_CLOTH_PIN* CClothObject::pins() const {
    return clothRecordPointer<S_CLOTH_PIN>(m_record, kPins);
}

const int32_t* CClothObject::getChainStarts() const {
    return clothRecordPointer<int32_t>(m_record, kChainStarts);
}

const S_MODEL_PALETTE* CClothObject::palette() const {
    return clothPalette(m_modelData, int32_t(clothRecordWord(m_record, kPaletteIndex)));
}

void CClothObject::buildSprings() {
    const Vector4* r = restPositions();
    uint32_t bends = 0, shears = 0, pinSprings = 0;
    forEachClothSpring(
        m_record,
        [&](int32_t a, int32_t b, int32_t mid, float stiffness) {
            // For a straight rest line the stiffness comes down to K / span: two arms of 0.1 with
            // K = 4900 give 4900 * 0.2 / 0.04 = 24500. A rest line folded at the middle has its
            // ends closer together and gets a softer spring.
            const float span = distance3(r[mid], r[a]) + distance3(r[b], r[mid]);
            const float k = ratioOrZero(stiffness * distance3(r[b], r[a]), span * span);
            // sqrt(2k) is the critical damping of a spring between two unit masses, which fits
            // predictPositions using forces as accelerations. Indices are narrowed to 16 bits here
            // and below, so kClothSheetMaxPoints must not rise above 32768.
            m_bendSprings[bends++] = {int16_t(a), int16_t(b), int16_t(mid), 0, k, std::sqrt(2.0f * k)};
        },
        [&](int32_t p0, int32_t p1, int32_t p2, int32_t p3, float stiffness) {
            const float d01 = distance3(r[p0], r[p1]), d02 = distance3(r[p0], r[p2]);
            const float d13 = distance3(r[p1], r[p3]), d23 = distance3(r[p2], r[p3]);
            const float d03 = distance3(r[p0], r[p3]), d12 = distance3(r[p1], r[p2]);
            S_CLOTH_SHEAR_SPRING& s = m_shearSprings[shears++];
            s.p0 = int16_t(p0);
            s.p1 = int16_t(p1);
            s.p2 = int16_t(p2);
            s.p3 = int16_t(p3);
            s.a0 = ratioOrZero(d01 + d02, 2.0f * d12);
            s.a1 = ratioOrZero(d01 + d13, 2.0f * d03);
            s.a2 = ratioOrZero(d02 + d23, 2.0f * d03);
            s.a3 = ratioOrZero(d23 + d13, 2.0f * d12);
            // One stiffness serves both diagonals and follows the longer one: for a unit square
            // and K = 4900 it is 4900 * 0.5 / 1.414, about 1732. If either diagonal has no rest
            // length, one ratio is 0 and the whole spring is inert.
            s.k = stiffness * std::min(ratioOrZero(0.5f, d03), ratioOrZero(0.5f, d12));
            s.c = std::sqrt(2.0f * s.k);
        },
        [&](int32_t pin, int32_t partner, int32_t u, int32_t v, float stiffness) {
            // The stiffness falls with the rest distance: 4900 over 0.1 gives 49000. The pinned
            // end does not yield, so the damping is 2 * sqrt(k), the critical value for one unit
            // mass on a fixed point, here about 443.
            const float k = ratioOrZero(stiffness, distance3(r[partner], r[pin]));
            m_pinSprings[pinSprings++] = {int16_t(pin), int16_t(partner), int16_t(u), int16_t(v), k,
                                          2.0f * std::sqrt(k)};
        });
}

// Both bones of a palette entry count: a variant that lacks either one is marked, in addition to
// those that the base class marks.
void CClothObject::updateVariantSkipMask() {
    CClothRecordObject::updateVariantSkipMask();
    if (const S_MODEL_PALETTE* bones = palette())
        for (uint32_t e = 0; e < bones->entryCount; ++e) {
            markVariantsLackingBone(bones->entries()[e].first);
            markVariantsLackingBone(bones->entries()[e].second);
        }
}

// Takes the larger of two uses and not their sum, because skinPinnedPoints pops its matrices
// before a step takes its scratch. The normals are in both, as update holds them throughout. A new
// push on either path has to be added here as well.
uint32_t CClothObject::arenaNeed() const {
    const uint32_t normals = clothArenaPushBytes(m_count * 16u);
    // A step: swept colliders with one contact per point (the forces share the contacts' storage;
    // without colliders the forces alone are less), the chain records and the longest chain's rows.
    const uint32_t step = normals + clothArenaPushBytes(m_colliderCapacity * uint32_t(sizeof(S_CLOTH_COLLIDER))) +
                          clothArenaPushBytes(m_count * uint32_t(sizeof(S_CLOTH_CONTACT))) +
                          clothArenaPushBytes(m_chainBytes) +
                          clothArenaPushBytes(m_longestChain * uint32_t(sizeof(S_CLOTH_SOLVER_ROW)));
    const S_MODEL_PALETTE* bones = palette();
    const uint32_t skinning =
        normals + (bones != nullptr ? clothArenaPushBytes(bones->entryCount * uint32_t(sizeof(Matrix4))) : 0u);
    return std::max(step, skinning);
}

// Writes the pinned entries of positions and normals, or leaves both untouched when there is no
// palette, no pinned point or no scratch for the matrices. Callers therefore need usable values in
// both arrays beforehand.
void CClothObject::skinPinnedPoints(Vector4* positions, Vector4* normals, const ClothPoseSnapshot* snapshot) {
    const S_MODEL_PALETTE* bones = palette();
    if (bones == nullptr || m_pinned == 0)
        return;
    S_CLOTH_WORK_ARENA* arena = getArena();
    auto* matrices = static_cast<Matrix4*>(clothArenaPush(arena, bones->entryCount * uint32_t(sizeof(Matrix4))));
    if (matrices == nullptr)
        return;
    clothPaletteMatrices(*this, *bones, snapshot, clothPinRootInverse(*this, snapshot, &m_pinRootInverse), matrices);
    clothSkinPins(pins(), m_pinned, restPositions(), matrices, positions, normals);
    clothArenaPop(arena);
}

// Adds to forces, so the air pass has to fill them first. Positions and velocities stay fixed
// during the call, so the order of the springs affects nothing but rounding.
void CClothObject::applySpringForces(Vector4* forces, const Vector4* normals) const {
    const Vector4* x = m_positions;
    const Vector4* v = m_velocities;
    for (uint32_t s = 0; s < m_springCounts.bend; ++s) {
        const S_CLOTH_BEND_SPRING& b = m_bendSprings[s];
        const Vector4 d = sub4(x[b.a], x[b.b]);
        const float length = std::sqrt(lengthSq3(d) + kSpringEpsilon);
        const Vector4 n = scale4(d, 1.0f / length);
        // The length aimed for is the present path over the middle point and not a stored one, so
        // the ends are pushed apart until the three points lie straight. With arms of 0.1 and the
        // ends 0.15 apart the push is 0.05 * k, less the damping along n. The middle point
        // receives no force.
        const float f = (distance3(x[b.mid], x[b.a]) + distance3(x[b.mid], x[b.b]) - length) * b.k -
                        dot3(sub4(v[b.a], v[b.b]), n) * b.c;
        forces[b.a] = madd4(forces[b.a], n, f);
        forces[b.b] = madd4(forces[b.b], n, -f);
    }
    for (uint32_t s = 0; s < m_springCounts.shear; ++s) {
        const S_CLOTH_SHEAR_SPRING& q = m_shearSprings[s];
        // Each diagonal acts as one spring with equal and opposite forces on its two corners, so
        // the forces of a quad sum to zero. Only speed along a diagonal is damped, and a quad that
        // moves or turns as a whole is not slowed.
        const Vector4 d1 = sub4(x[q.p0], x[q.p3]);
        const float l1 = std::sqrt(lengthSq3(d1) + kSpringEpsilon);
        const Vector4 m1 = scale4(d1, 1.0f / l1);
        const Vector4 d2 = sub4(x[q.p1], x[q.p2]);
        const float l2 = std::sqrt(lengthSq3(d2) + kSpringEpsilon);
        const Vector4 m2 = scale4(d2, 1.0f / l2);
        const float e01 = distance3(x[q.p1], x[q.p0]), e02 = distance3(x[q.p2], x[q.p0]);
        const float e13 = distance3(x[q.p3], x[q.p1]), e23 = distance3(x[q.p3], x[q.p2]);
        const float f1 = (q.a3 * (e23 + e13) + q.a0 * (e01 + e02) - l1) * q.k - dot3(sub4(v[q.p0], v[q.p3]), m1) * q.c;
        forces[q.p0] = madd4(forces[q.p0], m1, f1);
        forces[q.p3] = madd4(forces[q.p3], m1, -f1);
        const float f2 = (q.a1 * (e13 + e01) + q.a2 * (e23 + e02) - l2) * q.k - dot3(sub4(v[q.p1], v[q.p2]), m2) * q.c;
        forces[q.p1] = madd4(forces[q.p1], m2, f2);
        forces[q.p2] = madd4(forces[q.p2], m2, -f2);
    }
    for (uint32_t s = 0; s < m_springCounts.pin; ++s) {
        const S_CLOTH_PIN_SPRING& p = m_pinSprings[s];
        const Vector4 d = sub4(x[p.partner], x[p.pin]);
        const Vector4 m = cross3(d, sub4(x[p.v], x[p.u]));
        const Vector4 n = scale4(m, 1.0f / std::sqrt(lengthSq3(m) + kSpringEpsilon));
        const Vector4& bone = normals[p.pin];
        const Vector4 r = cross3(n, bone);
        // For unit normals r is as long as the sine of the angle between them, and dividing by
        // sqrt(1 + cos) turns that into sqrt(2) * sin(half the angle). The pull thus keeps growing
        // past 90 degrees, where the sine alone would fall. At 90 degrees the factor is about 1;
        // near 180 the epsilon keeps the division finite.
        const float s2 = p.k / std::sqrt(std::fabs(dot3(n, bone) + 1.0f) + kSpringEpsilon);
        const Vector4 g = sub4(scale4(cross3(r, d), s2), scale4(sub4(v[p.partner], v[p.pin]), p.c));
        // The counterforce does not move the pinned point, since predictPositions ignores the
        // forces of pinned points.
        forces[p.pin] = sub4(forces[p.pin], g);
        forces[p.partner] = add4(forces[p.partner], g);
    }
}

// From here until commitPositions, m_velocities holds predicted positions while m_positions keeps
// the start of the step. The velocity is advanced first and the position with the new velocity:
// speed 2, acceleration -10 and h = 0.1 give speed 1 and a move of 0.1. Pinned points predict
// their present place.
void CClothObject::predictPositions(uint32_t pinned, uint32_t count, const Vector4* forces, float h) {
    for (uint32_t i = 0; i < count; ++i) {
        if (i < pinned)
            m_velocities[i] = m_positions[i];
        else
            m_velocities[i] = add4(m_positions[i], scale4(madd4(m_velocities[i], forces[i], h), h));
    }
}

// The velocity is taken from the whole way travelled, so what chains and colliders did to the
// prediction enters the speed too; a way of 0.1 at rate 10 gives 1. The difference has to be
// formed before m_positions is overwritten. Points below first keep their position and get zero
// velocity.
void CClothObject::commitPositions(uint32_t first, uint32_t count, float rate) {
    for (uint32_t i = 0; i < count; ++i) {
        if (i < first) {
            m_velocities[i] = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        const Vector4 next = m_velocities[i];
        const Vector4 velocity = scale4(sub4(next, m_positions[i]), rate);
        m_velocities[i] = Vector4(velocity[0], velocity[1], velocity[2], 0.0f);
        m_positions[i] = asPoint(next);
    }
}

void CClothObject::restartClothRoot(const ClothPoseSnapshot* snapshot) {
    captureRoot(snapshot);
    std::fill(m_velocities, m_velocities + m_count, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
}

void CClothObject::update(float dt, const ClothPoseSnapshot* snapshot) {
    // The negated test also turns away a NaN dt, along with zero and negative ones; the divisions
    // by dt further on need a positive value.
    if (!(dt > 0.0f) || (m_flags & kSuspended) != 0) {
        trackRootOnly(dt, snapshot);
        return;
    }
    // Double buffered, m_outputPositions now holds the result of the previous update, and the new
    // one is worked out in m_positions.
    std::swap(m_positions, m_outputPositions);
    S_CLOTH_WORK_ARENA* arena = getArena();
    auto* normals = static_cast<Vector4*>(clothArenaPush(arena, m_count * 16u));
    if (normals == nullptr) {
        // No scratch (the arena could not be reserved): the sheet only follows its root.
        trackRootOnly(dt, snapshot);
        return;
    }
    // The normals of pinned points come from skinning alone. If skinning writes nothing, zero
    // normals make the turning force of the pin springs vanish, where leftover scratch would give
    // arbitrary pulls.
    std::fill(normals, normals + m_count, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    // The reset with pre-roll wins when both flags are set.
    if ((m_flags & kResetWithPreroll) != 0) {
        resetCloth(normals, snapshot, true, dt);
        setFlag(kResetWithPreroll, false);
    } else if ((m_flags & kResetPending) != 0) {
        resetCloth(normals, snapshot, false, dt);
    } else {
        // The skinned pinned points land in the velocities first: their velocity is the way from
        // last frame's output to there.
        for (uint32_t i = 0; i < m_pinned; ++i)
            m_velocities[i] = m_outputPositions[i];
        // As the velocities were seeded with the last output, a skinning that writes nothing
        // leaves the pinned points in place with zero velocity.
        skinPinnedPoints(m_velocities, normals, snapshot);
        for (uint32_t i = 0; i < m_pinned; ++i) {
            const Vector4 skinned = m_velocities[i];
            // Has to come before the write to m_positions, which is the same array as the output
            // when single buffered. A pin that moved 0.02 in a frame of 0.02 s gets speed 1.
            m_velocities[i] = scale4(sub4(skinned, m_outputPositions[i]), 1.0f / dt);
            m_positions[i] = asPoint(skinned);
        }
        // The pinned points are already new, so only the free ones are carried over from the last
        // result to continue from there.
        if (m_outputPositions != m_positions)
            std::copy(m_outputPositions + m_pinned, m_outputPositions + m_count, m_positions + m_pinned);
        if (m_simulationSwitch == 0)
            trackRootOnly(dt, snapshot);
        else if (m_simulationSwitch == 1)
            stepOnce(normals, snapshot, dt);
        else
            stepSubsteps(normals, snapshot, dt);
    }
    clothArenaPop(arena);
}

// Reports whether a step can run. Successful pushes are counted, and giveBackStepScratch has to
// follow even a false return, or the blocks pushed before the failure would stay on the arena.
bool CClothObject::takeStepScratch(StepScratch* scratch, float time, uint32_t subSteps,
                                   const ClothPoseSnapshot* snapshot) {
    S_CLOTH_WORK_ARENA* arena = getArena();
    const auto push = [&](uint32_t bytes) {
        void* p = clothArenaPush(arena, bytes);
        scratch->pushes += p != nullptr;
        return p;
    };
    lock();
    const uint32_t colliders = m_colliderCount;
    if (hasEnabledColliders()) {
        scratch->colliders =
            static_cast<S_CLOTH_COLLIDER*>(push(colliders * uint32_t(sizeof(S_CLOTH_COLLIDER))));
        if (scratch->colliders != nullptr)
            scratch->contacts = static_cast<S_CLOTH_CONTACT*>(push(m_count * uint32_t(sizeof(S_CLOTH_CONTACT))));
        // Missing room for the colliders or contacts does not fail the step: collide stays false
        // and the forces get a block of their own.
        scratch->collide = scratch->contacts != nullptr;
        if (scratch->collide) {
            buildColliderShapes(colliders, scratch->colliders, time, subSteps, snapshot);
            // The forces are dead before the collision pass: they share the contacts' storage.
            scratch->forces = reinterpret_cast<Vector4*>(scratch->contacts);
        }
    }
    if (scratch->forces == nullptr)
        scratch->forces = static_cast<Vector4*>(push(m_count * 16u));
    unlock();
    scratch->chains = static_cast<S_CLOTH_CHAIN*>(push(m_chainBytes));
    scratch->rows = static_cast<S_CLOTH_SOLVER_ROW*>(push(m_longestChain * uint32_t(sizeof(S_CLOTH_SOLVER_ROW))));
    if (scratch->forces == nullptr || scratch->chains == nullptr || scratch->rows == nullptr)
        return false;
    const int32_t* starts = getChainStarts();
    // The rows are built right behind the columns, so one walk over next() up to chainsEnd covers
    // both, columns first. Without a start list the end equals the beginning and the projections
    // do nothing.
    scratch->chainsEnd = scratch->chains;
    if (starts != nullptr) {
        scratch->chainsEnd =
            buildColumnChains(scratch->chains, m_verticalChains, m_pinned, neighbours(), m_count, starts);
        scratch->chainsEnd = buildRowChains(scratch->chainsEnd, m_horizontalChains, m_pinned, neighbours(), m_count,
                                            starts + m_verticalChains);
    }
    return true;
}

void CClothObject::giveBackStepScratch(StepScratch* scratch) {
    S_CLOTH_WORK_ARENA* arena = getArena();
    while (scratch->pushes > 0) {
        clothArenaPop(arena);
        --scratch->pushes;
    }
    // update left the pins' frame velocity here. Clearing it also covers the case in which the
    // scratch failed and no step used it up.
    for (uint32_t i = 0; i < m_pinned; ++i)
        m_velocities[i] = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}

// The first pass takes the predicted positions that m_velocities holds between predictPositions
// and commitPositions; the second takes real velocities and committed positions. Run at the
// other's stage, a pass would mistake one for the other. Chains are solved in turn, so a row
// starts from what the columns have changed.
void CClothObject::projectChains(const StepScratch& scratch, bool velocities) {
    for (S_CLOTH_CHAIN* chain = scratch.chains; chain != scratch.chainsEnd; chain = chain->next()) {
        if (!velocities) {
            measureChain(chain, m_velocities);
            projectChainPositions(chain, m_velocities, scratch.rows, m_loopRelaxation);
        } else {
            measureChain(chain, m_positions);
            projectChainVelocities(chain, m_velocities, scratch.rows);
            cutBackChain(chain, m_positions, m_stretchExcess);
        }
    }
}

// rate has to be 1 / h, as predictPositions multiplies by the one and commitPositions by the
// other. Normals are requested for the free points only, so the pinned ones keep their skinned
// values over all sub-steps.
void CClothObject::runStep(const StepScratch& scratch, Vector4* normals, const ClothFrameMotion& motion, float h,
                           float rate, bool springs, bool speedLimit) {
    computeParticleNormals(m_pinned, m_count, normals, m_positions, neighbours(), uint32_t(sizeof(S_CLOTH_NEIGHBOR)));
    // The clock runs on simulated time, so pre-roll steps advance the noise as well.
    m_noiseClock += h;
    ClothAirParams air{m_normalDrag, m_tangentialDrag, m_noiseAmplitude, m_noiseFrequency, m_rootMatrix, m_noiseClock};
    struct EvenInfluence final : IClothInfluenceSource {
        float influence(uint32_t) const override { return 1.0f; }
    } even;
    Vector4* forces = scratch.forces;
    // The air pass starts at m_pinned, so without this the springs would add their pinned ends to
    // leftover scratch.
    std::fill(forces, forces + m_pinned, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    computeAirAcceleration(m_pinned, m_count, forces, m_positions, m_velocities, normals, motion, air, even);
    if (springs)
        applySpringForces(forces, normals);
    predictPositions(m_pinned, m_count, forces, h);
    projectChains(scratch, false);
    if (scratch.collide)
        collideParticles(m_pinned, m_count, m_positions, m_velocities, m_colliderCount, scratch.colliders,
                         m_slideFactor, scratch.contacts, true, false, 0.0f);
    // With first at 0 the pinned points are committed like the others. Their prediction was their
    // own position, so as long as the projections leave them there they come out at rest, and the
    // velocity from update acts in the first sub-step only.
    commitPositions(0, m_count, rate);
    if (speedLimit && (m_flags & kStepDistanceLimit) != 0) {
        // The value is compared with a speed and takes effect only above 1. With a limit of 50, a
        // speed of 200 is scaled by 0.25, which keeps its direction. This has to follow the
        // commit, since m_velocities holds positions before it.
        const float limit = m_maxStepDistance;
        for (uint32_t i = 0; i < m_count; ++i) {
            const float speed = std::sqrt(lengthSq3(m_velocities[i]));
            if (speed > limit && speed > kSmallestLimitedSpeed && limit > 1.0f)
                m_velocities[i] = scale4(m_velocities[i], limit / speed);
        }
    }
    projectChains(scratch, true);
    ++m_substeps;
    g_sheetSubsteps.fetch_add(1, std::memory_order_relaxed);
}

uint64_t CClothObject::substepsRunInProcess() { return g_sheetSubsteps.load(std::memory_order_relaxed); }

void CClothObject::stepSubsteps(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt) {
    ClothFrameMotion motion;
    bool rebased = false;
    if (!evaluateRootMotion(&motion, dt, 1.0f / dt, snapshot, &rebased)) {
        resetCloth(normals, snapshot, rebased, dt);
        return;
    }
    // A record without a positive rate never steps.
    if (!(m_substepRate > 0.0f))
        return;
    const float h = 1.0f / m_substepRate;
    // Rounds to the nearest count and not down, so the remainder may be negative and stays within
    // about half a sub-step. At 60 per second, frames of 0.02 s give 1.2, so one sub-step and
    // 0.0033 left; the next sees 1.4 and runs one, the third 1.6 and runs two, leaving -0.0067.
    const float k = std::floor(m_substepRate * (dt + m_timeRemainder) + 0.5f);
    const uint32_t n = k > 0.0f ? uint32_t(k) : 0u;
    m_timeRemainder = dt + m_timeRemainder - float(n) * h;
    if (n == 0)
        return;
    StepScratch scratch;
    if (takeStepScratch(&scratch, float(n) * h, n, snapshot)) {
        // A shield of 0.25 leaves three quarters of the wind and 1 leaves none; values outside the
        // range leave it whole. motion is built anew in each call, so the scaling does not pile
        // up. stepOnce does not apply it.
        if (m_settings.windShield > 0.0f && m_settings.windShield <= 1.0f)
            motion.windVelocity = scale4(motion.windVelocity, 1.0f - m_settings.windShield);
        for (uint32_t s = 0; s < n; ++s) {
            runStep(scratch, normals, motion, h, m_substepRate, true, true);
            advanceFrameMotion(&motion, h);
        }
    }
    giveBackStepScratch(&scratch);
}

// Covers dt in one step without springs or speed limit, while air, chains and collision still act.
// The remainder is dropped so that time left over from sub-stepped frames is not added on a later
// return to stepSubsteps.
void CClothObject::stepOnce(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt) {
    m_timeRemainder = 0.0f;
    ClothFrameMotion motion;
    bool rebased = false;
    if (!evaluateRootMotion(&motion, dt, 1.0f / dt, snapshot, &rebased)) {
        resetCloth(normals, snapshot, rebased, dt);
        return;
    }
    StepScratch scratch;
    if (takeStepScratch(&scratch, dt, 1, snapshot))
        runStep(scratch, normals, motion, dt, 1.0f / dt, false, false);
    giveBackStepScratch(&scratch);
}

void CClothObject::resetCloth(Vector4* normals, const ClothPoseSnapshot* snapshot, bool scaledPreroll, float dt) {
    if (!startLockedReset(snapshot))
        return;
    skinPinnedPoints(m_positions, normals, snapshot);
    const Vector4* rest = restPositions();
    std::fill(m_velocities, m_velocities + m_count, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    for (uint32_t i = m_pinned; i < m_count; ++i)
        m_positions[i] = asPoint(rest[i]);
    // The push out of the colliders takes these normals, so they have to be computed from the new
    // positions first.
    computeParticleNormals(m_pinned, m_count, normals, m_positions, neighbours(), uint32_t(sizeof(S_CLOTH_NEIGHBOR)));
    pushOutOfCollidersAtReset(m_pinned, m_count, m_positions, normals, snapshot);
    // A pre-roll step longer than two sub-steps is taken in one go: at 60 per second the bound is
    // 0.033, so 0.05 uses stepOnce and 0.02 uses stepSubsteps. A rate of 0 makes the bound
    // infinite and leads to stepSubsteps, which then takes no step.
    const bool single = m_prerollStep > 2.0f / m_substepRate;
    for (uint32_t n = prerollStepCount(m_prerollTime, m_prerollStep, scaledPreroll); n > 0; --n) {
        if (single)
            stepOnce(normals, snapshot, m_prerollStep);
        else
            stepSubsteps(normals, snapshot, m_prerollStep);
    }
    // The frame's own time is run in sub-steps whatever m_simulationSwitch says.
    stepSubsteps(normals, snapshot, dt);
    lock();
    endReset();
    unlock();
    // Clears the velocities once more, so the speed gained during the pre-roll is not carried into
    // the next frame.
    restartClothRoot(snapshot);
}

// Gives null for a missing record, too many points or a failed allocation. The springs are counted
// first because their number decides the block's size, and the same counts go to the constructor,
// which lays out what was sized here.
CClothObject* createClothObject(ClothObjectSet* set, const void* record, CModelData* modelData,
                                IModelAttachment* boneSource, CModelData* secondModelData,
                                uint32_t extraColliders, bool doubleBuffered) {
    if (record == nullptr || clothRecordWord(record, kPointCount) > kClothSheetMaxPoints)
        return nullptr;
    const ClothSpringCounts springs = countClothSprings(record);
    const uint64_t head = CClothObject::headBytesFor(record, springs, doubleBuffered);
    uint32_t blockSize = 0;
    void* block = CClothRecordObject::allocateBlock(kClothKindCloth, set, record, modelData, head, extraColliders,
                                                    doubleBuffered, &blockSize);
    if (block == nullptr)
        return nullptr;
    auto* object = new (block) CClothObject(blockSize, uint32_t(head), set, record, modelData, boneSource,
                                            secondModelData, springs, doubleBuffered);
    object->finishCreation();
    return object;
}

} // namespace vxgl
