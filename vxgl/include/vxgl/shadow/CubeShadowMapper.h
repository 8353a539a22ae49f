// The point and spot light's shadow mapper: six faces of a cube target around the light
// (CubeShadowFaces.h), drawn face by face or all six in one pass (the shaders then pick the face),
// bound through its own cube-target operations.
#pragma once

#include <cstdint>

#include "vxgl/shadow/CubeShadowFaces.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace vxgl {

class CDX11CubeTexture;

class CCubeShadowMapper : public CShadowMapper {
public:
    // The faces share one depth companion, which a face's pass may clear for the next.
    bool clearsFacesApart() const override { return false; }
    static constexpr int32_t kAllFaces = -1;
    // Bit of the dirty mask: the companion depth target shared by the faces is dirty.
    static constexpr uint32_t kCompanionDirty = 0x10000000u;

    CCubeShadowMapper();
    ~CCubeShadowMapper() override;
    int32_t getMapperKind() const override { return 2; }
    static CShadowMapper* create(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);

    // A cube binds only through the cube-target operations below.
    bool setRenderTarget(CDX11Texture* target, CDX11Texture* companion) override;
    bool setRenderTargetSlice(CDX11Texture* target, int32_t slice, CDX11Texture* companion) override;
    // The cube target (a depth cube, or a colour cube with companion as the faces' shared depth)
    // and its companion; every face dirty, no content. Answers true.
    bool setCubeTarget(CDX11CubeTexture* target, CDX11Texture* companion);
    bool setCubeTargetKeepMasks(CDX11CubeTexture* target, CDX11Texture* companion);
    // Drawing into cube slice of a cube array.
    bool setCubeTargetSlice(CDX11CubeTexture* target, int32_t slice, CDX11Texture* companion);
    bool setCubeTargetSliceKeepMasks(CDX11CubeTexture* target, int32_t slice, CDX11Texture* companion);
    void setCompareSampling(bool on);
    CDX11CubeTexture* getCubeTarget() const { return m_cubeTarget; }

    void gatherBounds() override;
    void computeMatrices() override;
    CasterCallback getCasterCollector(int32_t mode, IFrameAllocator* frame, uint32_t count) override;
    CasterCallback getCasterTester(int32_t mode) override;
    bool resetBounds() override;
    // face 0 to 5, or kAllFaces for one pass over all six.
    bool beginShadowPass(CDX11SynergisticGraphicsContext* context, int32_t face) override;
    void endShadowPass(CDX11SynergisticGraphicsContext* context) override;
    void beginSceneUse() override;
    void endSceneUse() override;
    void setupReceiverShader(CShader* shader) override;

    const Matrix4& getFaceViewProjection(uint32_t face) const { return m_faceViewProjections[face % 6]; }
    const Vector4& getLightVector() const { return m_cubeRows[0]; }
    const Vector4& getDepthParams() const { return m_cubeRows[1]; }
    S_CUBE_BOUNDS& cubeBounds() { return m_cubeBounds; }

private:
    static uint32_t collectFaces(CShadowMapper* mapper, const Matrix4& box);
    static uint32_t testFaces(CShadowMapper* mapper, const Matrix4& box);
    bool bindCube(CDX11CubeTexture* target, CDX11Texture* companion, int32_t slice, bool keepMasks);
    // The cube's surface of face (6: all faces) in the bound slice.
    CDX11Surface* cubeSurface(uint32_t face) const;

    Matrix4 m_faceViewProjections[6];
    // The light vector ("vLit", first row of "vCbW2S") and the depth parameters (second row; x the
    // depth scale of the pass).
    Vector4 m_cubeRows[2] = {};
    S_CUBE_BOUNDS m_cubeBounds;
    CDX11CubeTexture* m_cubeTarget = nullptr;
};

// Format class of a cube target's format code (CShadowMapper::kNoClass when it cannot be one).
int32_t getCubeTargetClass(uint32_t formatCode);

} // namespace vxgl
