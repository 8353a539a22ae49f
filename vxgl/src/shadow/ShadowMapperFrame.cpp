// The shadow mapper's frame: the caster feeding, the bounds and matrices of the fit modes, the
// light size and bias, and the binding of its targets.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/dx11/Texture.h"
#include "vxgl/memory/FrameAllocator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

namespace {

// Callbacks of the three fit modes.
uint32_t collectDirectional(CShadowMapper* m, const Matrix4& box) {
    // The collectors pass the live bounds of their mode and the slot for the caster's depth,
    // whereas the testers below ask the same question without a depth slot.
    return collectDirectionalCaster(&m->directionalBounds(), m->getLightView(), box, m->lastCasterDepthSlot());
}
uint32_t testDirectional(CShadowMapper* m, const Matrix4& box) {
    // The acceptance test wants a box to write to, but a test needs the yes or no alone, so the
    // box is dropped.
    S_AABB unused;
    return directionalCasterAccepted(m->directionalBounds(), m->getLightView(), box, &unused) ? 1u : 0u;
}
uint32_t collectPoint(CShadowMapper* m, const Matrix4& box) {
    return collectPointCaster(&m->pointBounds(), m->getLightView(), box, true, m->lastCasterDepthSlot());
}
uint32_t testPoint(CShadowMapper* m, const Matrix4& box) {
    // Point and spot modes share one function for both jobs. The false flag and the null depth
    // slot mark the call as a test.
    return collectPointCaster(&m->pointBounds(), m->getLightView(), box, false, nullptr);
}
uint32_t collectSpot(CShadowMapper* m, const Matrix4& box) {
    return collectSpotCaster(&m->spotBounds(), m->getLightView(), box, true, m->lastCasterDepthSlot());
}
uint32_t testSpot(CShadowMapper* m, const Matrix4& box) {
    return collectSpotCaster(&m->spotBounds(), m->getLightView(), box, false, nullptr);
}

} // namespace

// Turns a min/max box, with an optional transform, into a matrix whose first three rows are the
// half axes and whose last row is the centre. A box from (0,0,0) to (2,4,6) without a transform
// gives half axes of length 1, 2 and 3 and the centre (1,2,3,1).
Matrix4 casterBoxFromBounds(const S_CASTER_BOUNDS& bounds) {
    const float half[3] = {(bounds.max[0] - bounds.min[0]) * 0.5f, (bounds.max[1] - bounds.min[1]) * 0.5f,
                           (bounds.max[2] - bounds.min[2]) * 0.5f};
    const Vector4 centre(bounds.min[0] + half[0], bounds.min[1] + half[1], bounds.min[2] + half[2], 1.0f);
    Matrix4 box;
    if (bounds.transform == nullptr) {
        box = Matrix4(Vector4(half[0], 0.0f, 0.0f, 0.0f), Vector4(0.0f, half[1], 0.0f, 0.0f),
                      Vector4(0.0f, 0.0f, half[2], 0.0f), centre);
        return box;
    }
    const Matrix4& t = *bounds.transform;
    // Each row of the transform is the image of one box axis, so scaling row r by the half extent
    // r gives the oriented half axis. W stays 0 because these are directions, which a translation
    // must not move.
    for (int r = 0; r < 3; ++r)
        box.row(r) = Vector4(t.at(r, 0) * half[r], t.at(r, 1) * half[r], t.at(r, 2) * half[r], 0.0f);
    Vector4 c = shadowAffine(centre, t);
    // The centre is a point, so its w is set to 1 whatever the affine transform left there.
    c[3] = 1.0f;
    box.row(3) = c;
    return box;
}

// Sorts a format code into a class by its low seven bits, so 0x85 falls into the same class as 5.
// A code outside the groups gives kNoClass, which setRenderTargets refuses, and kDepthClass
// switches the mapper to its depth path.
int32_t getShadowTargetClass(uint32_t code) {
    switch (code & 0x7F) {
    case 0: case 1: case 9: case 10: case 33: case 34:
        return 0;
    case 2: case 3: case 4: case 11: case 12: case 13: case 14: case 22: case 23: case 35: case 36: case 42:
    case 70: case 76: case 77:
        return 3;
    case 5: case 19: case 20: case 21: case 31: case 32: case 74: case 75: case 78: case 79: case 108: case 109:
    case 110:
        return 5;
    case 25: case 28: case 52: case 59:
        return 1;
    case 26: case 29: case 53: case 60:
        return 2;
    default:
        return CShadowMapper::kNoClass;
    }
}

