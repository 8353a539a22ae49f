// The sky, star and cloud shaders: their rows, defaults, option words and draws.
#include "vxgl/sky/SkyShaders.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vxgl/camera/Camera.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/sky/StarField.h"

namespace vxgl {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegrees = kPi / 180.0f;
// Below this an extinction counts as none.
constexpr float kTinyExtinction = 1.1920929e-05f;

// Rows are addressed by position through the ROW_ constants, so this order must match them, and
// ROW_COUNT must match the length. The fourth field is the array length, with 0 for a single
// value.
const S_PARAM_ROW_DESC kSkyRows[] = {
    {"mC2W", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"gbOff", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"fProjFarZ", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"skyPos", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"bkSc", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
    {"bkEms", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
    {"sdSc", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
    {"vGlowDir", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT3, 0, 0},
    {"cGlow", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"hGlowParam", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT2, 0, 0},
};
const S_PARAM_SET_DESC kSky = {nullptr, 0, CSkyPlane::ROW_COUNT, kSkyRows};

// The array lengths match the buffers bound in prepareTextureSlots and filled by this class: three
// vectors for the transform and sixteen for the twinkle table.
const S_PARAM_ROW_DESC kStarRows[] = {
    {"mLC", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 3, 0},
    {"vConst", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vPhaze", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"vTable", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 16, 0},
    {"skyPos", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kStar = {nullptr, 0, CStarShader::ROW_COUNT, kStarRows};

// vTexOf holds two vectors: the first has the frequency pairs of both layers, the second their
// offset pairs.
const S_PARAM_ROW_DESC kCloudPlaneRows[] = {
    {"vPosOf", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"vTexOf", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 2, 0},
    // The vertex program bends the grid by the dome's peak and curvature.
    {"vRange", PARAM_STAGE_MASK_VERTEX | PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"cDif", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"fNoiseScale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"fAttScale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"vTraceParams", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vTraceDeltaScale", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kCloudPlane = {nullptr, 0, CCloudPlaneShader::ROW_COUNT, kCloudPlaneRows};

const S_PARAM_ROW_DESC kCloudHeightRows[] = {
    {"vTexOffset01", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vTexOffset23", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vThreshold", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSharpness", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vThinness", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vHeightScale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kCloudHeight = {nullptr, 0, CCloudHeightShader::ROW_COUNT, kCloudHeightRows};

const S_PARAM_ROW_DESC kCloudParticleRows[] = {
    {"litCol", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_SET_DESC kCloudParticle = {nullptr, 0, CCloudParticleShader::ROW_COUNT, kCloudParticleRows};

// One two-float position element.
constexpr S_VERTEX_ELEMENT kQuadElement[1] = {{0, 0, VERTEX_TYPE_FLOAT2, 0, 0, 0}};
// Four corners in strip order covering clip space from -1 to 1. The height quad below covers 0 to
// 1 instead.
constexpr float kSkyQuad[8] = {-1, 1, -1, -1, 1, 1, 1, -1};
constexpr float kHeightQuad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
// Two floats per vertex. The cloud plane's grid is bound with this stride too, so its vertices
// must have the same size.
constexpr uint32_t kQuadStride = 8;
constexpr uint32_t kStarStride = CStarField::kVertexBytes;

// The own table's row n, when the shader has a table that long.
CShaderParamBlock* table(CShaderParamBlock* own, uint32_t rows) {
    // A null result tells the caller to skip its row writes, so a shader whose table is missing or
    // too short still runs without them.
    return own != nullptr && own->rowCount >= rows ? own : nullptr;
}

// The block is used without a null check, so callers pass what table() returned after testing it.
void setRow(CShaderParamBlock* own, uint32_t n, float x, float y, float z, float w) {
    const float values[4] = {x, y, z, w};
    own->setVector4(n, values);
}

// Creates just what is still null, so repeated preparation keeps the existing objects. If one of
// the two fails, the other stays with the caller, whose releaseQuad later frees it.
bool makeQuad(const float (&vertices)[8], CDX11VertexDeclaration** declaration, CDX11VertexStream** quad) {
    CDX11GraphicsDevice* device = getGraphicsDevice();
    if (device == nullptr)
        return false;
    if (*declaration == nullptr)
        *declaration = device->getVertexDeclaration(kQuadElement, 1);
    if (*quad == nullptr)
        *quad = device->createVertexStream(vertices, sizeof vertices, 0);
    return *declaration != nullptr && *quad != nullptr;
}

// Nulling both pointers makes a second call harmless and lets makeQuad build them anew.
void releaseQuad(CDX11VertexDeclaration** declaration, CDX11VertexStream** quad) {
    if (*declaration != nullptr)
        (*declaration)->release();
    if (*quad != nullptr)
        (*quad)->release();
    *declaration = nullptr;
    *quad = nullptr;
}

// Puts the texture into the pixel slot the shader's register map gives the usage kind (none: the
// shader file has no slot of that kind, and nothing is bound).
void bindKind(CShader& shader, uint32_t kind, const S_TEXTURE_DATA* texture) {
    const int32_t slot = shader.getRegisterEntry(kind);
    if (slot >= 0 && slot < int32_t(CShader::kPixelTextureSlots))
        shader.setPixelTextureEntry(uint32_t(slot), texture);
}

// Shared opening of the star, cloud plane, height and particle shaders, which draw with pass 0
// alone. The matching endPassZero closes it.
bool beginPassZero(CShader& shader) {
    if (!shader.begin())
        return false;
    shader.getPassCountCommitted();
    return shader.setPass(0);
}

void endPassZero(CShader& shader) {
    // The pass is cleared only if pass 0 is still the current one. Clearing and flushing both come
    // before end closes the shader.
    if (shader.getCurrentPass() == 0)
        shader.clearPass();
    shader.flushDeferredParameters();
    shader.end();
}

} // namespace

// Terms for meeting a view ray with a sky sphere around the planet's centre. With g as the eye's
// distance from that centre, out[2] equals (radius + shellHeight)² - g². For eye 1, radius 100 and
// shell 11, g is 101 and e is 10, giving -101, 10201 and 2120, which is 111² - 101².
void skySphereTerms(float out[4], float eyeHeight, float radius, float shellHeight) {
    const float g = eyeHeight + radius;
    const float e = shellHeight - eyeHeight;
    out[0] = -g;
    out[1] = g * g;
    // Expanding the difference of squares avoids subtracting two large, nearly equal floats, which
    // would lose precision when the radius is far larger than the heights.
    out[2] = 2.0f * e * g + e * e;
    out[3] = 0.0f;
}

// ---- sky plane ----

const S_PARAM_SET_DESC* CSkyPlane::getParameterDescription() { return &kSky; }

CSkyPlane::~CSkyPlane() {
    releaseQuad(&m_declaration, &m_quad);
    releaseTextures();
}

// Drops the owners' references and the texture pointers together, since the texture pointers are
// not counted here and rest on their owner.
void CSkyPlane::releaseTextures() {
    for (CResource** owner : {&m_owner1, &m_owner2}) {
        if (*owner != nullptr)
            (*owner)->release();
        *owner = nullptr;
    }
    m_texture1 = nullptr;
    m_texture2 = nullptr;
}

bool CSkyPlane::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    m_radius = kSkyPlanetRadius;
    m_shell = kSkyShellHeight;
    // Preparing again forgets both sky textures, so they have to be set after this call.
    releaseTextures();
    if (!makeQuad(kSkyQuad, &m_declaration, &m_quad))
        return false;
    CShaderParamBlock* own = table(m_ownTable, ROW_COUNT);
    // A missing or short table is not a failure: the sky can still be drawn, just without these
    // rows.
    if (own == nullptr)
        return true;
    // The row takes its data from the member itself, which is why drawSky writes m_skyMatrix and
    // then marks the row dirty instead of setting a value.
    own->bindBufferSource(ROW_SKY_MATRIX, &m_skyMatrix, sizeof m_skyMatrix);
    setRow(own, ROW_TEXEL, 0, 0, 0, 0);
    own->setFloat2(ROW_COLOR0, 1.0f, 1.0f);
    own->setFloat2(ROW_COLOR1, 0.0f, 0.0f);
    own->setFloat2(ROW_PARAMETER, -0.2f, 1.0f);
    own->setFloat3(ROW_SUN_DIRECTION, 0.0f, 1.0f, 0.0f);
    setRow(own, ROW_SUN_COLOR, 1, 0, 0, 1);
    // Zenith angles: the ramp is 0 at 75 degrees (15 above the horizon) and 1 at 105.
    const float a = 1.0f / (std::cos(105.0f * kDegrees) - std::cos(75.0f * kDegrees));
    own->setFloat2(ROW_SUN_RAMP, a, -a * std::cos(75.0f * kDegrees));
    return true;
}

void CSkyPlane::setSkyTexture1(CResource* owner, const S_TEXTURE_DATA* texture) {
    // The new owner is referenced before the old one is released, so setting the same owner again
    // cannot drop its last reference in between.
    if (owner != nullptr)
        owner->addRef();
    if (m_owner1 != nullptr)
        m_owner1->release();
    m_owner1 = owner;
    m_texture1 = texture;
    CShaderParamBlock* own = table(m_ownTable, ROW_COUNT);
    if (texture != nullptr && own != nullptr && texture->width != 0 && texture->height != 0) {
        // Both textures share this row: texture 2 has the first pair and texture 1 the second.
        // Reading the current values back keeps the other texture's half texel. A width of 1024
        // gives about 0.00049.
        const float* now = reinterpret_cast<const float*>(own->row(ROW_TEXEL).elements());
        setRow(own, ROW_TEXEL, now[0], now[1], 0.5f / float(texture->width), 0.5f / float(texture->height));
    }
}

void CSkyPlane::setSkyTexture2(CResource* owner, const S_TEXTURE_DATA* texture) {
    if (owner != nullptr)
        owner->addRef();
    if (m_owner2 != nullptr)
        m_owner2->release();
    m_owner2 = owner;
    m_texture2 = texture;
    CShaderParamBlock* own = table(m_ownTable, ROW_COUNT);
    // A null or zero-sized texture leaves the last half texel in the row; the size check also
    // prevents a division by zero.
    if (texture != nullptr && own != nullptr && texture->width != 0 && texture->height != 0) {
        const float* now = reinterpret_cast<const float*>(own->row(ROW_TEXEL).elements());
        setRow(own, ROW_TEXEL, 0.5f / float(texture->width), 0.5f / float(texture->height), now[2], now[3]);
    }
}

void CSkyPlane::setSkyColours(float ax, float ay, float bx, float by) {
    if (CShaderParamBlock* own = table(m_ownTable, ROW_COUNT)) {
        own->setFloat2(ROW_COLOR0, ax, ay);
        own->setFloat2(ROW_COLOR1, bx, by);
    }
}

void CSkyPlane::setSkyParameter(float x, float y) {
    if (CShaderParamBlock* own = table(m_ownTable, ROW_COUNT))
        own->setFloat2(ROW_PARAMETER, x, y);
}

// Elevations are in radians, and the ramp is k * sin(elevation) + b, being 0 at elevationLow and 1
// at elevationHigh. For 30 and 90 degrees the sines are 0.5 and 1, so k is 2 and b is -1. The low
// angle may lie above the high one, which makes k negative.
void CSkyPlane::setSun(const Vector4& direction, const Vector4& colour, float elevationLow, float elevationHigh) {
    CShaderParamBlock* own = table(m_ownTable, ROW_COUNT);
    if (own == nullptr)
        return;
    const float length = std::sqrt(direction.x() * direction.x() + direction.y() * direction.y() +
                                   direction.z() * direction.z());
    // A zero direction cannot be normalised, so the previous one stays. The ramp is likewise kept
    // when both angles have the same sine.
    if (length > 0.0f)
        own->setFloat3(ROW_SUN_DIRECTION, direction.x() / length, direction.y() / length, direction.z() / length);
    own->setVector4(ROW_SUN_COLOR, colour.raw());
    const float span = std::sin(elevationHigh) - std::sin(elevationLow);
    if (span != 0.0f && std::isfinite(span)) {
        const float k = 1.0f / span;
        own->setFloat2(ROW_SUN_RAMP, k, -k * std::sin(elevationLow));
    }
}

void CSkyPlane::setSetting(int32_t setting) {
    // Word 2 occupies bytes 8 to 11, so the set must hold at least 12 bytes.
    if (parameterSetBytes() > 11)
        writeLiveParameterSetWord(2, setting);
}

bool CSkyPlane::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // The first two words matter only as zero or not zero, so 1 and 5 count as the same here; word
    // 2 must match exactly. The base comparison has to accept the sets first.
    for (uint32_t word = 0; word < 2; ++word)
        if ((readParameterSetWord(a, word) == 0) != (readParameterSetWord(b, word) == 0))
            return false;
    return readParameterSetWord(a, 2) == readParameterSetWord(b, 2);
}

bool CSkyPlane::drawSky(const S_CAMERA& camera) {
    if (!begin())
        return false;
    // The sky binds its two textures itself: the table's entries leave every slot as it is, so
    // that apply does not unbind them again.
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, unchangedTexture());

    // Clip position to a view direction in world space: the inverse projection, then the inverse
    // view without the eye's translation.
    Matrix4 inverseProjection;
    // A matrix that cannot be inverted is replaced by identity, so the draw goes on with defined
    // values.
    if (!Matrix4::inverse(&inverseProjection, camera.projection))
        inverseProjection = Matrix4::identity();
    Matrix4 inverseView;
    if (!Matrix4::inverse(&inverseView, camera.view))
        inverseView = Matrix4::identity();
    // Row 3 holds the translation. Resetting it leaves only the camera's rotation, so moving the
    // eye does not shift the view directions.
    inverseView.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix4::multiply(&m_skyMatrix, inverseProjection, inverseView);

    CShaderParamBlock* own = table(m_ownTable, ROW_COUNT);
    if (own != nullptr) {
        // The block cannot see that m_skyMatrix changed behind its bound pointer, so the row is
        // marked by hand.
        own->markRangeDirty(ROW_SKY_MATRIX, 0, 1);
        const uint32_t convention = CCamera::getProjectionFlags();
        float depth;
        if ((camera.flags & S_CAMERA::kReversedDepth) != 0)
            depth = convention == 2 ? 0.0f : -1.0f;
        else
            depth = convention == 4 ? 0.0f : 1.0f;
        own->setFloat(ROW_DEPTH, depth);
        float sphere[4];
        // Recomputed for each draw because the terms depend on the eye's height.
        skySphereTerms(sphere, camera.eye.getY(), m_radius, m_shell);
        own->setVector4(ROW_SPHERE, sphere);
    }
    if (m_context != nullptr) {
        m_context->setVertexDeclaration(m_declaration);
        m_context->setVertexStream(0, m_quad, kQuadStride, 0);
        // Texture 2 goes to slot 0 and texture 1 to slot 1. A missing texture leaves its slot as
        // it was.
        if (m_texture2 != nullptr)
            m_context->setPixelTexture(0, m_texture2);
        if (m_texture1 != nullptr)
            m_context->setPixelTexture(1, m_texture1);
    }
    const uint32_t passes = getPassCountCommitted();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        // A pass that cannot be set is skipped without clearPass, and the remaining passes are
        // still tried.
        if (!setPass(int32_t(pass)))
            continue;
        // Pending parameters must be applied after the pass is set and before the draw, or the
        // quad would be drawn with the previous values.
        apply();
        if (m_context != nullptr)
            m_context->drawPrimitive(PRIMITIVE_TRIANGLE_STRIP, 0, 4);
        clearPass();
    }
    flushDeferredParameters();
    end();
    return true;
}

// Packs the terms as rows of four floats: the first three lanes hold the colour channels and the
// fourth, in the first four rows, a scalar. The last two values form a ramp, and w[5] and w[6]
// must differ for it: with 100 and 300 the scale is 0.005, so 200 maps to 0.5.
void CSkyPlane::computeScattering(float out[kScatteringWords], const S_ATMOSPHERE& atmosphere, const float colour[3],
                                  const float direction[4], const Vector4& eye) const {
    const float* w = atmosphere.words;
    const float g = w[15];
    // The constant parts of the Rayleigh phase and of a Henyey-Greenstein style Mie phase. The
    // part that depends on the view angle is left out, and out[11] and out[15] supply -2g and 1 +
    // g² for it.
    const float rayleighPhase = 3.0f / (16.0f * kPi);
    const float miePhase = (1.0f - g) * (1.0f - g) / (4.0f * kPi);
    for (int c = 0; c < 3; ++c) {
        const float rayleigh = w[8 + c];
        const float mie = w[12 + c];
        const float extinction = mie + rayleigh;
        // Dividing by an extinction near zero would blow up. The tiny extinction itself stands in
        // for the quotient there, so the scattered light fades towards zero.
        const float q = std::fabs(extinction) <= kTinyExtinction ? extinction : w[11] / extinction;
        // Stored negated, ready to be the factor of a decaying exponential.
        out[c] = -extinction;
        out[4 + c] = w[7] * direction[c];
        out[8 + c] = rayleigh * rayleighPhase * q * colour[c];
        out[12 + c] = mie * miePhase * q * colour[c];
    }
    out[3] = w[3];
    out[7] = direction[3];
    out[11] = -2.0f * g;
    out[15] = 1.0f + g * g;
    skySphereTerms(out + 16, eye.getY(), m_radius, m_shell);
    out[20] = 1.0f / (w[6] - w[5]);
    out[21] = w[5];
}

// ---- stars ----

const S_PARAM_SET_DESC* CStarShader::getParameterDescription() { return &kStar; }

// Samples a sum of eight sine waves at 48 steps over half a turn, around a base of 0.8. Each wave
// doubles the frequency of the one before and has 0.85 of its weight.
void CStarShader::twinkleTable(float out[kTwinkleFloats]) {
    float v[49];
    for (int i = 0; i < 48; ++i) {
        const float t = float(i) * kPi / 48.0f;
        float sum = 0.0f;
        float weight = 1.0f;
        for (int k = 1; k <= 8; ++k) {
            weight *= 0.85f;
            sum += std::sin(float(1 << k) * t) * (std::sin(t) + 2.0f) * 0.06f * weight;
        }
        v[i] = 0.8f + sum;
    }
    // Closes the loop: at t = pi every sine is zero in exact arithmetic, so the curve returns to
    // its starting value of 0.8 without a jump.
    v[48] = v[0];
    // Neighbouring rows share an end point: row 0 holds samples 0 to 3, row 1 holds 3 to 6, and
    // row 15 ends on sample 48. Each row thus has both ends of its three steps, and interpolation
    // within a row needs no second lookup.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = v[3 * r + c];
}

bool CStarShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    twinkleTable(m_twinkle);
    if (CShaderParamBlock* own = table(m_ownTable, ROW_COUNT)) {
        // Both rows read from members of this object. The twinkle table is filled before it is
        // bound and does not change afterwards, while the transform is rewritten and marked dirty
        // by each drawStars call.
        own->bindBufferSource(ROW_TWINKLE, m_twinkle, sizeof m_twinkle);
        own->bindBufferSource(ROW_TRANSFORM, m_transform, sizeof m_transform);
    }
    return true;
}

// Call drawStars between this and endStars. Point sprites are switched on only once pass 0 is set,
// so a failed begin leaves that state untouched.
bool CStarShader::beginStars() {
    if (!beginPassZero(*this))
        return false;
    if (m_context != nullptr)
        m_context->setPointSpriteEnable(1);
    return true;
}

void CStarShader::drawStars(const CStarField& stars, const S_CAMERA& camera) {
    if (stars.getIntensity() == 0.0f || stars.getStarCount() == 0)
        return;
    m_previous = m_current;
    m_current = camera.viewProjection;
    if (m_manager != nullptr)
        m_manager->setMatrix(0, stars.getOrientation());

    Matrix4 placed = stars.getOrientation();
    placed.row(3) = Vector4(camera.eye.getX(), camera.eye.getY(), camera.eye.getZ(), 1.0f);
    Matrix4 transform;
    Matrix4::multiply(&transform, placed, m_current);
    CShaderParamBlock* own = table(m_ownTable, ROW_COUNT);
    if (own != nullptr) {
        // Rows 0 to 2 of the product are copied and the translation row is not, so the stars are
        // turned by the orientation and the camera but not shifted by the eye's position. The
        // twelve floats fill the three vectors of mLC.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m_transform[4 * r + c] = transform.at(r, c);
        own->markRangeDirty(ROW_TRANSFORM, 0, 3);
        setRow(own, ROW_INTENSITY, 0.0f, 1.0f, stars.getIntensity(), 0.0005f);
        // 16 and 3 equal the twinkle table's row count and its steps per row, so a change to that
        // layout has to be carried over here.
        setRow(own, ROW_PHASE, stars.getPhase(), 16.0f, 3.0f, stars.getPhaseScale());
        float sphere[4];
        skySphereTerms(sphere, camera.eye.getY(), m_radius, m_shell);
        own->setVector4(ROW_SPHERE, sphere);
    }
    if (CDX11TexContext* texture = stars.getTexture(); texture != nullptr && texture->getCount() > 0)
        bindKind(*this, kTextureKind, texture->getEntry(0));
    // The rows and the texture entry above are only pending until this call, so it has to precede
    // the draw.
    apply();
    if (m_context == nullptr)
        return;
    m_context->setVertexDeclaration(stars.getDeclaration());
    m_context->setVertexStream(0, stars.getVertexStream(), kStarStride, 0);
    m_context->drawPrimitive(PRIMITIVE_POINT_LIST, 0, stars.getStarCount());
}

void CStarShader::endStars() {
    // Checked before endPassZero, which clears the pass and would make this test fail, leaving
    // point sprites on.
    if (getCurrentPass() == 0 && m_context != nullptr)
        m_context->setPointSpriteEnable(0);
    endPassZero(*this);
}

// ---- cloud plane ----

const S_PARAM_SET_DESC* CCloudPlaneShader::getParameterDescription() { return &kCloudPlane; }

bool CCloudPlaneShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // Neutral defaults: a frequency of 1 for both layers in the first four floats and an offset of
    // 0 in the last four.
    for (int i = 0; i < 4; ++i) {
        m_layers[i] = 1.0f;
        m_layers[4 + i] = 0.0f;
    }
    if (CShaderParamBlock* own = table(m_ownTable, ROW_COUNT)) {
        setRow(own, ROW_COLOR, 1, 1, 1, 1);
        own->bindBufferSource(ROW_LAYERS, m_layers, sizeof m_layers);
    }
    // The live set is written only when the word differs. A set too short to hold the word reads
    // as 0, so it takes the write as well.
    if (getWord(0) != 1)
        setWord(0, 1);
    return true;
}

// Word 0 is written whatever the set's size; words 1 to 3 need the full 16-byte set, and other
// requests are dropped silently.
void CCloudPlaneShader::setWord(uint32_t index, int32_t value) {
    if (index == 0 || (index <= 3 && parameterSetBytes() == 16))
        writeLiveParameterSetWord(index, value);
}

int32_t CCloudPlaneShader::getWord(uint32_t index) const {
    // A word beyond the end of the set reads as a default: 0 for words 0 and 1, and 1 from word 2
    // on. In an 8-byte set, word 1 ends at byte 8 and is read, while word 2 gives 1.
    if (4 * index + 4 > parameterSetBytes())
        return index >= 2 ? 1 : 0;
    return readParameterSetWord(m_liveSet, index);
}

void CCloudPlaneShader::setPlaneValues(int32_t word0, int32_t kind, int32_t setting) {
    setWord(0, word0);
    setWord(1, kind);
    setWord(2, setting);
}

// Words 2 and 3 play no part, so sets that differ only there count as equal.
bool CCloudPlaneShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    return readParameterSetWord(a, 0) == readParameterSetWord(b, 0) &&
           readParameterSetWord(a, 1) == readParameterSetWord(b, 1);
}

bool CCloudPlaneShader::beginCloudPlane() { return beginPassZero(*this); }

// Uploads everything the draw needs and ends with apply, so it must run inside an open pass. The
// layer floats are stored even without a table.
void CCloudPlaneShader::setCloudParameters(const S_CLOUD_PLANE_DRAW& plane) {
    const float width = float(plane.columns) * plane.cellSizeX;
    const float depth = float(plane.rows) * plane.cellSizeZ;
    // The layer block has room for two layers; further ones are ignored.
    const uint32_t layers = std::min(plane.layerCount, 2u);
    for (uint32_t i = 0; i < layers; ++i) {
        // Layer 0 fills floats 0, 1, 4 and 5, and layer 1 fills 2, 3, 6 and 7. Even a single layer
        // therefore touches both vectors of the row.
        m_layers[2 * i] = plane.layers[i].values[0];
        m_layers[2 * i + 1] = plane.layers[i].values[1];
        m_layers[4 + 2 * i] = plane.layers[i].values[2];
        m_layers[4 + 2 * i + 1] = plane.layers[i].values[3];
    }
    if (CShaderParamBlock* own = table(m_ownTable, ROW_COUNT)) {
        setRow(own, ROW_SIZE, width, depth, plane.sizeExtra[0], plane.sizeExtra[1]);
        // The square is inverted once here: radius 200 gives 0.000025. A radius of zero gives 0
        // instead of infinity.
        const float inverseSquare = plane.radius != 0.0f ? 1.0f / (plane.radius * plane.radius) : 0.0f;
        setRow(own, ROW_DENSITY, inverseSquare, plane.strength, plane.densityExtra[0], plane.densityExtra[1]);
        // The layer block holds two rows; a single layer still fills both, so the count is even.
        own->markRangeDirty(ROW_LAYERS, 0, (layers + 1) & ~1u);
        own->setVector4(ROW_COLOR, plane.colour);
        own->setFloat(ROW_VALUE4, plane.value4);
        own->setFloat(ROW_VALUE5, plane.value5);
        const float c = plane.shade[2];
        // The third shade value is sent as its reciprocal, with zero kept as zero.
        setRow(own, ROW_SHADE, plane.shade[0], plane.shade[1], c != 0.0f ? 1.0f / c : 0.0f, plane.shade[3]);
        const float* l0 = plane.layers[0].values;
        const float* l1 = plane.layers[1].values;
        // Turns repeats over the whole plane into repeats per unit of length: 4 repeats over a
        // width of 500 give 0.008. Both layer entries are read whatever the layer count, and a
        // plane without area leaves the row alone.
        if (width != 0.0f && depth != 0.0f)
            setRow(own, ROW_FREQUENCY, l0[0] / width, l0[1] / depth, l1[0] / width, l1[1] / depth);
    }
    for (uint32_t i = 0; i < layers; ++i)
        if (plane.layers[i].texture != nullptr)
            bindKind(*this, plane.layers[i].textureKind, plane.layers[i].texture);
    apply();
}

void CCloudPlaneShader::drawCloudPlane(const S_CLOUD_PLANE_DRAW& plane) {
    // Leaves before any parameter or texture changes when the plane would show nothing.
    if (plane.strength == 0.0f || !plane.hasScene)
        return;
    setCloudParameters(plane);
    if (m_context == nullptr || plane.vertices == nullptr || plane.indices == nullptr || plane.columns == 0 ||
        plane.rows == 0)
        return;
    m_context->setVertexDeclaration(plane.declaration);
    m_context->setVertexStream(0, plane.vertices, kQuadStride, 0);
    m_context->setIndexStream(plane.indices);
    // The whole grid is one indexed strip, so the index buffer must have been built for the same
    // columns and rows that indexCount gets.
    m_context->drawIndexedPrimitive(PRIMITIVE_TRIANGLE_STRIP, 0, indexCount(plane.columns, plane.rows));
}

void CCloudPlaneShader::endCloudPlane() { endPassZero(*this); }

// ---- cloud height ----

const S_PARAM_SET_DESC* CCloudHeightShader::getParameterDescription() { return &kCloudHeight; }

CCloudHeightShader::CCloudHeightShader() = default;

CCloudHeightShader::~CCloudHeightShader() { releaseQuad(&m_declaration, &m_quad); }

bool CCloudHeightShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // Unlike a missing parameter table, a missing quad makes preparation fail.
    return makeQuad(kHeightQuad, &m_declaration, &m_quad);
}

void CCloudHeightShader::setWord0(int32_t value) {
    // Word 0 needs the first four bytes of the set.
    if (parameterSetBytes() > 3)
        writeLiveParameterSetWord(0, value);
}

bool CCloudHeightShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Sets shorter than four bytes have no word 0, so the base comparison alone decides for them.
    return parameterSetBytes() < 4 || readParameterSetWord(a, 0) == readParameterSetWord(b, 0);
}

bool CCloudHeightShader::beginCloudHeight() { return beginPassZero(*this); }

void CCloudHeightShader::drawCloudHeight(const S_TEXTURE_DATA* texture, const S_CLOUD_PLANE_DRAW* plane) {
    if (texture == nullptr)
        return;
    // Every pixel slot is emptied first, so no texture from an earlier draw stays bound. Binding
    // has to follow this loop, which would otherwise wipe it out.
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, nullptr);
    bindKind(*this, kTextureKind, texture);
    if (CShaderParamBlock* own = table(m_ownTable, ROW_COUNT)) {
        static constexpr float kNone[4] = {0, 0, 0, 0};
        // Without a plane the two height rows are written as zero, so values from an earlier draw
        // do not linger.
        own->setVector4(ROW_PLANE0, plane != nullptr ? plane->height[0] : kNone);
        own->setVector4(ROW_PLANE1, plane != nullptr ? plane->height[1] : kNone);
        own->setVector4(ROW_BANDS, m_bands.raw());
        float factors[4];
        float extra[4];
        for (int i = 0; i < 4; ++i) {
            // Stretches the range left above the band: factor 1 with band 0.75 becomes 1 / 0.25 =
            // 4. When the band reaches or passes 1, kMinBandRoom takes the place of the room left
            // and keeps the divisor from reaching zero.
            factors[i] = m_factors[i] / std::max(1.0f - m_bands[i], kMinBandRoom);
            // Negative values are raised to zero; the second extra row is passed on unclamped.
            extra[i] = std::max(m_extra[0][i], 0.0f);
        }
        own->setVector4(ROW_FACTORS, factors);
        own->setVector4(ROW_EXTRA0, extra);
        own->setVector4(ROW_EXTRA1, m_extra[1].raw());
    }
    apply();
    if (m_context == nullptr)
        return;
    const auto& cache = m_context->getRecordCache();
    // The five states are copied into locals before the first setter, because reading them through
    // the cache reference afterwards could give the new values. They are put back after the draw;
    // the vertex declaration and stream are not.
    const uint32_t cull = cache.cullMode;
    const bool depthWrite = cache.depthWrite;
    const bool depthTest = cache.depthTest;
    const bool alphaTest = cache.alphaTest;
    const bool blend = cache.blendEnable[0];
    m_context->setCullMode(1);
    m_context->setDepthWriteEnable(false);
    m_context->setDepthTestEnable(false);
    m_context->setAlphaTestEnable(false);
    m_context->setBlendEnable(0, false);
    m_context->setVertexDeclaration(m_declaration);
    m_context->setVertexStream(0, m_quad, kQuadStride, 0);
    m_context->drawPrimitive(PRIMITIVE_TRIANGLE_STRIP, 0, 4);
    m_context->setCullMode(cull);
    m_context->setDepthWriteEnable(depthWrite);
    m_context->setDepthTestEnable(depthTest);
    m_context->setAlphaTestEnable(alphaTest);
    m_context->setBlendEnable(0, blend);
}

void CCloudHeightShader::endCloudHeight() { endPassZero(*this); }

// ---- cloud particles ----

const S_PARAM_SET_DESC* CCloudParticleShader::getParameterDescription() { return &kCloudParticle; }

bool CCloudParticleShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    if (CShaderParamBlock* own = table(m_ownTable, ROW_COUNT))
        setRow(own, ROW_COLOR, 1, 1, 1, 1);
    // Following the camera is switched off by each preparation, so it has to be requested again
    // afterwards.
    m_followCamera = false;
    return true;
}

// Only word 0 separates one set from another; the base comparison is not consulted.
bool CCloudParticleShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    return readParameterSetWord(a, 0) == readParameterSetWord(b, 0);
}

