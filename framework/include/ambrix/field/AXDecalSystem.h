// The clustered decals of a map: textured boxes placed on the ground and on walls, projected into
// the G-buffer of the deferred path. The field makes the system when its main container holds a
// decal resource and a decal texture array. Each frame the render manager runs three steps:
// update (the CPU culls the decals against the camera frustum with bounding spheres and writes
// the visible ones' GPU records), cullPass (two clears and a compute pass that sorts the visible
// decals into 64 x 64-pixel screen tiles of 16 depth slices) and gbufferEditPass (the decal
// shader and the G-buffer edit shader drawn over copies of the G-buffer). update must run before
// the two passes of the same frame.
//
// GPU records, as the decal shaders read them:
// - parameter record of decal k (7 four-float elements at element 7 k): elements 0 to 2 the
//   columns 0 to 2 of the world-to-unit-box matrix; 3 the four texture indices; 4 the four channel
//   weights (strength x opacity, 0 for a channel without a texture); 5 the two shader parameters,
//   the angle in radians and pi; 6 (0.5, 0, 0, 0);
// - box of the i-th visible decal (80 bytes): centre with the sphere radius in w, rotation
//   quaternion, half extents with the decal number in w, and rotation rows 0 and 1;
// - index of the i-th visible decal: the record's 16-bit value at byte 88.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vxgl/collision/Frustum.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CDX11Buffer;
class CDX11HLComputeShader;
class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CPhysicallyBasedDeferredDecalShader;
class CPhysicallyBasedGBufferEditShader;
class CScene;
class CSceneContext;
struct S_CAMERA;
} // namespace vxgl

namespace ambrix {

class AXResourceDecal;

class AXDecalSystem {
public:
    static constexpr uint32_t kMaxDecals = 256;
    static constexpr uint32_t kRecordBytes = 96;
    // Decals farther than this from the camera count as far; when every visible one is far, the
    // frame has none.
    static constexpr float kFarDistance = 8000.0f;
    static constexpr uint32_t kTileSize = 64;
    static constexpr uint32_t kSlices = 16;
    // The culling program's work group: 4 tiles across, 4 down and 4 slices, a cluster a thread.
    static constexpr uint32_t kCullGroupTiles = 4;
    static constexpr uint32_t kCullGroupSlices = 4;
    static constexpr uint32_t kClusterEntries = 3;
    static constexpr uint32_t kPoolIndices = 1000000;
    static constexpr uint32_t kParamElements = 7;
    static constexpr uint32_t kBoxBytes = 80;
    static constexpr uint32_t kIndexBufferBytes = 4096;
    static constexpr uint32_t kParamBufferBytes = 0x1C000;
    static constexpr uint32_t kBoundsBufferBytes = 81920;
    static constexpr uint32_t kChannels = 4;
    static constexpr const char* kCullShaderPath = "RES:ShaderOriginal/ClusterDecalCullingCS.cpo";
    static constexpr const char* kClearShaderPath = "RES:ShaderOriginal/ClearCountBufferCS.cpo";
    static constexpr const char* kDecalShaderName = "PBDECAL_CDL";
    static constexpr const char* kEditShaderName = "PBGE_DECAL";
    // Constants of the culling shader, in the order of getCullParameter.
    static constexpr const char* kCullParameterNames[5] = {"vScreenSize", "mP2V", "mW2V", "nDecalNum", "fClusterZ"};
    // The 4-byte words written to each of them: the screen size, two matrices, the decal count and
    // the slice distances.
    static constexpr uint32_t kCullParameterWords[5] = {2, 16, 16, 1, kSlices + 1};
    // The clear shader's one constant, a word.
    static constexpr const char* kClearParameterName = "nClearValue";

    // One decal as the resource stores it (96 bytes, little-endian).
    struct Record {
        float position[3];
        float pad0;
        float rotation[4];
        float halfExtents[3];
        float pad1;
        float strengths[kChannels];
        float opacity;
        float angle;
        float parameters[2];
        int16_t textures[kChannels];
        uint16_t index;
        uint8_t pad2[6];
    };
    static_assert(sizeof(Record) == kRecordBytes);

