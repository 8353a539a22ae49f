// The shadow mapper: renders the depth of shadow casters into one shadow map (or a set of faces or
// cascades in the derived classes) and hands the matrices and sampling rows to every shader that
// receives shadows. Each frame the render manager feeds it the camera, the light and the caster
// boxes; it fits the light's view and projection (ShadowFitting.h), the scene opens one pass per
// face around the caster drawing, and receiving shaders call setupReceiverShader when applied.
// A mapper owns a parameter table ("sbias") that shadow-map shaders receive as a stage table; it
// lives with the mapper in one block.
#pragma once

#include <climits>
#include <cstdint>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/shadow/ShadowFitting.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11Surface;
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CDX11TextureBase;
class CDX11TextureFactory;
class CDX11VolumeTexture;
class IFrameAllocator;
class CShader;
class CShaderParamBlock;
class IMemoryAllocator;
struct S_PARAM_SET_DESC;
struct S_TEXTURE_DATA;

// What a shadow-map shader draws for: a 32-bit value (the shader's parameter-set word 1) and the
// parameter table the shader lends to the state manager while it is bound.
struct S_SHADOW_CASCADE {
    uint32_t value = 0;
    CShaderParamBlock* table = nullptr;
};

// A caster's bounds as the scene hands them over: minimum and maximum, and optionally the 4x3
// transform (rows 0 to 2 the axes, row 3 the position) they are given in.
struct S_CASTER_BOUNDS {
    Vector4 min;
    Vector4 max;
    const Matrix4* transform = nullptr;
};

// The oriented box (a box matrix, ShadowGeometry.h) of caster bounds: half extents along the
// transform's axes around the transformed centre, or axis-aligned without a transform.
Matrix4 casterBoxFromBounds(const S_CASTER_BOUNDS& bounds);

// Format class of a 7-bit texture format code: 5 depth formats, 0 to 3 colour families; kNoClass
// for codes a shadow map cannot be.
int32_t getShadowTargetClass(uint32_t formatCode);

class CShadowMapper : public CResource {
public:
    static constexpr uint32_t kMaxShadowTextures = 4;
    static constexpr uint32_t kMaxExtraTargets = 8;
    static constexpr int32_t kNoClass = INT32_MAX;
    static constexpr int32_t kDepthClass = 5;
    // Fit modes: directional (orthographic), point light, spot light.
    static constexpr int32_t kFitDirectional = 1;
    static constexpr int32_t kFitPoint = 2;
    static constexpr int32_t kFitSpot = 3;
    // Pop flag of a depth shadow map's pass.
    static constexpr uint32_t kDepthPopFlag = 0x40000000u;

    // Per-object callbacks chosen once per frame: the collector merges a caster into the bounds,
    // the tester only tests; both answer the bit set of maps (faces, cascades) the box falls into.
    using CasterCallback = uint32_t (*)(CShadowMapper* mapper, const Matrix4& box);

    CShadowMapper();
    ~CShadowMapper() override;

    // The cascade shadow-map shaders draw for now: the mapper's own (its table, value 0) unless a
    // cascaded mapper says otherwise; null when there is none.
    virtual const S_SHADOW_CASCADE* getCurrentCascade() {
        m_ownCascade.table = m_parameterTable;
        return &m_ownCascade;
    }
    const S_SHADOW_CASCADE* getOwnCascade() const { return &m_ownCascade; }

    // Frees the mapper's block through the allocator it was made from (none: nothing).
    void destroySelf() override;

    // Shadow texture i (below kMaxShadowTextures): the bound target of that face; null without.
    virtual const S_TEXTURE_DATA* getShadowTexture(uint32_t i) const;
    // The jitter texture (createJitterTexture); null without one.
    virtual const S_TEXTURE_DATA* getJitterTexture() const;

    // ---- auxiliary and jitter textures ----
    // Pixel slot the auxiliary texture is bound to.
    static constexpr uint32_t kAuxiliarySlot = 15;
    // Makes the auxiliary texture when it is missing: square, one mip, format code 1, the sizes 1,
    // 2, 4 ... 256 tried until one is made; its sampler word gets low bits 5 (bits 4 to 9 kept,
    // the higher ones cleared). Answers whether the texture exists.
    bool createAuxiliaryTexture(CDX11TextureFactory* factory);
    // Binds the auxiliary texture to pixel slot 15; nothing without one.
    void bindAuxiliaryTexture(CDX11SynergisticGraphicsContext* context) const;
    CDX11Texture* getAuxiliaryTexture() const { return m_auxiliaryTexture; }
    // Makes the jitter texture when it is missing: a 32x32x32 volume of four 8-bit channels whose
    // texels hold two random offsets on rings that narrow slice by slice. False when the texture
    // cannot be made or mapped.
    bool createJitterTexture(CDX11TextureFactory* factory);
    CDX11VolumeTexture* getJitterVolume() const { return m_jitterTexture; }

