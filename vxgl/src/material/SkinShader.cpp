// The skin shader's separable blur: tap offsets and Gaussian weights, the two blur passes between
// the visible passes and the render states it borrows for them.
#include <algorithm>
#include <cmath>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

// Guards the divisions in computeWeights: a variance no larger than this counts as no blur, and a
// weight sum no larger than this is not divided by.
constexpr float kSkinEpsilon = 0.0011920929f;
// Position (three floats) and texture coordinate (two floats); a full-target strip.
constexpr S_VERTEX_ELEMENT kSkinQuadElements[2] = {{0, 0, VERTEX_TYPE_FLOAT3, 0, 0, 0},
                                                   {0, 12, VERTEX_TYPE_FLOAT2, 0, 5, 0}};
// Five floats of four bytes each; it has to agree with the element offsets 0 and 12 above and with
// the five-float rows of kSkinQuad.
constexpr uint32_t kSkinQuadStride = 20;
// Strip order is top left, top right, bottom left, bottom right. The y of 1 goes with a v of 0
// because texture rows run downwards while clip space runs upwards.
constexpr float kSkinQuad[20] = {-1, 1, 0.5f, 0, 0, 1, 1, 0.5f, 1, 0, -1, -1, 0.5f, 0, 1, 1, -1, 0.5f, 1, 1};
// Clamped bilinear sampling in the texture's sampler word.
constexpr uint16_t kSkinSamplerBits = 0x1400;
// Callers see two passes, the shader file has four. File passes 1 and 2 are the blur, which
// runBlur draws on its own, so the caller's pass 1 becomes file pass 3.
constexpr uint32_t kSkinFinalFilePass = 3;
constexpr uint32_t kSkinLayoutPresent = 1u << 8;
// Sampler stage 0 during the blur: code 1 in all three filter fields (linear magnification and
// minification, nearest mip).
constexpr uint32_t kSkinBlurFilterSwitches = 7;
constexpr uint32_t kSkinBlurFilterCode = 1;

// The new reference is taken before the old one is dropped, so handing in the texture already held
// cannot free it in between. A null texture just clears the holder.
void swapSkinTexture(CDX11Texture*& held, CDX11Texture* texture) {
    if (texture != nullptr)
        texture->addRef();
    if (held != nullptr)
        held->release();
    held = texture;
}

} // namespace

CSkinShader::~CSkinShader() {
    if (m_quadDeclaration != nullptr)
        m_quadDeclaration->release();
    if (m_quadVertices != nullptr)
        m_quadVertices->release();
    m_quadDeclaration = nullptr;
    m_quadVertices = nullptr;
    swapSkinTexture(m_source, nullptr);
    swapSkinTexture(m_intermediate, nullptr);
    swapSkinTexture(m_result, nullptr);
}

// The intermediate must differ from both others, because each blur pass would otherwise read the
// texture it draws into. Source and result may be the same texture, since the second pass reads
// the intermediate alone. A refused call leaves the textures held so far in place.
bool CSkinShader::setBlurTextures(CDX11Texture* source, CDX11Texture* intermediate, CDX11Texture* result) {
    if (intermediate == source || intermediate == result)
        return false;
    for (CDX11Texture* texture : {source, intermediate, result}) {
        if (texture == nullptr)
            continue;
        S_TEXTURE_DATA& data = texture->getData();
        // Bits 4 to 9 of the texture's own sampler word survive; the other bits are replaced by
        // the fixed ones.
        data.setSamplerWord(uint16_t((data.getSamplerWord() & 0x3F0u) | kSkinSamplerBits));
    }
    if (result != nullptr && result->getWidth() != 0 && result->getHeight() != 0) {
        // Half a texel of the result in texture coordinates: a 512 by 256 result gives 0.5 / 512 =
        // 0.00098 and 0.5 / 256 = 0.00195. A result without a size skips this, which also avoids a
        // division by zero.
        const float half[2] = {0.5f / float(result->getWidth()), 0.5f / float(result->getHeight())};
        if (m_ownTable != nullptr && m_ownTable->rowCount > ROW_RESULT_TEXEL)
            m_ownTable->setFloat2(ROW_RESULT_TEXEL, half[0], half[1]);
        else
            setParameterByHandle(ROW_RESULT_TEXEL, PARAM_TYPE_FLOAT2, 1, half, "vLMOf");
    }
    swapSkinTexture(m_source, source);
    swapSkinTexture(m_intermediate, intermediate);
    swapSkinTexture(m_result, result);
    return true;
}

