// The river surface: one or more river centre lines turned into an animated water surface. Each
// river is a list of control points (x, y, z and the full width in w); a natural cubic spline runs
// through them, and every segment between two points is drawn as one copy of a shared grid of
// (U+3)·(V+3) vertices displaced by a choppy water tile. The segment's cubic coefficients and end
// widths reach the vertex program as one 88-byte record bound with stride 0, so the GPU places the
// grid along the segment. Segments are culled by boxes made at creation, pick a level of detail by
// their depth along the view and stitch to the next segment's level through the tile's index
// ranges. The river answers water heights at world positions and can render a small caustics
// texture for the caustics accessory.
//
// The wave simulation, its index lists and its samplers belong to the tile; the water shader takes
// the river's values through IWaterShader before each river is drawn.
#pragma once

#include "vxgl/math/Vector.h"
#include "vxgl/water/ChoppyWaterTile.h"
#include "vxgl/water/Ocean.h"

#include <cstdint>

struct VxglProbe;

namespace vxgl {

class CCamera;
class CDX11GraphicsDevice;
class CDX11HLGeometryShader;
class CDX11HLPixelShader;
class CDX11HLVertexShader;
class CDX11IndexStream;
class CDX11Surface;
class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CDX11Texture;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class CShader;
class IMemoryAllocator;
struct S_RIVER_LAYOUT;

// A buffer made for the river and the byte offset its data starts at.
struct S_RIVER_VERTEX_BUFFER {
    uint32_t offset = 0;
    CDX11VertexStream* buffer = nullptr;
};
struct S_RIVER_INDEX_BUFFER {
    uint32_t offset = 0;
    CDX11IndexStream* buffer = nullptr;
};

// The maker of the river's GPU buffers. Each operation answers true and fills the result (one
// reference for the river) or answers false. The operations themselves are the default: dynamic
// CPU-writable vertex buffers, index buffers (format 1 16-bit, 2 32-bit) and buffers that are both
// vertex buffers and stream-output targets, all at offset 0. A caller that places the buffers
// elsewhere overrides them.
class ICreateRiverCallback {
public:
    virtual ~ICreateRiverCallback() = default;
    virtual bool createVertexBuffer(S_RIVER_VERTEX_BUFFER& result, const void* data, uint32_t size,
                                    CDX11GraphicsDevice* device);
    virtual bool createVertexBufferWithData(S_RIVER_VERTEX_BUFFER& result, const void* data, uint32_t size,
                                            CDX11GraphicsDevice* device);
    virtual bool createIndexBuffer(S_RIVER_INDEX_BUFFER& result, const void* data, uint32_t size, int32_t format,
                                   CDX11GraphicsDevice* device);
    virtual bool createStreamOutputBuffer(S_RIVER_VERTEX_BUFFER& result, const void* data, uint32_t size,
                                          CDX11GraphicsDevice* device);
};

// One segment's box: maximum corner, then minimum corner (w 0).
struct S_RIVER_SEGMENT_BOX {
    Vector4 max;
    Vector4 min;
};

// The index range a segment is drawn with this frame; count 0: not drawn.
struct S_RIVER_SEGMENT_RANGE {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// The values a river of a several-river object keeps for itself; copied over the shared fields
// before the river is drawn.
struct S_RIVER_PARAMETERS {
    Vector4 colorV;
    Vector4 colorH;
    Vector4 diffuseColor;
    Vector4 extraValues;
    float reflectionTermA;
    float reflectionTermB;
    float refractiveIndex;
    float transparency;
    Vector4 albedo;
    Vector4 reflectance;
    float surfaceAlpha;
    float shaderScalar;
    float wrapX1;
    float wrapZ1;
    Vector4 velocity1;
    float offsetX1;
    float offsetZ1;
    float wrapX2;
    float wrapZ2;
    Vector4 velocity2;
    float offsetX2;
    float offsetZ2;
};

class CRiver final : public COcean {
public:
    // Bytes of one grid vertex (stream 0) and of one segment record (stream 1).
    static constexpr uint32_t kGridVertexBytes = 24;
    static constexpr uint32_t kSegmentRecordBytes = 88;
    // Side of the caustics texture.
    static constexpr uint32_t kCausticsSize = 256;
    // Grids of at most this many vertices use 16-bit indices.
    static constexpr uint32_t k16BitVertexLimit = 65535;
    // The threshold below which a length counts as nothing.
    static constexpr float kLengthEpsilon = 1.1920929e-3f;