    // ---- passes: the scene counts the nested shadow passes drawn into the mapper ----
    // The outermost pass opens the mapper's pass (false: the pass does not start); each pass
    // counts and marks the mapper as the one being drawn.
    bool beginPass(CDX11SynergisticGraphicsContext* context, int32_t face);
    // The outermost end closes the mapper's pass and clears the mark; nothing without a pass.
    void endPass(CDX11SynergisticGraphicsContext* context);
    int32_t getPassCount() const { return m_passNesting; }
    CShadowMapper* getActive() const { return m_active; }
    // Whether a frame with nothing to draw into the face may leave its pass out: the face holds
    // only its clear (nothing drawn into it since), and its pass clears nothing the other faces
    // keep nor opens or closes a push they share.
    bool holdsOnlyItsClear(int32_t face) const {
        return clearsFacesApart() && face >= 0 && uint32_t(face) < m_mapCount && (m_dirtyMask & (1u << face)) == 0;
    }
    // The face's pass ended without drawing into it: it holds only the clear its pass began with.
    void noteFaceDrewNothing(int32_t face) {
        if (clearsFacesApart() && face >= 0 && uint32_t(face) < m_mapCount)
            m_dirtyMask &= ~(1u << face);
    }
    // The light's view the scene draws the casters with.
    const S_CAMERA& getView() const { return m_view; }
    void setView(const S_CAMERA& view) { m_view = view; }

    CShaderParamBlock* getParameterTable() const { return m_parameterTable; }
    // The creation's kind (0: plain, 1: light-space perspective, 2: cube, 6: cascaded).
    virtual int32_t getMapperKind() const { return 0; }
    // Whether each face is cleared by its own pass, into a target of its own.
    virtual bool clearsFacesApart() const { return true; }

    // ---- targets ----
    // Binds the shadow map of face 0 and its companion (the colour target of a depth map, else the
    // depth target); every face is marked dirty and no face has content. Answers true.
    virtual bool setRenderTarget(CDX11Texture* target, CDX11Texture* companion);
    // As setRenderTarget, the dirty and content masks kept.
    bool setRenderTargetKeepMasks(CDX11Texture* target, CDX11Texture* companion);
    // As setRenderTarget, drawing into one array slice of the target.
    virtual bool setRenderTargetSlice(CDX11Texture* target, int32_t slice, CDX11Texture* companion);
    // One target per face (companions may be null). Targets without a format class, or of mixed
    // classes, are refused: false and nothing changes.
    bool setRenderTargets(CDX11Texture* const* targets, CDX11Texture* const* companions, uint32_t count);
    // Colour targets drawn beside the shadow map; more than 7 are refused (false, old ones kept).
    bool setExtraTargets(CDX11Texture* const* targets, uint32_t count, int32_t slice);
    void setCompareSampling(bool on);
    CDX11Texture* getTarget(uint32_t face) const { return face < kMaxShadowTextures ? m_targets[face] : nullptr; }
    CDX11Texture* getCompanion(uint32_t face) const {
        return face < kMaxShadowTextures ? m_companions[face] : nullptr;
    }
    uint32_t getExtraTargetCount() const { return m_extraTargetCount; }
    bool isDepthTarget() const { return m_isDepthTarget; }
    int32_t getTargetClass() const { return m_targetDepthClass; }

