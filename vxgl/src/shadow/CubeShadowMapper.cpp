// The cube shadow mapper: cube-target binding, the faces' frame slots, the face passes and the
// receivers' rows.
#include "vxgl/shadow/CubeShadowMapper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

// Rows of the cube mapper's own table behind "sbias".
constexpr uint32_t kCubeRowLight = 1;
constexpr uint32_t kCubeRowFaceMatrices = 2;
// The highest row used; beginShadowPass compares the table's row count with it before touching any
// of the three rows above "sbias".
constexpr uint32_t kCubeRowFaceFlags = 3;
constexpr uint32_t kCubeClearWhite = 0xFFFFFFFFu;
constexpr uint32_t kCubeColorPop = 1u;

CShaderParamBlock* cubeTransformBlock() {
    CShaderStateManager* manager = CShaderStateManager::getInstance();
    return manager != nullptr ? manager->getBlock(CShaderStateManager::BLOCK_TRANSFORM) : nullptr;
}

} // namespace

// Only the low seven bits count, so code 0x82 is classed like code 2 and gives 3. Codes not listed
// give kNoClass.
int32_t getCubeTargetClass(uint32_t code) {
    switch (code & 0x7F) {
    case 0: case 1: case 9: case 10:
        return 0;
    case 2: case 3: case 4: case 11: case 12: case 13:
        return 3;
    case 5: case 19: case 20: case 21: case 31: case 32: case 78: case 79:
        return CShadowMapper::kDepthClass;
    default:
        return CShadowMapper::kNoClass;
    }
}

CCubeShadowMapper::CCubeShadowMapper() {
    // One map per cube face; beginShadowPass checks its face argument against this count.
    m_mapCount = 6;
    for (Matrix4& m : m_faceViewProjections)
        m = shadowSentinelMatrix();
    resetCubeBounds(&m_cubeBounds);
    // Everything starts dirty and without content, so the first pass over a face clears it even if
    // no caster lands there.
    m_dirtyMask = S_CUBE_BOUNDS::kAllFaces | kCompanionDirty;
    m_contentMask = 0;
}

CCubeShadowMapper::~CCubeShadowMapper() {
    if (m_cubeTarget != nullptr)
        m_cubeTarget->release();
}

// ---- binding ----

bool CCubeShadowMapper::setRenderTarget(CDX11Texture*, CDX11Texture*) { return false; }
// Flat textures are refused and no state changes; a cube is bound through the setCubeTarget family
// instead.
bool CCubeShadowMapper::setRenderTargetSlice(CDX11Texture*, int32_t, CDX11Texture*) { return false; }

bool CCubeShadowMapper::bindCube(CDX11CubeTexture* target, CDX11Texture* companion, int32_t slice, bool keepMasks) {
    // Both masks are saved now because the reset below overwrites them before keepMasks is looked
    // at.
    const uint32_t dirty = m_dirtyMask;
    const uint32_t content = m_contentMask;
    if (target != nullptr) {
        m_targetDepthClass = getCubeTargetClass(target->getFormatCode());
        m_isDepthTarget = m_targetDepthClass == kDepthClass;
        const bool compare = m_isDepthTarget || m_compareSampling;
        S_TEXTURE_DATA& data = target->getData();
        // The low ten bits of the sampler word are kept and the rest is rebuilt, with 0x1400
        // present only for comparison sampling.
        data.setSamplerWord(uint16_t((data.getSamplerWord() & 0x03FFu) | (compare ? 0x1400u : 0u)));
        target->addRef();
    }
    if (companion != nullptr)
        companion->addRef();
    // The old references are dropped only after the new ones have been taken, so binding the same
    // texture again cannot destroy it in between.
    if (m_cubeTarget != nullptr)
        m_cubeTarget->release();
    if (m_companions[0] != nullptr)
        m_companions[0]->release();
    m_cubeTarget = target;
    m_companions[0] = companion;
    m_contentMask = 0;
    // A slice of -1 means none was chosen, and cubeSurface then uses slice 0.
    m_targetSlice = -1;
    m_dirtyMask = S_CUBE_BOUNDS::kAllFaces | kCompanionDirty;
    if (target != nullptr && slice >= 0)
        m_targetSlice = slice;
    // Keeping the masks treats the new target as if it held what the old one did: faces marked
    // clean are not cleared again, so their contents must really match.
    if (keepMasks) {
        m_dirtyMask = dirty;
        m_contentMask = content;
    }
    return true;
}