CShadowMapper::CShadowMapper() {
    m_viewProjection = shadowSentinelMatrix();
    m_lightView = Matrix4::identity();
    resetDirectionalBounds(&m_directional);
    m_directional.lightFrame = Matrix4::identity();
    resetPointBounds(&m_point);
    m_point.minNear = kShadowMinNear;
    resetSpotBounds(&m_spot);
    m_spot.minNear = kShadowMinNear;
    // One bit per map: four maps give 0xF. Starting with every map dirty makes the first pass on
    // each one clear it, even if it has no casters.
    m_dirtyMask = (1u << m_mapCount) - 1;
}

CShadowMapper::~CShadowMapper() {
    // This has to come first. The bound rows point at arrays inside this object, and the shared
    // parameter blocks would otherwise keep addresses of memory that is about to be freed.
    unbindReceiverRows();
    for (CDX11Texture*& t : m_extraTargets)
        if (t != nullptr)
            t->release();
    for (uint32_t i = 0; i < kMaxShadowTextures; ++i) {
        if (m_companions[i] != nullptr)
            m_companions[i]->release();
        if (m_targets[i] != nullptr)
            m_targets[i]->release();
    }
    if (m_jitterTexture != nullptr)
        m_jitterTexture->release();
    if (m_auxiliaryTexture != nullptr)
        m_auxiliaryTexture->release();
}

// An index past the last slot and an empty slot both give null, so callers need one check for the
// two cases.
const S_TEXTURE_DATA* CShadowMapper::getShadowTexture(uint32_t i) const {
    return i < kMaxShadowTextures && m_targets[i] != nullptr ? &m_targets[i]->getData() : nullptr;
}

// ---- feeding ----

bool CShadowMapper::beginCasterFrame(IFrameAllocator* frame, uint32_t capacity, const S_CAMERA& camera,
                                     const S_SHADOW_LIGHT& light, int32_t fitMode) {
    // With the content mask at zero no map counts as having casters until computeMatrices sets it
    // again from the fit.
    m_contentMask = 0;
    m_viewBlock = camera;
    m_viewBlock.eye[3] = 1.0f;
    m_viewBlock.target[3] = 1.0f;
    m_fitMode = fitMode;
    m_light = light;
    m_light.direction[3] = 0.0f;
    // The size itself does not change here. The call derives the tangents again from the light and
    // the fit mode, so it has to follow both assignments.
    setLightSize(m_lightSize);
    if (!resetBounds())
        return false;
    m_casterCount = 0;
    m_casterCapacity = 0;
    m_casterList = nullptr;
    // With both callbacks null, collectCaster and testCaster answer 0 until beginCascadeCollection
    // chooses new ones for this frame.
    m_casterCollector = nullptr;
    m_casterTester = nullptr;
    // A capacity of zero is valid and needs no frame allocator. The frame then has no caster list,
    // and addCasterBox returns false.
    if (capacity > 0) {
        if (frame == nullptr)
            return false;
        // The 15 spare bytes leave room to move the start up to a multiple of 16. A block at
        // 0x1008 is used from 0x1010, and all the matrices still fit.
        void* block = frame->allocateFrameBlock(size_t(capacity) * sizeof(Matrix4) + 15);
        if (block == nullptr)
            return false;
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(block) + 15) & ~uintptr_t(15);
        m_casterList = reinterpret_cast<Matrix4*>(aligned);
        m_casterCapacity = capacity;
    }
    return true;
}

bool CShadowMapper::addCasterBox(const S_CASTER_BOUNDS& bounds) {
    // The list lives in the frame's storage: a box past the capacity would overwrite other records.
    if (m_casterList == nullptr || m_casterCount >= m_casterCapacity)
        return false;
    m_casterList[m_casterCount++] = casterBoxFromBounds(bounds);
    return true;
}

// The collector is given out just when the bounds of the mode already record receivers, so they
// must be in place before this call. Without receivers the result is false and collectCaster
// returns 0, while testCaster still works because its callback does not depend on them.
bool CShadowMapper::beginCascadeCollection(IFrameAllocator* frame, uint32_t count) {
    m_casterCollector = getCasterCollector(m_fitMode, frame, count);
    m_casterTester = getCasterTester(m_fitMode);
    return m_casterCollector != nullptr && m_casterTester != nullptr;
}