// Word 0 of the parameter set holds the tap count. Requests are clamped first, so 0 is stored as
// 1, and an unchanged count causes no write.
void CSkinShader::setTapCount(int32_t taps) {
    const int32_t n = std::clamp(taps, 1, kMaxTaps);
    if (readParameterSetWord(m_liveSet, 0) != n)
        writeLiveParameterSetWord(0, n);
}

void CSkinShader::setLinearTaps(bool on) {
    if (on == m_linearTaps)
        return;
    m_linearTaps = on;
    // The tap distance enters the Gaussian, so the weights go stale with the mode. Marking the
    // variance row dirty makes the next apply() compute them again; with the first two variances
    // at zero the mark is left out.
    if (m_ownTable != nullptr && m_ownTable->rowCount > ROW_VARIANCE) {
        const auto* v = reinterpret_cast<const float*>(m_ownTable->row(ROW_VARIANCE).elements());
        if (v[0] != 0.0f || v[1] != 0.0f)
            m_ownTable->dirtyMask |= CShaderParamBlock::rowBit(ROW_VARIANCE);
    }
    // No sized source matches a size of zero, so the next blurPass computes both offsets and
    // weights for the new spacing.
    m_sourceWidth = 0;
    m_sourceHeight = 0;
}

uint32_t CSkinShader::getPassCountCommitted() {
    if (m_context != nullptr) {
        const auto& cache = m_context->getRecordCache();
        // Slots that still hold a view are emptied before the passes start, because D3D11 does not
        // allow a texture to be a shader input and a render target at once.
        for (uint32_t slot = 0; slot < kPixelTextureSlots; ++slot)
            if (cache.views[4][slot] != nullptr)
                m_context->setPixelTexture(slot, nullptr);
    }
    return 2;
}

// Does not test m_context itself: setPass and runBlur have done so before control gets here.
void CSkinShader::switchStatesOff() {
    m_context->setDepthWriteEnable(false);
    m_context->setDepthTestEnable(false);
    m_context->setBlendEnable(0, false);
    m_context->setAlphaTestEnable(false);
    m_context->setCullMode(1);
}

// The caller's pass 0 draws the lit skin into m_source. clearPass2 then ends it and runs the blur
// from source over intermediate to result, and the caller's pass 1 draws the model again while
// apply() supplies the blurred result.
bool CSkinShader::setPass(int32_t pass) {
    if (pass == 1)
        return CShader::setPass(int32_t(kSkinFinalFilePass));
    if (pass != 0 || m_source == nullptr || m_context == nullptr)
        return false;
    CDX11Surface* surface = m_source->getSurface(0);
    // A successful push is undone in one of two places: below when the file pass cannot be set, or
    // at the start of runBlur once the pass has ended.
    if (surface == nullptr || !m_context->pushColorTargets(&surface, 1, true, 15, 0))
        return false;
    if (!CShader::setPass(0)) {
        // Nothing is drawn into the source: its target goes again.
        m_context->popRenderTargets();
        return false;
    }
    // This is a reference to the live record, so the values have to be copied into m_saved before
    // switchStatesOff changes them.
    const auto& cache = m_context->getRecordCache();
    const S_SAMPLER_STAGE_FILTER filter = m_context->getSamplerStageFilter(0);
    m_saved = {cache.alphaTest, cache.blendEnable[0], cache.depthTest,   cache.depthWrite,
               cache.cullMode,  filter.switches,      filter.code};
    switchStatesOff();
    m_context->setSamplerStageFilter(0, kSkinBlurFilterSwitches, kSkinBlurFilterCode);
    return true;
}

// The pass number is kept in a local because the member is reset before the blur sets file passes
// of its own. Ending the final pass runs no blur.
void CSkinShader::clearPass2() {
    const int32_t ended = m_currentPass;
    m_currentPass = -1;
    if (ended == 0)
        runBlur();
}