bool CCubeShadowMapper::setCubeTarget(CDX11CubeTexture* target, CDX11Texture* companion) {
    return bindCube(target, companion, -1, false);
}
bool CCubeShadowMapper::setCubeTargetKeepMasks(CDX11CubeTexture* target, CDX11Texture* companion) {
    return bindCube(target, companion, -1, true);
}
bool CCubeShadowMapper::setCubeTargetSlice(CDX11CubeTexture* target, int32_t slice, CDX11Texture* companion) {
    return bindCube(target, companion, slice, false);
}
bool CCubeShadowMapper::setCubeTargetSliceKeepMasks(CDX11CubeTexture* target, int32_t slice,
                                                    CDX11Texture* companion) {
    return bindCube(target, companion, slice, true);
}

// A depth target keeps comparing even when this is switched off. With no target bound the choice
// is only stored, and bindCube applies it later.
void CCubeShadowMapper::setCompareSampling(bool on) {
    m_compareSampling = on;
    if (m_cubeTarget == nullptr)
        return;
    const bool compare = m_isDepthTarget || on;
    S_TEXTURE_DATA& data = m_cubeTarget->getData();
    data.setSamplerWord(uint16_t((data.getSamplerWord() & 0x03FFu) | (compare ? 0x1400u : 0u)));
}

// Sets bit 8 of the target's state word 1 while comparison applies and clears it otherwise;
// endSceneUse takes it away again. The other bits are preserved.
void CCubeShadowMapper::beginSceneUse() {
    if (m_cubeTarget == nullptr)
        return;
    const bool compare = m_isDepthTarget || m_compareSampling;
    const uint16_t word = m_cubeTarget->getStateWord(1);
    m_cubeTarget->setStateWord(1, uint16_t(compare ? (word | 8u) : (word & ~8u)));
}

void CCubeShadowMapper::endSceneUse() {
    if (m_cubeTarget != nullptr)
        m_cubeTarget->setStateWord(1, uint16_t(m_cubeTarget->getStateWord(1) & ~8u));
}

// ---- frame ----

bool CCubeShadowMapper::resetBounds() {
    resetCubeBounds(&m_cubeBounds);
    return m_fitMode == kFitPoint || m_fitMode == kFitSpot;
}

void CCubeShadowMapper::gatherBounds() {
    // The stored range is squared, so the root is needed before it serves as a distance along the
    // axes.
    if (m_fitMode == kFitPoint || m_fitMode == kFitSpot)
        cubeGatherBounds(&m_cubeBounds, m_viewBlock, m_light.position, std::sqrt(m_light.rangeSquared), m_casterList,
                         m_casterCount);
    // The list is used once. Clearing the pointer makes a later gather skip the caster loop, even
    // though the count keeps its old value.
    m_casterList = nullptr;
}

// Must run after the casters are collected, since it reads the ranges and content bits they left.
// m_viewProjection receives the scaled distance transform, not a projection; the six projections
// are in m_faceViewProjections. m_cubeRows takes the negated light position with the scale, then
// the bias.
void CCubeShadowMapper::computeMatrices() {
    cubeComputeFaceMatrices(&m_cubeBounds, m_faceViewProjections, &m_viewProjection, &m_cubeRows[0], &m_cubeRows[1][0]);
    m_contentMask = m_cubeBounds.faceContentMask;
}

CShadowMapper::CasterCallback CCubeShadowMapper::getCasterCollector(int32_t, IFrameAllocator*, uint32_t) {
    // With no face to collect for, no caster callback is handed out, so the matrices and the
    // content mask are settled here instead.
    if (m_cubeBounds.collecting == 0) {
        computeMatrices();
        return nullptr;
    }
    return collectFaces;
}

// Null tells the caller there is no face to test against. The tester leaves the bounds unchanged,
// so it can run without widening any face range.
CShadowMapper::CasterCallback CCubeShadowMapper::getCasterTester(int32_t) {
    return m_cubeBounds.collecting != 0 ? testFaces : nullptr;
}

uint32_t CCubeShadowMapper::collectFaces(CShadowMapper* mapper, const Matrix4& box) {
    auto* self = static_cast<CCubeShadowMapper*>(mapper);
    // Left uninitialized on purpose: cubeCollectCaster fills only the entries of the faces it
    // returns, and the loop below reads only those. The smallest becomes the caster's depth.
    float nearest[6];
    const uint32_t faces = cubeCollectCaster(&self->m_cubeBounds, box, nearest);
    if (faces != 0) {
        float depth = FLT_MAX;
        for (uint32_t f = 0; f < 6; ++f)
            if ((faces >> f) & 1u)
                depth = std::min(depth, nearest[f]);
        self->m_lastCasterDepth[0] = depth;
    }
    return faces;
}

