// The height fog shader: its layer, fade-in and input setters and the rows it computes from the
// current camera before each draw.
#include "vxgl/posteffect/HeightFogShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

namespace {

// Draws height fog from a depth texture, an optional colour source and a set of fog layers. The
// setters keep ranges, colours and textures in members and record mode choices in the live
// parameter set. apply() commits that set if it was edited, puts the textures at the registers of
// the current technique, derives rows from the current camera and only then runs the base apply.
// prepareTextureSlots() resets the textures, ranges and colours, so they have to be set after it.
constexpr uint8_t kFogVertexPixel = PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL;

const S_PARAM_ROW_DESC kHeightFogRows[] = {
    {"hfogStart", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"vP2V", kFogVertexPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"mV2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"hfogFadeIn", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
    {"hfogParams", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 4, 0},
    {"hfogColors", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 4, 0},
    {"uvOffset", kFogVertexPixel, PARAM_TYPE_FLOAT2, 0, 0},
};

void fogExchange(CDX11TextureBase*& slot, CDX11TextureBase* texture) {
    // The new reference is taken before the old one is dropped, so storing the texture that is
    // already in the slot cannot destroy it in between.
    if (texture != nullptr)
        texture->addRef();
    if (slot != nullptr)
        slot->release();
    slot = texture;
}

bool fogTableHolds(const CShaderParamBlock* table, uint32_t row) { return table != nullptr && row < table->rowCount; }

} // namespace

const S_PARAM_SET_DESC* CHeightFogShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = chainParamSetDesc(nullptr, kHeightFogRows);
    return &description;
}

CHeightFogShader::~CHeightFogShader() {
    fogExchange(m_colorSource, nullptr);
    fogExchange(m_depth, nullptr);
}

void CHeightFogShader::setFogLayer(uint32_t layer, int32_t kind, float start, float end, const float color[4]) {
    if (layer >= kLayers)
        return;
    if (kind != 0) {
        if (end != start) {
            // Scale and offset of a line that is 0 at start and 1 at end: start 10 and end 30 give
            // 0.05 and -0.5, so 20 maps to 0.5. An end below start gives a falling line.
            const float k = 1.0f / (end - start);
            m_layerParams[layer][0] = k;
            m_layerParams[layer][1] = -k * start;
        } else {
            // An empty range would divide by zero; scale 0 and offset 1 make the result 1 at every
            // position.
            m_layerParams[layer][0] = 0.0f;
            m_layerParams[layer][1] = 1.0f;
        }
        std::copy_n(color, 4, m_layerColors[layer]);
    } else {
        // A layer of kind 0 keeps its old scale and offset; only its colour goes to zero.
        std::fill_n(m_layerColors[layer], 4, 0.0f);
    }
    writeLiveParameterSetWord(layer, kind);
}

void CHeightFogShader::setFogOption7(int32_t value) { writeLiveParameterSetWord(WORD_BACKGROUND, value); }

void CHeightFogShader::setFogTexture(CDX11TextureBase* depth) { fogExchange(m_depth, depth); }

void CHeightFogShader::setFogTextures(CDX11TextureBase* colorSource, CDX11TextureBase* depth) {
    fogExchange(m_colorSource, colorSource);
    fogExchange(m_depth, depth);
    writeLiveParameterSetWord(WORD_COLOR_SOURCE, colorSource != nullptr ? 1 : 0);
}

bool CHeightFogShader::setFadeIn(bool on, float start, float end) {
    const bool previous = getWord(WORD_FADE_IN) != 0;
    // A range with start at or past end still sets the start and the key word, but uses the
    // neutral pair 1, 0 and does not count as fading from the start.
    m_fadesFromStart = on && start < end;
    if (on) {
        m_fogStart = start;
        if (start < end) {
            const float k = 1.0f / (end - start);
            m_fadeIn[0] = k;
            m_fadeIn[1] = -k * start;
        } else {
            m_fadeIn[0] = 1.0f;
            m_fadeIn[1] = 0.0f;
        }
    } else {
        m_fogStart = 0.0f;
        m_fadeIn[0] = 1.0f;
        m_fadeIn[1] = 0.0f;
    }
    writeLiveParameterSetWord(WORD_FADE_IN, on ? 1 : 0);
    return previous;
}

bool CHeightFogShader::setKeyFlag16(bool on) {
    const bool previous = getWord(WORD_FLAG) != 0;
    writeLiveParameterSetWord(WORD_FLAG, on ? 1 : 0);
    return previous;
}

bool CHeightFogShader::begin() {
    if (!CShader::begin())
        return false;
    // Entries start as unchanged, so apply() replaces just those for which the technique has a
    // register.
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, unchangedTexture());
    return true;
}