    // ---- creation: the new river with the caller's reference, or null (everything made so far is
    // released). allocator null: the engine system's; callback null: the default buffers. ----
    // One river through pointCount points.
    static CRiver* CreateRiver(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t gridU, uint32_t gridV,
                               float tileSizeX, float tileSizeZ, float wavePeriod, uint32_t levelCount,
                               float levelDistance, uint32_t ringSize, const S_PD_OCEAN_INIT_PARAMS& initParams,
                               const S_FLOAT_VECTOR4* points, uint32_t pointCount,
                               IMemoryAllocator* tempAllocator = nullptr, ICreateRiverCallback* callback = nullptr);
    // riverCount rivers whose points follow one another; river i owns pointCounts[i] points. The
    // tile sizes come across-then-along here, the opposite of the one-river form.
    static CRiver* CreateRiver(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t gridU, uint32_t gridV,
                               float tileSizeZ, float tileSizeX, float wavePeriod, uint32_t levelCount,
                               float levelDistance, uint32_t ringSize, const S_PD_OCEAN_INIT_PARAMS& initParams,
                               const S_FLOAT_VECTOR4* points, uint32_t totalPointCount, const uint32_t* pointCounts,
                               uint32_t riverCount, IMemoryAllocator* tempAllocator = nullptr,
                               ICreateRiverCallback* callback = nullptr);
    // Adds (true) or removes (false) the static texture-coordinate stream; false when its
    // declaration or buffer cannot be made.
    bool EnableVertexUV(bool enable, IMemoryAllocator* tempAllocator = nullptr,
                        ICreateRiverCallback* callback = nullptr);

    // ---- frame ----
    // Advances the ring, refreshes the grid from the tile's newest frame, blends the wave
    // parameters, scrolls the texture layers and hands the tile the wave time.
    void Update(float frameTime) override;
    // Culls and levels every segment and draws the visible ones with the shader (through its
    // context); runs the caustics pass first while a caustics accessory exists.
    void Draw(CShader* shader, const CCamera& camera) override;
    // Whether any segment the draw would keep lies in the camera's view (the draw's own culling of
    // the segment boxes, as far as the segment capacity reaches): without one the river draws no
    // pixel.
    bool hasSegmentInView(const CCamera& camera) const;
    // What of the screen the segments the draw would keep can cover: nothing (no segment in
    // view), the whole screen (a box reaches the camera's plane, so its pixels have no bound), or
    // the part inside clip-space bounds (lowest x, lowest y, highest x, highest y) about every
    // such segment's box. The boxes are taken at the water level and a rise above and below it
    // for the waves, since the surface program lifts the centre line by both.
    enum class ScreenReach { kNothing, kPart, kWhole };
    ScreenReach getScreenReach(const CCamera& camera, float bounds[4]) const;

    // ---- water heights: the point's y receives the answer (0 off the river) ----
    float GetHeight(Vector4& point) override;
    float GetHeightAndNormal(Vector4& point, Vector4& normal) override;
    bool GetHeightExact(Vector4& point) override;
    bool GetHeightAndNormalExact(Vector4& point, Vector4& normal) override;
    // The larger in magnitude of the wave's highest and lowest vertical displacement, sign kept.
    float GetLargestOffset() override;