bool CCloudParticleShader::beginCloudParticles(const Vector4& eye) {
    if (!beginPassZero(*this))
        return false;
    selectSkinningVariant(0, 0, 0, 0);
    if (m_manager != nullptr) {
        Matrix4 world = Matrix4::identity();
        // The world moves with the eye in x and z but stays at height zero: an eye at (10, 50, -3)
        // gives a translation of (10, 0, -3). Climbing therefore still changes the view of the
        // clouds.
        if (m_followCamera)
            world.row(3) = Vector4(eye.getX(), 0.0f, eye.getZ(), 1.0f);
        m_manager->setMatrix(0, world);
    }
    return true;
}

// Call between beginCloudParticles and endCloudParticles. An empty batch returns before it touches
// any state.
void CCloudParticleShader::drawCloudParticles(const S_CLOUD_PARTICLE_DRAW& particles) {
    if (particles.particleCount == 0)
        return;
    // The puffs' atlas reaches the program through the block's entries and the register map.
    if (particles.binding != nullptr)
        setMaterial(*particles.binding, particles.textures, 0);
    // The material and the format variant must both be chosen before apply, which makes them take
    // effect for the draw.
    selectFormatVariant(particles.formatMask, particles.colors);
    apply();
    // The callback issues the actual draw for its object, so it runs last, with the state already
    // applied.
    if (particles.draw != nullptr)
        particles.draw(particles.object, m_context);
}

void CCloudParticleShader::endCloudParticles() { endPassZero(*this); }

} // namespace vxgl