uint32_t CShadowMapper::collectCaster(const S_CASTER_BOUNDS& bounds) {
    return m_casterCollector != nullptr ? m_casterCollector(this, casterBoxFromBounds(bounds)) : 0u;
}

uint32_t CShadowMapper::testCaster(const S_CASTER_BOUNDS& bounds) {
    return m_casterTester != nullptr ? m_casterTester(this, casterBoxFromBounds(bounds)) : 0u;
}

// Hands the caster boxes and the light to the gathering function of the current mode. It belongs
// between the last addCasterBox and computeMatrices, which fits the projection to the bounds
// collected here.
void CShadowMapper::gatherBounds() {
    switch (m_fitMode) {
    case kFitDirectional:
        gatherDirectionalBounds(&m_directional, &m_lightView, m_viewBlock, m_light.direction, m_casterList,
                                m_casterCount);
        break;
    case kFitPoint:
        gatherPointLightBounds(&m_point, &m_lightView, m_viewBlock, m_light, m_casterList, m_casterCount);
        break;
    case kFitSpot:
        gatherSpotLightBounds(&m_spot, &m_lightView, m_light, m_casterList, m_casterCount);
        break;
    default:
        break;
    }
    // The list is storage of the frame, so the pointer is given up as soon as the boxes have been
    // read. A later addCasterBox then fails until beginCasterFrame supplies a new list.
    m_casterList = nullptr;
}

// Fits the projection of the current mode and notes whether there is anything to draw. The caster
// flag of the bounds becomes the content mask, so 1 means that map 0 has casters, and 0 lets
// beginShadowPass clear a dirty map but draw nothing. An unknown mode leaves the matrices and the
// mask as they were.
void CShadowMapper::computeMatrices() {
    switch (m_fitMode) {
    case kFitDirectional:
        fitDirectionalProjection(&m_directional, &m_viewProjection, &m_lightView, m_depthToLightZ, &m_viewBlock);
        m_contentMask = uint32_t(m_directional.hasCasters);
        break;
    case kFitPoint:
        fitPointLightProjection(&m_point, &m_viewProjection, m_lightView, m_depthToLightZ);
        m_contentMask = uint32_t(m_point.hasCasters);
        break;
    case kFitSpot:
        fitSpotLightProjection(&m_spot, &m_viewProjection, m_lightView, m_depthToLightZ);
        m_contentMask = uint32_t(m_spot.hasCasters);
        break;
    default:
        break;
    }
}

CShadowMapper::CasterCallback CShadowMapper::getCasterCollector(int32_t mode, IFrameAllocator*, uint32_t) {
    switch (mode) {
    case kFitDirectional:
        return m_directional.hasReceivers != 0 ? collectDirectional : nullptr;
    case kFitPoint:
        return m_point.hasReceivers != 0 ? collectPoint : nullptr;
    case kFitSpot:
        return m_spot.hasReceivers != 0 ? collectSpot : nullptr;
    default:
        return nullptr;
    }
}

// Unlike the collector, the tester is chosen by mode alone, so a frame without receivers can still
// be asked about a caster.
CShadowMapper::CasterCallback CShadowMapper::getCasterTester(int32_t mode) {
    switch (mode) {
    case kFitDirectional:
        return testDirectional;
    case kFitPoint:
        return testPoint;
    case kFitSpot:
        return testSpot;
    default:
        return nullptr;
    }
}

// Resets the bounds of the current mode and leaves the other two alone. False for an unknown mode
// is what makes beginCasterFrame refuse it.
bool CShadowMapper::resetBounds() {
    switch (m_fitMode) {
    case kFitDirectional:
        resetDirectionalBounds(&m_directional);
        return true;
    case kFitPoint:
        resetPointBounds(&m_point);
        return true;
    case kFitSpot:
        resetSpotBounds(&m_spot);
        return true;
    default:
        return false;
    }
}

// ---- bias and light ----

const float* CShadowMapper::biasRow() const {
    // A mapper without a table still yields four readable zeros, so callers can index the row
    // without a check of their own.
    static const float kNone[4] = {};
    if (m_parameterTable == nullptr || m_parameterTable->rowCount == 0)
        return kNone;
    return reinterpret_cast<const float*>(m_parameterTable->row(0).elements());
}