uint32_t CCubeShadowMapper::testFaces(CShadowMapper* mapper, const Matrix4& box) {
    return cubeTestCaster(static_cast<CCubeShadowMapper*>(mapper)->m_cubeBounds, box);
}

// ---- passes ----

CDX11Surface* CCubeShadowMapper::cubeSurface(uint32_t face) const {
    // Face 6, one past the last real face, is how beginShadowPass asks for a view of the whole
    // cube.
    return m_cubeTarget->getSurface(m_targetSlice >= 0 ? uint32_t(m_targetSlice) : 0u, 0, face);
}

// Returns true only when targets are pushed and there are casters to draw; endShadowPass must
// follow exactly then. On false nothing stays pushed, though a face may have been cleared on the
// way.
bool CCubeShadowMapper::beginShadowPass(CDX11SynergisticGraphicsContext* context, int32_t face) {
    if (context == nullptr || (face != kAllFaces && (face < 0 || uint32_t(face) >= m_mapCount)) ||
        m_cubeTarget == nullptr || CShaderStateManager::getInstance() == nullptr)
        return false;
    const bool all = face == kAllFaces;
    CDX11Surface* view = cubeSurface(all ? 6u : uint32_t(face));
    if (view == nullptr)
        return false;
    const uint32_t a = all ? S_CUBE_BOUNDS::kAllFaces : 1u << face;
    const bool faceByFaceColor = !m_isDepthTarget && !all;
    const bool companionDirty = faceByFaceColor && (m_dirtyMask & kCompanionDirty) != 0;
    const uint32_t content = m_contentMask & a;
    const bool clean = (m_dirtyMask & a) == 0;
    // A face that draws now must be cleared next time, while one that is merely cleared becomes
    // clean. With bit 2 dirty and no content, the first pass clears face 2 and the next returns
    // early. The clean flag was taken beforehand because it describes the face before this pass.
    m_dirtyMask = (m_dirtyMask & ~a) | content;
    if (faceByFaceColor) {
        // The faces share one depth target: a face that draws leaves depth in it for the next.
        if (content != 0)
            m_dirtyMask |= kCompanionDirty;
        else if (clean)
            return false;
        else
            m_dirtyMask &= ~kCompanionDirty;
    }
    if (clean && content == 0)
        return false;
    // Direct3D 11 does not let a resource be bound for reading and as a target at once, and the
    // cube may still sit in a pixel slot from an earlier scene pass.
    for (uint32_t slot = 0; slot < uint32_t(CDX11SynergisticGraphicsContext::kPixelSlots); ++slot)
        context->setPixelTexture(slot, nullptr);
    if (m_isDepthTarget) {
        // A clean face was already cleared and needs no second clear. The color flag is removed
        // because only a depth view is bound.
        if (!context->pushDepthTarget(view, true, clean ? 0u : (m_clearFlags & ~uint32_t(CLEAR_COLOR)), 1.0f, 0))
            return false;
    } else {
        uint32_t flags = clean ? 0u : m_clearFlags;
        // A clean color face can still meet depth left by the previous face. If face 0 has drawn
        // and face 1 is clean but has casters, face 1 clears depth and stencil and leaves its
        // color alone.
        if (companionDirty)
            flags |= m_clearFlags & uint32_t(CLEAR_DEPTH | CLEAR_STENCIL);
        CDX11Surface* depth = m_companions[0] != nullptr ? m_companions[0]->getSurface(0) : nullptr;
        if (!context->pushRenderTargets(&view, depth, 1, true, flags, kCubeClearWhite, 1.0f, 0))
            return false;
    }
    // The push has already done the clear, so an empty face is popped at once. This happens before
    // the bias is changed, so there is nothing else to restore.
    if (content == 0) {
        context->popRenderTargets((m_isDepthTarget ? kDepthPopFlag : kCubeColorPop) | m_popFlags);
        return false;
    }
    const float* row = biasRow();
    if (m_isDepthTarget) {
        // The current bias state is read before it is overridden; endShadowPass puts these three
        // values back.
        const auto& cache = context->getRecordCache();
        m_savedBias = cache.depthBiasValue;
        m_savedSlope = cache.depthBiasSlope;
        m_savedBiasEnable = cache.depthBias;
        context->setDepthBiasEnable(true);
        context->setDepthBias(row[1], 2.0f * row[0]);
    }
    CShaderParamBlock* table = getParameterTable();
    if (table != nullptr && table->rowCount > 0) {
        // The third component is the distance offset from computeMatrices and takes the place of
        // the bias row's own third value.
        const float bias[4] = {row[0], row[1], m_cubeRows[1][0], row[3]};
        table->setVector4(0, bias);
    }
    // A cube made with the plain description has only "sbias".
    if (table != nullptr && table->rowCount > kCubeRowFaceFlags) {
        table->setVector4(kCubeRowLight, m_cubeRows[0].raw());
        if (all) {
            // The table lives in the mapper's block: the row reads the face matrices in place.
            if (table->row(kCubeRowFaceMatrices).storage() != m_faceViewProjections)
                table->bindArraySource(kCubeRowFaceMatrices, m_faceViewProjections, sizeof(m_faceViewProjections));
            // The matrices change in place, so the pointer test above cannot notice new values;
            // the six entries are marked on each whole-cube pass.
            table->markRangeDirty(kCubeRowFaceMatrices, 0, 6);
            table->setInt(kCubeRowFaceFlags, int32_t(m_contentMask));
        }
    }
    // A single face is drawn through the shared W2P row. The whole-cube pass leaves that row alone
    // and supplies all six matrices through the table.
    if (!all)
        if (CShaderParamBlock* transform = cubeTransformBlock())
            transform->setMatrix(CShaderStateManager::ROW_W2P, m_faceViewProjections[face].raw());
    return true;
}