void CSkinShader::runBlur() {
    if (m_context == nullptr)
        return;
    // Matches the push in setPass(0). The source must stop being the render target before the
    // first blur pass samples it.
    m_context->popRenderTargets();
    const auto& cache = m_context->getRecordCache();
    // Copied out of the live record, since binding the quad below overwrites these entries.
    CDX11VertexStream* stream = cache.streams[0];
    const uint32_t stride = cache.strides[0];
    const uint32_t offset = cache.offsets[0];
    const uint64_t declaration = cache.declaration;
    // Declarations are shared and counted like the stream: hold the one we put back. Zero is
    // none and all ones the 2D mode's unknown declaration, neither an object.
    auto* held = declaration != 0 && declaration != ~uint64_t(0)
                     ? reinterpret_cast<CDX11VertexDeclaration*>(uintptr_t(declaration))
                     : nullptr;
    // The context is about to swap this stream for the quad; the extra reference keeps it alive
    // until it is bound again.
    if (stream != nullptr)
        stream->addRef();
    if (held != nullptr)
        held->addRef();
    const S_TEXTURE_DATA* entry0 = m_pixelTextures[0];

    m_context->setVertexStream(0, m_quadVertices, kSkinQuadStride, 0);
    m_context->setVertexDeclaration(m_quadDeclaration);
    blurPass(1, m_source, m_intermediate);
    // Slot 0 still holds the source, which may be the very texture the second pass draws into.
    m_context->setPixelTexture(0, nullptr);
    blurPass(2, m_intermediate, m_result);

    m_context->setVertexStream(0, stream, stride, offset);
    m_context->setVertexDeclaration(reinterpret_cast<const void*>(uintptr_t(declaration)));
    if (stream != nullptr)
        stream->release();
    if (held != nullptr)
        held->release();
    // The entry is put back unless it is the marker for a slot that this shader leaves alone.
    if (entry0 != unchangedTexture())
        m_context->setPixelTexture(0, entry0);
    // These values date from setPass(0); the record read above already shows the switched-off
    // states.
    m_context->setDepthWriteEnable(m_saved.depthWrite);
    m_context->setDepthTestEnable(m_saved.depthTest);
    m_context->setBlendEnable(0, m_saved.blend);
    m_context->setAlphaTestEnable(m_saved.alphaTest);
    m_context->setCullMode(m_saved.cullMode);
    // Any saved filter comes back with all three fields switched on.
    m_context->setSamplerStageFilter(0, m_saved.filterSwitches != 0 ? kSkinBlurFilterSwitches : 0,
                                     m_saved.filterCode);
}

// Draws one direction of the blur, file pass 1 horizontally and file pass 2 vertically. Whichever
// way it returns, the render target stack is as it was on entry.
bool CSkinShader::blurPass(int32_t pass, CDX11Texture* from, CDX11Texture* to) {
    if (to == nullptr || from == nullptr || !CShader::setPass(pass))
        return false;
    CDX11Surface* surface = to->getSurface(0);
    if (surface == nullptr || !m_context->pushColorTargets(&surface, 1, true, 0, 0)) {
        CShader::clearPass();
        return false;
    }
    m_context->setPixelTexture(0, &from->getData());
    // A source without a size keeps the offsets and weights of the last one.
    const int32_t width = from->getWidth();
    const int32_t height = from->getHeight();
    // Offsets and weights depend on the source size, so they are computed again just when it
    // changes. Both passes share them.
    if (width != 0 && height != 0 && (width != m_sourceWidth || height != m_sourceHeight)) {
        m_sourceWidth = width;
        m_sourceHeight = height;
        computeOffsets();
        computeWeights();
    }
    const int32_t first = getClassSlotStart(*this);
    if (first < int32_t(kPixelTextureSlots))
        m_context->setPixelTexture(uint32_t(first), &from->getData());
    switchStatesOff();
    // Two offset pairs fit in one row, so the count is rounded up: 5 taps need (5 + 1) / 2 = 3
    // rows.
    const uint32_t rows = uint32_t(std::max(getTapCount(), 0) + 1) / 2;
    CShaderParamBlock* own = m_ownTable;
    // The shader reads one offset array for both directions. For the vertical pass the row is
    // pointed at the second array and marked dirty, so that the commit below picks it up.
    if (pass == 2 && own != nullptr && own->rowCount > ROW_OFFSETS) {
        own->bindArraySource(ROW_OFFSETS, m_offsets[1], sizeof(m_offsets[1]));
        own->markRangeDirty(ROW_OFFSETS, 0, std::max(rows, 1u));
    }
    if (m_manager != nullptr)
        m_manager->commit();
    // Has to follow the commit, or the vertical pass would get the horizontal offsets.
    if (pass == 2 && own != nullptr && own->rowCount > ROW_OFFSETS)
        own->bindArraySource(ROW_OFFSETS, m_offsets[0], sizeof(m_offsets[0]));
    m_context->drawPrimitive(PRIMITIVE_TRIANGLE_STRIP, 0, 4);
    m_context->endBatch();
    CShader::clearPass();
    m_context->popRenderTargets();
    return true;
}