void CHeightFogShader::apply() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    // The register lookups below depend on the technique, and the technique on the committed set,
    // so this order has to stay.
    refreshTechnique();
    const int32_t depthEntry = getRegisterEntry(kUsageDepth);
    if (depthEntry >= 0 && depthEntry < int32_t(kPixelTextureSlots))
        setPixelTextureEntry(uint32_t(depthEntry), m_depth != nullptr ? &m_depth->getData() : nullptr);
    const int32_t colorEntry = getRegisterEntry(kUsageColor);
    if (colorEntry >= 0 && colorEntry < int32_t(kPixelTextureSlots))
        setPixelTextureEntry(uint32_t(colorEntry), m_colorSource != nullptr ? &m_colorSource->getData() : nullptr);

    // Each row is computed only when the current technique reads it.
    CShaderParamBlock* table = fogTableHolds(m_ownTable, ROW_UV_OFFSET) ? m_ownTable : nullptr;
    const auto used = [table](uint32_t row) { return table != nullptr && table->isUsed(row); };
    const S_CAMERA* camera = accessoryCamera(this);
    m_startPlaneBoundsFog = false;
    if (table != nullptr && camera != nullptr) {
        const float n = camera->nearPlane;
        const float f = camera->farPlane;
        if (used(ROW_FOG_START)) {
            const float* p = camera->projection.raw();
            const float s = m_fogStart;
            // The depth-buffer value of the view-space point (0, 0, -s).
            float start = 0.0f;
            // A start at or past the far plane becomes depth 1 and one before the near plane stays
            // 0; only values between them go through the projection.
            if (s >= f)
                start = 1.0f;
            else if (s >= n)
                start = (-s * p[10] + p[14]) / (-s * p[11] + p[15]);
            table->setFloat(ROW_FOG_START, start);
            m_startPlaneBoundsFog = m_fadesFromStart && (camera->flags & S_CAMERA::kReversedDepth) == 0;
        }
        if (used(ROW_PROJECTION_TO_VIEW)) {
            const bool reversed = (camera->flags & S_CAMERA::kReversedDepth) != 0;
            const float c = reversed ? n : f;
            const float b = reversed ? f : n;
            const float t = std::tan(camera->fov * 0.5f);
            // The first two values, x and y, turn a depth d into view z as y / (d + x). With near
            // 1 and far 101 they are -1.01 and 1.01, so depth 0 gives -1 and depth 1 gives -101.
            // Reversed depth swaps the planes. The last two are the half extents of the view at
            // distance 1.
            const float projectionToView[4] = {c / (b - c), c * b / (c - b), t * camera->aspect, t};
            table->setVector4(ROW_PROJECTION_TO_VIEW, projectionToView);
        }
        Matrix4 inverse;
        // The matrix is sent again only when it differs from the last one; a view without an
        // inverse leaves the previous matrix in place.
        if (used(ROW_VIEW_TO_WORLD) && Matrix4::inverse(&inverse, camera->view) &&
            std::memcmp(inverse.raw(), m_viewToWorld, 64) != 0) {
            std::memcpy(m_viewToWorld, inverse.raw(), 64);
            table->markRangeDirty(ROW_VIEW_TO_WORLD, 0, 1);
        }
    }
    if (used(ROW_FADE_IN))
        table->setFloat2(ROW_FADE_IN, m_fadeIn[0], m_fadeIn[1]);
    // setFogLayer() edits the arrays without marking them, so both layer rows are marked on each
    // apply.
    if (used(ROW_LAYER_PARAMS))
        table->markRangeDirty(ROW_LAYER_PARAMS, 0, kLayers);
    if (used(ROW_LAYER_COLORS))
        table->markRangeDirty(ROW_LAYER_COLORS, 0, kLayers);
    // The programs take the offset per viewport texel; the pass samples texel centres as they
    // are, so the offset is 0 / width and 0 / height.
    if (used(ROW_UV_OFFSET))
        table->setFloat2(ROW_UV_OFFSET, 0.0f, 0.0f);
    CShader::apply();
}

bool CHeightFogShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    fogExchange(m_depth, nullptr);
    fogExchange(m_colorSource, nullptr);
    m_fogStart = 0.0f;
    m_fadesFromStart = false;
    m_startPlaneBoundsFog = false;
    std::memcpy(m_viewToWorld, Matrix4::identity().raw(), 64);
    m_fadeIn[0] = 1.0f;
    m_fadeIn[1] = 0.0f;
    for (uint32_t layer = 0; layer < kLayers; ++layer) {
        m_layerParams[layer][0] = 1.0f;
        m_layerParams[layer][1] = 0.0f;
        std::fill_n(m_layerColors[layer], 4, 0.0f);
    }
    if (fogTableHolds(m_ownTable, ROW_UV_OFFSET)) {
        // From here on these rows are updated by editing the member arrays and marking a range
        // dirty, with no values passed.
        m_ownTable->bindBufferSource(ROW_VIEW_TO_WORLD, m_viewToWorld, 64);
        m_ownTable->bindArraySource(ROW_LAYER_PARAMS, m_layerParams, sizeof(m_layerParams));
        m_ownTable->bindArraySource(ROW_LAYER_COLORS, m_layerColors, sizeof(m_layerColors));
    }
    return true;
}

bool CHeightFogShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    // Only the leading key bytes count, and never more than the set holds; a null set equals only
    // another null.
    return std::memcmp(a, b, std::min(kKeyBytes, parameterSetBytes())) == 0;
}

} // namespace vxgl