    // ---- one frame: feeding, bounds and matrices ----
    // Starts a caster frame: the camera and light copied in (fit mode 1 unless given), the bounds reset and room
    // for capacity caster boxes taken from the frame allocator. False when the bounds cannot be
    // reset for the mode, or the frame allocator cannot hold the boxes.
    // A point or spot light's mapper starts its frame in its own fit mode.
    bool beginCasterFrame(IFrameAllocator* frame, uint32_t capacity, const S_CAMERA& camera,
                          const S_SHADOW_LIGHT& light, int32_t fitMode = kFitDirectional);
    // Appends a caster's oriented box; false once the frame's capacity is used up.
    bool addCasterBox(const S_CASTER_BOUNDS& bounds);
    // Installs the collector and tester of the fit mode; false when either is missing (then no
    // shadow is drawn this frame).
    bool beginCascadeCollection(IFrameAllocator* frame, uint32_t count);
    // The collector's answer for one caster (0 without a collector).
    uint32_t collectCaster(const S_CASTER_BOUNDS& bounds);
    uint32_t testCaster(const S_CASTER_BOUNDS& bounds);
    virtual void gatherBounds();
    virtual void computeMatrices();
    virtual CasterCallback getCasterCollector(int32_t mode, IFrameAllocator* frame, uint32_t count);
    virtual CasterCallback getCasterTester(int32_t mode);
    virtual bool resetBounds();

    // ---- passes into the targets ----
    // Opens face's pass: clears a dirty face, draws one with casters (depth bias, alpha test,
    // scissor inside the outer texel ring, the light's view-projection). False when the face is
    // skipped (after a clear when it was dirty).
    virtual bool beginShadowPass(CDX11SynergisticGraphicsContext* context, int32_t face);
    virtual void endShadowPass(CDX11SynergisticGraphicsContext* context);
    // Around the scene's normal drawing: the targets' comparison sampling switch.
    virtual void beginSceneUse();
    virtual void endSceneUse();
    // A shader that receives shadows is applied: its texel, matrix and light rows.
    virtual void setupReceiverShader(CShader* shader);

    // ---- bias and light ----
    // Stores the slope and constant bias (the automatic bias off) and rewrites the "sbias" row.
    void setDepthBias(float slopeBias, float constantBias);
    // "sbias".x = 0.5 x slope bias, .y = constant bias, both negated when the bias is inverted; z
    // and w kept.
    void updateBiasRow();
    float getConstantBias() const { return m_constantBias; }
    float getBiasDistance() const { return m_biasDistance; }
    void setBiasDistance(float distance) { m_biasDistance = distance; }
    bool isBiasInverted() const { return m_biasInvert; }
    void setBiasInverted(bool inverted) { m_biasInvert = inverted; }
    // The material bias accessory's view of the same values: it stores (first, distance, second)
    // and the row gets x = 0.5 x first, y = second; its "depth bias" is the row's x source (the
    // slope bias above) and its "slope bias" the row's y source (the constant bias above).
    float getDepthBias() const { return m_slopeBias; }
    float getSlopeBias() const { return m_constantBias; }
    float getThirdBias() const { return m_biasDistance; }
    bool isReversed() const { return m_biasInvert; }
    void setReversed(bool reversed) { m_biasInvert = reversed; }
    void setBias(float bias, float third, float slope);
    void updateShadowBiasRow() { updateBiasRow(); }
    // The light's size: two unit vectors across the light's axis scaled by it. An axis of zero
    // length keeps the previous tangents.
    void setLightSize(float size);
    float getLightSize() const { return m_lightSize; }
    // The soft-shadow jitter: the largest sample radius (texels x 32) and the samples taken.
    void setMaxSampleRadius(float radius) { m_jitterRadius = radius; }
    float getMaxSampleRadius() const { return m_jitterRadius; }
    void setSampleCount(int32_t count) { m_softSampleCount = count; }
    int32_t getSampleCount() const { return m_softSampleCount; }
    // Whether the mapper takes part in the frame at all (its owner's switch; on after creation).
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    float getSoftShadowScale() const { return m_lightSize * 0.003f; }
    const Vector4& getLightTangentU() const { return m_lightTangentU; }
    const Vector4& getLightTangentV() const { return m_lightTangentV; }
    // Rows turning a depth of the map with this texture matrix back into light-space distance; a
    // texture matrix without an inverse keeps out as it was.
    void computeDepthToLightZ(Vector4 out[2], const Matrix4& textureMatrix) const;

