// The gradient noise shader: its permutation texture, rows and quad draw.
#include "vxgl/material/NoiseShader.h"

#include <cstring>
#include <utility>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

namespace {

// Draws gradient noise as a quad, using a shuffled byte table held in a one-row texture.
// Preparation creates the quad and a first table; a draw rebuilds the table when the requested
// seed differs from the current one, writes the parameter rows, applies the shader and draws with
// culling, depth, alpha test and blending adjusted and afterwards restored. Draws belong between
// beginNoise and endNoise. The row numbers here are positions in the row table that follows, so
// both must keep the same order.
enum NoiseRow : uint32_t {
    NOISE_RANGE_U = 0,
    NOISE_RANGE_V = 1,
    NOISE_OFFSET = 2,
    NOISE_OCTAVES = 3,
    NOISE_PERSISTENCE = 4,
    NOISE_SCALE = 5,
};

const S_PARAM_ROW_DESC kNoiseRows[] = {
    {"vSamplingRangeU", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSamplingRangeV", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4, 0, 0},
    {"vSamplingOffset", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"nOctave", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_INT, 4, 0},
    {"vPersistence", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
    {"vNoiseScale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT4, 0, 0},
};
// The 6 is the length of kNoiseRows and matches the row count that drawNoise asks for before
// writing.
const S_PARAM_SET_DESC kNoise = {nullptr, 0, 6, kNoiseRows};

// One position element (two floats) and the quad as a four-vertex strip.
constexpr S_VERTEX_ELEMENT kNoiseQuadElement[1] = {{0, 0, VERTEX_TYPE_FLOAT2, 0, 0, 0}};
constexpr float kNoiseQuad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
// The texture formats the table may use, in order of preference.
constexpr int32_t kNoiseTableFormats[3] = {0, 1, 33};

} // namespace

const S_PARAM_SET_DESC* CNoiseShader::getParameterDescription() {
    return &kNoise;
}

// Halves the factor for each octave after the first: 1 octave gives 1, 4 octaves give a shift of 3
// and 1/8. The mask keeps the shift below 32, so 33 octaves give the same as 1.
float CNoiseShader::octaveFactor(int32_t octaves) {
    const uint32_t shift = uint32_t(octaves - 1) & 31u;
    return 1.0f / float(int32_t(1u << shift));
}

// Starts from the identity and only swaps entries, so no value is lost or doubled, and equal seeds
// give equal tables.
std::array<uint8_t, CNoiseShader::kTableSize> CNoiseShader::permutation(int32_t seed) {
    std::array<uint8_t, kTableSize> table{};
    for (uint32_t i = 0; i < kTableSize; ++i)
        table[i] = uint8_t(i);
    uint32_t state = uint32_t(seed);
    for (uint32_t i = 0; i < kTableSize; ++i) {
        // The unsigned state wraps on purpose, and bits 16 to 23 pick the partner. With seed 0 the
        // states are 1, 69070 and 475628535, so entries 0 and 1 swap with themselves and entry 2
        // swaps with entry 89. The mask reaches up to 255, so kTableSize must not drop below 256.
        state = state * 69069u + 1u;
        std::swap(table[i], table[(state >> 16) & 255u]);
    }
    return table;
}

CNoiseShader::~CNoiseShader() {
    releaseQuad();
    if (m_permutation != nullptr)
        m_permutation->release();
    m_permutation = nullptr;
}

// Clears both pointers after releasing, so a repeated call does nothing and prepareTextureSlots
// can create the objects anew.
void CNoiseShader::releaseQuad() {
    if (m_declaration != nullptr)
        m_declaration->release();
    if (m_quad != nullptr)
        m_quad->release();
    m_declaration = nullptr;
    m_quad = nullptr;
}

bool CNoiseShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    CDX11GraphicsDevice* device = getGraphicsDevice();
    if (device == nullptr)
        return false;
    // Objects from an earlier preparation are kept; creating them again would lose the reference
    // already held.
    if (m_declaration == nullptr)
        m_declaration = device->getVertexDeclaration(kNoiseQuadElement, 1);
    if (m_quad == nullptr)
        m_quad = device->createVertexStream(kNoiseQuad, sizeof(kNoiseQuad), 0);
    if (m_declaration == nullptr || m_quad == nullptr)
        return false;
    // The set-up table uses the current seed; the first draw moves to the requested one.
    buildPermutationTexture(m_currentSeed);
    return true;
}

// Creates the texture on first use, in the first format the device accepts, and afterwards just
// refills it for new seeds. False means the table was not written, which drawNoise relies on to
// keep the old seed marked as current.
bool CNoiseShader::buildPermutationTexture(int32_t seed) {
    CDX11GraphicsDevice* device = getGraphicsDevice();
    if (device == nullptr)
        return false;
    if (m_permutation == nullptr) {
        for (int32_t code : kNoiseTableFormats) {
            m_permutation = device->createTexture(kTableSize, 1, 1, code, 1);
            if (m_permutation != nullptr)
                break;
        }
        if (m_permutation == nullptr)
            return false;
        S_TEXTURE_DATA& data = m_permutation->getData();
        data.setSamplerWord(uint16_t(data.getSamplerWord() & ~0x3Fu));
        data.setFilters(1, 1, 0);
        m_permutation->switchShaderView(0);
    }
    const std::array<uint8_t, kTableSize> table = permutation(seed);
    // The device lock surrounds the texture lock, so both ways out below have to give it back,
    // including the one where the texture could not be locked.
    device->lock();
    void* texels = nullptr;
    if (m_permutation->lock(&texels, 0, GPU_LOCK_WRITE) == 0 || texels == nullptr) {
        device->unlock();
        return false;
    }
    auto* out = static_cast<uint8_t*>(texels);
    for (uint32_t i = 0; i < kTableSize; ++i)
        std::memset(out + 4 * i, table[i], 4);
    m_permutation->unlock(0);
    device->unlock();
    return true;
}

bool CNoiseShader::beginNoise() {
    if (!begin())
        return false;
    getPassCountCommitted();
    return setPass(0);
}

// Repeats the single values over all four components; only the offset is given per component. The
// full overload then does the drawing.
void CNoiseShader::drawNoise(const S_COMPACT_NOISE_SETTINGS& settings) {
    S_NOISE_SETTINGS full{};
    for (int c = 0; c < 4; ++c) {
        full.octaves[c] = settings.octaves;
        full.persistence[c] = settings.persistence;
        full.rangeU[c] = settings.rangeU;
        full.rangeV[c] = settings.rangeV;
        full.scale[c] = settings.scale;
        full.offset[c] = settings.offset[c];
    }
    drawNoise(full);
}

void CNoiseShader::drawNoise(const S_NOISE_SETTINGS& settings) {
    // The seed counts as current only once its table is in the texture, so a failed rebuild is
    // tried again by the next draw instead of drawing with the old table for good.
    if (m_requestedSeed != m_currentSeed) {
        if (!buildPermutationTexture(m_requestedSeed))
            return;
        m_currentSeed = m_requestedSeed;
    }
    // Must run before the permutation is set, as it overwrites every pixel slot. Afterwards the
    // permutation's slot is the one place where this shader supplies a texture of its own.
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, unchangedTexture());
    const int32_t slot = getRegisterEntry(kPermutationKind);
    if (slot >= 0 && slot < int32_t(kPixelTextureSlots) && m_permutation != nullptr)
        setPixelTextureEntry(uint32_t(slot), &m_permutation->getData());

    // Without a context or render target both sizes stay 0, and so do the sampling ranges computed
    // from them.
    float width = 0.0f;
    float height = 0.0f;
    if (m_context != nullptr) {
        if (const CDX11Surface* target = m_context->getRenderTarget(0)) {
            width = float(target->getWidth());
            height = float(target->getHeight());
        }
    }
    CShaderParamBlock* own = m_ownTable;
    if (own != nullptr && own->rowCount >= 6) {
        float rangeU[4];
        float rangeV[4];
        for (int c = 0; c < 4; ++c) {
            // For a target 1024 wide, 4 octaves and a range of 1, the result is 1024 * 1/8 = 128.
            const float factor = octaveFactor(settings.octaves[c]);
            rangeU[c] = width * factor * settings.rangeU[c];
            rangeV[c] = height * factor * settings.rangeV[c];
        }
        own->setVector4(NOISE_RANGE_U, rangeU);
        own->setVector4(NOISE_RANGE_V, rangeV);
        own->setVector4(NOISE_OFFSET, settings.offset);
        own->setArray(NOISE_OCTAVES, PARAM_TYPE_INT, 4, settings.octaves);
        own->setVector4(NOISE_PERSISTENCE, settings.persistence);
        own->setVector4(NOISE_SCALE, settings.scale);
    }
    apply();
    if (m_context == nullptr)
        return;

    // The cache is a reference that follows the state changes below, while the five values are
    // copies from before them. Making the copies references would lose the state to restore.
    const auto& cache = m_context->getRecordCache();
    const uint32_t cull = cache.cullMode;
    const bool depthWrite = cache.depthWrite;
    const bool depthTest = cache.depthTest;
    const bool alphaTest = cache.alphaTest;
    const bool blend = cache.blendEnable[0];
    if (cull != 1)
        m_context->setCullMode(1);
    if (depthWrite)
        m_context->setDepthWriteEnable(false);
    if (depthTest)
        m_context->setDepthTestEnable(false);
    if (alphaTest)
        m_context->setAlphaTestEnable(false);
    if (blend)
        m_context->setBlendEnable(0, false);
    m_context->setVertexDeclaration(m_declaration);
    // The stride of 8 bytes is one position of two floats, as in kNoiseQuadElement.
    m_context->setVertexStream(0, m_quad, 8, 0);
    m_context->drawPrimitive(PRIMITIVE_TRIANGLE_STRIP, 0, 4);
    // Compares with the cache as it is after the draw, so only states that really differ are set
    // back. The vertex declaration and stream 0 are not restored.
    if (cache.cullMode != cull)
        m_context->setCullMode(cull);
    if (cache.depthWrite != depthWrite)
        m_context->setDepthWriteEnable(depthWrite);
    if (cache.depthTest != depthTest)
        m_context->setDepthTestEnable(depthTest);
    if (cache.alphaTest != alphaTest)
        m_context->setAlphaTestEnable(alphaTest);
    if (cache.blendEnable[0] != blend)
        m_context->setBlendEnable(0, blend);
}

void CNoiseShader::endNoise() {
    if (m_currentPass == 0)
        clearPass2();
    // Parameters still waiting are flushed before end closes what beginNoise opened.
    flushDeferredParameters();
    end();
}

bool CNoiseShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Words 0 and 2 must match exactly, while word 1 counts just as zero or not zero, so 1 and 5
    // are equal there.
    if (readParameterSetWord(a, 0) != readParameterSetWord(b, 0) ||
        (readParameterSetWord(a, 1) != 0) != (readParameterSetWord(b, 1) != 0) ||
        readParameterSetWord(a, 2) != readParameterSetWord(b, 2))
        return false;
    // Words 3 and 4 are compared when the set is long enough to hold them: a 16-byte set has word
    // 3 in bytes 12 to 15 but no word 4.
    const uint32_t bytes = parameterSetBytes();
    if (bytes > 15 && (readParameterSetWord(a, 3) != 0) != (readParameterSetWord(b, 3) != 0))
        return false;
    return bytes <= 19 || readParameterSetWord(a, 4) == readParameterSetWord(b, 4);
}

} // namespace vxgl