    AXDecalSystem();
    ~AXDecalSystem();
    AXDecalSystem(const AXDecalSystem&) = delete;
    AXDecalSystem& operator=(const AXDecalSystem&) = delete;

    // Creates the buffers (with a device), loads the two compute shaders, finds the two decal
    // shaders among the loaded ones, copies the records (at most 256) and binds the first four
    // textures of the array to the decal shader; then publishes the cluster, box and parameter
    // buffers as the process's decal buffers. A texture index at or beyond the array's size is
    // read as no texture. The array takes one reference. False when the resource is null.
    bool initialize(const AXResourceDecal* resource, vxgl::CDX11TexContext* textures);

    // The CPU step: culls and writes the GPU records. A null view keeps the frustum and eye of
    // the last frame (nothing is culled before the first view).
    void update(const vxgl::S_CAMERA* view);
    // The cluster sort on the context (the device's when null); nothing without a view, without
    // the compute shaders or without a scene depth target.
    void cullPass(const vxgl::S_CAMERA* view, vxgl::CDX11SynergisticGraphicsContext* context = nullptr);
    // The decal and G-buffer edit shaders over the G-buffer; nothing when the scene does not open.
    void gbufferEditPass(vxgl::CScene* scene, const vxgl::S_CAMERA* view, vxgl::CSceneContext* sceneContext,
                         vxgl::CDX11SynergisticGraphicsContext* context = nullptr);

    // Binds the array's first four textures to the decal shader (again: another screen may have
    // bound its own in the meantime). False without a decal shader.
    bool bindTextures();
    // Added to every decal position.
    void setOffset(const Vector3& offset) { m_offset = offset; }
    const Vector3& getOffset() const { return m_offset; }
    // Turns every decal about Y by the angle (radians), in place.
    void setRotation(float radians);
    const Quaternion& getRotation() const { return m_rotation; }

    uint32_t getDecalCount() const { return m_decalCount; }
    const Record* getRecords() const { return m_records.data(); }
    uint32_t getVisibleCount() const { return m_visibleCount; }
    // Visible decals of the last update before the far rule (0 when every one of them was far).
    uint32_t getInViewCount() const { return m_inViewCount; }
    // The boxes the decal shader draws, one a visible decal in the visible order (none when every
    // visible decal is far): 9 four-float elements each, element 0 the decal number (-1 for a box
    // without volume, which draws nothing) and the eye in the box's unit space, elements 1 to 8
    // the box's corners (corner c at x, y, z = -0.5 or 0.5 by bits 0, 1, 2 of c) in clip space of
    // the last camera update was given.
    static constexpr uint32_t kDrawBoxElements = 9;
    static constexpr uint32_t kDrawBoxBufferBytes = kMaxDecals * kDrawBoxElements * 16;
    // The decal shader's vertex program reads the boxes at this buffer register and draws each as
    // six faces of two triangles, those whose inner side faces the eye.
    static constexpr uint32_t kDrawBoxRegister = 16;
    // ... and each box's decal record (the parameter buffer) at this one, as the pixel stage has it.
    static constexpr uint32_t kDecalRecordRegister = 14;
    static constexpr uint32_t kBoxVertices = 36;
    const float* getDrawBox(uint32_t visible) const {
        return visible < m_inViewCount ? &m_drawBoxes[size_t(visible) * kDrawBoxElements * 4] : nullptr;
    }
    vxgl::CDX11Buffer* getDrawBoxBuffer() const { return m_drawBoxBuffer; }
    uint32_t getTilesX() const { return m_tilesX; }
    uint32_t getTilesY() const { return m_tilesY; }
    // The value the cluster counter is cleared to: tiles x slices x 3.
    uint32_t getClusterCounterStart() const { return m_tilesX * m_tilesY * kSlices * kClusterEntries; }
    // The records update wrote (the parameter records of every decal, the boxes and indices of
    // the visible ones in order); also copied into the GPU buffers when they exist.
    const float* getParamRecord(uint32_t decal) const {
        return decal < m_decalCount ? &m_params[size_t(decal) * kParamElements * 4] : nullptr;
    }
    const float* getBox(uint32_t visible) const {
        return visible < m_inViewCount ? &m_boxes[size_t(visible) * (kBoxBytes / 4)] : nullptr;
    }
    const uint32_t* getIndices() const { return m_indices.data(); }
    vxgl::CDX11Buffer* getClusterBuffer() const { return m_clusterBuffer; }
    vxgl::CDX11Buffer* getClusterCounter() const { return m_clusterCounter; }
    vxgl::CDX11Buffer* getVisibleCounter() const { return m_visibleCounter; }
    vxgl::CDX11Buffer* getBoundsBuffer() const { return m_boundsBuffer; }
    vxgl::CDX11Buffer* getIndexBuffer() const { return m_indexBuffer; }
    vxgl::CDX11Buffer* getParamBuffer() const { return m_paramBuffer; }
    vxgl::CDX11HLComputeShader* getCullShader() const { return m_cullShader; }
    vxgl::CDX11HLComputeShader* getClearShader() const { return m_clearShader; }
    uint32_t getCullParameter(uint32_t i) const { return i < 5 ? m_cullParams[i] : 0; }
    vxgl::CPhysicallyBasedDeferredDecalShader* getDecalShader() const { return m_cdlShader; }
    vxgl::CPhysicallyBasedGBufferEditShader* getEditShader() const { return m_gbufferShader; }
    vxgl::CDX11TexContext* getTextures() const { return m_decalTextures; }

private:
    void release();
    void createBuffers();
    void loadComputeShaders();
    void writeRecords(uint32_t decal, uint32_t visible, const Record& record, const Quaternion& rotation, const Vector3& centre);
    // Writes the draw box of visible decal `visible` (decal number `decal`) that world places.
    void writeDrawBox(uint32_t visible, uint32_t decal, const Matrix4& world, const Matrix4& toBox, bool solid);
    // Draws the shader's passes: each pass once over the screen, or over the visible boxes when
    // `boxes` is set.
    void drawShader(vxgl::CScene& scene, vxgl::CPhysicallyBasedGBufferEditShader* shader, uint32_t blendWord,
                    vxgl::CDX11SynergisticGraphicsContext& rc, bool boxes);

