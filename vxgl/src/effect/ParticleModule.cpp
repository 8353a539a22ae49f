// The 34 attribute module kinds, their binding and the checks of module records from effect data.
#include "vxgl/effect/ParticleModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/EmitterShape.h"
#include "vxgl/effect/ParticleCurves.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/model/ModelAttachment.h"

namespace vxgl {
namespace {

namespace ew = effectwords;
constexpr float kModuleTwoPi = 2.0f * std::numbers::pi_v<float>;
// Levels are counted from 0, so an outermost module may hold eight more inside it. The checker
// refuses anything deeper and clearModuleRuntime walks the same number of levels, so every module
// in an accepted chain gets cleared. Both must keep using this constant.
constexpr int kMaxModuleDepth = 8;

float modRf(const uint8_t* record, int32_t at) { return ew::loadFloat(record + at); }
void modWf(uint8_t* record, int32_t at, float v) { ew::storeFloat(record + at, v); }
int32_t modMi(const uint8_t* module, uint32_t at) { return ew::load32(module + at); }
float modMf(const uint8_t* module, uint32_t at) { return ew::loadFloat(module + at); }

const S_PARTICLE_ENVELOPE* modEnvelopeOf(const uint8_t* module, uint32_t at = kModuleEnvelope) {
    return reinterpret_cast<const S_PARTICLE_ENVELOPE*>(module + at);
}
const uint8_t* modInnerOf(const uint8_t* module) { return module + kModuleInner; }
uint8_t* modInnerOf(uint8_t* module) { return module + kModuleInner; }
const uint32_t* modExpressionOf(const uint8_t* module) {
    return reinterpret_cast<const uint32_t*>(module + kModuleExpression);
}

// A float to the byte it stands for, held inside 0..255.
uint8_t modToChannel(float v) {
    // 0.5 gives 127.5 and is cut to 127, not rounded up.
    const float scaled = v * 255.0f;
    // Written as a negated comparison so that NaN also lands on 0. Converting NaN or a value
    // outside the range straight to uint8_t would be undefined.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

// Using floor instead of fmod keeps a negative time inside the loop: t = -0.5 with period 2 gives
// -0.5 + 2 = 1.5. The period must be positive for the result to lie in 0..period.
float modLoopTime(float t, float period) { return t - std::floor(t / period) * period; }

// --- envelope kinds ---

void modApplyEnvelope(const uint8_t* m, uint8_t* t, const uint8_t* s, float dt) {
    const int32_t kind = moduleKind(m);
    const int32_t dst = moduleDestination(m);
    float x = modRf(s, modMi(m, kModuleSource));
    float step = dt;
    if (kind == 1 || kind == 3 || kind == 10 || kind == 12) {
        const float ref = modRf(t, modMi(m, kModuleReference));
        // The wrap comes before the division because the period is in the source's own units.
        // Source 5, period 2 and reference 2 give 1 after the wrap and 0.5 after the division; the
        // other order would give 2.5 and then wrap to 0.5 only by chance of the numbers.
        if (kind == 10 || kind == 12)
            x = modLoopTime(x, modMf(m, kModulePeriod));
        x /= ref;
        // The step shrinks by the same reference so that input and step stay in one unit.
        step /= ref;
    } else if (kind == 9 || kind == 11) {
        x = modLoopTime(x, modMf(m, kModulePeriod));
    }
    const S_PARTICLE_ENVELOPE* env = modEnvelopeOf(m);
    switch (kind) {
    case 2:
    case 3:
        modWf(t, dst, evaluateEnvelopeScaled(env, modRf(t, dst), x, modRf(t, modMi(m, kModuleExtra)), step));
        break;
    case 11:
    case 12: {
        // The envelope works on the ratio to the base: with base 4 and a current value of 2 it
        // sees 0.5, and its result is multiplied by 4 again. Kinds 2 and 3 hand the extra value to
        // evaluateEnvelopeScaled instead. The base must not be zero here.
        const float base = modRf(t, modMi(m, kModuleExtra));
        modWf(t, dst, base * evaluateEnvelope(env, modRf(t, dst) / base, x, step));
        break;
    }
    default:
        modWf(t, dst, evaluateEnvelope(env, modRf(t, dst), x, step));
        break;
    }
}

// The input is formed as in modApplyEnvelope, so both functions judge the same point of the
// envelope. Looped kinds skip the test, because a wrapped input keeps returning to the start.
bool modEnvelopeActive(const uint8_t* m, const uint8_t* t, const uint8_t* s) {
    const int32_t kind = moduleKind(m);
    if (kind >= 9)
        return true;
    float x = modRf(s, modMi(m, kModuleSource));
    if (kind == 1 || kind == 3)
        x /= modRf(t, modMi(m, kModuleReference));
    return isEnvelopeActive(modEnvelopeOf(m), x);
}

void modBindEnvelopeModule(uint8_t* m) { bindEnvelope(reinterpret_cast<S_PARTICLE_ENVELOPE*>(m + kModuleEnvelope)); }
void modUnbindEnvelopeModule(uint8_t* m) { unbindEnvelope(reinterpret_cast<S_PARTICLE_ENVELOPE*>(m + kModuleEnvelope)); }

// --- expression kinds ---

void modApplyExpression(const uint8_t* m, uint8_t* t, const uint8_t* s, float dt) {
    const int32_t dst = moduleDestination(m);
    ExprCursor cursor = modExpressionOf(m);
    switch (moduleKind(m)) {
    case 4:
        modWf(t, dst, evalScalar(cursor, s));
        break;
    case 6:
        modWf(t, dst, modRf(t, dst) + evalScalar(cursor, s) * dt);
        break;
    case 17:
    case 18: {
        float storage[4];
        // The evaluator may return a pointer to something other than storage, so results are read
        // through v and not from the local array.
        const float* v = evalVector(cursor, s, storage);
        for (int c = 0; c < 4; ++c)
            modWf(t, dst + 4 * c, moduleKind(m) == 17 ? v[c] : modRf(t, dst + 4 * c) + v[c] * dt);
        break;
    }
    case 19: {
        float storage[16];
        const float* v = evalMatrix(cursor, s, storage);
        // The returned matrix need not be the local storage, and memmove stays correct even if it
        // overlaps the destination.
        std::memmove(t + dst, v, 64);
        break;
    }
    case 20: {
        float storage[16];
        float step[16];
        // Copied because the values are rewritten below, while the evaluator's result is read-only
        // and may lie elsewhere.
        std::memcpy(step, evalMatrix(cursor, s, storage), 64);
        // Builds identity plus rate times dt; i % 5 == 0 picks the diagonal 0, 5, 10, 15. A
        // diagonal rate of 2 over dt 0.1 gives 1.2, and a rate of zero leaves the matrix
        // unchanged.
        for (int i = 0; i < 16; ++i)
            step[i] = (i % 5 == 0 ? 1.0f : 0.0f) + step[i] * dt;
        // Holds the corner at 1 whatever the expression returned, so the step does not scale the
        // homogeneous component.
        step[15] = 1.0f;
        float current[16];
        std::memcpy(current, t + dst, 64);
        float out[16];
        // The product is current times step with rows stored one after another, so the step acts
        // after the transform already in the target. Swapping the factors would apply it in local
        // space.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[4 * r + c] = current[4 * r] * step[c] + current[4 * r + 1] * step[4 + c] +
                                 current[4 * r + 2] * step[8 + c] + current[4 * r + 3] * step[12 + c];
        std::memcpy(t + dst, out, 64);
        break;
    }
    case 26: {
        float storage[16];
        float rate[16];
        std::memcpy(rate, evalMatrix(cursor, s, storage), 64);
        // The counterpart of step[15] = 1 in kind 20: a rate has no identity part, so zero here
        // keeps the fourth component from feeding its own growth.
        rate[15] = 0.0f;
        float v[4];
        // All four new components depend on all four old ones, so the old vector is saved before
        // the loop starts writing.
        std::memcpy(v, t + dst, 16);
        for (int c = 0; c < 4; ++c)
            modWf(t, dst + 4 * c,
               v[c] + (v[0] * rate[c] + v[1] * rate[4 + c] + v[2] * rate[8 + c] + v[3] * rate[12 + c]) * dt);
        break;
    }
    default:
        break;
    }
}

bool modAlwaysActive(const uint8_t*, const uint8_t*, const uint8_t*) { return true; }
// The answer does not stop a module from running: applyModule never asks for it, so linked kinds
// still write when applied.
bool modNeverActive(const uint8_t*, const uint8_t*, const uint8_t*) { return false; }
// Shared by all expression kinds, whether or not their expression uses noise. The fixed seed 0 is
// passed at each bind.
void modBindNoise(uint8_t*) { seedValueNoiseTable(0); }
void modNothingToBind(uint8_t*) {}
void modNoLink(uint8_t*, uint8_t*) {}

// --- key kinds ---

float modSumKeys(const uint8_t* m, float from, float to) {
    const uint32_t n = uint32_t(modMi(m, kModuleKeyCount));
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const float k = modMf(m, kModuleKeys + 8 * i);
        // Stopping here relies on the keys being sorted by ascending time.
        if (k >= to)
            break;
        if (k >= from)
            sum += modMf(m, kModuleKeys + 8 * i + 4);
    }
    return sum;
}

void modApplyKeys(const uint8_t* m, uint8_t* t, const uint8_t* s, float dt) {
    const int32_t kind = moduleKind(m);
    const float age = modRf(s, modMi(m, kModuleSource));
    float sum;
    if (kind == 15 || kind == 16) {
        // A step that crosses the end of the loop is summed in two parts. With period 2, age 1.9
        // and dt 0.2 the first range is 1.9..2.1 and the second 0..0.1, so keys at the start of
        // the next round are not lost.
        const float period = modMf(m, kModuleKeyPeriod);
        const float a = modLoopTime(age, period);
        const float x = a + dt;
        sum = modSumKeys(m, a, x);
        if (x > period)
            sum += modSumKeys(m, 0.0f, x - period);
    } else {
        sum = modSumKeys(m, age, age + dt);
    }
    // The factor comes from the target, so the same keys can give each target a different amount.
    if (kind == 14 || kind == 16)
        sum *= modRf(t, modMi(m, kModuleKeyFactor));
    // The sum replaces the old value instead of adding to it. The destination holds the amount for
    // this step alone and falls to 0 in a step without keys.
    modWf(t, moduleDestination(m), sum);
}

bool modKeysActive(const uint8_t* m, const uint8_t*, const uint8_t* s) {
    const uint32_t n = uint32_t(modMi(m, kModuleKeyCount));
    // Also keeps n - 1 below from wrapping around when there are no keys.
    if (n == 0)
        return false;
    // With sorted keys the last one decides. Equality still counts as active, because the range in
    // modSumKeys includes its lower end and that key has yet to fire.
    return modMf(m, kModuleKeys + 8 * (n - 1)) >= modRf(s, modMi(m, kModuleSource));
}

// --- wrappers ---

bool modInnerActive(const uint8_t* m, const uint8_t* t, const uint8_t* s) { return isModuleActive(modInnerOf(m), t, s); }
void modBindInner(uint8_t* m) { bindModule(modInnerOf(m)); }
void modUnbindInner(uint8_t* m) { unbindModule(modInnerOf(m)); }
void modLinkInner(uint8_t* m, uint8_t* element) { setModuleLink(modInnerOf(m), element); }

// A wrapper runs the module embedded in it and then works on what that module wrote. Kinds 7, 8,
// 13 and 21 to 23 share their target with the inner module, kinds 24, 25 and 28 give it another
// record, and kind 33 gives it a temporary one.
void modApplyWrapper(const uint8_t* m, uint8_t* t, const uint8_t* s, float dt) {
    const int32_t kind = moduleKind(m);
    const uint8_t* inner = modInnerOf(m);
    const int32_t innerDst = moduleDestination(inner);
    const int32_t dst = moduleDestination(m);
    switch (kind) {
    case 7:
    case 8:
        applyModule(inner, t, s, dt);
        // The inner module keeps its full float at its own destination, and only the byte copy is
        // clamped. The float therefore carries over to the next step without rounding loss.
        t[dst] = modToChannel(modRf(t, innerDst));
        break;
    case 13: {
        applyModule(inner, t, s, dt);
        // Brings an angle into -pi..pi. For 3/2 pi, e is 0.75 + 0.5 = 1.25, its fraction 0.25
        // gives half pi, and taking off pi leaves -half pi. The result goes back to the inner
        // destination; this kind does not use its own.
        const float e = modRf(t, innerDst) / kModuleTwoPi + 0.5f;
        modWf(t, innerDst, (e - std::floor(e)) * kModuleTwoPi - std::numbers::pi_v<float>);
        break;
    }
    case 21:
    case 22:
    case 23: {
        // Read before the inner module runs, because only the change it makes moves the matrix. If
        // the scalar goes from 1 to 1.5 under kind 22, half of the matrix's second row is added to
        // the translation at byte 48, a move along the matrix's own axis.
        const float before = modRf(t, innerDst);
        applyModule(inner, t, s, dt);
        const float d = modRf(t, innerDst) - before;
        const int axis = kind - 21;
        for (int c = 0; c < 3; ++c)
            modWf(t, dst + 48 + 4 * c, modRf(t, dst + 48 + 4 * c) + d * modRf(t, dst + 16 * axis + 4 * c));
        break;
    }
    case 24:
    case 25: {
        // The link is an offset counted from the link field itself, not from the start of the
        // target.
        uint8_t* nested = t + dst + ew::load32(t + dst);
        applyModule(inner, nested, s, dt);
        // Must follow the inner module, since the shape's derived values depend on fields it may
        // just have changed. Kind 24 leaves them alone.
        if (kind == 25)
            emitterShapeOps(shapeKind(nested)).updateDerived(nested);
        break;
    }
    case 28: {
        uint8_t* record;
        // The target holds an absolute address here. It is copied out bytewise, which needs no
        // alignment, and a null address makes the module do nothing.
        std::memcpy(&record, t + dst, sizeof record);
        if (record != nullptr)
            applyModule(inner, record, s, dt);
        break;
    }
    case 33: {
        // Zeroed on every call, so an inner module that reads its old value starts from 0 each
        // time and nothing carries over between steps. Its result is read from the first four
        // bytes and multiplied into the destination.
        uint8_t scratch[kModuleScratchBytes] = {};
        applyModule(inner, scratch, s, dt);
        modWf(t, dst, modRf(t, dst) * ew::loadFloat(scratch));
        break;
    }
    default:
        break;
    }
}

void modBindScratchInner(uint8_t* m) {
    bindModule(modInnerOf(m));
    // kModuleRows uses this for kind 33, whose apply step reads the result from the start of the
    // scratch record, so the inner module has to write at offset 0.
    ew::store32(modInnerOf(m) + kModuleDestination, 0);
}

// --- linked kinds: a particle's node, its system and the effect camera ---

uint8_t* modLinkedElement(const uint8_t* m) {
    if (moduleKind(m) == 27) {
        uint8_t* element;
        std::memcpy(&element, m + kModuleLink, sizeof element);
        return element;
    }
    const int32_t link = modMi(m, kModuleLink);
    return link != 0 ? const_cast<uint8_t*>(m) + kModuleLink + link : nullptr;
}

const S_PARTICLE_SYSTEM* modLinkedSystem(uint8_t* element) {
    return reinterpret_cast<const S_PARTICLE_SYSTEM*>(resolveLink(element, kElementBody));
}

// Without a system the factor is 1, so alpha passes through unchanged.
float modLinkedFade(uint8_t* element) {
    const S_PARTICLE_SYSTEM* system = modLinkedSystem(element);
    return system != nullptr ? system->fadeLevel : 1.0f;
}

IModelAttachment* modLinkedCamera(uint8_t* element) {
    const S_PARTICLE_SYSTEM* system = modLinkedSystem(element);
    return system != nullptr && system->owner != nullptr ? getAttachPoint(system->owner->getAttachList(), 1) : nullptr;
}

// The particle's depth in front of the camera: -(p . third column of the camera's view). The view
// is the camera's inverse world matrix (its world matrix places the camera in the world, so its
// third column gives no depth).
float modLinkedDepth(uint8_t* element, const uint8_t* t) {
    const int32_t at = attributeOffset(element, kModuleFieldPosition);
    IModelAttachment* camera = modLinkedCamera(element);
    // Stays the identity when there is no camera, and the depth is then simply minus the z of the
    // position.
    Matrix4 m = Matrix4::identity();
    if (camera != nullptr)
        camera->getInverseWorldMatrix(0, &m);
    float depth = 0.0f;
    for (int r = 0; r < 4; ++r)
        depth += modRf(t, at + 4 * r) * m.at(r, 2);
    return -depth;
}

void modApplyLinked(const uint8_t* m, uint8_t* t, const uint8_t*, float) {
    uint8_t* element = modLinkedElement(m);
    // An unlinked module leaves its destination as it was.
    if (element == nullptr)
        return;
    const int32_t kind = moduleKind(m);
    const int32_t dst = moduleDestination(m);
    const S_PARTICLE_ENVELOPE* env = modEnvelopeOf(m);
    switch (kind) {
    case 27:
        t[dst] = modToChannel(modRf(t, attributeOffset(element, kModuleFieldAlpha)) * modLinkedFade(element));
        break;
    case 29:
        // Depth takes the place of time as the envelope's input, so the step passed is 0.
        modWf(t, dst, evaluateEnvelope(env, modRf(t, dst), modLinkedDepth(element, t), 0.0f));
        break;
    case 30:
        modWf(t, dst,
           evaluateEnvelopeScaled(env, modRf(t, dst), modLinkedDepth(element, t), modRf(t, modMi(m, kModuleLinkedExtra)), 0.0f));
        break;
    case 31:
    case 32: {
        // Starting from 1 turns the envelope's result into a factor for alpha. Nothing is read
        // back from the destination, which is a single byte.
        float v = evaluateEnvelope(env, 1.0f, modLinkedDepth(element, t), 0.0f) *
                  modRf(t, attributeOffset(element, kModuleFieldAlpha));
        if (kind == 32)
            v *= modLinkedFade(element);
        t[dst] = modToChannel(v);
        break;
    }
    default:
        break;
    }
}

void modStoreAbsoluteLink(uint8_t* m, uint8_t* element) { std::memcpy(m + kModuleLink, &element, sizeof element); }

void modStoreRelativeLink(uint8_t* m, uint8_t* element) {
    // A null element and a distance that does not fit in 32 bits both end up as 0, which
    // modLinkedElement reads as no link.
    const int64_t distance = element != nullptr ? element - (m + kModuleLink) : 0;
    ew::store32(m + kModuleLink, distance >= INT32_MIN && distance <= INT32_MAX ? int32_t(distance) : 0);
}

const S_PARTICLE_MODULE_OPS kEnvelopeModule = {modApplyEnvelope, modEnvelopeActive, modBindEnvelopeModule, modUnbindEnvelopeModule,
                                               modNoLink};
const S_PARTICLE_MODULE_OPS kExpressionModule = {modApplyExpression, modAlwaysActive, modBindNoise, modNothingToBind, modNoLink};
const S_PARTICLE_MODULE_OPS kKeyModule = {modApplyKeys, modKeysActive, modNothingToBind, modNothingToBind, modNoLink};
// Differs from kKeyModule only in the activity test: looped keys come round again, so passing the
// last one ends nothing.
const S_PARTICLE_MODULE_OPS kLoopedKeyModule = {modApplyKeys, modAlwaysActive, modNothingToBind, modNothingToBind, modNoLink};
const S_PARTICLE_MODULE_OPS kWrapperModule = {modApplyWrapper, modInnerActive, modBindInner, modUnbindInner, modLinkInner};
const S_PARTICLE_MODULE_OPS kScratchModule = {modApplyWrapper, modInnerActive, modBindScratchInner, modUnbindInner, modLinkInner};
const S_PARTICLE_MODULE_OPS kAlphaLinkModule = {modApplyLinked, modNeverActive, modNothingToBind, modNothingToBind,
                                                modStoreAbsoluteLink};
const S_PARTICLE_MODULE_OPS kDepthModule = {modApplyLinked, modNeverActive, modBindEnvelopeModule, modUnbindEnvelopeModule,
                                            modStoreRelativeLink};

// Indexed directly by kind, so the order is part of the data format. A changed row must stay in
// step with modFamilyOf, which the checks and clearModuleRuntime use to decide how a record is
// laid out.
const S_PARTICLE_MODULE_OPS* const kModuleRows[kParticleModuleKinds] = {
    &kEnvelopeModule,   &kEnvelopeModule,   &kEnvelopeModule,   &kEnvelopeModule,   &kExpressionModule,
    &kKeyModule,        &kExpressionModule, &kWrapperModule,    &kWrapperModule,    &kEnvelopeModule,
    &kEnvelopeModule,   &kEnvelopeModule,   &kEnvelopeModule,   &kWrapperModule,    &kKeyModule,
    &kLoopedKeyModule,  &kLoopedKeyModule,  &kExpressionModule, &kExpressionModule, &kExpressionModule,
    &kExpressionModule, &kWrapperModule,    &kWrapperModule,    &kWrapperModule,    &kWrapperModule,
    &kWrapperModule,    &kExpressionModule, &kAlphaLinkModule,  &kWrapperModule,    &kDepthModule,
    &kDepthModule,      &kDepthModule,      &kDepthModule,      &kScratchModule,
};

// --- checks ---

enum class modModuleFamily { Envelope, Expression, Keys, Wrapper, Linked };

// Kinds 0 to 3 and 9 to 12 fall to the default, and so would a number out of range; callers test
// the range themselves.
modModuleFamily modFamilyOf(int32_t kind) {
    switch (kind) {
    case 4:
    case 6:
    case 17:
    case 18:
    case 19:
    case 20:
    case 26:
        return modModuleFamily::Expression;
    case 5:
    case 14:
    case 15:
    case 16:
        return modModuleFamily::Keys;
    case 7:
    case 8:
    case 13:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 28:
    case 33:
        return modModuleFamily::Wrapper;
    case 27:
    case 29:
    case 30:
    case 31:
    case 32:
        return modModuleFamily::Linked;
    default:
        return modModuleFamily::Envelope;
    }
}

// Bytes the kind writes at its destination.
uint32_t modDestinationWidth(int32_t kind) {
    switch (kind) {
    case 7:
    case 8:
        return 1;
    case 17:
    case 18:
    case 26:
        return 16;
    case 19:
    case 20:
    // Kinds 21 to 23 change only the translation, but they also read an axis row, so the whole
    // matrix has to fit.
    case 21:
    case 22:
    case 23:
        return 64;
    default:
        return 4;
    }
}

// What stays the same through one recursive check. The pointers are borrowed and must outlive the
// call. The nested array holds the only block offsets that kinds 24 and 25 may reach, with -1 for
// none.
struct modModuleCheck {
    const uint8_t* block;
    uint32_t length;
    std::string* error;
    int64_t nested[2];
    // The top-level target and its byte ranges no module may write (links, counts, pointers).
    int64_t protectedAt;
    // Pairs of begin and end, the end excluded, counted from the start of the target.
    const uint32_t (*protectedRanges)[2];
    uint32_t protectedCount;
    // Always returns false, so a check can report and leave in one statement. The message is
    // dropped if the caller passed no string.
    bool fail(const std::string& message) const {
        if (error != nullptr)
            *error = message;
        return false;
    }
};

// The sum is formed in 64 bits so that a large offset cannot wrap past the test. In 64 bytes a
// float at 60 fits and one at 61 does not.
bool modOffsetInside(int32_t offset, uint32_t width, uint32_t bytes) {
    return offset >= 0 && uint64_t(offset) + width <= bytes;
}

// Checks one module and, for wrappers, everything inside it. The at and end arguments bound the
// module's own bytes, while targetAt and targetBytes describe the record it writes to. A targetAt
// of -1 means that record is not in the block, so only its size can be checked.
bool modVerifyModuleAt(const modModuleCheck& c, int64_t at, int64_t end, int64_t targetAt, uint32_t targetBytes,
                    uint32_t sourceBytes, int depth) {
    if (depth > kMaxModuleDepth)
        return c.fail("modules nested more than " + std::to_string(kMaxModuleDepth) + " deep");
    // The 16 bytes of header must fit before the size and kind are read from them.
    if (at < 0 || at % 4 != 0 || at + 16 > end)
        return c.fail("module outside its space");
    const uint8_t* m = c.block + at;
    const uint32_t bytes = ew::loadU32(m);
    const int32_t kind = ew::load32(m + kModuleKind);
    if (kind < 0 || kind >= kParticleModuleKinds)
        return c.fail("module kind " + std::to_string(kind) + " outside 0 to 33");
    if (bytes < 16 || at + int64_t(bytes) > end)
        return c.fail("module of kind " + std::to_string(kind) + " runs past its space");
    const int32_t dst = ew::load32(m + kModuleDestination);
    const std::string name = "module of kind " + std::to_string(kind);
    auto need = [&](uint32_t least) { return bytes >= least ? true : c.fail(name + " is shorter than its fields"); };
    auto inTarget = [&](uint32_t field, uint32_t width) {
        return modOffsetInside(ew::load32(m + field), width, targetBytes) ? true
                                                                       : c.fail(name + " reads outside its target");
    };
    auto inSource = [&](uint32_t field) {
        return modOffsetInside(ew::load32(m + field), 4, sourceBytes) ? true : c.fail(name + " reads outside its source");
    };
    const modModuleFamily family = modFamilyOf(kind);
    if (family == modModuleFamily::Linked)
        return c.fail(name + " reads a particle's node, which this record does not have");
    if (kind == 28)
        return c.fail(name + " follows a stored address, which effect data cannot hold");
    // Kind 13 does not use its own destination, and for 24 and 25 it names a link to follow, which
    // is tested further down.
    if (kind != 13 && kind != 24 && kind != 25) {
        if (!modOffsetInside(dst, modDestinationWidth(kind), targetBytes))
            return c.fail(name + " writes outside its target");
        // Two ranges overlap when each begins before the other ends. A matrix at 64 covers 64 to
        // 127, so against 120 to 160 both 64 < 160 and 120 < 128 hold and it is refused.
        for (uint32_t r = 0; targetAt == c.protectedAt && r < c.protectedCount; ++r)
            if (uint32_t(dst) < c.protectedRanges[r][1] && c.protectedRanges[r][0] < uint32_t(dst) + modDestinationWidth(kind))
                return c.fail(name + " writes over a link, count or pointer of its target");
    }
    switch (family) {
    case modModuleFamily::Envelope: {
        if (!need(kModuleEnvelope + sizeof(S_PARTICLE_ENVELOPE)) || !inSource(kModuleSource))
            return false;
        // These two kind lists mirror the target reads in modApplyEnvelope; a kind that gains a
        // read there needs it here too.
        if ((kind == 1 || kind == 3 || kind == 10 || kind == 12) && !inTarget(kModuleReference, 4))
            return false;
        if ((kind == 2 || kind == 3 || kind == 11 || kind == 12) && !inTarget(kModuleExtra, 4))
            return false;
        const int32_t envelopeKind = ew::load32(m + kModuleEnvelope + 4);
        if (envelopeOps(envelopeKind) == nullptr)
            return c.fail(name + " has envelope kind " + std::to_string(envelopeKind));
        return true;
    }
    case modModuleFamily::Expression: {
        if (!need(kModuleExpression + 4))
            return false;
        // Must name the evaluator that modApplyExpression calls for the kind, or the expression
        // would be checked as one type and run as another.
        const ExprKind exprKind = kind == 4 || kind == 6    ? ExprKind::Scalar
                                  : kind == 17 || kind == 18 ? ExprKind::Vector
                                                             : ExprKind::Matrix;
        S_EXPR_CHECK check;
        check.dataBegin = m + kModuleExpression;
        // The expression may not run past its own module, even where the block goes on.
        check.dataEnd = m + bytes;
        check.blockSize = sourceBytes;
        uint32_t words = 0;
        std::string why;
        if (!checkExpression(exprKind, reinterpret_cast<const uint32_t*>(m + kModuleExpression), check, &words, &why))
            return c.fail(name + ": " + why);
        return true;
    }
    case modModuleFamily::Keys: {
        if (!need(kModuleKeys) || !inSource(kModuleSource))
            return false;
        // Held in 64 bits so that 8 * n cannot wrap: a count of 0x20000000 would come out as 0 in
        // 32 bits and pass.
        const uint64_t n = ew::loadU32(m + kModuleKeyCount);
        if (kModuleKeys + 8 * n > bytes)
            return c.fail(name + " holds fewer keys than its count");
        if ((kind == 14 || kind == 16) && !inTarget(kModuleKeyFactor, 4))
            return false;
        return true;
    }
    default:
        break;
    }
    // Wrappers: the inner module lies inside this one.
    const int64_t inner = at + kModuleInner;
    const int64_t innerEnd = at + bytes;
    // The inner module writes to the scratch record, so its destination is measured against that
    // size, while its source stays the same.
    if (kind == 33)
        return modVerifyModuleAt(c, inner, innerEnd, -1, kModuleScratchBytes, sourceBytes, depth + 1);
    if (kind == 24 || kind == 25) {
        // The link itself is read from the block, so the target has to lie there and the four link
        // bytes have to fit in it.
        if (targetAt < 0 || !modOffsetInside(dst, 4, targetBytes))
            return c.fail(name + " has no nested record to reach");
        const int32_t link = ew::load32(c.block + targetAt + dst);
        const int64_t nested = targetAt + dst + link;
        if (link == 0 || nested < 0 || nested % 4 != 0 || nested + 8 > int64_t(c.length))
            return c.fail(name + " links outside the block");
        if (nested != c.nested[0] && nested != c.nested[1])
            return c.fail(name + " reaches a record that is not one of the shapes");
        // The shape is verified before its size word is used as the limit for what the inner
        // module may write.
        if (!verifyEmitterShape(c.block, c.length, nested, c.error))
            return false;
        const uint32_t nestedBytes = ew::loadU32(c.block + nested);
        if (nestedBytes < 8 || nested + int64_t(nestedBytes) > int64_t(c.length))
            return c.fail(name + " links to a record that runs past the block");
        return modVerifyModuleAt(c, inner, innerEnd, nested, nestedBytes, sourceBytes, depth + 1);
    }
    // Comes first because it proves that the inner header is in bounds before its destination is
    // read below.
    if (!modVerifyModuleAt(c, inner, innerEnd, targetAt, targetBytes, sourceBytes, depth + 1))
        return false;
    // The inner module's own check is not enough, since this wrapper reads a float there. An inner
    // kind 7 is checked for one byte only, and an inner kind 13 does not have its destination
    // checked at all.
    if (!modOffsetInside(ew::load32(c.block + inner + kModuleDestination), 4, targetBytes))
        return c.fail(name + " wraps a module that writes outside the target");
    return true;
}

} // namespace

// The kind indexes the table without a range test, here and in the functions below, so it must
// already be within 0 to 33, as the verify functions establish.
const S_PARTICLE_MODULE_OPS& particleModuleOps(int32_t kind) { return *kModuleRows[kind]; }
int32_t moduleKind(const uint8_t* module) { return ew::load32(module + kModuleKind); }
int32_t moduleDestination(const uint8_t* module) { return ew::load32(module + kModuleDestination); }

void applyModule(const uint8_t* module, uint8_t* target, const uint8_t* source, float dt) {
    kModuleRows[moduleKind(module)]->applyModule(module, target, source, dt);
}

bool isModuleActive(const uint8_t* module, const uint8_t* target, const uint8_t* source) {
    return kModuleRows[moduleKind(module)]->isModuleActive(module, target, source);
}

// Binding twice has no effect. The flag lives in the record itself, so a leftover nonzero value
// would skip the bind; clearModuleRuntime resets it.
void bindModule(uint8_t* module) {
    if (ew::load32(module + kModuleBound) != 0)
        return;
    ew::store32(module + kModuleBound, 1);
    kModuleRows[moduleKind(module)]->bind(module);
}

void unbindModule(uint8_t* module) {
    if (ew::load32(module + kModuleBound) != 1)
        return;
    kModuleRows[moduleKind(module)]->unbind(module);
    ew::store32(module + kModuleBound, 0);
}

void setModuleLink(uint8_t* module, uint8_t* element) { kModuleRows[moduleKind(module)]->setModuleLink(module, element); }

// Resets the flags without calling any unbind, so it suits records whose runtime fields hold
// nothing real yet. It follows the chain of wrappers inward and stops at the first module that
// wraps nothing, or at a kind outside the table.
void clearModuleRuntime(uint8_t* module) {
    for (int depth = 0; depth <= kMaxModuleDepth; ++depth) {
        ew::store32(module + kModuleBound, 0);
        const int32_t kind = moduleKind(module);
        if (kind == 27)
            std::memset(module + kModuleLink, 0, 8);
        if (kind < 0 || kind >= kParticleModuleKinds || modFamilyOf(kind) != modModuleFamily::Wrapper)
            return;
        module = modInnerOf(module);
    }
}

bool verifyParticleModule(const uint8_t* block, uint32_t length, int64_t at, int64_t targetAt, uint32_t targetBytes,
                          int64_t nestedA, int64_t nestedB, std::string* error) {
    // An emitter's counts and links (120 to 159) and its locator's attach pointers (368 to 383).
    static constexpr uint32_t kProtected[2][2] = {{120, 160}, {368, 384}};
    const modModuleCheck check{block, length, error, {nestedA, nestedB}, targetAt, kProtected, 2};
    // Source and target get the same size, as these modules read from and write to records of one
    // layout.
    return modVerifyModuleAt(check, at, length, targetAt, targetBytes, targetBytes, 0);
}

// The target is not in the block, hence -1. That equals protectedAt, so the caller's ranges still
// apply, and it makes kinds 24 and 25 fail because there is no link to read.
bool verifyInstanceTrack(const uint8_t* block, uint32_t length, int64_t at, uint32_t recordBytes,
                         const uint32_t (*protectedRanges)[2], uint32_t protectedCount, std::string* error) {
    const modModuleCheck check{block, length, error, {-1, -1}, -1, protectedRanges, protectedCount};
    return modVerifyModuleAt(check, at, length, -1, recordBytes, recordBytes, 0);
}

bool verifyFieldNodeModule(const uint8_t* block, uint32_t length, int64_t at, int64_t targetAt, uint32_t targetBytes,
                           uint32_t sourceBytes, uint32_t valuesEnd, std::string* error) {
    // A field node's header (kind, restart mark, clock, module table, region) and everything past
    // its animatable values (constants, a group's links and children).
    const uint32_t kProtected[2][2] = {{0, 32}, {valuesEnd, targetBytes}};
    const modModuleCheck check{block, length, error, {-1, -1}, targetAt, kProtected, 2};
    // Unlike the two checks above, source and target sizes differ here, so reads and writes are
    // held to separate limits.
    return modVerifyModuleAt(check, at, length, targetAt, targetBytes, sourceBytes, 0);
}

// Ensures the four floats end up in out, which evalVector alone does not, as it may return a
// pointer elsewhere. The cursor goes through by reference, so the caller carries on from where
// evalVector leaves it.
void evaluateVectorOperand(const uint32_t*& cursor, const uint8_t* source, float* out) {
    const float* value = evalVector(cursor, source, out);
    if (value != out)
        std::memcpy(out, value, 4 * sizeof(float));
}

void evaluateEnvelopeInPlace(const S_PARTICLE_ENVELOPE* envelope, float& value, float input, float dt) {
    value = evaluateEnvelope(envelope, value, input, dt);
}

void evaluateEnvelopeInPlaceScaled(const S_PARTICLE_ENVELOPE* envelope, float& value, float input, float factor,
                                   float dt) {
    value = evaluateEnvelopeScaled(envelope, value, input, factor, dt);
}

} // namespace vxgl