void CSkinShader::computeOffsets() {
    const int32_t taps = std::clamp(getTapCount(), 0, 8);
    const float w = float(m_sourceWidth);
    const float h = float(m_sourceHeight);
    if (m_ownTable != nullptr && m_ownTable->rowCount > ROW_HALF_TEXEL && w != 0.0f && h != 0.0f)
        m_ownTable->setFloat2(ROW_HALF_TEXEL, 0.5f / w, 0.5f / h);
    for (int32_t i = 0; i < taps && w != 0.0f && h != 0.0f; ++i) {
        // Plain taps sit on texel centres at 1, 2, 3. Linear taps sit at 1.5, 3.5, 5.5, halfway
        // between two texels, so one bilinear fetch averages both and the same count reaches twice
        // as far. In a source 512 wide the first linear tap is 1.5 / 512 = 0.0029.
        const float o = m_linearTaps ? 2.0f * float(i) + 1.5f : float(i + 1);
        m_offsets[0][i][0] = o / w;
        m_offsets[0][i][1] = 0.0f;
        m_offsets[1][i][0] = 0.0f;
        m_offsets[1][i][1] = o / h;
    }
    if (m_ownTable != nullptr && m_ownTable->rowCount > ROW_OFFSETS)
        m_ownTable->markRangeDirty(ROW_OFFSETS, 0, std::max(uint32_t(taps + 1) / 2, 1u));
}

void CSkinShader::computeWeights() {
    if (m_ownTable == nullptr || m_ownTable->rowCount <= ROW_WEIGHTS)
        return;
    const int32_t taps = std::clamp(getTapCount(), 0, kMaxTaps);
    const auto* variance = reinterpret_cast<const float*>(m_ownTable->row(ROW_VARIANCE).elements());
    // The fourth weight component has no variance of its own and follows the widest of the three
    // channels.
    const float widest = std::max({variance[0], variance[1], variance[2]});
    // Distances are measured in 1/256 of the source width, so the blur covers the same share of
    // the picture at any resolution: one texel counts 0.5 at a width of 512 and 0.25 at 1024.
    const float step = m_sourceWidth != 0 ? 256.0f / float(m_sourceWidth) : 0.0f;
    for (int c = 0; c < 4; ++c) {
        const float v = c < 3 ? variance[c] : widest;
        // A channel with practically no variance keeps this default: all weight on the centre, so
        // it passes through unblurred.
        float weights[8] = {1.0f, 0, 0, 0, 0, 0, 0, 0};
        if (std::fabs(v) > kSkinEpsilon) {
            float sum = 1.0f;
            for (int32_t j = 1; j <= taps; ++j) {
                const float d = (m_linearTaps ? float(j - 1) * 2.0f + 1.5f : float(j)) * step;
                weights[j] = std::exp(-0.5f * d * d / v);
                // Each tap counts twice because it is taken on both sides of the centre. With
                // variance 25, step 1 and two plain taps the raw weights are 1, 0.980 and 0.923,
                // the sum is 4.807 and the centre ends up at 0.208.
                sum += 2.0f * weights[j];
            }
            if (std::fabs(sum) > kSkinEpsilon)
                for (int32_t j = 0; j <= taps; ++j)
                    weights[j] /= sum;
        }
        for (int32_t j = 0; j <= taps; ++j)
            m_weights[j][c] = weights[j];
    }
    m_ownTable->markRangeDirty(ROW_WEIGHTS, 0, 8);
}