    // Several rivers: each tried in order. The All forms answer 1.0 / true when a river answered
    // (a river whose plain height is exactly 0 counts as not answering); the Of forms ask river i.
    float getWaterHeightAll(Vector4& point);
    float getWaterHeightAndNormalAll(Vector4& point, Vector4& normal);
    float getWaterHeightOf(Vector4& point, uint32_t river);
    float getWaterHeightAndNormalOf(Vector4& point, Vector4& normal, uint32_t river);
    bool getDisplacedWaterHeightAll(Vector4& point);
    bool getDisplacedWaterHeightAndNormalAll(Vector4& point, Vector4& normal);
    bool getDisplacedWaterHeightOf(Vector4& point, uint32_t river);
    bool getDisplacedWaterHeightAndNormalOf(Vector4& point, Vector4& normal, uint32_t river);

    // ---- geometry (segment numbers index the whole point list; t clamped to [0, 1]) ----
    Vector4 getSplinePosition(uint32_t segment, float t) const;
    // At t exactly 0 the linear coefficient.
    Vector4 getSplineTangent(uint32_t segment, float t) const;
    // The bank point at side −1 or 1 (or between); answers its y.
    float getBankPosition(Vector4& out, uint32_t segment, float t, float side) const;
    // The normalised start direction of the point's segment; the last point takes the end tangent
    // of the segment before it. False beyond the last point.
    bool getPointDirection(Vector4& out, uint32_t pointIndex) const;
    // The level for a depth along the view: the largest k ≥ 1 whose threshold is below it, else 0.
    uint32_t getLevel(float distance) const;
    // The segment under the point (horizontally), or 0xFFFFFFFF. ranged: only the segments of the
    // points first .. first + count − 1.
    uint32_t findSegment(const Vector4& position, bool ranged, uint32_t first, uint32_t count) const;
    // (along, height, across) of the point on the river: along the segment parameter, across −1 to
    // 1 from bank to bank, height the centre line's y there; false when the point is off the river.
    bool mapToRiver(Vector4& out, const Vector4& position, bool ranged, uint32_t first, uint32_t count,
                    uint32_t* segment = nullptr) const;

    // ---- points ----
    // Reserves spline storage for capacity points once (false when reserved before or 0).
    bool reservePoints(uint32_t capacity);
    // Lays the reserved storage out for count points (0 < count < capacity) and rebuilds the spline
    // and boxes as one river.
    bool resetPoints(const S_FLOAT_VECTOR4* points, uint32_t count);
    static void setRiverPointCounts(uint32_t* destination, const uint32_t* counts, uint32_t riverCount);

    // ---- parameters ----
    // Target wind (y forced 0), amplitude and spectrum values 1, 3, 2 (the tile's choppy factor,
    // small-wave suppression length and gravity); unchanged values are skipped; without immediate
    // the change blends in over the blend duration.
    void setWaveParameters(const Vector4& wind, float amplitude, float value1, float value3, float value2,
                           bool immediate);
    // Clamped to [0.00001, the level distance given at creation].
    void setLevelDistance(float distance);
    void setBlendDuration(float seconds) { m_blendDuration = seconds; }
    void setSurfaceColorScale(const Vector4& scale) { m_surfaceColorScale = scale; }
    // y stored as 0.
    void setLayer1Velocity(const Vector4& velocity);
    void setLayer2Velocity(const Vector4& velocity);
    void setLayer1FollowsWind(bool follows) { m_layer1FollowsWind = follows; }
    void setWindYaw(bool on) { m_windYaw = on; }
    void setScrollingTexture(bool on) { m_scrollingTexture = on; }
    void setShaderScalar(float value) { m_shaderScalar = value; }
    void setReferenceHeight(float height) { m_referenceHeight = height; }
    void setShaderFloat(float value) { m_shaderFloat = value; }
    // The surface texture list (a reference kept, the previous released), its index and the
    // layer-1 wrap lengths.
    void setSurfaceTexture(CDX11TexContext* list, int32_t index, float wrapX1, float wrapZ1);
    // Written at once, the tile's spectrum marked for recomputation.
    void setWind(const Vector4& wind);
    void setSpectrumValue(uint32_t n, float value);

