// The effect shader: its parameter record, begin's own terms, the light arrays and the draw
// routines of its programs.
#include "vxgl/material/EffectShader.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>

#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/effect/EffectMesh.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectVertexWriter.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

// The array is sized by kRowCount, so one row too many does not compile, while one too few leaves
// a trailing row without a name. writeTermRows() finds its rows by name, so names and types here
// have to match its calls.
const S_PARAM_ROW_DESC kEffectRows[CVXGLEffectShader::kRowCount] = {
    {"mV2W", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"envscale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"vDDot", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"zbias", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"bZReverse", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_BOOL, 0, 0},
    {"vDPort", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSPort", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"fxdof", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
    {"bShadingCorrection", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_BOOL, 0, 0},
    {"vColorScale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vFxTimer", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kEffect = {nullptr, 0, CVXGLEffectShader::kRowCount, kEffectRows};

using ProgramSet = std::bitset<128>;

// Both ends of a range are included. set() throws for a number of 128 or above, so ranges must
// stay within the bitset.
ProgramSet programSet(std::initializer_list<std::pair<uint32_t, uint32_t>> ranges) {
    ProgramSet set;
    for (const auto& [first, last] : ranges)
        for (uint32_t p = first; p <= last; ++p)
            set.set(p);
    return set;
}

const ProgramSet& depthSet() {
    static const ProgramSet set = programSet({{17, 28}, {35, 42}, {44, 45}, {48, 51}, {54, 57}, {80, 83}, {86, 87},
                                              {91, 95}, {97, 97}});
    return set;
}

// Programs that sample the scene textures. The set differs from copySet() in two members: 32 is
// only in this one and 33 only in the other.
const ProgramSet& sceneSet() {
    static const ProgramSet set = programSet({{29, 32}, {34, 45}, {76, 79}, {88, 97}});
    return set;
}

const ProgramSet& copySet() {
    static const ProgramSet set = programSet({{29, 31}, {33, 45}, {76, 79}, {88, 97}});
    return set;
}

bool inSet(const ProgramSet& set, uint32_t program) {
    return program < set.size() && set.test(program);
}

constexpr uint32_t kAlphaComparison = 6;
// Texture usages the effect programs share: the environment map and the scene depth input.
constexpr uint32_t kEnvironmentUsage = 6;
constexpr uint32_t kDepthInputUsage = 8;
// The scene textures' usages: the copy of the scene and its second view.
constexpr uint32_t kSceneUsage = 34;
constexpr uint32_t kSecondViewUsage = 35;
// Shader files from this version on define "fxdof" with its default.
constexpr uint32_t kDepthOfFieldVersion = 5200;

// A version word of four ASCII digits (little-endian) as its number; 0 when it is not one.
uint32_t versionNumber(uint32_t word) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t digit = (word >> (8 * i)) & 0xFF;
        if (digit < '0' || digit > '9')
            return 0;
        value = value * 10 + (digit - '0');
    }
    return value;
}
constexpr uint32_t kSceneBlend = 0x554400;
constexpr uint32_t kSecondPassBlend = 0x114400;
// The stencil forms' function and operation.
constexpr uint32_t kStencilEqual = 5;
constexpr uint32_t kStencilAlways = 2;
constexpr uint32_t kStencilReplace = 2;
// Cull modes of the indexed routines' topology modes.
// Bit 3 of an indexed record: the mesh writes depth.
constexpr uint32_t kIndexedDepthWriteBit = 1u << 3;
constexpr uint32_t kCullNone = 1;
constexpr uint32_t kCullNearPass = 2;
constexpr uint32_t kCullFarPass = 3;

// Four floats from a light record's words first .. first + 3.
Vector4 recordWords(const uint8_t* record, uint32_t first) {
    float words[4];
    std::memcpy(words, record + 4 * first, sizeof(words));
    return Vector4(words[0], words[1], words[2], words[3]);
}

} // namespace

const S_PARAM_SET_DESC* CVXGLEffectShader::getParameterDescription() {
    return &kEffect;
}

// For formats 1 to 4 the result turns a stored depth d into 1 / z as H * d + G. With near 1 and
// far 4, H = -0.75 and G = 1, so d = 0 gives 1 and d = 1 gives 0.25. Neither plane may be zero,
// and an unlisted format gives a zero vector.
Vector4 effectDepthDecoding(int32_t format, float nearPlane, float farPlane, bool reversed, const float* depthRange) {
    float n = nearPlane, f = farPlane;
    // Reversed depth stores the far plane at 0, and swapping the planes covers this without
    // separate formulas: near 1 and far 4 now give H = 0.75 and G = 0.25.
    if (reversed)
        std::swap(n, f);
    const float F = 1.0f / f;
    float G = 1.0f / n;
    float H = F - G;
    float D = f - n;
    if (depthRange != nullptr) {
        const float z0 = depthRange[0], z1 = depthRange[1];
        // The stored depth covers only z0 to z1, so the slope grows and the offset shifts. G uses
        // D after its division, so the order matters. With near 1, far 4 and the range 0.5 to 1, D
        // = 6, H = -1.5 and G = 1.75: depth 0.5 gives 1 and depth 1 gives 0.25 again.
        D = D / (z1 - z0);
        H = H / (z1 - z0);
        G = G * (z0 * D * F + 1.0f);
    }
    switch (format) {
    case 3:
    case 4:
        return Vector4(H, 0.0f, 0.0f, G);
    case 5:
    case 6:
        return Vector4(D * 255.0f / 256.0f, D * 255.0f / 65536.0f, D * 256.0f / 16777216.0f, F);
    case 7:
    case 8:
        return Vector4(D, 0.0f, 0.0f, F);
    case 1:
    case 2:
        return Vector4(H * 255.0f / 256.0f, H * 255.0f / 65536.0f, H * 256.0f / 16777216.0f, G);
    default:
        return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// The two quotients are the depth scales of projections onto 0 to 1 and onto -1 to 1. Near 1 and
// far 5 give 1.25 for a non-zero mode and 1.5 for mode 0. The planes must differ.
float effectZBias(int32_t decodingMode, float nearPlane, float farPlane) {
    return decodingMode != 0 ? farPlane / (farPlane - nearPlane) : (nearPlane + farPlane) / (farPlane - nearPlane);
}

// Returns scale and offset for x, then for y, which take clip coordinates to texture coordinates;
// the y scale is negative because clip y points up and texture rows run down. The viewport array
// holds width, height, x, y in that order.
Vector4 effectTexturePort(const S_EFFECT_PORT& p) {
    const float w = p.viewport[0], h = p.viewport[1], x = p.viewport[2], y = p.viewport[3];
    const float m = (0.5f * h + y) / p.targetHeight;
    const float o = -0.5f * h / p.targetHeight;
    const float t = 0.5f * w;
    const float v = (x + t) / p.targetWidth;
    const float sw = p.size[0], sh = p.size[1];
    // With the whole flag, clip -1 to 1 covers the full given rectangle; otherwise the viewport's
    // place in the target decides. A viewport 960 wide at x 960 on a 1920 target, with a 1920
    // texture used in full, gives scale 0.25 and offset 0.75, so clip -1 to 1 lands on 0.5 to 1.
    return Vector4(sw / p.textureWidth * (p.whole ? 0.5f : t / p.targetWidth),
                   (p.offset[0] + sw * (p.whole ? 0.5f : v)) / p.textureWidth,
                   sh / p.textureHeight * (p.whole ? -0.5f : o),
                   (p.offset[1] + sh * (p.whole ? 0.5f : m)) / p.textureHeight);
}

// h is the focal length in pixels: a height of 1080, scale 1 and a field of view of 90 degrees
// give 540, and a target 10 units away gives 54 in x. The fov is in radians and must not be zero.
// When eye and target coincide, x is 0 instead of a division by zero.
Vector4 effectDepthOfField(const S_CAMERA& camera, float height, float scale) {
    const float h = height * scale / (2.0f * std::tan(camera.fov * 0.5f));
    const float dx = camera.target[0] - camera.eye[0];
    const float dy = camera.target[1] - camera.eye[1];
    const float dz = camera.target[2] - camera.eye[2];
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    return Vector4(distance > 1.1920929e-05f ? h / distance : 0.0f, h, 0.0f, 0.0f);
}

bool isEffectDepthProgram(uint32_t program) {
    return inSet(depthSet(), program);
}

bool isEffectSceneProgram(uint32_t program) {
    return inSet(sceneSet(), program);
}

bool effectProgramCopiesScene(uint32_t program) {
    return inSet(copySet(), program);
}

// A program on none of the lists, such as 62 or one above 97, returns the default routine, which
// beginProgram() takes as nothing to draw. The lambdas fill the common fields; stencilForm and
// twoPasses are set only where a branch adds them.
S_EFFECT_DRAW_ROUTINE effectDrawRoutine(uint32_t program) {
    S_EFFECT_DRAW_ROUTINE r;
    auto plain = [&](uint8_t textures, uint8_t layout, bool alpha) {
        r.word = EFFECT_DRAW_PLAIN;
        r.textures = textures;
        r.layout = layout;
        r.alphaTest = alpha;
    };
    auto indexed = [&](uint8_t textures, uint8_t layout, bool alpha) {
        r.word = EFFECT_DRAW_INDEXED;
        r.textures = textures;
        r.layout = layout;
        r.alphaTest = alpha;
    };
    const uint32_t p = program;
    if (p <= 8 || (p >= 17 && p <= 28) || p == 32 || (p >= 46 && p <= 51)) {
        plain(0, EFFECT_LAYOUT_FIRST, true);
        r.stencilForm = true;
    } else if (p == 9 || p == 10) {
        plain(EFFECT_TEXTURE_SECOND, EFFECT_LAYOUT_FIRST, true);
    } else if (p >= 11 && p <= 16) {
        plain(EFFECT_TEXTURE_SECOND, EFFECT_LAYOUT_SECOND, true);
    } else if (p == 29 || p == 30 || p == 35 || p == 36 || p == 38 || p == 39) {
        plain(0, EFFECT_LAYOUT_NONE, false);
    } else if (p == 31 || p == 34 || p == 37 || (p >= 40 && p <= 42)) {
        plain(EFFECT_TEXTURE_SECOND, EFFECT_LAYOUT_NONE, false);
    } else if (p == 33) {
        plain(0, EFFECT_LAYOUT_NONE, false);
        r.twoPasses = true;
    } else if (p >= 43 && p <= 45) {
        plain(EFFECT_TEXTURE_EXTRA, EFFECT_LAYOUT_NONE, false);
    } else if (p >= 52 && p <= 57) {
        plain(EFFECT_TEXTURE_SECOND | EFFECT_TEXTURE_THIRD, EFFECT_LAYOUT_FIRST, true);
    } else if ((p >= 58 && p <= 61) || p == 63 || p == 64 || (p >= 80 && p <= 83)) {
        indexed(0, EFFECT_LAYOUT_FIRST, true);
    } else if (p >= 65 && p <= 71) {
        indexed(0, EFFECT_LAYOUT_SECOND, true);
    } else if (p >= 72 && p <= 75) {
        indexed(EFFECT_TEXTURE_SECOND, EFFECT_LAYOUT_SECOND, true);
    } else if ((p >= 76 && p <= 79) || p == 89 || p == 91 || p == 92 || p == 94) {
        indexed(0, EFFECT_LAYOUT_NONE, false);
    } else if (p >= 84 && p <= 87) {
        indexed(EFFECT_TEXTURE_SECOND | EFFECT_TEXTURE_THIRD, EFFECT_LAYOUT_FIRST, true);
    } else if (p == 88 || p == 90 || p == 93 || p == 95) {
        indexed(EFFECT_TEXTURE_SECOND, EFFECT_LAYOUT_NONE, false);
    } else if (p == 96 || p == 97) {
        indexed(EFFECT_TEXTURE_EXTRA, EFFECT_LAYOUT_NONE, false);
    }
    return r;
}

// Arrays 3 to 8 hold capacity entries per kind, laid end to end in the order of the fill calls, so
// a light's position depends on the capacities and not on how many lights exist. With room for 1
// directional, 2 spots and 1 of the fourth kind, and only one spot present, array 3 is default,
// spot, default, default.
void packEffectLights(const S_EFFECT_LIGHT_SET* lights, const S_EFFECT_LIGHT_CAPACITY& capacity,
                      const Vector4& defaultColour, S_EFFECT_LIGHT_ARRAYS* out) {
    for (std::vector<Vector4>& array : out->arrays)
        array.clear();
    const Vector4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4 up(0.0f, 1.0f, 0.0f, 0.0f);
    const Vector4 unit(1.0f, 0.0f, 0.0f, 0.0f);
    // The records of a kind, limited to the shader's capacity and to what the set holds.
    const uint8_t* blocks[4] = {};
    uint32_t counts[4] = {};
    const uint32_t capacities[4] = {capacity.directional, capacity.point, capacity.spot, capacity.fourth};
    if (lights != nullptr) {
        for (int kind = 0; kind < 4; ++kind) {
            blocks[kind] = lightSetBlock(*lights, kind);
            // The smallest of three numbers, so neither the record block nor the shader's arrays
            // are overrun; a kind without a block counts as zero.
            counts[kind] = blocks[kind] != nullptr ? std::min({lightSetCount(lights->counts, kind),
                                                               lightSetCount(lights->content, kind), capacities[kind]})
                                                   : 0;
        }
        const uint8_t* ambient = lightSetAmbientRecord(*lights);
        out->arrays[0].push_back((lights->counts & kLightSetAmbient) != 0 && ambient != nullptr ? recordWords(ambient, 0)
                                                                                                 : zero);
    } else {
        out->arrays[0].push_back(zero);
    }
    // Bytes per record of each kind. The word offsets in the fill calls stay inside them: the
    // highest, word 20 of kind 2, ends at byte 96.
    static constexpr uint32_t kRecordBytes[4] = {32, 64, 96, 48};
    // One kind's words [first, first + 3] into an array, capacity entries, unfilled ones default.
    auto fill = [&](int array, int kind, uint32_t first, const Vector4& fallback) {
        for (uint32_t i = 0; i < capacities[kind]; ++i)
            out->arrays[array].push_back(i < counts[kind] ? recordWords(blocks[kind] + i * kRecordBytes[kind], first)
                                                          : fallback);
    };
    fill(3, 0, 0, up);
    fill(3, 2, 4, up);
    fill(3, 3, 0, up);
    fill(4, 1, 0, defaultColour);
    fill(4, 2, 0, defaultColour);
    fill(5, 0, 4, zero);
    fill(5, 1, 4, zero);
    fill(5, 2, 8, zero);
    fill(5, 3, 4, zero);
    fill(6, 1, 8, zero);
    fill(6, 2, 12, zero);
    fill(6, 3, 8, zero);
    fill(7, 1, 12, unit);
    fill(7, 2, 16, unit);
    fill(8, 2, 20, zero);
    // Scalars: one per directional, point and spot light (1.0 when absent) from the extension
    // blocks' word after each record, four to a vector.
    std::vector<float> scalars;
    // Each extension record is the light record plus one word, hence 36, 68 and 100, and the word
    // sits at the light record's size. The fourth kind has no scalar.
    static constexpr uint32_t kExtensionBytes[3] = {36, 68, 100};
    for (int kind = 0; kind < 3; ++kind) {
        const uint8_t* extension = lights != nullptr ? lightSetExtensionBlock(*lights, kind) : nullptr;
        for (uint32_t i = 0; i < capacities[kind]; ++i) {
            float value = 1.0f;
            if (extension != nullptr && i < counts[kind])
                std::memcpy(&value, extension + i * kExtensionBytes[kind] + kRecordBytes[kind], 4);
            scalars.push_back(value);
        }
    }
    // Capacities 1, 2 and 2 give five scalars and so two vectors, the second padded with 1.0.
    for (size_t i = 0; i < scalars.size(); i += 4) {
        float four[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (size_t k = 0; k < 4 && i + k < scalars.size(); ++k)
            four[k] = scalars[i + k];
        out->arrays[9].push_back(Vector4(four[0], four[1], four[2], four[3]));
    }
    out->dirty = 8 | 16 | 32 | 64 | 128 | 256 | 512;
}

// ---- the shader ----

CVXGLEffectShader::CVXGLEffectShader() {
    // From here on m_draw points to a routine, so a draw outside a begun program calls
    // drawNothing() rather than a null pointer.
    m_draw = &CVXGLEffectShader::drawNothing;
}

CVXGLEffectShader::~CVXGLEffectShader() {
    if (m_second != nullptr)
        m_second->release();
    if (m_secondViewResource != nullptr)
        m_secondViewResource->release();
    if (m_environmentResource != nullptr)
        m_environmentResource->release();
}

// The view is a bare pointer; the reference held on its owner is what keeps it usable, so both are
// replaced together.
void CVXGLEffectShader::setSecondView(const S_TEXTURE_DATA* view, CResource* owner) {
    replaceReference(m_secondViewResource, owner);
    m_secondView = view;
}

void CVXGLEffectShader::setDepthOfFieldParameters(const S_CAMERA& camera, float height, float scale) {
    const Vector4 dof = effectDepthOfField(camera, height, scale);
    setParameterByName("fxdof", PARAM_TYPE_FLOAT2, 1, dof.raw());
}

// Only the environment map is kept here; other usages go to the base class. A binding without a
// readable reflection scale takes 1.0, so the scale of the previous map does not linger.
void CVXGLEffectShader::setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* owner) {
    if (usageKind != kEnvironmentUsage) {
        CVXGLEffectShaderBase::setTextureImpl(usageKind, binding, owner);
        return;
    }
    replaceReference(m_environmentResource, owner);
    m_environment = binding;
    float scale = 1.0f;
    m_environmentScale = readReflectionScale(binding, &scale) ? scale : 1.0f;
    setParameterByName("envscale", PARAM_TYPE_FLOAT, 1, &m_environmentScale);
}

bool CVXGLEffectShader::prepareTextureSlots() {
    if (!CVXGLEffectShaderBase::prepareTextureSlots())
        return false;
    const CShaderFile* file = getShaderFile();
    // A version word that is not four digits counts as 0 and so stays below the limit, and the row
    // keeps whatever it had.
    if (file != nullptr && versionNumber(file->getSourceVersion()) >= kDepthOfFieldVersion) {
        const float dof[2] = {1.0f, 0.0f};
        setParameterByName("fxdof", PARAM_TYPE_FLOAT2, 1, dof);
    }
    return true;
}

// The rectangle is left, top, right, bottom: computeTerms() takes right minus left as the width. A
// null texture gives a 1 by 1 rectangle when no other one applies, rather than an empty one.
void CVXGLEffectShader::setSecondTexture(CDX11Texture* texture, int32_t kind, const int32_t* rect, bool whole) {
    replaceReference(m_second, texture);
    m_secondKind = kind;
    m_secondWhole = whole;
    // The whole-texture flag takes the texture's size from offset 0; otherwise the rectangle given
    // (the texture's size when there is none).
    if (!whole && rect != nullptr) {
        std::memcpy(m_secondRect, rect, sizeof(m_secondRect));
    } else {
        m_secondRect[0] = m_secondRect[1] = 0;
        m_secondRect[2] = texture != nullptr ? texture->getWidth() : 1;
        m_secondRect[3] = texture != nullptr ? texture->getHeight() : 1;
    }
}

// The base set-up comes before the terms are worked out and written, and a failure there returns
// before them. Alpha test goes off and the scene counts as not yet copied, so neither carries over
// from the batch before.
bool CVXGLEffectShader::begin(CEffectRenderer* renderer, const S_CAMERA* camera, const S_FOG_RECORD* parameters,
                              const S_EFFECT_LIGHT_SET* lightSet, void* user, uint32_t value) {
    CDX11SynergisticGraphicsContext* context = renderer != nullptr ? renderer->getContext() : nullptr;
    if (context != nullptr) {
        context->setAlphaTestFunc(kAlphaComparison, 0);
        context->setAlphaTestEnable(false);
    }
    m_sceneCopies = 0;
    m_sceneCopied = false;
    // The value is the batch's stencil mode (0 none). A batch whose begin fails is not drawn, so
    // taking it before the base set-up changes nothing then.
    m_stencilMode = value;
    if (!CVXGLEffectShaderBase::begin(renderer, camera, parameters, lightSet, user, value))
        return false;
    computeTerms(renderer, camera);
    packEffectLights(lightSet, m_lightCapacity, Vector4(1.0f, 1.0f, 1.0f, 1.0f), &m_lights);
    writeTermRows();
    return true;
}

void CVXGLEffectShader::computeTerms(CEffectRenderer* renderer, const S_CAMERA* camera) {
    CDX11SynergisticGraphicsContext* context = renderer != nullptr ? renderer->getContext() : nullptr;
    const S_VIEWPORT viewport = context != nullptr ? context->getViewport() : S_VIEWPORT{1, 1, 0, 0, 0.0f, 1.0f};
    // Without a camera the decoding, bias and view matrix of the last call stay as they were.
    if (camera != nullptr) {
        const bool reversed = (camera->flags & S_CAMERA::kReversedDepth) != 0;
        // A viewport without depth extent leaves the decoding unscaled.
        const float range[2] = {viewport.minDepth, viewport.maxDepth};
        const bool scaled = (getEffectFlags() & FLAG_DEPTH_RANGE) != 0 && context != nullptr &&
                            std::fabs(range[1] - range[0]) > 1.1920929e-05f;
        m_depthDecoding = getDepthTexture() != nullptr
                              ? effectDepthDecoding(getDepthKind(), camera->nearPlane, camera->farPlane, reversed,
                                                    scaled ? range : nullptr)
                              : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        m_zBias = effectZBias(getDepthMode(), camera->nearPlane, camera->farPlane);
        m_zReverse = reversed;
        // This inverse holds only for a view made of rotation and translation; a scaled view would
        // give a wrong matrix.
        Matrix4::invertOrthonormal(&m_viewToWorld, camera->view);
    }
    if (context != nullptr) {
        const CDX11Surface* target = context->getRenderTarget(0);
        // Without its texture a port is zero.
        m_depthPort = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        m_scenePort = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        S_EFFECT_PORT port;
        // The target and viewport fields serve both ports; the two blocks below replace only the
        // texture part. With no target surface the viewport's size stands in.
        port.targetWidth = target != nullptr ? float(target->getWidth()) : float(viewport.width);
        port.targetHeight = target != nullptr ? float(target->getHeight()) : float(viewport.height);
        port.viewport[0] = float(viewport.width);
        port.viewport[1] = float(viewport.height);
        port.viewport[2] = float(viewport.x);
        port.viewport[3] = float(viewport.y);
        if (CDX11Texture* depth = getDepthTexture()) {
            port.textureWidth = depth->getWidth();
            port.textureHeight = depth->getHeight();
            port.offset[0] = float(getDepthOrigin()[0]);
            port.offset[1] = float(getDepthOrigin()[1]);
            port.size[0] = float(getDepthSize()[0]);
            port.size[1] = float(getDepthSize()[1]);
            port.whole = (getEffectFlags() & FLAG_WHOLE_DEPTH) != 0;
            m_depthPort = effectTexturePort(port);
        }
        if (m_second != nullptr) {
            port.textureWidth = m_second->getWidth();
            port.textureHeight = m_second->getHeight();
            port.offset[0] = float(m_secondRect[0]);
            port.offset[1] = float(m_secondRect[1]);
            port.size[0] = float(m_secondRect[2] - m_secondRect[0]);
            port.size[1] = float(m_secondRect[3] - m_secondRect[1]);
            port.whole = m_secondWhole;
            m_scenePort = effectTexturePort(port);
        }
    }
    // The timer of the shared state block: seconds, wraps, period.
    if (const CShaderStateManager* manager = getStateManager())
        m_timer = Vector4(manager->getTime(), float(manager->getTimerWraps()), manager->getTimerPeriod(), 0.0f);
}

void CVXGLEffectShader::writeTermRows() {
    // Rows the shader's tables lack are skipped by the setter. A matrix row reads the shader's
    // own matrix as its storage.
    if (CShaderParamBlock* table = getParameterTable()) {
        const int32_t row = table->findRow("mV2W");
        if (row >= 0) {
            // The row is pointed at m_viewToWorld only when it reads from elsewhere. Since the
            // matrix is rewritten in place, the dirty mark is needed each time for the new values
            // to be uploaded.
            if (table->row(uint32_t(row)).storage() != m_viewToWorld.raw())
                table->bindBufferSource(uint32_t(row), m_viewToWorld.raw(), sizeof(Matrix4));
            table->markRangeDirty(uint32_t(row), 0, 1);
        }
    }
    setParameterByName("vDDot", PARAM_TYPE_FLOAT4, 1, m_depthDecoding.raw());
    setParameterByName("zbias", PARAM_TYPE_FLOAT, 1, &m_zBias);
    // A shader bool takes four bytes, so the flag is widened before its address is handed over.
    const uint32_t reversed = m_zReverse ? 1u : 0u;
    setParameterByName("bZReverse", PARAM_TYPE_BOOL, 1, &reversed);
    setParameterByName("vDPort", PARAM_TYPE_FLOAT4, 1, m_depthPort.raw());
    setParameterByName("vSPort", PARAM_TYPE_FLOAT4, 1, m_scenePort.raw());
    setParameterByName("vColorScale", PARAM_TYPE_FLOAT4, 1, m_colourScale.raw());
    const uint32_t correction = m_shadingCorrection ? 1u : 0u;
    setParameterByName("bShadingCorrection", PARAM_TYPE_BOOL, 1, &correction);
    setParameterByName("vFxTimer", PARAM_TYPE_FLOAT4, 1, m_timer.raw());
}

// Prepares one program: choose the pass, copy the scene where the program calls for it, bind the
// shared textures, apply. False means there is nothing to draw, with m_draw already set to do
// nothing.
bool CVXGLEffectShader::beginProgram(CEffectRenderer* renderer, uint32_t program, uint32_t) {
    m_program = program;
    m_routine = selectProgramPass(program) ? effectDrawRoutine(program) : S_EFFECT_DRAW_ROUTINE{};
    if (m_routine.word == EFFECT_DRAW_NONE) {
        m_draw = &CVXGLEffectShader::drawNothing;
        return false;
    }
    CDX11SynergisticGraphicsContext* context = renderer != nullptr ? renderer->getContext() : nullptr;
    if (effectProgramCopiesScene(program)) {
        if (m_second != nullptr) {
            // SCENE_COPY_ALWAYS copies for each such program, the batch and once modes only for
            // the first one after begin(), which clears m_sceneCopied. The copy precedes the
            // binding and the draws, so the texture holds the scene as it was before this program
            // drew.
            const bool copy = m_sceneCopyMode == SCENE_COPY_ALWAYS ||
                              ((m_sceneCopyMode == SCENE_COPY_BATCH || m_sceneCopyMode == SCENE_COPY_ONCE) &&
                               !m_sceneCopied);
            if (copy) {
                copyScene(renderer);
                m_sceneCopied = true;
                ++m_sceneCopies;
            }
        }
        if (context != nullptr) {
            context->setBlendMode(kSceneBlend);
            // The copying programs above 45 are indexed ones, and drawIndexed() sets depth writes
            // for each record.
            if (program <= 45) {
                // These programs sample the copy they draw over: no depth writes, no alpha test.
                context->setDepthWriteEnable(false);
                context->setAlphaTestEnable(false);
            }
        }
    }
    bindSharedTextures(renderer, program);
    // The pass's programs read the system rows (the camera's world-to-projection among them) and
    // the class's own: what changed since the last upload is committed before the first draw.
    apply();
    m_draw = m_routine.word == EFFECT_DRAW_PLAIN ? &CVXGLEffectShader::drawPlain : &CVXGLEffectShader::drawIndexed;
    return true;
}

void CVXGLEffectShader::bindSharedTextures(CEffectRenderer* renderer, uint32_t program) {
    CDX11SynergisticGraphicsContext* context = renderer != nullptr ? renderer->getContext() : nullptr;
    // A usage the shader file gives no slot (or the sink) binds nothing.
    auto bind = [&](uint32_t usage, const S_TEXTURE_DATA* texture) {
        const int32_t slot = getRegisterEntry(usage);
        if (slot < 0 || slot >= int32_t(kSinkSlot) || texture == nullptr)
            return;
        setPixelTextureEntry(uint32_t(slot), texture);
        if (context != nullptr)
            context->setPixelTexture(uint32_t(slot), texture);
    };
    if (isEffectDepthProgram(program)) {
        // Depth programs fall back to the renderer's white texture, so they sample a defined value
        // when no depth texture is set.
        const CDX11Texture* depth = getDepthTexture() != nullptr ? getDepthTexture()
                                    : renderer != nullptr        ? renderer->getWhiteTexture()
                                                                 : nullptr;
        bind(kDepthInputUsage, depth != nullptr ? &depth->getData() : nullptr);
    }
    if (isEffectSceneProgram(program)) {
        bind(kSceneUsage, m_second != nullptr ? &m_second->getData() : nullptr);
        bind(kSecondViewUsage, m_secondView);
    }
    bind(kEnvironmentUsage, m_environment);
}

void CVXGLEffectShader::endProgram(CEffectRenderer* renderer) {
    CDX11SynergisticGraphicsContext* context = renderer != nullptr ? renderer->getContext() : nullptr;
    // Plain draws change these states only in a batch with a stencil mode, so other batches skip
    // the reset.
    if (m_stencilMode != 0 && context != nullptr) {
        context->setRenderState25(false);
        context->setRenderState27(0, 0, 0);
    }
    // Zero matches no mesh entry, so the next indexed draw binds its layout and streams anew
    // rather than relying on what another program left bound.
    m_lastStream = 0;
    m_draw = &CVXGLEffectShader::drawNothing;
    clearPass();
}

void CVXGLEffectShader::copyScene(CEffectRenderer* renderer) {
    CDX11SynergisticGraphicsContext* context = renderer != nullptr ? renderer->getContext() : nullptr;
    if (context == nullptr || m_second == nullptr)
        return;
    const S_VIEWPORT viewport = context->getViewport();
    const S_SURFACE_RECT source{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
    // Into the whole texture, or without the whole-texture flag into the viewport's place scaled by
    // the texture's size over the target's.
    const int32_t width = m_second->getWidth(), height = m_second->getHeight();
    S_SURFACE_RECT destination{0, 0, width, height};
    const CDX11Surface* target = context->getRenderTarget(0);
    if (!m_secondWhole && target != nullptr && target->getWidth() > 0 && target->getHeight() > 0) {
        // Widened to 64 bits so the product cannot overflow. A viewport from 960 to 1920 on a
        // target 1920 wide becomes 480 to 960 in a texture 960 wide.
        const auto scaled = [](int32_t value, int32_t texture, int32_t screen) {
            return int32_t(int64_t(value) * texture / screen);
        };
        destination = {scaled(source.left, width, target->getWidth()), scaled(source.top, height, target->getHeight()),
                       scaled(source.right, width, target->getWidth()),
                       scaled(source.bottom, height, target->getHeight())};
    }
    context->copyRenderTarget(0, &source, m_second->getSurface(0), &destination);
}

void CVXGLEffectShader::drawNothing(IEffectShader*, CEffectRenderer*, const S_EFFECT_DRAW_RECORD&) {}

// The renderer must not be null; both draw routines check it first. The routine's bits decide the
// further slots: second and third textures follow the first in slots 1 and 2, while the extra one
// takes the list entry after the first but goes to slot 3.
void CVXGLEffectShader::bindRecordTextures(CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record,
                                           uint32_t textureIndex) {
    CDX11SynergisticGraphicsContext* context = renderer->getContext();
    const auto* list = reinterpret_cast<const S_EFFECT_TEXTURE_LIST*>(uintptr_t(record.material));
    // A missing list or an index past it takes the renderer's white texture.
    auto pick = [&](uint32_t index) -> const S_TEXTURE_DATA* {
        if (list != nullptr && index < list->count && list->textures[index] != nullptr)
            return list->textures[index];
        const CDX11Texture* white = renderer->getWhiteTexture();
        return white != nullptr ? &white->getData() : nullptr;
    };
    auto bind = [&](uint32_t slot, const S_TEXTURE_DATA* texture) {
        bindTexture(int32_t(slot), texture);
        if (context != nullptr && texture != nullptr)
            context->setPixelTexture(slot, texture);
    };
    bind(0, pick(textureIndex));
    if ((m_routine.textures & EFFECT_TEXTURE_SECOND) != 0)
        bind(1, pick(textureIndex + 1));
    if ((m_routine.textures & EFFECT_TEXTURE_THIRD) != 0)
        bind(2, pick(textureIndex + 2));
    if ((m_routine.textures & EFFECT_TEXTURE_EXTRA) != 0)
        bind(3, pick(textureIndex + 1));
}

void CVXGLEffectShader::applyAlphaTest(CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record) {
    CDX11SynergisticGraphicsContext* context = renderer->getContext();
    if (context == nullptr)
        return;
    // A reference of 0 turns the test off for that record, so the reference doubles as the switch.
    if (m_routine.alphaTest) {
        context->setAlphaTestFunc(kAlphaComparison, record.alphaReference);
        context->setAlphaTestEnable(record.alphaReference != 0);
    } else {
        context->setAlphaTestEnable(false);
    }
}

// The packed word holds the primitive type in bits 0 to 2, the stencil mode in bits 6 and 7, the
// texture index in bits 8 to 19 and the vertex count above, so 4095 vertices at most. 0x00600204
// is type 4, mode 0, texture 2 and 6 vertices.
void CVXGLEffectShader::drawPlainOnce(CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record, bool stencil) {
    CDX11SynergisticGraphicsContext* context = renderer->getContext();
    if (context == nullptr)
        return;
    const uint32_t operand = record.packed & 7;
    const uint32_t count = record.packed >> 20;
    const uint32_t stencilMode = (record.packed >> 6) & 3;
    if (!stencil || stencilMode == 0) {
        // An earlier record of the batch may have left the state on, so a record without a mode
        // turns it off.
        if (stencil)
            context->setRenderState25(false);
        context->drawPrimitive(operand, record.start, count);
        return;
    }
    context->setRenderState25(true);
    if (stencilMode == 1) {
        context->setRenderState26(kStencilEqual, m_stencilReference, m_stencilMask);
        context->setRenderState27(0, 0, kStencilReplace);
        context->drawPrimitive(operand, record.start, count);
        return;
    }
    // Mode 2: two draws per pair of vertices, the depth state toggled between them.
    context->setRenderState26(kStencilAlways, m_stencilReference, m_stencilMask);
    // An odd last vertex is left out: a count of 5 draws the pairs at 0 and 2. Mode 3 comes here
    // as well, and depth testing is left on after the last pair.
    for (uint32_t v = 0; v + 1 < count; v += 2) {
        context->setDepthTestEnable(false);
        context->drawPrimitive(operand, record.start + v, 2);
        context->setDepthTestEnable(true);
        context->drawPrimitive(operand, record.start + v, 2);
    }
}

// Static so that it can be held in m_draw, which is why the shader arrives as an interface
// pointer; the cast relies on the routine being called with the shader that selected it.
void CVXGLEffectShader::drawPlain(IEffectShader* self, CEffectRenderer* renderer, const S_EFFECT_DRAW_RECORD& record) {
    auto* shader = static_cast<CVXGLEffectShader*>(self);
    if (renderer == nullptr)
        return;
    shader->bindRecordTextures(renderer, record, (record.packed >> 8) & 0xFFF);
    shader->applyAlphaTest(renderer, record);
    CDX11SynergisticGraphicsContext* context = renderer->getContext();
    if (context == nullptr)
        return;
    // 0x100000 is bit 20, the lowest bit of the count, so a smaller word means a count of zero.
    if (record.packed < 0x100000) {
        // No vertex count: the record's buffer holds the draw's arguments, at the record's start.
        const auto* arguments = reinterpret_cast<const CDX11Buffer*>(uintptr_t(record.extra));
        if (arguments != nullptr)
            context->drawInstancedIndirect(record.packed & 7, arguments, record.start);
        return;
    }
    // Each pass is selected and applied before its own draw; the same vertices go first through
    // pass 32 with the scene blend, then through pass 33 with the second one. Pass 33, the one
    // beginProgram() chose, is selected again at the end.
    if (shader->m_routine.twoPasses) {
        shader->selectProgramPass(32);
        shader->apply();
        context->setBlendMode(kSceneBlend);
        shader->drawPlainOnce(renderer, record, false);
        shader->selectProgramPass(33);
        shader->apply();
        context->setBlendMode(kSecondPassBlend);
        shader->drawPlainOnce(renderer, record, false);
        return;
    }
    shader->drawPlainOnce(renderer, record, shader->m_routine.stencilForm && shader->m_stencilMode != 0);
}

// Here the packed word is laid out differently from the plain one: bit 3 is depth write, bits 4
// and 5 the topology mode, bits 6 to 17 the texture index, and the instance offset starts at bit
// 18 and runs on into record.start.
void CVXGLEffectShader::drawIndexed(IEffectShader* self, CEffectRenderer* renderer,
                                    const S_EFFECT_DRAW_RECORD& record) {
    auto* shader = static_cast<CVXGLEffectShader*>(self);
    if (renderer == nullptr)
        return;
    shader->bindRecordTextures(renderer, record, (record.packed >> 6) & 0xFFF);
    shader->applyAlphaTest(renderer, record);
    CDX11SynergisticGraphicsContext* context = renderer->getContext();
    if (context == nullptr)
        return;
    // The record's index-stream word is the mesh entry drawn; without one nothing is drawn.
    const auto* entry = reinterpret_cast<const S_EFFECT_MESH_ENTRY*>(uintptr_t(record.extra));
    const S_EFFECT_MESH* mesh = entry != nullptr ? entry->mesh : nullptr;
    if (mesh == nullptr || mesh->vertexBuffer == nullptr || mesh->indexBuffer == nullptr)
        return;
    // Bit 3 of the record says whether the mesh writes depth (device command 6); the context
    // records it only when it changes.
    context->setDepthWriteEnable((record.packed & kIndexedDepthWriteBit) != 0);
    // The mesh's layout, indices and vertices, bound again only for another entry. The draw command
    // has no base vertex, so the stream starts at the entry's base vertex.
    const uint64_t stream = uint64_t(reinterpret_cast<uintptr_t>(entry));
    if (stream != shader->m_lastStream) {
        context->setVertexDeclaration(mesh->declaration);
        context->setIndexStream(mesh->indexBuffer);
        // Worked out in 64 bits and capped, so an oversized sum cannot wrap round to a small
        // offset. A mesh at byte 1024 with base vertex 10 and stride 32 starts at 1344.
        const uint64_t offset = uint64_t(mesh->vertexOffset) + uint64_t(entry->baseVertex) * mesh->vertexStride;
        context->setVertexStream(0, mesh->vertexBuffer, mesh->vertexStride,
                                 uint32_t(std::min<uint64_t>(offset, UINT32_MAX)));
        shader->m_lastStream = stream;
    }
    // The instance record: the frame's buffer as 64-byte elements, from bits 18-39 of the record's
    // first two words in 32-byte units.
    const uint64_t words = uint64_t(record.packed) | uint64_t(record.start) << 32;
    // The low 14 bits come from the packed word and the upper 8 from record.start. A packed word
    // of 0x000C0000 with start 0 gives unit 3, byte 96. The largest value, 0x3FFFFF * 32, still
    // fits in 32 bits.
    const uint64_t instance = ((words >> 18) & 0x3FFFFF) * 32;
    const S_EFFECT_DISPLAY_FRAME* frame = renderer->getDrawingFrame();
    if (frame != nullptr && frame->vertexBuffer != nullptr)
        context->setVertexStream(1, frame->vertexBuffer, kEffectWideStride, uint32_t(instance));
    const uint32_t count = entry->indexCount;
    const uint32_t start = uint32_t(entry->firstIndex) + mesh->indexOffset;
    // The topology mode picks the faces drawn: mode 0 culls none, mode 1 one side, mode 2 draws the
    // far sides first and then the near ones.
    const uint32_t mode = (record.packed >> 4) & 3;
    if (mode == 2) {
        context->setCullMode(kCullFarPass);
        context->drawIndexedPrimitive(PRIMITIVE_TRIANGLE_LIST, start, count);
        context->setCullMode(kCullNearPass);
        context->drawIndexedPrimitive(PRIMITIVE_TRIANGLE_LIST, start, count);
    } else {
        // Mode 3 is treated as mode 1. The cull mode is set for each record drawn, so nothing
        // depends on what the previous one left.
        context->setCullMode(mode == 0 ? kCullNone : kCullNearPass);
        context->drawIndexedPrimitive(PRIMITIVE_TRIANGLE_LIST, start, count);
    }
}

} // namespace vxgl