void CCubeShadowMapper::endShadowPass(CDX11SynergisticGraphicsContext* context) {
    // The camera's matrix goes back before the context is checked, so shared transform state is
    // restored even when the context is null.
    if (CShaderParamBlock* transform = cubeTransformBlock())
        transform->setMatrix(CShaderStateManager::ROW_W2P, m_viewBlock.viewProjection.raw());
    if (context == nullptr)
        return;
    // m_isDepthTarget must not change between begin and end: it selects the matching pop flag and
    // whether a saved bias exists to restore.
    if (m_isDepthTarget) {
        context->popRenderTargets(m_popFlags | kDepthPopFlag);
        context->setDepthBias(m_savedBias, m_savedSlope);
        context->setDepthBiasEnable(m_savedBiasEnable);
    } else {
        context->popRenderTargets(m_popFlags | kCubeColorPop);
    }
}

// ---- receivers ----

void CCubeShadowMapper::setupReceiverShader(CShader* shader) {
    if (m_cubeTarget != nullptr) {
        // Cube faces are square: the width serves both axes.
        const float w = float(m_cubeTarget->getWidth());
        const float size[4] = {1.0f / w, 1.0f / w, w, w};
        // Offsets in texels: for a width of 512 they start at -1.5 / 512 and step by 2 / 512.
        const float offset[4] = {-1.5f / w, -1.5f / w, 2.0f / w, 2.0f / w};
        writeRow("scSM", size);
        writeRow("scSM2", offset);
    }
    publishTextureMatrices(&m_viewProjection, 1);
    // Two rows are written from m_cubeRows, the negated light position with its scale and then the
    // bias. Both are current only once computeMatrices has run.
    writeRowArray("vCbW2S", m_cubeRows[0].raw(), 2, 2);
    const int32_t* record = shader != nullptr ? shader->getLightConfiguration() : nullptr;
    // A null shader also ends up here, so the rows above are still written for it, and the code
    // below can use the shader without another check.
    if (record == nullptr)
        return;
    if (record[8] == 8) {
        // m_cubeRows[0][3] is the distance scale s, so the light size is divided by it: a size of
        // 0.5 with s = 0.125 gives 4.
        m_lightPlanes[2] = Vector4(0.0f, 0.0f, m_lightSize / m_cubeRows[0][3], 0.0f);
        writeRowArray("vLPlane", m_lightPlanes[0].raw(), 3, 3);
        writeIntRow("nSSLoop", m_softSampleCount);
        if (record[10] == 2)
            bindAuxiliaryTexture(shader->getContext());
    }
    // The commit comes last so that the rows and the auxiliary texture set above are in place
    // before it.
    if ((shader->getFlags() & CShader::FLAG_SHADOW_TEXTURES) != 0 && shader->getStateManager() != nullptr)
        shader->getStateManager()->commit();
}

} // namespace vxgl