    // Per river (river ≥ the river count: nothing; a single river: its shared fields).
    void setColorV(uint32_t river, const Vector4& colour);
    void setColorH(uint32_t river, const Vector4& colour);
    void setDiffuseColor(uint32_t river, const Vector4& colour);
    void setExtraValues(uint32_t river, const Vector4& values);
    void setReflectionTermA(uint32_t river, float value);
    void setReflectionTermB(uint32_t river, float value);
    void setRefractiveIndex(uint32_t river, float value);
    void setTransparency(uint32_t river, float value);
    void setAlbedo(uint32_t river, const Vector4& albedo);
    void setReflectance(uint32_t river, const Vector4& reflectance);
    void setSurfaceAlpha(uint32_t river, float alpha);
    void setShaderScalar(uint32_t river, float value);
    void setLayer1Wrap(uint32_t river, float wrapX, float wrapZ);
    void setLayer1Wrap(uint32_t river, float wrap) { setLayer1Wrap(river, wrap, wrap); }
    void setLayer2Wrap(uint32_t river, float wrapX, float wrapZ);
    void setLayer2Wrap(uint32_t river, float wrap) { setLayer2Wrap(river, wrap, wrap); }
    void setLayer1Velocity(uint32_t river, const Vector4& velocity);
    void setLayer2Velocity(uint32_t river, const Vector4& velocity);
    // The same for every river from arrays of one value per river.
    void setColorVAll(const Vector4* colours);
    void setColorHAll(const Vector4* colours);
    void setLayer1VelocityAll(const Vector4* velocities);
    void setLayer2VelocityAll(const Vector4* velocities);
    void setDiffuseColorAll(const Vector4* colours);
    void setExtraValuesAll(const Vector4* values);
    void setReflectionTermAAll(const float* values);
    void setReflectionTermBAll(const float* values);
    void setRefractiveIndexAll(const float* values);
    void setTransparencyAll(const float* values);
    void setAlbedoAll(const Vector4* values);
    void setReflectanceAll(const Vector4* values);
    void setSurfaceAlphaAll(const float* values);
    void setShaderScalarAll(const float* values);
    // The shared fields are the water's; these overloads keep them reachable beside the per-river
    // forms.
    using COcean::setAlbedo;
    using COcean::setColorH;
    using COcean::setColorV;
    using COcean::setDiffuseColor;
    using COcean::setExtraValues;
    using COcean::setReflectance;
    using COcean::setReflectionTermA;
    using COcean::setReflectionTermB;
    using COcean::setRefractiveIndex;
    using COcean::setSurfaceAlpha;
    using COcean::setTransparency;