    // ---- state for the passes and tests ----
    uint32_t getMapCount() const { return m_mapCount; }
    uint32_t getDirtyMask() const { return m_dirtyMask; }
    uint32_t getContentMask() const { return m_contentMask; }
    int32_t getFitMode() const { return m_fitMode; }
    void setFitMode(int32_t mode) { m_fitMode = mode; }
    uint32_t getCasterCount() const { return m_casterCount; }
    const Matrix4& getViewProjection() const { return m_viewProjection; }
    const Matrix4& getLightView() const { return m_lightView; }
    const Vector4* getDepthToLightZ() const { return m_depthToLightZ; }
    S_DIRECTIONAL_BOUNDS& directionalBounds() { return m_directional; }
    S_POINT_BOUNDS& pointBounds() { return m_point; }
    S_SPOT_BOUNDS& spotBounds() { return m_spot; }
    const S_CAMERA& getViewBlock() const { return m_viewBlock; }
    const S_SHADOW_LIGHT& getLight() const { return m_light; }
    float getLastCasterDepth(uint32_t map) const { return m_lastCasterDepth[map & 3]; }
    // Where the single-map collectors store the nearest depth of the caster they accepted.
    float* lastCasterDepthSlot() { return &m_lastCasterDepth[0]; }
    void setStabilize(bool on) { m_directional.stabilize = on ? 1 : 0; }
    // The texture matrix of a light view-projection: u = 0.5 x + 0.5 w, v = -0.5 y + 0.5 w.
    static Matrix4 textureMatrix(const Matrix4& viewProjection);

    // A mapper of reference count 1 with, for a description, its parameter table behind it
    // (allocator null: the engine's); null when the allocation fails.
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);