void CSkinShader::apply() {
    if (m_file != nullptr && m_file->getParameterSetCount() > 1) {
        if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
            commitParameterSet();
        refreshTechnique();
        // Word 2 of the parameter set says whether the technique uses the blur result. It is
        // brought in line with the material here: a nonzero coordinate set turns it on, and zero
        // turns it off unless the layout flag tested below keeps it.
        const S_MATERIAL_TEXTURE_LIST_ENTRY* entry = findMaterialTexture(m_textureList, kBlurResultKind);
        const uint32_t value = entry != nullptr ? entry->coordinateSet : 0;
        const int32_t current = readParameterSetWord(m_workingSet, 2);
        const bool keeps = (m_tablePresence & kSkinLayoutPresent) != 0 && (m_textureLayout.flags & 8u) != 0;
        bool requested = false;
        if (value != 0 && current == 0) {
            writeLiveParameterSetWord(2, 1);
            requested = true;
        } else if (value == 0 && current != 0 && !keeps) {
            writeLiveParameterSetWord(2, 0);
            requested = true;
        }
        // The switch of word 2 is a fresh edit made after the first commit, so it needs its own
        // commit and technique lookup to count for this draw.
        if (requested && (m_flags & FLAG_PARAMETER_SET_EDITED) != 0) {
            commitParameterSet();
            refreshTechnique();
        }
    } else {
        refreshTechnique();
    }
    // A dirty variance row means that the variance or, through setLinearTaps, the spacing has
    // changed since the weights were computed.
    if (m_ownTable != nullptr && m_ownTable->rowCount > ROW_WEIGHTS && m_ownTable->isDirty(ROW_VARIANCE))
        computeWeights();
    CShader::apply();
    // m_currentPass counts file passes, hence 3 and not the caller's 1. This comes after the base
    // apply() so that the blurred result replaces whatever was put in the slot.
    if (m_currentPass == int32_t(kSkinFinalFilePass) && m_result != nullptr) {
        const int32_t slot = getRegisterEntry(kBlurResultKind);
        if (slot >= 0 && slot < int32_t(kPixelTextureSlots)) {
            setPixelTextureEntry(uint32_t(slot), &m_result->getData());
            if (m_context != nullptr)
                m_context->setPixelTexture(uint32_t(slot), &m_result->getData());
        }
    }
}

bool CSkinShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    CShaderParamBlock* own = m_ownTable;
    if (own != nullptr && own->rowCount > ROW_WEIGHTS) {
        // The rows read from the member arrays, which is why computeOffsets and computeWeights
        // just write the members and mark the rows dirty.
        own->bindArraySource(ROW_OFFSETS, m_offsets[0], sizeof(m_offsets[0]));
        own->bindArraySource(ROW_WEIGHTS, m_weights, sizeof(m_weights));
        // The starting variances blur the first channel most and, with 0, leave the third one
        // sharp.
        own->setFloat3(ROW_VARIANCE, 25.0f, 5.0f, 0.0f);
    }
    m_linearTaps = false;
    m_sourceWidth = 0;
    m_sourceHeight = 0;
    CDX11GraphicsDevice* device = getGraphicsDevice();
    // The null tests let a repeated call reuse the quad objects; the destructor releases them.
    if (device != nullptr && m_quadDeclaration == nullptr)
        m_quadDeclaration = device->getVertexDeclaration(kSkinQuadElements, 2);
    if (device != nullptr && m_quadVertices == nullptr)
        m_quadVertices = device->createVertexStream(kSkinQuad, sizeof(kSkinQuad), 0);
    return m_quadDeclaration != nullptr && m_quadVertices != nullptr;
}

bool CSkinShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Word 2 is compared one way: a set that has it at 1 also serves a request for 0, but a set at
    // 0 does not serve a request for 1. Word 1 counts as a truth value, so 1 and 5 match, while
    // the tap count in word 0 must be equal.
    const int32_t candidate = readParameterSetWord(a, 2);
    const int32_t request = readParameterSetWord(b, 2);
    return readParameterSetWord(a, 0) == readParameterSetWord(b, 0) &&
           (readParameterSetWord(a, 1) != 0) == (readParameterSetWord(b, 1) != 0) &&
           (candidate == request || (candidate == 1 && request == 0));
}

} // namespace vxgl