    std::vector<Record> m_records;
    vxgl::CDX11TexContext* m_decalTextures = nullptr;
    int32_t m_textureCount = 0;
    uint32_t m_decalCount = 0;
    vxgl::CDX11HLComputeShader* m_cullShader = nullptr;
    uint32_t m_cullParams[5] = {};
    vxgl::CDX11Buffer* m_indexBuffer = nullptr;
    vxgl::CDX11Buffer* m_paramBuffer = nullptr;
    vxgl::CDX11Buffer* m_boundsBuffer = nullptr;
    vxgl::CDX11Buffer* m_clusterBuffer = nullptr;
    vxgl::CDX11Buffer* m_clusterCounter = nullptr;
    vxgl::CDX11Buffer* m_visibleCounter = nullptr;
    uint32_t m_visibleCount = 0;
    uint32_t m_inViewCount = 0;
    vxgl::CDX11HLComputeShader* m_clearShader = nullptr;
    uint32_t m_clearParam = 0;
    vxgl::CPhysicallyBasedDeferredDecalShader* m_cdlShader = nullptr;
    vxgl::CPhysicallyBasedGBufferEditShader* m_gbufferShader = nullptr;
    vxgl::S_COLL_FRUSTUM m_frustum{};
    bool m_haveView = false;
    Vector3 m_eye{0.0f, 0.0f, 0.0f};
    Vector3 m_offset{0.0f, 0.0f, 0.0f};
    Quaternion m_rotation{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t m_tilesX = 0;
    uint32_t m_tilesY = 0;
    // The camera's view-projection of the last update with a camera.
    Matrix4 m_viewProjection = Matrix4::identity();
    vxgl::CDX11Buffer* m_drawBoxBuffer = nullptr;
    std::vector<float> m_drawBoxes;
    // CPU copies of what update writes.
    std::vector<float> m_params;
    std::vector<float> m_boxes;
    std::vector<uint32_t> m_indices;
};

} // namespace ambrix
