// Emitters: initialisation, the frame steps, emission and the hand-over to generators, messages,
// parameters, liveness and the checks of emitter records from effect data.
#include "vxgl/effect/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ParameterRequest.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/ParticleModule.h"

namespace vxgl {
namespace {

namespace ew = effectwords;
// Runs emitters in place as byte records: fields lie at fixed offsets, while the shape, modules
// and targets hang on self-relative links. updateEmission applies the modules, turns the rate into
// an amount and passes it to emit, which saves the fraction and draws a shape point for each whole
// birth. Births reach GPU nodes as a request and other nodes sample by sample through their
// generators. Little is checked on the way, so verifyParticleEmitters must have accepted the
// record, and clearEmitterRuntime and then initEmitter must have run before the first step.
constexpr float kEmitterNearZero = 1.1920929e-05f;
// A hundred times the other threshold; isEmitterActive uses it for mode 1, where the rate is still
// to be multiplied by the step time.
constexpr float kEmitterRateThreshold = 1.1920929e-3f;

uint32_t emFlagsOf(const uint8_t* e) { return ew::loadU32(e + kEmitterFlags); }
void emSetFlags(uint8_t* e, uint32_t f) { ew::store32(e + kEmitterFlags, int32_t(f)); }
float emEf(const uint8_t* e, uint32_t at) { return ew::loadFloat(e + at); }
void emSetEf(uint8_t* e, uint32_t at, float v) { ew::storeFloat(e + at, v); }

// A link counts from its own field, and 0 means none: a field at 100 holding 60 leads to 160. The
// const is dropped because callers write to the linked records.
uint8_t* emLinkAt(const uint8_t* record, uint32_t at) {
    const int32_t link = ew::load32(record + at);
    return link != 0 ? const_cast<uint8_t*>(record) + at + link : nullptr;
}

uint8_t* emLiveShape(const uint8_t* e) { return emLinkAt(e, kEmitterShape); }
uint8_t* emLocatorOf(uint8_t* e) { return e + kEmitterLocator; }
uint32_t emTargetCount(const uint8_t* e) { return ew::loadU32(e + kEmitterTargetCount); }
uint32_t emModuleCount(const uint8_t* e) { return ew::loadU32(e + kEmitterModuleCount); }

// Table entries are self-relative as well, so entry i is resolved from its own place at 4 * i. A
// missing table or an empty entry gives null.
uint8_t* emTableEntry(const uint8_t* e, uint32_t tableAt, uint32_t i) {
    uint8_t* table = emLinkAt(e, tableAt);
    return table != nullptr ? emLinkAt(table, 4 * i) : nullptr;
}
uint8_t* emTargetOf(const uint8_t* e, uint32_t i) { return emTableEntry(e, kEmitterTargets, i); }
uint8_t* emModuleOf(const uint8_t* e, uint32_t i) { return emTableEntry(e, kEmitterModules, i); }
uint8_t* emNodeOf(const uint8_t* generator) { return emLinkAt(generator, kSpawnerTarget); }

// A generator without a node counts as not GPU, so its births take the sample-by-sample path.
bool emIsGpuTarget(const uint8_t* generator) {
    const uint8_t* node = emNodeOf(generator);
    return node != nullptr && (elementFlags(node) & kElementFlagGpu) != 0;
}
bool emIsLocalTarget(const uint8_t* generator) {
    const uint8_t* node = emNodeOf(generator);
    return node != nullptr && (elementFlags(node) & kNodeFlagLocalSpace) != 0;
}

S_PARTICLE_SYSTEM* emOwnerBlock(const uint8_t* e) { return reinterpret_cast<S_PARTICLE_SYSTEM*>(emLinkAt(e, kEmitterOwner)); }
// Goes from the emitter to its block and from there to the effect; null at either hop gives null,
// so an emitter outside a block still works but has no attach points.
CParticleEffect* emOwnerEffect(const uint8_t* e) {
    S_PARTICLE_SYSTEM* block = emOwnerBlock(e);
    return block != nullptr ? block->owner : nullptr;
}
const S_EFFECT_ATTACH_LIST* emAttachListOf(const uint8_t* e) {
    CParticleEffect* effect = emOwnerEffect(e);
    return effect != nullptr ? effect->getAttachList() : nullptr;
}

// Multiplies a row vector by the matrix. The result is built in a local array first, so out may be
// the same memory as v.
void emRowTimes(const float* v, const Matrix4& m, float* out) {
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c) + v[3] * m.at(3, c);
    std::memcpy(out, r, 16);
}

Matrix4 emShapeMatrixOf(const uint8_t* shape) {
    Matrix4 m;
    std::memcpy(m.raw(), shape + kShapeMatrix, 64);
    return m;
}

Vector4 emCross3(const Vector4& a, const Vector4& b) {
    return Vector4(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0f);
}
float emDot3(const Vector4& a, const Vector4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A zero vector comes back unchanged instead of being divided by its length; w is carried over.
Vector4 emUnit3(const Vector4& v) {
    const float l = std::sqrt(emDot3(v, v));
    return l > 0.0f ? Vector4(v[0] / l, v[1] / l, v[2] / l, v[3]) : v;
}

// The most births one emission can use: the free records of the roomiest target node (a node
// that may grow counts the largest pool it may reach, a GPU node its whole capacity). An emitter
// without targets still draws its points, at most kEmitterIdleDraws a call.
constexpr uint32_t kEmitterMaxPoolRecords = 65535;
constexpr uint32_t kEmitterIdleDraws = 4096;

// The roomiest node decides, not the fullest: with 100 free records in one and 400 in another the
// limit is 400, so a fuller node may be offered more births than it has room for.
float emBirthLimit(const uint8_t* e) {
    if (emTargetCount(e) == 0)
        return float(kEmitterIdleDraws);
    uint64_t limit = 0;
    for (uint32_t i = 0; i < emTargetCount(e); ++i) {
        uint8_t* node = emNodeOf(emTargetOf(e, i));
        if (node == nullptr)
            continue;
        // Widened before multiplying, so two large 32-bit counts cannot wrap.
        uint64_t records = uint64_t(ew::loadU32(node + kElementPerBlock)) * ew::loadU32(node + kElementBlocks);
        if ((elementFlags(node) & (kElementFlagGrowFromFirst | kElementFlagGrowFromAllocator)) != 0) {
            // At least 1, so that the division below cannot be by zero.
            const uint64_t size = uint64_t(std::max(instanceRecordSize(node), 1));
            records = std::min<uint64_t>(kEmitterMaxPoolRecords, kMaxPoolBytes / size);
        }
        // A GPU node's particles live on the GPU; its pool counts say nothing about its room.
        const bool gpu = (elementFlags(node) & kElementFlagGpu) != 0;
        const uint64_t live = gpu ? 0 : uint64_t(std::max(countLiveInstances(node), 0));
        // A node with more live instances than records has no room; the test keeps the subtraction
        // from wrapping to a huge number.
        limit = std::max(limit, records > live ? records - live : 0);
    }
    // The cap also keeps the limit exact as a float and within range when emit turns it into an
    // integer.
    return float(std::min<uint64_t>(limit, kEmitterMaxPoolRecords));
}

// Bit i stands for target i. The verifier allows at most 64 targets, which keeps the shift within
// the 64-bit mask.
uint64_t emGpuMask(const uint8_t* e) {
    uint64_t mask = 0;
    for (uint32_t i = 0; i < emTargetCount(e); ++i)
        if (emIsGpuTarget(emTargetOf(e, i)))
            mask |= uint64_t(1) << i;
    return mask;
}

bool emAllGpu(const uint8_t* e, uint64_t mask) {
    const uint32_t n = emTargetCount(e);
    // For 3 targets the full mask is 7. The count 64 needs its own case because a shift by 64 is
    // undefined. No targets gives false, so an idle emitter still draws its points.
    return n > 0 && (n == 64 ? mask == ~uint64_t(0) : mask == (uint64_t(1) << n) - 1);
}

void emRecordGpu(uint8_t* e, uint64_t mask, float amount, int32_t count) {
    // A texture source passes the fractional amount on, while other shapes ask for a whole number
    // of births.
    const bool sourceShape = shapeKind(emLiveShape(e)) == SHAPE_TEXTURE_SOURCE;
    for (uint32_t i = 0; i < emTargetCount(e); ++i) {
        if ((mask >> i & 1) == 0)
            continue;
        uint8_t* generator = emTargetOf(e, i);
        if (sourceShape)
            requestGpuEmissionRate(emNodeOf(generator), e, generator, amount);
        else
            requestGpuEmission(emNodeOf(generator), e, generator, count);
    }
}

// The hand-over of one sample to a generator.
void emCreateParticles(uint8_t* e, uint8_t* generator, const Matrix4& frame, const float* position, const float* velocity,
                     float offset) {
    // Written before each run, because several emitters may target the same generator and would
    // leave their own value in it.
    ew::storeFloat(generator + kSpawnerRunDone, emEf(e, kEmitterParameters + 4 * 5));
    runSpawner(generator, frame.raw(), position, velocity, e, emLocatorOf(e), offset);
}

// p is where the particle is born and q is the point as drawn from the shape. Frame and inherited
// velocity come from q, so moving p back in time does not turn the particle or change its speed.
void emEmitIntoGenerator(uint8_t* e, uint8_t* generator, const float* p, const float* q, const Matrix4& f, float offset) {
    Matrix4 r;
    float origin[4];
    // Offset 48 is the fourth row of the shape's matrix, its translation.
    std::memcpy(origin, emLiveShape(e) + kShapeMatrix + 48, 16);
    emitterBirthFrame(f, q, origin, ew::loadU32(generator + kSpawnerFlags) & kGeneratorDirectionMask, &r);
    float u[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The drawn point times the locator's velocity matrix gives the speed at that point, which is
    // scaled by the generator's factor. Targets in local space get zero here.
    if (!emIsLocalTarget(generator) && (ew::loadU32(generator + kSpawnerFlags) & kSpawnerFlagInherit) != 0) {
        emRowTimes(q, locatorVelocity(emLocatorOf(e)), u);
        const float factor = ew::loadFloat(generator + kSpawnerInherit);
        for (int c = 0; c < 3; ++c)
            u[c] *= factor;
        u[3] = 0.0f;
    }
    emCreateParticles(e, generator, r, p, u, offset);
}

// The axes stay the identity unless the emitter orients births by its shape, and then they are
// normalised so that the shape's scale does not reach the particles. The position is the shape's
// in both cases.
Matrix4 emBirthFrame(const uint8_t* e) {
    const Matrix4 shape = emShapeMatrixOf(emLiveShape(e));
    Matrix4 f = Matrix4::identity();
    if ((emFlagsOf(e) & kEmitterOrientByShape) != 0)
        for (int r = 0; r < 3; ++r)
            f.row(r) = emUnit3(shape.row(r));
    f.row(3) = shape.row(3);
    return f;
}

void emDrawPoint(const uint8_t* e, float* q) {
    const uint8_t* shape = emLiveShape(e);
    emitterShapeOps(shapeKind(shape)).generatePoint(shape, q);
}

// Ids 2 to 14 reach the running rate and parameters, and 21 to 33 the initial ones that
// initEmitter copies over them. A change to a running value is therefore lost at the next restart.
// Ids outside the handled ranges are ignored.
void emSetParameter(uint8_t* e, S_PARAMETER_REQUEST* request) {
    static constexpr uint32_t kOrderedParameters[4] = {3, 1, 0, 2};
    const int32_t id = request->id;
    uint8_t* shape = emLiveShape(e);
    if (id == 0) {
        deliverParameter(request, shape + kShapeMatrix + 48, kParameterTypeVector);
    } else if (id == 1) {
        deliverParameter(request, shape + kShapeMatrix, kParameterTypeMatrix);
    } else if (id == 2 || id == 21) {
        deliverParameter(request, e + (id == 2 ? kEmitterRate : kEmitterInitialRate), kParameterTypeFloat);
    } else if ((id >= 3 && id <= 14) || (id >= 22 && id <= 33)) {
        const uint32_t base = id <= 14 ? kEmitterParameters : kEmitterInitialParameters;
        const int32_t k = id <= 14 ? id - 3 : id - 22;
        // The first four ids of a range are permuted and the rest map straight: id 3 is parameter
        // 3, id 4 is 1, id 5 is 0, id 6 is 2, and id 7 is parameter 4.
        const uint32_t parameter = k < 4 ? kOrderedParameters[k] : uint32_t(k);
        deliverParameter(request, e + base + 4 * parameter, kParameterTypeFloat);
    } else if (id >= 17 && id <= 20) {
        deliverParameter(request, emLocatorOf(e) + kLocatorIndexA + 4 * uint32_t(id - 17), kParameterTypeInteger);
        // The attach points were looked up with the old indices, so they have to be resolved again
        // after a change.
        if (emOwnerBlock(e) != nullptr)
            resolveAttachPoints(emLocatorOf(e), emAttachListOf(e));
    }
}

void emSetTextureSourceMessage(uint8_t* e, const S_EMITTER_TEXTURE_SOURCE& m) {
    uint8_t* shape = emLiveShape(e);
    if (shapeKind(shape) != SHAPE_TEXTURE_SOURCE)
        return;
    S_TEXTURE_SOURCE_SETUP setup;
    setup.texture = m.texture;
    setup.second = m.second;
    setup.value = m.value;
    setup.decodeMode = m.decodeMode;
    setup.rect = m.rect;
    setup.grid = m.grid;
    setup.flag0 = m.flag0;
    setup.flag1 = m.flag1;
    setTextureSource(shape, setup);
    // The template is given the same texture, since initEmitter copies it over the shape and would
    // otherwise bring the old one back. A template that is the shape itself is already done.
    uint8_t* tmpl = emLinkAt(e, kEmitterTemplate);
    if (tmpl != nullptr && tmpl != shape && shapeKind(tmpl) == SHAPE_TEXTURE_SOURCE)
        setTextureSource(tmpl, setup);
}

} // namespace

// Modes 0 and 1 are left to spawnFrameBasis. From 2 up, the z axis is turned to point away from
// the origin while the frame's y axis is kept, which takes y to be of unit length.
void emitterBirthFrame(const Matrix4& f, const float* sample, const float* origin, uint32_t mode, Matrix4* out) {
    if (mode < 2) {
        // Radial from the origin: the same frame a container's child starts with.
        float origin4[4];
        std::memcpy(origin4, origin, 16);
        spawnFrameBasis(f.raw(), sample, origin4, mode, out->raw());
        return;
    }
    *out = f;
    const Vector4 d(sample[0] - origin[0], sample[1] - origin[1], sample[2] - origin[2], 0.0f);
    // A sample at the origin has no direction, so the frame stays as it was given.
    if (emDot3(d, d) < kEmitterNearZero)
        return;
    // Radial in the plane across the frame's up axis.
    const Vector4 y = f.row(1);
    // Takes the part along y out of the direction. With y = (0, 1, 0) and d = (3, 4, 0), along is
    // 4, z becomes (3, 0, 0) and then (1, 0, 0), and the x axis comes out as (0, 0, -1).
    const float along = emDot3(y, d);
    Vector4 z(d[0] - y[0] * along, d[1] - y[1] * along, d[2] - y[2] * along, 0.0f);
    // A sample straight above or below the origin leaves nothing in the plane; the frame's own z
    // axis is used then.
    z = emDot3(z, z) < kEmitterNearZero ? f.row(2) : emUnit3(z);
    out->row(0) = emCross3(y, z);
    out->row(1) = y;
    out->row(2) = z;
}

// Brings the emitter back to its initial state, at creation and on each restart. Running
// parameters, rate and, where there is a separate template, the shape are overwritten from their
// initial copies.
void initEmitter(uint8_t* e) {
    resetAttachPoints(emLocatorOf(e));
    emSetFlags(e, emFlagsOf(e) | kEmitterInitialised);
    uint8_t* shape = emLiveShape(e);
    uint8_t* tmpl = emLinkAt(e, kEmitterTemplate);
    if (tmpl != nullptr && tmpl != shape) {
        // Must come before the copy, which overwrites the words through which the old resources
        // are released.
        if (const S_EMITTER_SHAPE_OPS* ops = boundShapeOps(shape))
            ops->releaseResources(shape);
        // Copies as many bytes as the template's length word says; the verifier has made sure that
        // this is no more than the shape's size.
        std::memcpy(shape, tmpl, ew::loadU32(tmpl));
        bindShapeOps(shape);
        // After the byte copy both records name the same resources. The shape takes references of
        // its own because releaseEmitter releases both records.
        emitterShapeOps(shapeKind(shape)).addResourceRefs(shape);
        bindShapeOps(tmpl);
    }
    bindShapeOps(shape);
    for (uint32_t i = 0; i < emModuleCount(e); ++i)
        bindModule(emModuleOf(e, i));
    emSetEf(e, kEmitterElapsed, 0.0f);
    // Changes made by modules or messages to the running parameters end here.
    std::memcpy(e + kEmitterParameters, e + kEmitterInitialParameters, 4 * kEmitterParameterCount);
    // A fraction left from the previous run would bring the first birth forward.
    emSetEf(e, kEmitterRemainder, 0.0f);
    emSetEf(e, kEmitterRate, emEf(e, kEmitterInitialRate));
    if (emOwnerBlock(e) != nullptr)
        resolveAttachPoints(emLocatorOf(e), emAttachListOf(e));
    for (uint32_t i = 0; i < emTargetCount(e); ++i) {
        uint8_t* node = emNodeOf(emTargetOf(e, i));
        if (node == nullptr)
            continue;
        // The node finds its emitter's locator through this self-relative link. When several
        // emitters feed one node, the last one initialised stays linked. A distance that does not
        // fit 32 bits is stored as 0.
        const int64_t link = emLocatorOf(e) - (node + kNodeEmitterLocator);
        ew::store32(node + kNodeEmitterLocator, link >= INT32_MIN && link <= INT32_MAX ? int32_t(link) : 0);
    }
}

// The effect runs this for its whole emitter list before any updateEmission of the same step, so
// births see the locator's new velocity.
void updateEmitterLocator(uint8_t* e, float dt) { updateLocator(emLocatorOf(e), emAttachListOf(e), dt); }

void updateEmission(uint8_t* e, float dt) {
    const uint32_t flags = emFlagsOf(e);
    // A disabled emitter stands still: its modules do not run and its elapsed time does not
    // advance.
    if ((flags & kEmitterEnabled) == 0)
        return;
    // Modules go first because they may write the rate that is read just below.
    for (uint32_t i = 0; i < emModuleCount(e); ++i)
        applyModule(emModuleOf(e, i), e, e, dt);
    const float rate = emEf(e, kEmitterRate);
    float amount;
    // With rate 30 and dt 0.1, mode 1 asks for 3 births. Mode 2 also multiplies by the shape's
    // measure, so a measure of 4 gives 12. Other modes take the rate as births per call, whatever
    // the step time.
    switch (flags & kEmitterRateModeMask) {
    case 1:
        amount = dt * rate;
        break;
    case 2: {
        const uint8_t* shape = emLiveShape(e);
        amount = dt * rate * emitterShapeOps(shapeKind(shape)).getMeasure(shape);
        break;
    }
    default:
        amount = rate;
        break;
    }
    // A fading effect thins out its births along with its level; an emitter outside a block has no
    // level to follow.
    if ((flags & kEmitterFadeWithSystem) != 0 && emOwnerBlock(e) != nullptr)
        amount *= emOwnerBlock(e)->fadeLevel;
    emit(e, amount, dt);
    // Advanced last, so modules and births of the first step still see 0. isEmitterActive relies
    // on 0 to tell an emitter that has not been stepped yet.
    emSetEf(e, kEmitterElapsed, emEf(e, kEmitterElapsed) + dt);
}

// Turns a fractional amount into whole births and keeps the rest: 0.4 a frame gives totals of 0.4,
// 0.8 and 1.2, so the third call makes one birth and keeps about 0.2. GPU targets get one request
// for the lot, the others one run per birth.
void emit(uint8_t* e, float amount, float frameTime) {
    float total = amount + emEf(e, kEmitterRemainder);
    // Counts the targets cannot hold, and counts that are not numbers, are clamped before they
    // become a birth count.
    const float limit = emBirthLimit(e);
    // True only for NaN. The amount is cleared too because it is used again below, and the stored
    // remainder becomes 0, so the bad value does not stay in the emitter.
    if (!(total == total)) {
        total = 0.0f;
        amount = 0.0f;
    }
    float remainderAfter;
    int32_t n;
    if (total > limit) {
        n = int32_t(limit);
        // Births beyond the limit are dropped, not saved; a backlog would otherwise burst out once
        // room appears.
        remainderAfter = 0.0f;
    } else if (total < -limit) {
        // Negative totals are bounded as well, so the conversion to an integer stays in range.
        n = -int32_t(limit);
        remainderAfter = 0.0f;
    } else {
        // Rounds toward zero, so a total of -1.5 gives -1 and keeps -0.5, which is then taken from
        // later amounts.
        n = int32_t(total);
        remainderAfter = total - float(n);
    }
    // Stored before the early returns below, so that a call without a whole birth still adds to
    // the next one.
    emSetEf(e, kEmitterRemainder, remainderAfter);
    const uint64_t mask = emGpuMask(e);
    if (n <= 0) {
        // A texture source works from the amount itself, so it is told even when no whole birth
        // has come together.
        if (amount > 0.0f && shapeKind(emLiveShape(e)) == SHAPE_TEXTURE_SOURCE)
            emRecordGpu(e, mask, amount, 0);
        return;
    }
    if (mask != 0) {
        // Births on the GPU are not visible to the CPU until a count is read back; the countdown
        // keeps the effect alive until then.
        if (CParticleEffect* owner = emOwnerEffect(e))
            owner->armReadbackCountdown();
        emRecordGpu(e, mask, amount, n);
        // No target is left that needs points drawn on the CPU.
        if (emAllGpu(e, mask))
            return;
    }
    const Matrix4 frame = emBirthFrame(e);
    const float extra = (emFlagsOf(e) & kEmitterAddFrameTime) != 0 ? frameTime : 0.0f;
    const uint32_t targets = emTargetCount(e);
    float q[4];
    if ((emFlagsOf(e) & kEmitterSpreadBirths) != 0 && frameTime > 0.0f) {
        // The amount is above 0 here: the stored remainder is less than 1 and the total has
        // reached at least 1.
        const float step = frameTime / amount;
        const Matrix4 velocity = locatorVelocity(emLocatorOf(e));
        for (int32_t k = n - 1; k >= 0; --k) {
            // The offset is how long before the end of the frame the birth took place. With frame
            // time 0.1, amount 2.5 and no earlier remainder, step is 0.04 and half a birth is
            // left, so the offsets are 0.06 and 0.02. Counting the remainder keeps the spacing
            // even across frames.
            const float offset = float(k) * step + remainderAfter * step;
            // Drawn once per birth, so the targets of this emitter share the same point.
            emDrawPoint(e, q);
            for (uint32_t i = 0; i < targets; ++i) {
                if ((mask >> i & 1) != 0)
                    continue;
                uint8_t* generator = emTargetOf(e, i);
                float p[4];
                // In local space the particle moves with the emitter and needs no correction.
                // Otherwise the point is moved back along the emitter's motion to where it was at
                // the time of birth.
                if (emIsLocalTarget(generator)) {
                    std::memcpy(p, q, 16);
                } else {
                    float moved[4];
                    emRowTimes(q, velocity, moved);
                    for (int c = 0; c < 4; ++c)
                        p[c] = q[c] - moved[c] * offset;
                }
                emEmitIntoGenerator(e, generator, p, q, frame, offset + extra);
            }
        }
        return;
    }
    // Without spreading, the births of the call share one moment, and extra is the whole offset.
    for (int32_t k = 0; k < n; ++k) {
        emDrawPoint(e, q);
        for (uint32_t i = 0; i < targets; ++i)
            if ((mask >> i & 1) == 0)
                emEmitIntoGenerator(e, emTargetOf(e, i), q, q, frame, extra);
    }
}

// Flag 1 gives a position, 2 a transform, 4 a second point and 8 a second matrix. Without these
// flags it is a plain emission of count, which goes through the remainder like any other.
void emitAtTransform(uint8_t* e, const S_EMIT_REQUEST& request) {
    if ((request.flags & 0xF) == 0) {
        emit(e, float(request.count), 0.0f);
        return;
    }
    // Placed births skip the remainder: what does not fit the limit is dropped.
    const int32_t count = std::min(request.count, int32_t(emBirthLimit(e)));
    const uint64_t mask = emGpuMask(e);
    if (mask != 0) {
        emRecordGpu(e, mask, float(count), count);
        if (emAllGpu(e, mask))
            return;
    }
    const uint8_t* locator = emLocatorOf(e);
    // The request is brought into the locator's space, because the generators are run with the
    // locator beside it.
    const Matrix4 inverse = locatorInverse(locator);
    Matrix4 t = Matrix4::identity();
    if ((request.flags & 2) != 0) {
        Matrix4::multiply(&t, request.transform, inverse);
    } else if ((request.flags & 1) != 0) {
        // Just the translation row is filled, so a position request keeps identity axes. When
        // flags 1 and 2 are both set, the transform wins.
        emRowTimes(request.position.raw(), inverse, t.row(3).raw());
    }
    const uint32_t targets = emTargetCount(e);
    const Matrix4 velocity = locatorVelocity(locator);
    if ((request.flags & 0xC) == 0) {
        for (int32_t k = 0; k < count; ++k) {
            for (uint32_t i = 0; i < targets; ++i) {
                if ((mask >> i & 1) != 0)
                    continue;
                uint8_t* generator = emTargetOf(e, i);
                // A transform is used as the birth frame unchanged. A position goes through
                // emEmitIntoGenerator instead, so its frame follows the generator's direction
                // mode.
                if ((request.flags & 2) != 0) {
                    float u[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                    const bool inherit = (ew::loadU32(generator + kSpawnerFlags) & kSpawnerFlagInherit) != 0;
                    if (!(emIsLocalTarget(generator) && !inherit)) {
                        emRowTimes(t.row(3).raw(), velocity, u);
                        const float factor = ew::loadFloat(generator + kSpawnerInherit);
                        for (int c = 0; c < 3; ++c)
                            u[c] *= factor;
                        u[3] = 0.0f;
                    }
                    // A placement request hands no parameter 5 to the generator: only the
                    // emitter's own samples (emitIntoGenerator) do.
                    runSpawner(generator, t.raw(), t.row(3).raw(), u, e, emLocatorOf(e), 0.0f);
                } else {
                    emEmitIntoGenerator(e, generator, t.row(3).raw(), t.row(3).raw(), t, 0.0f);
                }
            }
        }
        return;
    }
    // Flags 4 and 8 both read from second, so without it there is nothing to place; targets on the
    // GPU have already been served above.
    if (request.second == nullptr)
        return;
    // The second point or matrix is expressed relative to the birth frame t, hence the inverse.
    Matrix4 tInverse = Matrix4::identity();
    Matrix4::invertAffine(&tInverse, t);
    float local[4];
    // Flag 4 is tested first and wins over 8. The point's fourth component is handed on untouched.
    if ((request.flags & 4) != 0) {
        const Vector3 l = Matrix4::transform(tInverse, Vector3(request.second[0], request.second[1], request.second[2]));
        local[0] = l[0];
        local[1] = l[1];
        local[2] = l[2];
        local[3] = request.second[3];
    } else {
        Matrix4 b;
        std::memcpy(b.raw(), request.second, 64);
        Matrix4 m;
        Matrix4::multiply(&m, b, tInverse);
        // Of the second matrix just the translation relative to t is used.
        std::memcpy(local, m.row(3).raw(), 16);
    }
    const Matrix4 velocityCopy = locatorVelocity(locator);
    // Points into the local copy, which lives until the loops end. Local-space targets get null in
    // its place.
    const float* rate = velocityCopy.raw();
    for (int32_t k = 0; k < count; ++k)
        for (uint32_t i = 0; i < targets; ++i)
            if ((mask >> i & 1) == 0) {
                uint8_t* generator = emTargetOf(e, i);
                spawnAtTransformWithRate(generator, t.raw(), local, e, emIsLocalTarget(generator) ? nullptr : rate);
            }
}

// The value is a plain word or the address of the structure that belongs to the command; nothing
// in it tells which, so the sender has to match them. Address 0 is ignored, and so are unknown
// commands.
void handleEmitterMessage(uint8_t* e, uint32_t command, uint64_t* value) {
    const uint64_t word = value != nullptr ? *value : 0;
    const auto address = uintptr_t(word);
    switch (command & 0xFF) {
    case 0:
        emSetFlags(e, word != 0 ? emFlagsOf(e) | kEmitterEnabled : emFlagsOf(e) & ~kEmitterEnabled);
        break;
    case 1:
        initEmitter(e);
        break;
    case 2:
        if (address != 0)
            std::memcpy(emLiveShape(e) + kShapeMatrix + 48, reinterpret_cast<const void*>(address), 16);
        break;
    case 3:
        if (address != 0)
            std::memcpy(emLiveShape(e) + kShapeMatrix, reinterpret_cast<const void*>(address), 64);
        break;
    case 4: {
        float amount;
        // The low 32 bits hold a float's bit pattern, not an integer: 0x40000000 means 2.0.
        const auto low = uint32_t(word);
        std::memcpy(&amount, &low, 4);
        emit(e, amount, 0.0f);
        break;
    }
    case 5:
        if (address != 0)
            emitAtTransform(e, *reinterpret_cast<const S_EMIT_REQUEST*>(address));
        break;
    case 6:
        if (address != 0)
            emSetParameter(e, reinterpret_cast<S_PARAMETER_REQUEST*>(address));
        break;
    case 11:
        if (address != 0)
            emSetTextureSourceMessage(e, *reinterpret_cast<const S_EMITTER_TEXTURE_SOURCE*>(address));
        break;
    case 12:
    // 12 sets the rate and 13 reads it back into the same structure, so the structure must be
    // writable for 13.
    case 13: {
        const auto* message = reinterpret_cast<const S_EMITTER_RATE_MESSAGE*>(address);
        if (message == nullptr || message->rate == nullptr)
            break;
        if ((command & 0xFF) == 12) {
            emSetFlags(e, (emFlagsOf(e) & ~kEmitterRateModeMask) | (uint32_t(message->rate->mode) & kEmitterRateModeMask));
            emSetEf(e, kEmitterRate, message->rate->rate);
            // The initial rate is set too, so that the new rate survives a restart.
            emSetEf(e, kEmitterInitialRate, message->rate->rate);
        } else {
            message->rate->mode = int32_t(emFlagsOf(e) & kEmitterRateModeMask);
            // Reports the initial rate, not the running one, which modules may have changed since.
            message->rate->rate = emEf(e, kEmitterInitialRate);
        }
        break;
    }
    default:
        break;
    }
}

// Asks whether births can still come: the rate is above its threshold, the emitter has not been
// stepped yet, or a module that writes the rate is still running and may raise it again.
bool isEmitterActive(const uint8_t* e) {
    const float threshold = (emFlagsOf(e) & kEmitterRateModeMask) == 1 ? kEmitterRateThreshold : kEmitterNearZero;
    if (emEf(e, kEmitterRate) > threshold)
        return true;
    if (emEf(e, kEmitterElapsed) == 0.0f)
        return true;
    for (uint32_t i = 0; i < emModuleCount(e); ++i) {
        const uint8_t* module = emModuleOf(e, i);
        if (moduleDestination(module) == int32_t(kEmitterRate) && isModuleActive(module, e, e))
            return true;
    }
    return false;
}

bool isEmitterFeedingGpu(const uint8_t* e) { return emGpuMask(e) != 0 && isEmitterActive(e); }

// Fills memory supplied by the caller, which must hold kEmitterBytes. No shape is made here, and
// one has to be linked before the emitter can draw a point.
void initDefaultEmitter(uint8_t* e) {
    ew::store32(e, int32_t(kEmitterBytes));
    emSetFlags(e, 25);
    emSetEf(e, kEmitterElapsed, 0.0f);
    for (uint32_t i = 0; i < kEmitterParameterCount; ++i)
        emSetEf(e, kEmitterParameters + 4 * i, 1.0f);
    for (uint32_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 11u})
        emSetEf(e, kEmitterInitialParameters + 4 * i, 1.0f);
    std::memset(e + kEmitterRate, 0, 152 - kEmitterRate);
    ew::store32(e + 412, 0);
}

// Runs before initEmitter on new blocks. Pointers that came with file data or were copied from a
// live emitter are wiped, so that they are neither used nor released as this emitter's own.
void clearEmitterRuntime(uint8_t* e) {
    std::memset(emLocatorOf(e) + kLocatorPointA, 0, 16);
    if (uint8_t* shape = emLiveShape(e))
        clearShapeRuntime(shape);
    if (uint8_t* tmpl = emLinkAt(e, kEmitterTemplate))
        clearShapeRuntime(tmpl);
    for (uint32_t i = 0; i < emModuleCount(e); ++i)
        clearModuleRuntime(emModuleOf(e, i));
}

void releaseEmitter(uint8_t* e) {
    uint8_t* shape = emLiveShape(e);
    uint8_t* tmpl = emLinkAt(e, kEmitterTemplate);
    if (shape != nullptr)
        emitterShapeOps(shapeKind(shape)).releaseResources(shape);
    // A template that is the shape itself has been released by the line above; a second release
    // would give back a reference that is no longer held.
    if (tmpl != nullptr && tmpl != shape)
        emitterShapeOps(shapeKind(tmpl)).releaseResources(tmpl);
    for (uint32_t i = 0; i < emModuleCount(e); ++i)
        unbindModule(emModuleOf(e, i));
}

// Accepts a constant, a random with value and range, or either of them multiplied by a field. For
// the words MUL, FIELD, 12, CONST, 2.0 it returns field offset 12, value 2.0 and range 0. On
// failure value and range are untouched, but fieldOffset has been written.
bool readLiteralExpression(const uint32_t* expression, float* value, float* range, int32_t* fieldOffset) {
    const uint32_t* node = expression;
    *fieldOffset = -1;
    if (expression[0] == uint32_t(SCALAR_MUL)) {
        if (expression[1] != uint32_t(SCALAR_FIELD))
            return false;
        *fieldOffset = int32_t(expression[2]);
        // Skips the multiply, the field marker and the field's offset; the literal starts at the
        // fourth word.
        node = expression + 3;
    }
    if (node[0] == uint32_t(SCALAR_CONST)) {
        std::memcpy(value, node + 1, 4);
        *range = 0.0f;
        return true;
    }
    if (node[0] == uint32_t(SCALAR_RANDOM)) {
        std::memcpy(value, node + 1, 4);
        std::memcpy(range, node + 2, 4);
        return true;
    }
    return false;
}

// Rewrites the numbers in place without changing the expression's form. A constant has no room for
// a range, so that argument is dropped there, and a field factor stays as it is.
bool writeLiteralExpression(uint32_t* expression, float value, float range) {
    uint32_t* node = expression;
    if (expression[0] == uint32_t(SCALAR_MUL)) {
        if (expression[1] != uint32_t(SCALAR_FIELD))
            return false;
        node = expression + 3;
    }
    if (node[0] == uint32_t(SCALAR_CONST)) {
        std::memcpy(node + 1, &value, 4);
        return true;
    }
    if (node[0] == uint32_t(SCALAR_RANDOM)) {
        std::memcpy(node + 1, &value, 4);
        std::memcpy(node + 2, &range, 4);
        return true;
    }
    return false;
}

bool isConstantMatrixExpression(const uint32_t* record) { return record[1] == 2 && record[3] == 0 && record[4] == 1; }

const float* getConstantMatrix(const uint32_t* record) {
    const auto* at = reinterpret_cast<const uint8_t*>(record + 5);
    // The offset in word 5 counts from that word: a value of 4 means that the matrix starts at
    // word 6.
    return reinterpret_cast<const float*>(at + int32_t(record[5]));
}

// Relies on verifyParticleSystem having checked the tables and element sizes, since listAt follows
// offsets without a range check. Beyond ranges it proves that an emitter's records do not overlap,
// because they are written while the effect runs.
bool verifyParticleEmitters(const uint8_t* block, uint32_t length, std::string* error) {
    // The block is checked where it lies, which need not be aligned: its words are read by copy.
    const uint32_t counts[4] = {ew::loadU32(block + 8), ew::loadU32(block + 12), ew::loadU32(block + 16),
                                ew::loadU32(block + 20)};
    const uint32_t emitters = counts[0];
    const uint32_t generatorCount = counts[1];
    auto fail = [error](const std::string& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    auto listAt = [&](uint32_t tableField, uint32_t i) {
        const int64_t table = int64_t(tableField) + ew::load32(block + tableField);
        const int64_t entry = table + 4 * int64_t(i);
        return entry + ew::load32(block + entry);
    };
    // Every element of the block, so that an emitter (whose fields, shapes and modules change at
    // run time) is known to share no byte with another element.
    struct Span {
        int64_t begin, end;
    };
    // The emitter list is collected first, so emitter number index is also entry number index; the
    // overlap test below uses this to skip the emitter itself.
    std::vector<Span> elements;
    for (uint32_t list = 0; list < 4; ++list)
        for (uint32_t i = 0; i < counts[list]; ++i) {
            const int64_t at = listAt(24 + 4 * list, i);
            elements.push_back({at, at + ew::loadU32(block + at)});
        }
    // The ends are exclusive, so spans of 100 to 200 and 200 to 300 touch without overlapping.
    auto overlaps = [](const Span& a, const Span& b) { return a.begin < b.end && b.begin < a.end; };
    for (uint32_t index = 0; index < emitters; ++index) {
        const int64_t at = listAt(24, index);
        const uint8_t* e = block + at;
        const std::string name = "emitter " + std::to_string(index);
        // Gives a position counted from the start of the block, or -1 when there is no link.
        auto linked = [&](uint32_t field) -> int64_t {
            const int32_t link = ew::load32(e + field);
            return link == 0 ? -1 : at + field + link;
        };
        const Span self{at, at + ew::loadU32(e)};
        // Comes before the other fields are read, because the table check proved no more than the
        // smallest element size.
        if (self.end - self.begin < kEmitterBytes)
            return fail(name + " is shorter than its 416 bytes");
        for (size_t other = 0; other < elements.size(); ++other)
            if (other != index && overlaps(self, elements[other]))
                return fail(name + " shares bytes with another element");
        // Its shapes, tables and modules lie behind its fields and apart from each other.
        std::vector<Span> parts;
        // Accepts a record that lies behind the fixed fields, inside the emitter and clear of
        // those placed before, and then remembers it for the next comparison.
        auto place = [&](int64_t begin, int64_t bytes, const std::string& what) {
            const Span part{begin, begin + bytes};
            if (part.begin < self.begin + kEmitterBytes || part.end > self.end)
                return fail(name + " " + what + " lies outside the emitter's own bytes");
            for (const Span& placed : parts)
                if (overlaps(part, placed))
                    return fail(name + " " + what + " overlaps another of its records");
            parts.push_back(part);
            return true;
        };
        std::string why;
        const int64_t shape = linked(kEmitterShape);
        if (shape < 0 || !verifyEmitterShape(block, length, shape, &why))
            return fail(name + " has no shape: " + (shape < 0 ? std::string("none linked") : why));
        // Placed after its check, which has to pass before the shape's length word can be relied
        // on.
        if (!place(shape, ew::loadU32(block + shape), "shape"))
            return false;
        const bool hasTemplate = ew::load32(e + kEmitterTemplate) != 0;
        const int64_t tmpl = hasTemplate ? linked(kEmitterTemplate) : -1;
        // The template may be the shape itself; it is then already placed and would collide with
        // itself.
        if (hasTemplate && tmpl != shape) {
            if (!verifyEmitterShape(block, length, tmpl, &why))
                return fail(name + " shape template: " + why);
            // initEmitter copies the template over the shape by the template's length, so a larger
            // one would run into the bytes behind the shape.
            if (ew::loadU32(block + tmpl) > ew::loadU32(block + shape))
                return fail(name + " shape template is larger than its shape");
            if (!place(tmpl, ew::loadU32(block + tmpl), "shape template"))
                return false;
        }
        // Negative kinds become large unsigned numbers, so one comparison covers both ends.
        if (uint32_t(getLocatorKind(e + kEmitterLocator)) >= uint32_t(kLocatorKinds))
            return fail(name + " has a locator kind outside 0 and 1");
        // The link must lead to position 0, the start of the block, or be absent. Any other place
        // would be read as a block header.
        if (ew::load32(e + kEmitterOwner) != 0 && linked(kEmitterOwner) != 0)
            return fail(name + " is owned by something other than its block");
        const uint32_t targets = ew::loadU32(e + kEmitterTargetCount);
        // emGpuMask keeps one bit per target in a 64-bit word.
        if (targets > kMaxEmitterTargets)
            return fail(name + " has " + std::to_string(targets) + " targets (at most 64)");
        if (targets > 0) {
            const int64_t table = linked(kEmitterTargets);
            if (table < 0 || table % 4 != 0 || !place(table, 4 * int64_t(targets), "target table"))
                return fail(name + " target table outside the emitter");
            for (uint32_t i = 0; i < targets; ++i) {
                const int64_t target = table + 4 * int64_t(i) + ew::load32(block + table + 4 * i);
                // The target must be the exact start of a listed generator, not merely some place
                // inside the block.
                bool found = false;
                for (uint32_t g = 0; g < generatorCount && !found; ++g)
                    found = listAt(28, g) == target;
                if (!found)
                    return fail(name + " target " + std::to_string(i) + " is not a generator of the block");
                // The general check guarantees a generator just 8 bytes, but emission reads and
                // writes its fields much as a full spawner record.
                if (ew::loadU32(block + target) < kSpawnerBytes)
                    return fail(name + " target " + std::to_string(i) + " is too short for a generator");
            }
        }
        const uint32_t modules = ew::loadU32(e + kEmitterModuleCount);
        if (modules > 0) {
            const int64_t table = linked(kEmitterModules);
            // The count is bounded before it is multiplied into a table size, and the table must
            // itself fit among the emitter's records.
            if (modules > length / 4 || table < 0 || table % 4 != 0 || !place(table, 4 * int64_t(modules), "module table"))
                return fail(name + " module table outside the emitter");
            for (uint32_t i = 0; i < modules; ++i) {
                const int64_t module = table + 4 * int64_t(i) + ew::load32(block + table + 4 * i);
                // Must pass before the module's length word is used to place it; it is also told
                // where the emitter's fields, shape and template lie.
                if (!verifyParticleModule(block, length, module, at, kEmitterBytes, shape, tmpl, &why))
                    return fail(name + " module " + std::to_string(i) + ": " + why);
                if (!place(module, ew::loadU32(block + module), "module " + std::to_string(i)))
                    return false;
            }
        }
    }
    return true;
}

} // namespace vxgl