    // ---- what the river shader and the tests read ----
    uint32_t getGridU() const { return m_gridU; }
    uint32_t getGridV() const { return m_gridV; }
    uint32_t getGridVertexCount() const { return (m_gridU + 3) * (m_gridV + 3); }
    float getTileSizeX() const { return m_tileSizeX; }
    float getTileSizeZ() const { return m_tileSizeZ; }
    float getWavePeriod() const { return m_wavePeriod; }
    float getLevelDistance() const { return m_levelDistance; }
    float getMaxLevelDistance() const { return m_maxLevelDistance; }
    uint32_t getLevelCount() const { return m_levelCount; }
    const float* getLevelThresholds() const { return m_thresholds; }
    uint32_t getMaxLevelDifference() const { return m_maxLevelDifference; }
    uint32_t getSegmentCapacity() const { return m_segmentCapacity; }
    const S_RIVER_SEGMENT_RANGE* getSegmentRanges() const { return m_segmentRanges; }
    uint32_t getRingSize() const { return m_ringSize; }
    uint32_t getGridBufferIndex() const { return m_gridBufferIndex; }
    uint32_t getInstanceBufferIndex() const { return m_instanceBufferIndex; }
    uint32_t getIndexCount() const { return m_indexCount; }
    bool uses32BitIndices() const { return getGridVertexCount() > k16BitVertexLimit; }
    bool isGpuGeneration() const { return m_gpuGeneration; }
    bool hasVertexUV() const { return m_uvBuffer.buffer != nullptr; }
    uint32_t getPointCount() const { return m_pointCount; }
    uint32_t getRiverCount() const { return m_riverCount; }
    bool hasMultipleRivers() const { return m_multipleRivers; }
    // The first point of river i in the whole list.
    uint32_t getRiverFirstPoint(uint32_t river) const;
    uint32_t getRiverPointCount(uint32_t river) const;
    const S_FLOAT_VECTOR4* getPoints() const { return m_points; }
    const S_RIVER_SEGMENT_BOX* getSegmentBoxes() const { return m_boxes; }
    // The coefficients of point (segment) k, three floats each.
    const float* getK3(uint32_t k) const { return m_k3 + 3 * k; }
    const float* getK2(uint32_t k) const { return m_k2 + 3 * k; }
    const float* getK1(uint32_t k) const { return m_k1 + 3 * k; }
    const float* getK0(uint32_t k) const { return m_k0 + 3 * k; }
    const S_RIVER_PARAMETERS* getRiverParameters(uint32_t river) const;
    CDX11ChoppyWaterTile* getWaveTile() const { return m_tile; }
    float getWaveAmplitude() const;
    const Vector4& getTargetWind() const { return m_targetWind; }
    float getBlendDuration() const { return m_blendDuration; }
    const Vector4& getSurfaceColorScale() const { return m_surfaceColorScale; }
    float getShaderScalar() const { return m_shaderScalar; }
    float getReferenceHeight() const { return m_referenceHeight; }
    float getShaderFloat() const { return m_shaderFloat; }
    CDX11TexContext* getSurfaceTexture() const { return m_surfaceTexture; }
    int32_t getSurfaceTextureIndex() const { return m_surfaceTextureIndex; }
    float getWrapX1() const { return m_wrapX1; }
    float getWrapZ1() const { return m_wrapZ1; }
    float getOffsetX1() const { return m_offsetX1; }
    float getOffsetZ1() const { return m_offsetZ1; }
    const Vector4& getLayer1Velocity() const { return m_velocity1; }
    // Layer 2 wraps at the normal-map repeat lengths.
    float getWrapX2() const { return getNormalRepeatX(); }
    float getWrapZ2() const { return getNormalRepeatZ(); }
    float getOffsetX2() const { return m_offsetX2; }
    float getOffsetZ2() const { return m_offsetZ2; }
    const Vector4& getLayer2Velocity() const { return m_velocity2; }
    bool getScrollingTexture() const { return m_scrollingTexture; }
    bool getLayer1FollowsWind() const { return m_layer1FollowsWind; }
    // The caustics texture the caustics accessory hands its shaders.
    CDX11Texture* getCausticsTarget() const { return m_causticsTarget; }
    // The displacement bounds copied at the last update.
    const ChoppyWaterBounds& getWaveBounds() const { return m_waveBounds; }
    CDX11IndexStream* getIndexBuffer() const { return m_indexBuffer.buffer; }
    // The static texture coordinates (two halves per grid vertex), null while disabled.
    CDX11VertexStream* getTextureCoordinateBuffer() const { return m_uvBuffer.buffer; }
    CDX11VertexDeclaration* getDrawDeclaration() const { return m_drawDeclaration; }

    // ---- sizes and small rules ----
    // 5·max(5, ⌈levelDistance / min tile size⌉)²; 0 when the sizes give no finite count.
    static uint32_t segmentCapacityFor(float levelDistance, float tileSizeX, float tileSizeZ);
    // The one-river object block: the object, its ring arrays, the segment table and the level
    // thresholds; layoutBytes adds, for several rivers, their parameter records and point counts.
    static uint64_t objectBytes(uint32_t ringSize, uint32_t segmentCapacity, uint32_t levelCount);
    static uint64_t layoutBytes(uint32_t ringSize, uint32_t segmentCapacity, uint32_t levelCount, uint32_t riverCount);
    // The spline storage: 104·n + 32 bytes for one river, 96·n + 32 for several.
    static uint64_t splineStorageBytes(uint32_t pointCount, bool severalRivers);
    // Truncating float-to-half conversion of the texture coordinates.
    static uint16_t toHalf(float value);