void CShadowMapper::setDepthBias(float slopeBias, float constantBias) {
    m_slopeBias = slopeBias;
    m_constantBias = constantBias;
    // applyAutomaticBias acts on a distance above zero, so -1 switches it off and the constant
    // given here is used as it stands.
    m_biasDistance = -1.0f;
    updateBiasRow();
}

// Goes by position: the first value is the slope factor, the second the distance for
// applyAutomaticBias and the third the constant bias. A distance above zero lets the next pass
// raise the constant in the row.
void CShadowMapper::setBias(float bias, float third, float slope) {
    m_slopeBias = bias;
    m_biasDistance = third;
    m_constantBias = slope;
    updateBiasRow();
}

void CShadowMapper::updateBiasRow() {
    if (m_parameterTable == nullptr || m_parameterTable->rowCount == 0)
        return;
    const float sign = m_biasInvert ? -1.0f : 1.0f;
    const float* current = biasRow();
    // X keeps half the slope factor because savePassState doubles it again: a factor of 3 is
    // stored as 1.5 and reaches the raster state as 3. The inversion flips the sign of both
    // biases. Z and w are carried over, so the alpha threshold survives a change of bias.
    const float values[4] = {sign * 0.5f * m_slopeBias, sign * m_constantBias, current[2], current[3]};
    m_parameterTable->setVector4(0, values);
}

// Builds two vectors at right angles to the light axis and to each other, each as long as the
// light size, for the light planes of the soft shadows. For the axis (0,-1,0) and size 2 they are
// (0,0,2) and (-2,0,0).
void CShadowMapper::setLightSize(float size) {
    m_lightSize = size;
    // The point fit has no single direction, so it falls back to a fixed axis pointing down.
    const Vector4 a = m_fitMode == kFitDirectional ? m_light.direction
                      : m_fitMode == kFitSpot      ? m_light.second
                                                   : Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    const float x = a[0], y = a[1], z = a[2];
    const float all = x * x + y * y + z * z;
    Vector4 t;
    Vector4 b;
    float across;
    // The branches leave out the component of the axis that is smallest in magnitude. The sum of
    // the other two squares then stays well above zero for a usable axis, which keeps the
    // divisions below stable.
    if (std::fabs(x) < std::fabs(y) && std::fabs(x) <= std::fabs(z)) {
        across = y * y + z * z;
        t = Vector4(0.0f, z, -y, 0.0f);
        b = Vector4(-across, x * y, x * z, 0.0f);
    } else if (std::fabs(y) < std::fabs(z)) {
        across = x * x + z * z;
        t = Vector4(-z, 0.0f, x, 0.0f);
        b = Vector4(x * y, -across, z * y, 0.0f);
    } else {
        across = x * x + y * y;
        t = Vector4(y, -x, 0.0f, 0.0f);
        b = Vector4(z * x, z * y, -across, 0.0f);
    }
    // An axis of zero length has no tangents: keep the previous ones.
    if (isShadowZero(across) || !std::isfinite(all * across))
        return;
    // The first vector has the length sqrt(across) and the second sqrt(all * across), so these
    // factors bring both to the length of size even when the axis is not normalised.
    const float tScale = size / std::sqrt(across);
    const float bScale = size / std::sqrt(all * across);
    m_lightTangentU = Vector4(t[0] * tScale, t[1] * tScale, t[2] * tScale, 0.0f);
    m_lightTangentV = Vector4(b[0] * bScale, b[1] * bScale, b[2] * bScale, 0.0f);
    m_lightAxis = a;
}

// Takes the projected square from -1..1 to texture coordinates from 0..1. The negative factor
// turns y over because texture rows run downwards: y = 1 lands at 0 and y = -1 at 1. Depth is left
// unscaled.
Matrix4 CShadowMapper::textureMatrix(const Matrix4& viewProjection) {
    Matrix4 t = viewProjection;
    for (int r = 0; r < 4; ++r) {
        t.at(r, 0) *= 0.5f;
        t.at(r, 1) *= -0.5f;
    }
    Matrix4::translate(&t, t, Vector3(0.5f, 0.5f, 0.0f));
    return t;
}