protected:
    // Builds a mapper of type M with its table behind it, reference count 1; null on failure.
    template <class M> static M* createIn(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
    static void* allocateMapper(IMemoryAllocator** allocator, uint64_t objectBytes, const S_PARAM_SET_DESC* description);
    void attachTable(IMemoryAllocator* allocator, void* tableMemory, const S_PARAM_SET_DESC* description);

    // The binding of one target shared by the setters; keepMasks leaves both masks alone.
    bool bindTarget(CDX11Texture* target, CDX11Texture* companion, bool keepMasks);
    // The target's sampler word for a shadow map: low bits 5, comparison bits 10 and 12 by s.
    static void markShadowSampler(CDX11Texture* target, bool compare);
    // The surface a face's pass draws into (its slice when one is set); null when there is none.
    CDX11Surface* faceSurface(CDX11Texture* target) const;
    // The colour list of a pass into face's target: the companion (depth map) or the map itself,
    // then the extra targets. Answers the entry count.
    uint32_t buildColorList(uint32_t face, CDX11Surface* list[kMaxExtraTargets]) const;
    // The automatic bias from a depth scale, the saved render state and the pass state.
    void applyAutomaticBias(float depthScale);
    void savePassState(CDX11SynergisticGraphicsContext* context, uint32_t entries);
    void restorePassState(CDX11SynergisticGraphicsContext* context, uint32_t entries);
    // Writes a vector row of the state manager's general block when it differs.
    static void writeRow(const char* name, const float* values);
    // Binds a row of a state block to storage of this mapper (capacity elements of elementBytes)
    // and marks its first count elements dirty; the binding is undone when the mapper dies.
    void bindRowArray(int block, const char* name, void* storage, uint32_t capacity, uint32_t elementBytes,
                      uint32_t count);
    void writeRowArray(const char* name, float* storage, uint32_t capacity, uint32_t count) {
        bindRowArray(4, name, storage, capacity, 16, count);
    }
    void publishTextureMatrices(const Matrix4* matrices, uint32_t count);
    // "scSM"-style rows of a target's size: (1/w, 1/h, w, h) and (-1.5/w, -1.5/h, 2/w, 2/h).
    static void writeTexelRows(const CDX11Texture* sized, const char* sizeRow, const char* offsetRow);
    static void writeFloatRow(const char* name, float value);
    static void writeIntRow(const char* name, int32_t value);
    // Undoes every row binding to this mapper's storage that is still in place.
    void unbindReceiverRows();
    // The current value of a vector row of the general block (zeros without one).
    static Vector4 readGeneralRow(const char* name);
    // The pop flags closing a pass: the depth map's or the colour map's, the extra targets'.
    uint32_t passPopFlags() const;
    // The row "sbias" (x, y, z, w).
    const float* biasRow() const;

    uint32_t m_clearFlags = 63;
    uint32_t m_passNesting = 0;
    uint32_t m_mapCount = 1;
    uint32_t m_popFlags = 0;
    int32_t m_targetDepthClass = kNoClass;
    Matrix4 m_viewProjection;
    Vector4 m_lightPlanes[3] = {};
    Vector4 m_lightTangentU = Vector4(1.0f, 0.0f, 0.0f, 0.0f);
    Vector4 m_lightTangentV = Vector4(0.0f, 0.0f, 1.0f, 0.0f);
    Vector4 m_lightAxis = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
    float m_lightSize = 1.0f;
    float m_jitterRadius = 1.0f;
    float m_farValue = 1000.0f;
    int32_t m_softSampleCount = 12;
    Vector4 m_depthToLightZ[2] = {Vector4(0.0f, 0.0f, -1.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f)};
    bool m_depthToLightZDirty = false;
    CasterCallback m_casterCollector = nullptr;
    CasterCallback m_casterTester = nullptr;
    Matrix4* m_casterList = nullptr;
    CDX11Texture* m_targets[kMaxShadowTextures] = {};
    CDX11Texture* m_companions[kMaxShadowTextures] = {};
    int32_t m_targetSlice = -1;
    CDX11Texture* m_extraTargets[kMaxExtraTargets] = {};
    uint32_t m_extraTargetCount = 0;
    uint32_t m_dirtyMask = 1;
    uint32_t m_contentMask = 0;
    uint32_t m_casterCapacity = 0;
    S_CAMERA m_viewBlock{};
    int32_t m_fitMode = kFitDirectional;
    uint32_t m_casterCount = 0;
    S_SHADOW_LIGHT m_light{};
    float m_lastCasterDepth[4] = {};
    Matrix4 m_lightView;
    S_DIRECTIONAL_BOUNDS m_directional{};
    S_SPOT_BOUNDS m_spot{};
    S_POINT_BOUNDS m_point{};
    // Saved pass state.
    float m_savedBias = 0.0f;
    float m_savedSlope = 0.0f;
    bool m_savedBiasEnable = false;
    bool m_savedAlphaTest = false;
    uint32_t m_savedAlphaFunc = 7;
    uint32_t m_savedAlphaReference = 0;
    uint32_t m_passEntries = 0;
    // Texture and view-to-shadow matrices published to receivers ("mW2S", "mP2S").
    Matrix4 m_receiverTextures[kMaxShadowTextures];
    Matrix4 m_receiverViewToShadow[kMaxShadowTextures];
    // State-block rows bound to this mapper's storage: block, row and the storage.
    struct S_BOUND_ROW {
        int block;
        int32_t row;
        void* storage;
    };
    S_BOUND_ROW m_boundRows[16] = {};
    uint32_t m_boundRowCount = 0;
    uint32_t m_savedColorMask[kMaxExtraTargets] = {};
    bool m_isDepthTarget = false;
    float m_slopeBias = 0.0f;
    float m_constantBias = 0.0f;
    float m_biasDistance = -1.0f;
    bool m_biasInvert = false;
    bool m_compareSampling = false;
    int32_t m_defaultTargetWidth = 0;
    int32_t m_defaultTargetHeight = 0;
    CDX11Texture* m_auxiliaryTexture = nullptr;
    CDX11VolumeTexture* m_jitterTexture = nullptr;
    bool m_enabled = true;

private:
    S_CAMERA m_view{};
    CShadowMapper* m_active = nullptr;
    CShaderParamBlock* m_parameterTable = nullptr;
    IMemoryAllocator* m_blockAllocator = nullptr;
    S_SHADOW_CASCADE m_ownCascade;
};

// What the cascaded mappers publish to receiving shaders, per cascade: light view-projections,
// the cascade lookup ("vS2VZ", "vSMDF"), texture-space rectangles ("vSMOf"), texel rows ("scSMD",
// "scSM2D"), light planes ("vLPlane"), depth-to-light rows ("vS2LZ") and split distances.
struct S_CASCADE_PUBLICATION {
    static constexpr uint32_t kMaxCascades = 4;
    Matrix4 viewProjections[kMaxCascades];
    Vector4 lookup[2];
    Vector4 uvRects[kMaxCascades];
    Vector4 texelSizes[kMaxCascades];
    Vector4 texelOffsets[kMaxCascades];
    Vector4 lightPlanes[12];
    Vector4 depthToLightZ[kMaxCascades][2];
    float splitDistances[kMaxCascades];
};

// The shadow code's parameter description of every mapper, and the cube mapper's, chained behind it.
const S_PARAM_SET_DESC* getShadowMapParameterDescription();
const S_PARAM_SET_DESC* getCubeShadowMapParameterDescription();

} // namespace vxgl
