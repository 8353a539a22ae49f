// Render states of the executing graphics context: setters that keep the shadow and the four
// keys, the state-object caches, and the constants that stand in for fixed-function states
// (alpha test, clip planes, point sprites).
#include "vxgl/dx11/GraphicsContext.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/ShaderObjects.h"

#include <cmath>
#include <cstring>

namespace vxgl {

namespace {

// Bits 0-5 of the rasterizer key are the wireframe flag, two bits of cull code, scissor,
// multisample and antialiased lines. The signed depth bias fills the 26 bits from here up to bit
// 31.
constexpr uint32_t kRasterizerBiasShift = 6;
// Set in m_blendWords[0] while the eight targets do not share one blend word. Both blend setters
// refuse words that carry it, so a plain comparison of a valid word with entry 0 fails in a mixed
// state.
constexpr uint32_t kBlendFlagDiffers = 1u << 31;
constexpr uint32_t kBlendWordMask = 0x7FFFFFFFu;

uint32_t withStateBit(uint32_t word, uint32_t bit, bool on) { return on ? word | bit : word & ~bit; }

bool reportUndefinedStateCode(const char* what) {
    reportIgnoredOnce(IgnoredInput::UndefinedCode, what);
    return false;
}

// Copies the representation instead of converting the value: 1.0f gives 0x3F800000. Compared this
// way a NaN equals itself, whereas a float comparison would report a change on every call.
uint32_t stateFloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

} // namespace

void CDX11GraphicsContext::setFillMode(uint32_t code) {
    // Code 1 has no fill mode of its own and is refused; 0 and 2 draw wireframe, 3 solid.
    if (code == 1 || code > 3) {
        reportUndefinedStateCode("fill code");
        return;
    }
    if (code == m_fillCode)
        return;
    // Stored before the key is compared, so going from 0 to 2 is remembered although nothing is
    // marked dirty.
    m_fillCode = code;
    // 0 and 2 are both wireframe: only a change of the key needs a new state.
    const uint32_t bits = withStateBit(m_rasterizerKey.bits, 1, code != 3);
    if (bits == m_rasterizerKey.bits)
        return;
    // Pending 2D primitives have to be drawn before the key changes, or they would pick up the new
    // state.
    flushPrimitive2D();
    m_rasterizerKey.bits = bits;
    // No state object is looked up here. The setter only marks the key as changed, so a run of
    // setters does not create an object for each intermediate key.
    m_stateDirty |= STATE_DIRTY_RASTERIZER;
}

void CDX11GraphicsContext::setCullMode(uint32_t code) {
    if (code < 1 || code > 3) {
        reportUndefinedStateCode("cull code");
        return;
    }
    if (code == m_cullCode)
        return;
    m_cullCode = code;
    // The code sits in bits 1-2, hence the mask 6. Code 3 gives 6, and 0 can't get here because
    // the range check refuses it.
    m_rasterizerKey.bits = (m_rasterizerKey.bits & ~6u) | code << 1;
    m_stateDirty |= STATE_DIRTY_RASTERIZER;
}

void CDX11GraphicsContext::setMultisampleEnable(bool enable) {
    // Compares with the requested value and not with bit 16 of the key, because applyRenderTargets
    // clears that bit for sets whose multisample index is 0.
    if (enable == m_multisample)
        return;
    flushPrimitive2D();
    m_multisample = enable;
    m_rasterizerKey.bits = withStateBit(m_rasterizerKey.bits, 16, enable);
    m_stateDirty |= STATE_DIRTY_RASTERIZER;
}

void CDX11GraphicsContext::setAntialiasedLineEnable(bool enable) {
    if (enable == ((m_rasterizerKey.bits & 32) != 0))
        return;
    flushPrimitive2D();
    m_rasterizerKey.bits = withStateBit(m_rasterizerKey.bits, 32, enable);
    m_stateDirty |= STATE_DIRTY_RASTERIZER;
}

void CDX11GraphicsContext::setScissorEnable(bool enable) {
    if (enable == ((m_rasterizerKey.bits & 8) != 0))
        return;
    flushPrimitive2D();
    m_rasterizerKey.bits = withStateBit(m_rasterizerKey.bits, 8, enable);
    m_stateDirty |= STATE_DIRTY_RASTERIZER;
}

void CDX11GraphicsContext::setDepthBiasEnable(bool enable) {
    if (enable == m_depthBiasEnable)
        return;
    flushPrimitive2D();
    m_depthBiasEnable = enable;
    // Serves both directions: when the bias has just been disabled, this puts zero bias and zero
    // slope into the key.
    recomputeDepthBias();
}

void CDX11GraphicsContext::setDepthBias(float slope, float bias) {
    if (slope == m_slopeBias && bias == m_depthBias)
        return;
    m_slopeBias = slope;
    m_depthBias = bias;
    // While the bias is disabled the values are only stored. The key ignores them, so no flush is
    // needed, and setDepthBiasEnable brings them in later.
    if (m_depthBiasEnable) {
        flushPrimitive2D();
        recomputeDepthBias();
    }
}

// Called by finishPush with the format code of the new depth surface, or -1 without one. The same
// bias scales differently for each depth format, so the key has to follow the target.
void CDX11GraphicsContext::updateDepthBias(int32_t depthFormatCode) {
    m_depthFormatCode = depthFormatCode;
    if (m_depthBiasEnable)
        recomputeDepthBias();
}

// Derives the key's bias and slope from the stored values, the enable flag and the depth format.
// Disabled bias or a negative format code leaves both at zero.
void CDX11GraphicsContext::recomputeDepthBias() {
    int32_t bias = 0;
    float slope = 0;
    const float factor = getDepthBiasFactor(m_depthFormatCode);
    if (m_depthBiasEnable && m_depthFormatCode >= 0) {
        // The key holds 26 bits of bias; larger values saturate instead of wrapping.
        const double scaled = double(m_depthBias) * factor;
        // The clamp limits are those of a signed 26-bit number, 2^25 - 1 and -2^25. It works on a
        // double before the cast, since converting an out-of-range value to int32_t is undefined.
        // NaN and infinity become 0.
        bias = int32_t(std::isfinite(scaled) ? std::fmax(std::fmin(scaled, 33554431.0), -33554432.0) : 0.0);
        slope = m_slopeBias;
    }
    // The cast to unsigned before the shift keeps negative values well defined: a bias of -1 fills
    // the upper bits with 0xFFFFFFC0, and 3 gives 0xC0. The six flag bits below are kept.
    const uint32_t bits = (m_rasterizerKey.bits & 0x3Fu) | uint32_t(bias) << kRasterizerBiasShift;
    // The state is marked only on a real difference, because this also runs at target pushes,
    // where the result is often unchanged. Slopes are compared by bits so that a NaN does not mark
    // it each time.
    if (bits != m_rasterizerKey.bits || stateFloatBits(slope) != stateFloatBits(m_rasterizerKey.slopeBias)) {
        m_rasterizerKey.bits = bits;
        m_rasterizerKey.slopeBias = slope;
        m_stateDirty |= STATE_DIRTY_RASTERIZER;
    }
}

// Repacks the blend word of target 0 into the control part of the key. The caller has already
// checked the word.
void CDX11GraphicsContext::rebuildBlendControl(uint32_t word) {
    // Closes the gaps between the word's fields. As a pure bit trace, 0x00540321 has the fields 1,
    // 2, 3, 0, 4 and 5 from the low end up and becomes 0x12814300.
    const uint32_t fields = (word >> 8 & 15) << 8 | (word >> 16 & 15) << 12 | (word & 7) << 16 |
                            (word >> 12 & 15) << 19 | (word >> 20 & 15) << 23 | (word >> 4 & 7) << 27;
    // Bits 0-7 are the per-target enables of setBlendEnable and bit 31 is alpha-to-coverage. They
    // don't come from the blend word and have to survive its change.
    m_blendKey.control = (m_blendKey.control & (0xFFu | 1u << 30 | 1u << 31)) | fields;
}

// Expects the word just stored for one target. If all eight entries equal it the state is uniform,
// otherwise at least two targets differ. With all at A, setting target 3 to B turns the flag on,
// and setting it back to A turns it off.
void CDX11GraphicsContext::updateBlendIndependence(uint32_t word) {
    bool differs = false;
    for (uint32_t stored : m_blendWords)
        differs = differs || (stored & kBlendWordMask) != word;
    m_blendKey.control = withStateBit(m_blendKey.control, kBlendIndependentBit, differs);
    // The copy of the flag in entry 0 makes setBlendFunc miss its early return, so a uniform set
    // reaches the other targets even when target 0 already has that word.
    m_blendWords[0] = withStateBit(m_blendWords[0], kBlendFlagDiffers, differs);
}

void CDX11GraphicsContext::setBlendFunc(uint32_t word) {
    if (word == m_blendWords[0])
        return;
    if (!isBlendWordDefined(word) || (word & kBlendFlagDiffers) != 0) {
        reportUndefinedStateCode("blend word");
        return;
    }
    flushPrimitive2D();
    for (uint32_t& stored : m_blendWords)
        stored = word;
    // The extension holds the words of targets 1-7. Filling it here means a later setBlendFuncAt
    // for one target finds the right words for the others.
    for (uint32_t& extension : m_blendExtension)
        extension = word;
    rebuildBlendControl(word);
    m_blendKey.control &= ~kBlendIndependentBit;
    m_stateDirty |= STATE_DIRTY_BLEND;
}

// Changes one target and leaves the other words alone. The comparison masks off the top bit, as
// entry 0 may carry the mixed-state flag next to its word.
void CDX11GraphicsContext::setBlendFuncAt(uint32_t target, uint32_t word) {
    if (!validSlot(target, 8) || (m_blendWords[target] & kBlendWordMask) == word)
        return;
    if (!isBlendWordDefined(word) || (word & kBlendFlagDiffers) != 0) {
        reportUndefinedStateCode("blend word");
        return;
    }
    flushPrimitive2D();
    // Only entry 0 can carry the flag. It is kept here and then settled by
    // updateBlendIndependence, which needs the new word to be in the array already.
    m_blendWords[target] = (m_blendWords[target] & (target == 0 ? kBlendFlagDiffers : 0)) | word;
    if (target == 0)
        rebuildBlendControl(word);
    else
        m_blendExtension[target - 1] = word;
    updateBlendIndependence(word);
    m_stateDirty |= STATE_DIRTY_BLEND;
}

void CDX11GraphicsContext::setBlendEnable(uint32_t target, bool enable) {
    // Bit n of the control word enables blending for target n, so the slot check also keeps the
    // shift inside the low eight bits.
    if (!validSlot(target, 8) || enable == ((m_blendKey.control >> target & 1) != 0))
        return;
    flushPrimitive2D();
    m_blendKey.control = withStateBit(m_blendKey.control, 1u << target, enable);
    m_stateDirty |= STATE_DIRTY_BLEND;
}

void CDX11GraphicsContext::setColorWriteMask(uint32_t target, bool red, bool green, bool blue, bool alpha) {
    if (!validSlot(target, 8))
        return;
    // Four bits per target, red lowest and alpha highest. Red and alpha for target 2 give 9, which
    // lands as 0x900 in writeMasks.
    const uint32_t nibble = uint32_t(red) | uint32_t(green) << 1 | uint32_t(blue) << 2 | uint32_t(alpha) << 3;
    if (nibble == (m_blendKey.writeMasks >> (4 * target) & 15))
        return;
    flushPrimitive2D();
    // The separate shadows split the same nibble into colour and alpha parts, so they must change
    // together with the key.
    m_colorWrite[target] = nibble & 7;
    m_alphaWrite[target] = alpha;
    m_blendKey.writeMasks = (m_blendKey.writeMasks & ~(15u << (4 * target))) | nibble << (4 * target);
    m_stateDirty |= STATE_DIRTY_BLEND;
}

void CDX11GraphicsContext::setAlphaToCoverageEnable(bool enable) {
    if (enable == ((m_blendKey.control >> 31) != 0))
        return;
    flushPrimitive2D();
    m_blendKey.control = withStateBit(m_blendKey.control, 1u << 31, enable);
    m_stateDirty |= STATE_DIRTY_BLEND;
}

void CDX11GraphicsContext::setDepthEnable(bool enable) {
    if (enable == ((m_depthStencilKey.depth & 1) != 0))
        return;
    flushPrimitive2D();
    // Layout of the depth word: bit 0 depth test, bit 1 depth writes, bits 2-4 the function, bit 5
    // stencil, bits 6-13 the stencil read mask and bits 14-21 the write mask.
    m_depthStencilKey.depth = withStateBit(m_depthStencilKey.depth, 1, enable);
    m_stateDirty |= STATE_DIRTY_DEPTH_STENCIL;
}

void CDX11GraphicsContext::setDepthWriteEnable(bool enable) {
    if (enable == ((m_depthStencilKey.depth & 2) != 0))
        return;
    flushPrimitive2D();
    m_depthStencilKey.depth = withStateBit(m_depthStencilKey.depth, 2, enable);
    m_stateDirty |= STATE_DIRTY_DEPTH_STENCIL;
}

void CDX11GraphicsContext::setDepthFunc(uint32_t code) {
    if (code > 7) {
        reportUndefinedStateCode("depth function");
        return;
    }
    if (code == (m_depthStencilKey.depth >> 2 & 7))
        return;
    flushPrimitive2D();
    m_depthStencilKey.depth = (m_depthStencilKey.depth & ~(7u << 2)) | code << 2;
    m_stateDirty |= STATE_DIRTY_DEPTH_STENCIL;
}

void CDX11GraphicsContext::setStencilEnable(bool enable) {
    if (enable == ((m_depthStencilKey.depth & 32) != 0))
        return;
    flushPrimitive2D();
    m_depthStencilKey.depth = withStateBit(m_depthStencilKey.depth, 32, enable);
    m_stateDirty |= STATE_DIRTY_DEPTH_STENCIL;
}

// Sets function, reference and read mask in one step. The function goes into bits 9-11 of the face
// word, above the three operations, and the read mask into the depth word.
void CDX11GraphicsContext::setStencilFunc(uint32_t code, uint32_t reference, uint32_t readMask) {
    if (code > 7) {
        reportUndefinedStateCode("stencil function");
        return;
    }
    // Cut to eight bits first, since a wider mask would spill into the write mask at bit 14.
    readMask &= 0xFF;
    const auto face = uint16_t((m_depthStencilKey.front & ~(7u << 9)) | code << 9);
    const uint32_t depth = (m_depthStencilKey.depth & ~(0xFFu << 6)) | readMask << 6;
    if (face == m_depthStencilKey.front && depth == m_depthStencilKey.depth && reference == m_stencilReference)
        return;
    flushPrimitive2D();
    // Both faces get the same word. That is why comparing the front face alone is enough to detect
    // a change.
    m_depthStencilKey.front = m_depthStencilKey.back = face;
    m_depthStencilKey.depth = depth;
    // A new reference alone needs the state bound again as well.
    m_stencilReference = reference;
    m_stateDirty |= STATE_DIRTY_DEPTH_STENCIL;
}

void CDX11GraphicsContext::setStencilOps(uint32_t fail, uint32_t depthFail, uint32_t pass) {
    // Codes 0-5 are keep, zero, replace, increment and decrement saturated, invert; 6 and 7
    // increment and decrement with wrap-around.
    if (fail > 7 || depthFail > 7 || pass > 7) {
        reportUndefinedStateCode("stencil operation");
        return;
    }
    // Three codes of three bits each: fail in bits 0-2, depth fail in 3-5, pass in 6-8. Keep,
    // keep, replace is 2 << 6, or 0x80. The function above them stays.
    const auto face = uint16_t((m_depthStencilKey.front & ~0x1FFu) | fail | depthFail << 3 | pass << 6);
    if (face == m_depthStencilKey.front)
        return;
    flushPrimitive2D();
    m_depthStencilKey.front = m_depthStencilKey.back = face;
    m_stateDirty |= STATE_DIRTY_DEPTH_STENCIL;
}

void CDX11GraphicsContext::setStencilWriteMask(uint32_t mask) {
    // Excess bits of the mask are dropped rather than reported, so 0x1FF acts as 0xFF.
    const uint32_t depth = (m_depthStencilKey.depth & ~(0xFFu << 14)) | (mask & 0xFF) << 14;
    if (depth == m_depthStencilKey.depth)
        return;
    flushPrimitive2D();
    m_depthStencilKey.depth = depth;
    m_stateDirty |= STATE_DIRTY_DEPTH_STENCIL;
}

// Sends the alpha test as one shader constant, computed from the enable flag, function and
// reference. Location 0 means that the bound pixel shader has no such constant.
void CDX11GraphicsContext::writeAlphaTest() {
    const auto* pixel = static_cast<const CDX11HLPixelShader*>(m_shaders[4]);
    if (pixel != nullptr && pixel->getAlphaTestLocation() != 0)
        writeConstantFloat(4, pixel->getAlphaTestLocation(),
                           computeAlphaTestValue(m_alphaTestEnable, m_alphaFunction, m_alphaReference));
}

void CDX11GraphicsContext::setAlphaTestEnable(bool enable) {
    if (enable == m_alphaTestEnable)
        return;
    flushPrimitive2D();
    // The flag has to be stored before the two calls below: writeAlphaTest reads it to compute the
    // constant. Going through this setter also keeps drawPartialClear's save and restore in step
    // with the constant.
    m_alphaTestEnable = enable;
    writeAlphaTest();
    reselectPrimitivePixelProgram();
}

void CDX11GraphicsContext::setAlphaFunc(uint32_t code, uint32_t reference) {
    // Refuses the pair as a whole, so a bad reference does not leave a new function behind.
    if (code > 7 || reference > 255) {
        reportUndefinedStateCode("alpha function or reference");
        return;
    }
    if (code == m_alphaFunction && reference == m_alphaReference)
        return;
    flushPrimitive2D();
    m_alphaFunction = code;
    m_alphaReference = reference;
    writeAlphaTest();
    reselectPrimitivePixelProgram();
}

// Uploads the planes for one stage if its shader declares any. Only the vertex, domain and
// geometry stages (0, 2, 3) are asked, as each has its own shader class behind the shared pointer
// type.
void CDX11GraphicsContext::writeClipPlanes(int stage) {
    const CDX11ShaderConstTable* shader = m_shaders[stage];
    if (shader == nullptr)
        return;
    S_CLIP_PLANES planes;
    if (stage == 0)
        planes = static_cast<const CDX11HLVertexShader*>(shader)->getClipPlanes();
    else if (stage == 2)
        planes = static_cast<const CDX11HLDomainShader*>(shader)->getClipPlanes();
    else if (stage == 3)
        planes = static_cast<const CDX11HLGeometryShader*>(shader)->getClipPlanes();
    if (planes.location == 0 || planes.count == 0)
        return;
    // The block starts at zero and receives only enabled planes. Disabled ones are therefore
    // overwritten with zeros in the shader instead of keeping old values. Each plane has four mask
    // bits: 0x101 enables planes 0 and 2.
    float block[kClipPlanes][4] = {};
    for (int i = 0; i < kClipPlanes; ++i)
        if ((m_clipMask >> (4 * i) & 15) != 0)
            std::memcpy(block[i], m_clipPlanes[i], sizeof block[i]);
    writeConstantRegisters(stage, planes.location, 0, planes.count, block);
}

void CDX11GraphicsContext::setClipPlaneMask(uint32_t mask) {
    if (mask == m_clipMask)
        return;
    m_clipMask = mask;
    // All three stages are refreshed, because the mask decides which planes are sent as zeros.
    for (int stage : {0, 2, 3})
        writeClipPlanes(stage);
}

void CDX11GraphicsContext::setClipPlane(uint32_t index, const float plane[4]) {
    if (!validSlot(index, kClipPlanes) || plane == nullptr)
        return;
    // A plane with a NaN component never compares equal, so it is stored and sent again on each
    // call.
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && plane[i] == m_clipPlanes[index][i];
    if (same)
        return;
    // Stored even if no bound shader uses it, so that a later writeClipPlanes finds the current
    // values.
    std::memcpy(m_clipPlanes[index], plane, sizeof m_clipPlanes[index]);
    for (int stage : {0, 2, 3}) {
        const CDX11ShaderConstTable* shader = m_shaders[stage];
        if (shader == nullptr)
            continue;
        const uint32_t count = stage == 0   ? static_cast<const CDX11HLVertexShader*>(shader)->getClipPlanes().count
                               : stage == 2 ? static_cast<const CDX11HLDomainShader*>(shader)->getClipPlanes().count
                                            : static_cast<const CDX11HLGeometryShader*>(shader)->getClipPlanes().count;
        // A shader that declares two planes has no register for plane 2 or above, so its upload is
        // skipped.
        if (index < count)
            writeClipPlanes(stage);
    }
}

// The three flags select which constants to refresh, letting each setter write only its own. They
// live in the geometry shader, and without one the values just stay in the context.
void CDX11GraphicsContext::writePointSprite(bool size, bool enable, bool scale) {
    const auto* geometry = static_cast<const CDX11HLGeometryShader*>(m_shaders[3]);
    if (geometry == nullptr)
        return;
    if (size && geometry->getPointSizeLocation() != 0)
        writeConstantFloat(3, geometry->getPointSizeLocation(), m_pointSize);
    if (enable && geometry->getPointSpriteEnableLocation() != 0)
        writeConstant32(3, geometry->getPointSpriteEnableLocation(), uint32_t(m_pointSpriteEnable));
    // An empty target stack sets the viewport size to 0 x 0. The test avoids a division by zero
    // and leaves the last scale in place until a real viewport arrives.
    if (scale && geometry->getPointScaleLocation() != 0 && m_viewportWidth > 0 && m_viewportHeight > 0) {
        const float inverse[2] = {1.0f / m_viewportWidth, 1.0f / m_viewportHeight};
        writeConstantBytes(3, geometry->getPointScaleLocation(), inverse, sizeof inverse);
    }
}

void CDX11GraphicsContext::setPointSpriteEnable(int32_t enable) {
    if (enable == m_pointSpriteEnable)
        return;
    m_pointSpriteEnable = enable;
    writePointSprite(false, true, false);
}

void CDX11GraphicsContext::setPointSize(float size) {
    if (size == m_pointSize)
        return;
    m_pointSize = size;
    writePointSprite(true, false, false);
}

void CDX11GraphicsContext::setViewportSize(float width, float height) {
    m_viewportWidth = width;
    m_viewportHeight = height;
    // The point scale is the reciprocal of the viewport size, so 800 x 600 sends 0.00125 and about
    // 0.00167.
    writePointSprite(false, false, true);
}

// Opens a bracket that may be nested. Setters inside it only mark slots, and the outermost
// endSamplerUpdate binds them, so a slot changed by several setters is bound once.
void CDX11GraphicsContext::beginSamplerUpdate(int stage) {
    if (!validStage(stage))
        return;
    if (m_samplerNesting[stage]++ == 0)
        m_samplerDirty[stage] = 0;
}

void CDX11GraphicsContext::endSamplerUpdate(int stage) {
    if (!validStage(stage) || m_samplerNesting[stage] == 0)
        return;
    if (--m_samplerNesting[stage] != 0)
        return;
    // Stops as soon as no marked slot is left, so a change in the low slots does not walk the
    // whole range.
    for (uint32_t slot = 0; slot < uint32_t(kSamplerSlots) && m_samplerDirty[stage] != 0; ++slot) {
        if ((m_samplerDirty[stage] & (1u << slot)) == 0)
            continue;
        platform::gpu::SamplerState* state = findSamplerState(m_samplerKeys[stage][slot]);
        m_context->SetSamplers(stage, slot, 1, &state);
        m_samplerDirty[stage] &= ~(1u << slot);
    }
}

// Replaces the masked bits in the key of each used slot. The stage must be valid before the call,
// because the keys are indexed without a check, and value must lie within mask because it is OR-ed
// in.
void CDX11GraphicsContext::modifySamplers(int stage, uint32_t mask, uint32_t value, uint64_t, uint64_t) {
    beginSamplerUpdate(stage);
    for (uint32_t slot = 0; slot < uint32_t(kSamplerSlots); ++slot) {
        uint64_t& key = m_samplerKeys[stage][slot];
        // Slots without a key use the default sampler. Editing this marker value would turn it
        // into an ordinary key.
        if (key == kNoSamplerKey)
            continue;
        // The mask is widened before it is inverted. Inverted in 32 bits it would clear the upper
        // half of the key, which holds the LOD bias.
        const uint64_t next = (key & ~uint64_t(mask)) | value;
        if (next != key) {
            key = next;
            m_samplerDirty[stage] |= 1u << slot;
        }
    }
    endSamplerUpdate(stage);
}

void CDX11GraphicsContext::setSamplerAddress(int stage, uint32_t u, uint32_t v, uint32_t w) {
    if (!validStage(stage))
        return;
    if (u > 3 || v > 3 || w > 3) {
        reportUndefinedStateCode("sampler address code");
        return;
    }
    // Two bits per axis, u lowest. Code 1 on all three gives 1 + 4 + 16 = 0x15.
    modifySamplers(stage, 0x3F, u | v << 2 | w << 4, 0, 0);
}

void CDX11GraphicsContext::setSamplerFilter(int stage, uint32_t magnification, uint32_t minification, uint32_t mip) {
    if (!validStage(stage))
        return;
    if (magnification > 3 || minification > 3 || mip > 3) {
        reportUndefinedStateCode("sampler filter code");
        return;
    }
    // Magnification, minification and mip take two bits each from bit 10 up, so codes 1, 1, 0 give
    // 0x1400.
    modifySamplers(stage, 0xFC00, magnification << 10 | minification << 12 | mip << 14, 0, 0);
}

void CDX11GraphicsContext::setSamplerMinLod(int stage, uint32_t level) {
    if (!validStage(stage))
        return;
    if (level > 15) {
        reportUndefinedStateCode("sampler mip level");
        return;
    }
    // Bits 6-9 hold the level, between the address codes and the filters; level 15 fills the field
    // with 0x3C0.
    modifySamplers(stage, 0x3C0, level << 6, 0, 0);
}

void CDX11GraphicsContext::setSamplerAnisotropy(int stage, uint32_t code) {
    if (!validStage(stage))
        return;
    if (code > 7) {
        reportUndefinedStateCode("sampler anisotropy code");
        return;
    }
    modifySamplers(stage, 0x70000, code << 16, 0, 0);
}

void CDX11GraphicsContext::setSamplerLodBias(int stage, float bias) {
    if (!validStage(stage))
        return;
    beginSamplerUpdate(stage);
    for (uint32_t slot = 0; slot < uint32_t(kSamplerSlots); ++slot) {
        uint64_t& key = m_samplerKeys[stage][slot];
        if (key == kNoSamplerKey)
            continue;
        float current;
        // The bias is kept as raw float bits in the upper 32 bits of the key. That is out of reach
        // of modifySamplers' 32-bit mask, so this setter has its own loop.
        const auto high = uint32_t(key >> 32);
        std::memcpy(&current, &high, 4);
        // A NaN never equals, so it always counts as a change.
        if (current == bias)
            continue;
        key = (key & 0xFFFFFFFFull) | uint64_t(stateFloatBits(bias)) << 32;
        m_samplerDirty[stage] |= 1u << slot;
    }
    endSamplerUpdate(stage);
}

// Returns the cached state for a key or creates it. Without services only states already in the
// cache can be served. A failed creation gives null and is not remembered, so the next call tries
// again.
platform::gpu::RasterizerState* CDX11GraphicsContext::findRasterizerState(uint64_t key) {
    if (platform::gpu::RasterizerState* found = m_rasterizerCache.find(key, nullptr))
        return found;
    if (m_services == nullptr)
        return nullptr;
    // A full cache is emptied as a whole before the new state is made, so there is no tracking of
    // which entries are old.
    if (m_rasterizerCache.isFull())
        m_rasterizerCache.clear();
    platform::gpu::RasterizerState* made = m_services->createRasterizerState(key);
    // On success the new reference stays with the cache and callers don't release what they get.
    // If the cache refuses the entry, nobody would own the object, so it is released and null
    // returned.
    if (made != nullptr && !m_rasterizerCache.insert(key, nullptr, made)) {
        made->Release();
        return nullptr;
    }
    return made;
}

platform::gpu::BlendState* CDX11GraphicsContext::findBlendState(const S_BLEND_KEY& key) {
    const uint64_t packed = packBlendKey(key);
    // The extra words count only when the targets differ. Leaving them out otherwise lets uniform
    // keys share one entry.
    const uint32_t* extension = (key.control & kBlendIndependentBit) != 0 ? key.extension : nullptr;
    if (platform::gpu::BlendState* found = m_blendCache.find(packed, extension))
        return found;
    if (m_services == nullptr)
        return nullptr;
    if (m_blendCache.isFull())
        m_blendCache.clear();
    platform::gpu::BlendState* made = m_services->createBlendState(key);
    if (made != nullptr && !m_blendCache.insert(packed, extension, made)) {
        made->Release();
        return nullptr;
    }
    return made;
}

platform::gpu::DepthStencilState* CDX11GraphicsContext::findDepthStencilState(uint64_t key) {
    if (platform::gpu::DepthStencilState* found = m_depthStencilCache.find(key, nullptr))
        return found;
    if (m_services == nullptr)
        return nullptr;
    if (m_depthStencilCache.isFull())
        m_depthStencilCache.clear();
    platform::gpu::DepthStencilState* made = m_services->createDepthStencilState(key);
    if (made != nullptr && !m_depthStencilCache.insert(key, nullptr, made)) {
        made->Release();
        return nullptr;
    }
    return made;
}

platform::gpu::SamplerState* CDX11GraphicsContext::findSamplerState(uint64_t key) {
    // The marker for "no key" is answered before the cache, so it never leads to a created state.
    if (key == kNoSamplerKey)
        return m_defaultSampler;
    if (platform::gpu::SamplerState* found = m_samplerCache.find(key, nullptr))
        return found;
    if (m_services == nullptr)
        return nullptr;
    if (m_samplerCache.isFull())
        m_samplerCache.clear();
    platform::gpu::SamplerState* made = m_services->createSamplerState(key);
    if (made != nullptr && !m_samplerCache.insert(key, nullptr, made)) {
        made->Release();
        return nullptr;
    }
    return made;
}

} // namespace vxgl