// Goes from shadow texture space back to the world and on into a view along the light. Columns 2
// and 3 of the product are stored as vectors, so two dot products with a texture-space position
// give the light-space z and its w.
void CShadowMapper::computeDepthToLightZ(Vector4 out[2], const Matrix4& textureMatrix) const {
    Matrix4 inverse;
    // A texture matrix without an inverse has no depth rows: keep the previous ones.
    if (!Matrix4::inverse(&inverse, textureMatrix))
        return;
    // The up vector must not be parallel to the view direction, or the look-at matrix has no
    // defined sideways axis. The hint therefore depends on the vertical part of the light
    // direction.
    const Vector3 up = lightUpHint(m_light.direction[1])[2] != 0.0f ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 1.0f, 0.0f);
    const Vector3 eye(m_viewBlock.eye[0], m_viewBlock.eye[1] + 1000.0f, m_viewBlock.eye[2]);
    const Vector3 target(eye[0] + m_light.direction[0], eye[1] + m_light.direction[1], eye[2] + m_light.direction[2]);
    Matrix4 look;
    if (!Matrix4::lookAtRH(&look, eye, target, up))
        return;
    Matrix4 m;
    Matrix4::multiply(&m, inverse, look);
    out[0] = Vector4(m.at(0, 2), m.at(1, 2), m.at(2, 2), m.at(3, 2));
    out[1] = Vector4(m.at(0, 3), m.at(1, 3), m.at(2, 3), m.at(3, 3));
}

// ---- targets ----

void CShadowMapper::markShadowSampler(CDX11Texture* target, bool compare) {
    S_TEXTURE_DATA& data = target->getData();
    // Keeps bits 4 to 9 and sets the low four bits to 5, so 0x03FF becomes 0x03F5, or 0x17F5 with
    // the comparison bits.
    uint16_t word = uint16_t((data.getSamplerWord() & 0x03F0u) | 5u);
    if (compare)
        word |= 0x1400u;
    data.setSamplerWord(word);
}

// Shared by the three single-target setters. It replaces slot 0 and takes a reference on each
// non-null texture; a null target simply empties the slot and leaves the depth class and the
// sampler choice unchanged.
bool CShadowMapper::bindTarget(CDX11Texture* target, CDX11Texture* companion, bool keepMasks) {
    if (target != nullptr) {
        m_targetDepthClass = getShadowTargetClass(target->getFormatCode());
        m_isDepthTarget = m_targetDepthClass == kDepthClass;
        if (m_biasInvert) {
            // A new target ends the inverted bias. The row must be rewritten at once because the
            // sign is already baked into the stored values.
            m_biasInvert = false;
            updateBiasRow();
        }
        markShadowSampler(target, m_isDepthTarget || m_compareSampling);
        target->addRef();
    }
    // The new textures gain their references before the old ones are released. If the same texture
    // is bound again, releasing first could drop its last reference and destroy it.
    if (companion != nullptr)
        companion->addRef();
    if (m_targets[0] != nullptr)
        m_targets[0]->release();
    if (m_companions[0] != nullptr)
        m_companions[0]->release();
    m_targets[0] = target;
    m_companions[0] = companion;
    // The replaced map holds nothing from this mapper yet, so normally all maps are marked for
    // clearing and the content is forgotten. Keeping the masks leaves the pending clears and the
    // known casters as they are.
    if (!keepMasks) {
        m_contentMask = 0;
        m_dirtyMask = (1u << m_mapCount) - 1;
    }
    if (target != nullptr) {
        // The texel snapping of the directional fit needs the map's resolution, so it follows the
        // target's size.
        m_directional.snapTexelsX = target->getWidth();
        m_directional.snapTexelsY = target->getHeight();
    }
    m_targetSlice = -1;
    return true;
}

bool CShadowMapper::setRenderTarget(CDX11Texture* target, CDX11Texture* companion) {
    return bindTarget(target, companion, false);
}

bool CShadowMapper::setRenderTargetKeepMasks(CDX11Texture* target, CDX11Texture* companion) {
    return bindTarget(target, companion, true);
}

bool CShadowMapper::setRenderTargetSlice(CDX11Texture* target, int32_t slice, CDX11Texture* companion) {
    const bool bound = bindTarget(target, companion, false);
    // The slice is written after the binding because bindTarget resets it to -1, the value for the
    // whole texture.
    if (bound && target != nullptr)
        m_targetSlice = slice;
    return bound;
}