    void destroySelf() override;

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    friend struct S_RIVER_LAYOUT;
    CRiver() = default;
    ~CRiver() override;

    static CRiver* create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t gridU, uint32_t gridV,
                          float tileSizeX, float tileSizeZ, float wavePeriod, uint32_t levelCount, float levelDistance,
                          uint32_t ringSize, const S_PD_OCEAN_INIT_PARAMS& initParams, const S_FLOAT_VECTOR4* points,
                          uint32_t pointCount, const uint32_t* pointCounts, uint32_t riverCount,
                          IMemoryAllocator* tempAllocator, ICreateRiverCallback* callback);
    bool initialise(uint32_t gridU, uint32_t gridV, float tileSizeX, float tileSizeZ, float wavePeriod,
                    uint32_t levelCount, float levelDistance, uint32_t ringSize, uint32_t segmentCapacity,
                    const S_PD_OCEAN_INIT_PARAMS& initParams, IMemoryAllocator* tempAllocator,
                    ICreateRiverCallback* callback);
    bool buildSpline(const S_FLOAT_VECTOR4* points, uint32_t pointCount, bool several);
    void layOutSpline(uint32_t pointCount);
    void computeRiverSpline(uint32_t first, uint32_t count);
    void computeBoxes(uint32_t first, uint32_t count);
    bool createIndexData(const S_PD_OCEAN_INIT_PARAMS& initParams, IMemoryAllocator* tempAllocator,
                         ICreateRiverCallback* callback);
    bool createCausticsResources();
    void releaseGpuObjects();
    S_RIVER_PARAMETERS sharedParameters() const;
    void blendParameters(float frameTime);
    void scrollLayers(float frameTime);
    void writeGrid();
    void drawCaustics(CShader* shader);
    void drawSegments(CShader* shader, const CCamera& camera);
    void applyRiverParameters(uint32_t river);
    // The wave sample under a point mapped onto the river (segments of [first, first + count) when
    // ranged): false, with point.y = 0, when it is not on the river.
    bool sampleWater(Vector4& point, Vector4* normal, bool displaced, bool ranged, uint32_t first, uint32_t count,
                     float* height) const;
    S_RIVER_PARAMETERS* parameters(uint32_t river);
    uint32_t segmentLevel(const S_FLOAT_VECTOR4& a, const S_FLOAT_VECTOR4& b, const Vector4& eye,
                          const Vector4& direction) const;