// Binds a texture per map. The formats are checked in a loop of their own before any slot changes,
// so a refused set leaves the mapper untouched. Slots from count on keep what they held.
bool CShadowMapper::setRenderTargets(CDX11Texture* const* targets, CDX11Texture* const* companions, uint32_t count) {
    count = std::min(count, kMaxShadowTextures);
    int32_t shared = kNoClass;
    for (uint32_t i = 0; i < count; ++i) {
        if (targets[i] == nullptr)
            continue;
        const int32_t c = getShadowTargetClass(targets[i]->getFormatCode());
        // A single depth flag covers all maps, so their classes must agree: 3 and 3 pass, 3 and 5
        // are refused. Null entries are skipped and do not take part.
        if (c == kNoClass || (shared != kNoClass && c != shared))
            return false;
        shared = c;
    }
    if (shared != kNoClass) {
        m_targetDepthClass = shared;
        m_isDepthTarget = shared == kDepthClass;
        if (m_biasInvert) {
            m_biasInvert = false;
            updateBiasRow();
        }
    }
    const bool compare = m_isDepthTarget || m_compareSampling;
    for (uint32_t i = 0; i < count; ++i) {
        CDX11Texture* target = targets[i];
        CDX11Texture* companion = companions != nullptr ? companions[i] : nullptr;
        if (target != nullptr) {
            S_TEXTURE_DATA& data = target->getData();
            uint16_t word = uint16_t(data.getSamplerWord() & 0x03FFu);
            if (compare)
                word |= 0x1400u;
            // Clearing bits 1 and 3 and setting bits 0 and 2 leaves the low four bits at 5
            // whatever they were, the same value markShadowSampler writes.
            word = uint16_t((word & ~0x000Au) | 0x0005u);
            data.setSamplerWord(word);
            target->addRef();
        }
        if (companion != nullptr)
            companion->addRef();
        if (m_targets[i] != nullptr)
            m_targets[i]->release();
        if (m_companions[i] != nullptr)
            m_companions[i]->release();
        m_targets[i] = target;
        m_companions[i] = companion;
    }
    m_contentMask = 0;
    m_dirtyMask = (1u << m_mapCount) - 1;
    return true;
}

bool CShadowMapper::setExtraTargets(CDX11Texture* const* targets, uint32_t count, int32_t slice) {
    // One entry of the colour list stays reserved for the map itself, so at most kMaxExtraTargets
    // - 1 extras are accepted.
    if (count > kMaxExtraTargets - 1)
        return false;
    // The loop covers every slot and not just the first count, so a shorter list releases the
    // extras that are left over from a longer one.
    for (uint32_t i = 0; i < kMaxExtraTargets; ++i) {
        CDX11Texture* next = i < count ? targets[i] : nullptr;
        if (next != nullptr)
            next->addRef();
        if (m_extraTargets[i] != nullptr)
            m_extraTargets[i]->release();
        m_extraTargets[i] = next;
    }
    m_extraTargetCount = count;
    m_targetSlice = slice;
    return true;
}

// Sampling with comparison can be asked for here, but a depth target keeps it even when this is
// switched off. The mask drops the old comparison bits before the new choice is added.
void CShadowMapper::setCompareSampling(bool on) {
    m_compareSampling = on;
    const bool compare = m_isDepthTarget || on;
    for (CDX11Texture* target : m_targets) {
        if (target == nullptr)
            continue;
        S_TEXTURE_DATA& data = target->getData();
        data.setSamplerWord(uint16_t((data.getSamplerWord() & 0x03FFu) | (compare ? 0x1400u : 0u)));
    }
}

// Sets bit 3 of state word 1 on targets sampled with comparison and clears it on the rest.
// endSceneUse clears it on all bound targets, whatever the comparison setting is by then.
void CShadowMapper::beginSceneUse() {
    const bool compare = m_isDepthTarget || m_compareSampling;
    for (CDX11Texture* target : m_targets)
        if (target != nullptr)
            target->setStateWord(1, uint16_t(compare ? (target->getStateWord(1) | 8u) : (target->getStateWord(1) & ~8u)));
}

void CShadowMapper::endSceneUse() {
    for (CDX11Texture* target : m_targets)
        if (target != nullptr)
            target->setStateWord(1, uint16_t(target->getStateWord(1) & ~8u));
}

} // namespace vxgl