    IMemoryAllocator* m_allocator = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    uint32_t m_ringSize = 0;
    uint32_t m_gridBufferIndex = 0;
    uint32_t m_instanceBufferIndex = 0;
    CDX11VertexDeclaration* m_drawDeclaration = nullptr;
    CDX11VertexDeclaration* m_causticsDeclaration = nullptr;
    // Ring arrays of m_ringSize entries inside the object block.
    S_RIVER_VERTEX_BUFFER* m_gridBuffers = nullptr;
    uint64_t* m_fences = nullptr;
    // The context the fences were recorded on.
    CDX11SynergisticGraphicsContext* m_fenceContext = nullptr;
    S_RIVER_VERTEX_BUFFER* m_smallBuffers = nullptr;
    S_RIVER_VERTEX_BUFFER* m_instanceBuffers = nullptr;
    S_RIVER_INDEX_BUFFER m_indexBuffer;
    S_RIVER_INDEX_BUFFER m_quadIndexBuffer;
    uint32_t m_indexCount = 0;
    float m_wavePeriod = 0.0f;
    uint32_t m_gridU = 0;
    uint32_t m_gridV = 0;
    float m_tileSizeX = 0.0f;
    float m_tileSizeZ = 0.0f;
    float m_levelDistance = 0.0f;
    float m_maxLevelDistance = 0.0f;
    bool m_gpuGeneration = false;
    uint32_t m_levelCount = 0;
    uint32_t m_maxLevelDifference = 0;
    float* m_thresholds = nullptr;
    uint32_t m_segmentCapacity = 0;
    S_RIVER_SEGMENT_RANGE* m_segmentRanges = nullptr;
    CDX11ChoppyWaterTile* m_tile = nullptr;
    S_RIVER_VERTEX_BUFFER m_uvBuffer;
    CDX11Surface* m_causticsSurface = nullptr;
    CDX11Texture* m_causticsTarget = nullptr;
    CDX11HLVertexShader* m_causticsVertexShader = nullptr;
    uint32_t m_causticsSizeX = 0;
    uint32_t m_causticsSizeZ = 0;
    CDX11HLPixelShader* m_causticsPixelShader = nullptr;
    uint32_t m_causticsInvSize = 0;
    uint32_t m_causticsCompress = 0;
    CDX11HLGeometryShader* m_causticsGeometryShader = nullptr;
    // Spline storage (one block): K3, K2, K1, K0 (three floats per point), the points, the boxes.
    void* m_splineBlock = nullptr;
    float* m_k3 = nullptr;
    float* m_k2 = nullptr;
    float* m_k1 = nullptr;
    float* m_k0 = nullptr;
    S_FLOAT_VECTOR4* m_points = nullptr;
    S_RIVER_SEGMENT_BOX* m_boxes = nullptr;
    uint32_t m_pointCount = 0;
    uint32_t m_riverCount = 1;
    uint32_t m_pointCapacity = 0;
    bool m_multipleRivers = false;
    uint32_t* m_riverPointCounts = nullptr;
    S_RIVER_PARAMETERS* m_riverParameters = nullptr;
    ChoppyWaterBounds m_waveBounds{};
    // Blending targets and what is still to go.
    Vector4 m_targetWind{0.0f, 0.0f, 0.0f, 0.0f};
    float m_targetWindLength = 0.0f;
    float m_windLengthChange = 0.0f;
    float m_windAngleChange = 0.0f;
    float m_targetAmplitude = 0.0f;
    float m_amplitudeRate = 0.0f;
    // Spectrum values 1 to 4: the tile's choppy factor, gravity, small-wave suppression length and
    // directional dependence.
    float m_targetSpectrum[4] = {0.0f, kChoppyWaterDefaultGravity, 0.0f, kChoppyWaterDefaultDirectionalDependence};
    float m_spectrumRate[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_blendDuration = 1.0f;
    // Texture scroll layers (layer 2 wraps at the normal-map repeat lengths).
    float m_wrapX1 = 1.0f;
    float m_wrapZ1 = 1.0f;
    Vector4 m_velocity1{0.0f, 0.0f, 0.0f, 0.0f};
    float m_offsetX1 = 0.0f;
    float m_offsetZ1 = 0.0f;
    Vector4 m_velocity2{0.0f, 0.0f, 0.0f, 0.0f};
    float m_offsetX2 = 0.0f;
    float m_offsetZ2 = 0.0f;
    bool m_layer1FollowsWind = false;
    bool m_windYaw = false;
    Vector4 m_yawReference{0.0f, 0.0f, 1.0f, 0.0f};
    bool m_scrollingTexture = false;
    Vector4 m_surfaceColorScale{1.0f, 1.0f, 1.0f, 1.0f};
    float m_shaderScalar = 1.0f;
    CDX11TexContext* m_surfaceTexture = nullptr;
    int32_t m_surfaceTextureIndex = -1;
    float m_referenceHeight = 0.0f;
    float m_shaderFloat = 0.0f;
};

} // namespace vxgl
