// The river surface on a graphics device: creation rules and the failures that leave nothing
// behind, the spline and its segment boxes, the recorded draws with their culling, levels and
// stitched index ranges, the CPU wave path end to end on a one-worker tile, parameter blending,
// scrolling, the water-height queries and the texture-coordinate stream.
#include "DisplayListText.h"
#include "vxgl/VxglProbe.h"
#include "ChoppyWaterTestSupport.h"
#include "dx11/Dx11TestSupport.h"
#include "shader/ShaderTestSupport.h"

#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/shader/StageProgramBinding.h"
#include "vxgl/water/RiverCausticsAccessory.h"
#include "vxgl/water/River.h"
#include "vxgl/water/RiverShaders.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using vxgl::CRiver;
using vxgl::S_FLOAT_VECTOR4;

// Each river's layer-2 wrap from the two arrays, one entry per river; nothing when either is null.
void setLayer2WrapAll(CRiver* river, const float* wrapX, const float* wrapZ) {
    for (uint32_t i = 0; wrapX != nullptr && wrapZ != nullptr && i < river->getRiverCount(); ++i)
        river->setLayer2Wrap(i, wrapX[i], wrapZ[i]);
}

// A water shader that draws one or more passes and notes what the river hands it.
class NotingWaterShader final : public vxgl::CShader, public vxgl::IWaterShader {
public:
    bool begin() override { return true; }
    uint32_t getPassCount() override { return passes; }
    bool setPass(int32_t) override { return true; }
    void clearPass() override {}
    void apply() override { ++applies; }
    void end() override {}
    void destroySelf() override {}
    bool setupWater(vxgl::COcean& water, const vxgl::CCamera&) override {
        colours.push_back(water.getColorV());
        return true;
    }

    uint32_t passes = 1;
    int applies = 0;
    std::vector<Vector4> colours;
};

struct RiverSpec {
    uint32_t u = 16;
    uint32_t v = 16;
    float tileX = 100.0f;
    float tileZ = 100.0f;
    float period = 10.0f;
    uint32_t levels = 3;
    float distance = 3000.0f;
    uint32_t ring = 3;
    bool temp = false;
    bool gpu = false;
};

// Points along +z every `step` units at height y, all `width` wide.
std::vector<S_FLOAT_VECTOR4> straight(uint32_t count, float step, float y = 0.0f, float width = 200.0f,
                                      float x = 0.0f) {
    std::vector<S_FLOAT_VECTOR4> points;
    for (uint32_t k = 0; k < count; ++k)
        points.emplace_back(x, y, float(k) * step, width);
    return points;
}

class RiverTest : public watertest::WaterTest {
protected:
    void SetUp() override {
        WaterTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceHeap);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_gpu = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
        m_shader = std::make_unique<NotingWaterShader>();
        ASSERT_TRUE(
            m_shader->setup(m_device, &m_shaderHeap, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
        m_camera.setLookAt(Vector4(0.0f, 50.0f, -10.0f, 1.0f), Vector3(0.0f, 50.0f, 100.0f), Vector3(0.0f, 1.0f, 0.0f),
                           0.0f, 1.2f, 1.0f, 20000.0f, 1.0f, 0.0f);
    }
    void TearDown() override {
        for (CRiver* river : m_rivers)
            river->release();
        m_rivers.clear();
        EXPECT_EQ(m_heap.liveBlocks(), 0u) << "the river gives back every block";
        m_shader.reset();
        m_gpu.reset();
        m_device->processReleaseQueue();
        m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        platform::gpu::resetDisplayControls();
        WaterTest::TearDown();
    }

    static vxgl::S_PD_OCEAN_INIT_PARAMS initParams(bool gpu = false) {
        vxgl::S_PD_OCEAN_INIT_PARAMS params;
        params.useGpu = gpu;
        params.workerCount = 1;
        params.fixedSeed = true;
        params.seed = 7;
        return params;
    }
    CRiver* make(const std::vector<S_FLOAT_VECTOR4>& points, const RiverSpec& spec = {},
                 vxgl::ICreateRiverCallback* callback = nullptr) {
        CRiver* river = CRiver::CreateRiver(m_device, &m_heap, spec.u, spec.v, spec.tileX, spec.tileZ, spec.period,
                                            spec.levels, spec.distance, spec.ring, initParams(spec.gpu),
                                            points.data(), uint32_t(points.size()), spec.temp ? &m_temp : nullptr,
                                            callback);
        if (river != nullptr)
            m_rivers.push_back(river);
        return river;
    }
    CRiver* makeSeveral(const std::vector<S_FLOAT_VECTOR4>& points, const std::vector<uint32_t>& counts,
                        const RiverSpec& spec = {}) {
        CRiver* river = CRiver::CreateRiver(m_device, &m_heap, spec.u, spec.v, spec.tileZ, spec.tileX, spec.period,
                                            spec.levels, spec.distance, spec.ring, initParams(), points.data(),
                                            uint32_t(points.size()), counts.data(), uint32_t(counts.size()),
                                            spec.temp ? &m_temp : nullptr, nullptr);
        if (river != nullptr)
            m_rivers.push_back(river);
        return river;
    }
    // Records a draw and answers its words.
    // Records a draw inside a frame and answers its words; the frame is then run, so the buffers
    // it names may go.
    std::vector<uint32_t> recordDraw(CRiver* river) { return recordDraw(river, m_shader.get()); }
    std::vector<uint32_t> recordDraw(CRiver* river, vxgl::CShader* shader) {
        EXPECT_TRUE(m_device->beginFrame());
        const uint32_t* from = m_device->getCursor();
        river->Draw(shader, m_camera);
        std::vector<uint32_t> words(from, static_cast<const uint32_t*>(m_device->getCursor()));
        m_device->endFrame();
        m_device->finishFrame();
        return words;
    }
    static size_t countOf(const std::vector<std::string>& names, const std::string& name) {
        return size_t(std::count(names.begin(), names.end(), name));
    }
    // An indexed draw of a recorded list with the segment-record stream (slot 1) bound at it.
    struct SegmentDraw {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        uint32_t instances = 0;
        uint32_t recordOffset = 0;
        uint32_t stride = 0;
        bool perInstance = false;
    };
    static std::vector<SegmentDraw> segmentDraws(const std::vector<uint32_t>& words) {
        std::vector<SegmentDraw> draws;
        SegmentDraw bound;
        const uint32_t* at = words.data();
        const uint32_t* end = at + words.size();
        while (at < end) {
            const uint64_t size = vxgl::getDisplayListCommandSize(at, end);
            if (size == 0) {
                ADD_FAILURE() << "unreadable command " << (*at & 0xFFFFu);
                break;
            }
            const uint32_t command = *at & 0xFFFFu;
            if (command == vxgl::DLCMD_VERTEX_STREAM && size >= 4 && (at[0] >> 16 & 31) == 1) {
                bound.recordOffset = at[1];
                bound.stride = at[0] >> 24;
                bound.perInstance = (at[0] >> 21 & 1) != 0;
            } else if ((command == vxgl::DLCMD_DRAW_INDEXED && size >= 3) ||
                       (command == vxgl::DLCMD_DRAW_INDEXED_INSTANCED && size >= 4)) {
                SegmentDraw draw = bound;
                draw.firstIndex = at[1];
                draw.indexCount = at[2];
                draw.instances = command == vxgl::DLCMD_DRAW_INDEXED ? 1 : at[3];
                draws.push_back(draw);
            }
            at += size;
        }
        return draws;
    }
    // The segments drawn: one for each instance of each indexed draw.
    static uint32_t segmentsDrawn(const std::vector<uint32_t>& words) {
        uint32_t total = 0;
        for (const SegmentDraw& draw : segmentDraws(words))
            total += draw.instances;
        return total;
    }
    template <typename T>
    std::vector<T> readBuffer(vxgl::CDX11VertexStream* stream, size_t count) {
        std::vector<T> out(count);
        void* mapped = nullptr;
        stream->lock(&mapped, vxgl::GPU_LOCK_READ);
        if (mapped == nullptr)
            return {};
        std::memcpy(out.data(), mapped, count * sizeof(T));
        stream->unlock();
        return out;
    }

    dx11test::CountingAllocator m_deviceHeap;
    dx11test::CountingAllocator m_heap;
    dx11test::CountingAllocator m_temp;
    dx11test::CountingAllocator m_shaderHeap;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_gpu;
    int64_t m_baseline = 0;
    std::unique_ptr<NotingWaterShader> m_shader;
    vxgl::CCamera m_camera;
    std::vector<CRiver*> m_rivers;
};

TEST_F(RiverTest, SegmentCapacityFollowsTheLevelDistanceOverTheSmallerTile) {
    struct Case {
        float distance, tileX, tileZ;
        uint32_t capacity;
    };
    const Case cases[] = {
        {100.0f, 10.0f, 20.0f, 500},    // ⌈100 / 10⌉ = 10
        {10.0f, 10.0f, 10.0f, 125},     // never below 5
        {1001.0f, 100.0f, 500.0f, 605}, // ⌈10.01⌉ = 11
        {0.0f, 10.0f, 10.0f, 0},        // refused: nothing to divide into levels
        {std::numeric_limits<float>::quiet_NaN(), 10.0f, 10.0f, 0},
        {std::numeric_limits<float>::infinity(), 10.0f, 10.0f, 0},
        {100.0f, 0.0f, 10.0f, 0},
        {100.0f, 10.0f, -10.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRiver::segmentCapacityFor(c.distance, c.tileX, c.tileZ), c.capacity)
            << c.distance << " " << c.tileX << " " << c.tileZ;
}

TEST_F(RiverTest, BothFormsTakeTheirTileSizesInTheirOwnOrder) {
    CRiver* one = make(straight(4, 300.0f), RiverSpec{.tileX = 200.0f, .tileZ = 100.0f});
    CRiver* several = makeSeveral(straight(4, 300.0f), {2, 2}, RiverSpec{.tileX = 200.0f, .tileZ = 100.0f});
    ASSERT_NE(one, nullptr);
    ASSERT_NE(several, nullptr);
    for (CRiver* river : {one, several}) {
        EXPECT_EQ(river->getTileSizeX(), 200.0f);
        EXPECT_EQ(river->getTileSizeZ(), 100.0f);
        EXPECT_EQ(river->getWaveTile()->GetSizeX(), 200.0f) << "the tile runs along the river";
    }
    EXPECT_FALSE(one->hasMultipleRivers());
    EXPECT_TRUE(several->hasMultipleRivers());
    EXPECT_EQ(one->getSegmentCapacity(), CRiver::segmentCapacityFor(3000.0f, 200.0f, 100.0f));
    EXPECT_EQ(several->getSegmentCapacity(), CRiver::segmentCapacityFor(3000.0f, 200.0f, 100.0f) + 4)
        << "several rivers add their points to the capacity";
    EXPECT_EQ(several->getRiverFirstPoint(1), 2u);
    EXPECT_EQ(one->getReferenceHeight(), 0.0f);
}

TEST_F(RiverTest, GridsPastTheSixteenBitLimitUseWideIndices) {
    // 131² vertices fit 16-bit indices, 259² do not.
    for (uint32_t size : {128u, 256u}) {
        CRiver* river = make(straight(3, 500.0f), RiverSpec{.u = size, .v = size, .levels = 1});
        ASSERT_NE(river, nullptr) << size;
        const bool wide = river->getGridVertexCount() > 65535;
        EXPECT_EQ(river->uses32BitIndices(), wide);
        EXPECT_EQ(river->getIndexBuffer()->getBytesPerIndex(), wide ? 4u : 2u) << size;
        EXPECT_EQ(river->getIndexBuffer()->getIndexCount(), river->getIndexCount());
    }
}

TEST_F(RiverTest, TheSplineIsContinuousToTheSecondDerivative) {
    const std::vector<std::vector<S_FLOAT_VECTOR4>> rivers = {
        {{0, 0, 0, 100}, {300, 20, 400, 120}, {-200, 60, 900, 90}, {100, 10, 1500, 150}, {0, 0, 2000, 100}},
        {{0, 0, 0, 50}, {1000, 0, 0, 50}, {1000, 0, 1000, 50}},
        {{5, 5, 5, 10}, {6, 500, 5, 10}, {7, 5, 5, 10}, {8, 500, 5, 10}, {9, 5, 5, 10}, {10, 500, 5, 10}},
    };
    for (const auto& points : rivers) {
        CRiver* river = make(points);
        ASSERT_NE(river, nullptr);
        const uint32_t n = uint32_t(points.size());
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(river->getK2(0)[a], 0.0f) << "no curvature at the first point";
            EXPECT_NEAR(river->getK2(n - 2)[a] + 4.0f * river->getK2(n - 1)[a], 0.0f, 1e-3f);
        }
        for (uint32_t k = 0; k + 1 < n; ++k) {
            const Vector4 start = river->getSplinePosition(k, 0.0f);
            const Vector4 end = river->getSplinePosition(k, 1.0f);
            for (int a = 0; a < 3; ++a) {
                EXPECT_FLOAT_EQ(start[a], (&points[k].x())[a]);
                EXPECT_NEAR(end[a], (&points[k + 1].x())[a], 1e-2f);
            }
            if (k + 2 >= n)
                continue;
            const Vector4 outgoing = river->getSplineTangent(k, 1.0f);
            const Vector4 incoming = river->getSplineTangent(k + 1, 0.0f);
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(outgoing[a], incoming[a], 1e-2f) << "slope at point " << k + 1;
                const float curvatureEnd = 6.0f * river->getK3(k)[a] + 2.0f * river->getK2(k)[a];
                EXPECT_NEAR(curvatureEnd, 2.0f * river->getK2(k + 1)[a], 1e-2f) << "curvature at point " << k + 1;
            }
        }
    }
}

TEST_F(RiverTest, ARiverOfTwoPointsIsStraightAndOfOnePointHasNothing) {
    CRiver* two = make({{0, 10, 0, 100}, {30, 40, 500, 100}});
    ASSERT_NE(two, nullptr);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(two->getK3(0)[a], 0.0f);
        EXPECT_EQ(two->getK2(0)[a], 0.0f);
    }
    EXPECT_EQ(two->getK1(0)[0], 30.0f);
    EXPECT_EQ(two->getK1(0)[2], 500.0f);

    CRiver* one = make({{0, 0, 100, 200}});
    ASSERT_NE(one, nullptr) << "a one-point river is made, it just has no segment";
    Vector4 point(0.0f, 9.0f, 100.0f, 1.0f);
    Vector4 normal;
    EXPECT_EQ(one->GetHeight(point), 0.0f);
    EXPECT_EQ(point[1], 0.0f);
    EXPECT_FALSE(one->GetHeightExact(point));
    EXPECT_FALSE(one->GetHeightAndNormalExact(point, normal));
    EXPECT_EQ(one->findSegment(point, false, 0, 0), 0xFFFFFFFFu);
    Vector4 direction;
    EXPECT_FALSE(one->getPointDirection(direction, 0));
    one->Update(0.016f);
    EXPECT_EQ(segmentDraws(recordDraw(one)).size(), 0u);
}

TEST_F(RiverTest, SegmentBoxesCoverTheWidthAndAreAtLeastAHundredTall) {
    struct Case {
        std::vector<S_FLOAT_VECTOR4> points;
        bool widened;
    };
    const Case cases[] = {
        {{{0, 10, 0, 100}, {0, 40, 1000, 300}}, true},
        {{{0, 0, 0, 100}, {0, 400, 1000, 100}}, false},
        {{{0, 7, 0, 100}, {0, 7, 1000, 100}}, true},
    };
    for (const Case& c : cases) {
        CRiver* river = make(c.points);
        ASSERT_NE(river, nullptr);
        const vxgl::S_RIVER_SEGMENT_BOX& box = river->getSegmentBoxes()[0];
        const float pad = std::max(c.points[0].w(), c.points[1].w()) * 1.1f * 0.5f;
        const float lowY = std::min(c.points[0].y(), c.points[1].y());
        const float highY = std::max(c.points[0].y(), c.points[1].y());
        EXPECT_FLOAT_EQ(box.min[0], -pad);
        EXPECT_FLOAT_EQ(box.max[0], pad);
        EXPECT_FLOAT_EQ(box.min[2], -pad);
        EXPECT_FLOAT_EQ(box.max[2], 1000.0f + pad);
        EXPECT_FLOAT_EQ(box.min[1], lowY - (c.widened ? 50.0f : 0.0f));
        EXPECT_FLOAT_EQ(box.max[1], highY + (c.widened ? 50.0f : 0.0f));
        EXPECT_EQ(box.max[3], 0.0f);
    }
}

TEST_F(RiverTest, FailedCreationsGiveEverythingBack) {
    const std::vector<S_FLOAT_VECTOR4> points = straight(4, 300.0f);
    const vxgl::S_PD_OCEAN_INIT_PARAMS params = initParams();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Refused inputs: tile sizes of 0 and a level distance that is not finite, no level, no ring,
    // no points, and counts that do not share out the points.
    EXPECT_EQ(CRiver::CreateRiver(m_device, &m_heap, 16, 16, 0.0f, 100.0f, 10.0f, 3, 3000.0f, 3, params,
                                  points.data(), 4),
              nullptr);
    EXPECT_EQ(CRiver::CreateRiver(m_device, &m_heap, 16, 16, 100.0f, 100.0f, 10.0f, 3, nan, 3, params,
                                  points.data(), 4),
              nullptr);
    EXPECT_EQ(CRiver::CreateRiver(m_device, &m_heap, 16, 16, 100.0f, 100.0f, 10.0f, 0, 3000.0f, 3, params,
                                  points.data(), 4),
              nullptr);
    EXPECT_EQ(CRiver::CreateRiver(m_device, &m_heap, 16, 16, 100.0f, 100.0f, 10.0f, 3, 3000.0f, 0, params,
                                  points.data(), 4),
              nullptr);
    EXPECT_EQ(CRiver::CreateRiver(m_device, &m_heap, 16, 16, 100.0f, 100.0f, 10.0f, 3, 3000.0f, 3, params,
                                  points.data(), 0),
              nullptr);
    const uint32_t counts[2] = {2, 3};
    EXPECT_EQ(CRiver::CreateRiver(m_device, &m_heap, 16, 16, 100.0f, 100.0f, 10.0f, 3, 3000.0f, 3, params,
                                  points.data(), 4, counts, 2),
              nullptr);
    EXPECT_EQ(CRiver::CreateRiver(m_device, &m_heap, 16, 16, 100.0f, 100.0f, 10.0f, 3, 3000.0f, 3, params,
                                  points.data(), 4, counts, 0),
              nullptr);
    EXPECT_EQ(m_heap.liveBlocks(), 0u);

    // Every allocation and every GPU buffer in turn refused: nothing stays behind.
    for (bool temp : {false, true}) {
        auto attempt = [&]() {
            CRiver* river = CRiver::CreateRiver(m_device, &m_heap, 16, 16, 100.0f, 100.0f, 10.0f, 3, 3000.0f, 3,
                                                params, points.data(), 4, temp ? &m_temp : nullptr, nullptr);
            m_heap.refuseAfter(0, 0);
            m_gpu->failAfter(platform::gpu::Call::CreateBuffer, 0, 0);
            m_device->processReleaseQueue();
            if (river != nullptr)
                river->release();
            m_device->processReleaseQueue();
            EXPECT_EQ(m_heap.liveBlocks(), 0u);
            EXPECT_EQ(m_temp.liveBlocks(), 0u) << "the temporary index block is freed";
            return river != nullptr;
        };
        int refusals = 0;
        for (int passes = 0; refusals < 64; ++passes) {
            m_heap.refuseAfter(passes);
            if (attempt())
                break;
            ++refusals;
        }
        EXPECT_GE(refusals, 3) << "object block, spline storage, tile";
        int bufferRefusals = 0;
        for (int passes = 0; bufferRefusals < 64; ++passes) {
            m_gpu->failAfter(platform::gpu::Call::CreateBuffer, passes);
            if (attempt())
                break;
            ++bufferRefusals;
        }
        EXPECT_GE(bufferRefusals, 11) << "three buffers per ring slot and the two index buffers";
        if (temp) {
            m_temp.refuseNext(1);
            EXPECT_FALSE(attempt()) << "no temporary index block";
            m_temp.refuseAfter(0, 0);
        }
    }
}

// The level layout of a river straight ahead of the camera: points every 1000 units, so with
// three levels over 3000 units and tiles of 100 the thresholds are 0, 1500 and 2500.
class RiverLevelTest : public RiverTest {
protected:
    void SetUp() override {
        RiverTest::SetUp();
        m_camera.setLookAt(Vector4(0.0f, 50.0f, -500.0f, 1.0f), Vector3(0.0f, 50.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                           0.0f, 1.2f, 1.0f, 20000.0f, 1.0f, 0.0f);
    }
    // Whether the river says it is in view, and whether its draw kept a segment.
    void expectInViewAsTheDrawCulls(CRiver* river, bool expected) {
        ASSERT_NE(river, nullptr);
        river->Update(0.016f);
        const bool inView = river->hasSegmentInView(m_camera);
        const uint32_t draws = segmentsDrawn(recordDraw(river));
        EXPECT_EQ(inView, expected);
        EXPECT_EQ(draws > 0, expected);
    }
    // The tile's range of (own, next, own).
    static vxgl::S_RIVER_SEGMENT_RANGE rangeOf(const CRiver* river, uint32_t own, uint32_t next) {
        const uint32_t T = river->getWaveTile()->GetLodCount();
        const uint32_t entry = (own * T + next) * T + own;
        const uint32_t* table = river->getWaveTile()->GetLodRangeTable();
        return {table[2 * entry], table[2 * entry + 1]};
    }
};

TEST_F(RiverLevelTest, TheScreenReachBoundsTheSurfaceAtItsWaterLevelAndHasNoBoundAtTheCamerasPlane) {
    CRiver* river = make(straight(5, 1000.0f, 0.0f, 200.0f));
    ASSERT_NE(river, nullptr);
    // Surface points (centre line and both banks, lifted by the water level) in clip x and y.
    auto onScreen = [&](float x, float y, float z) {
        Vector4 clip;
        Matrix4::transformVector4(&clip, m_camera.getViewProjection(), Vector4(x, y, z, 1.0f));
        return std::array<float, 2>{clip[0] / clip[3], clip[1] / clip[3]};
    };
    for (float level : {0.0f, 300.0f, -300.0f}) {
        river->setWaterLevel(level);
        float bounds[4] = {};
        ASSERT_EQ(river->getScreenReach(m_camera, bounds), CRiver::ScreenReach::kPart) << level;
        for (float z : {1000.0f, 2000.0f, 4000.0f})
            for (float x : {-100.0f, 0.0f, 100.0f}) {
                const std::array<float, 2> p = onScreen(x, level, z);
                EXPECT_GE(p[0], bounds[0]) << level << " " << x << " " << z;
                EXPECT_GE(p[1], bounds[1]) << level << " " << x << " " << z;
                EXPECT_LE(p[0], bounds[2]) << level << " " << x << " " << z;
                EXPECT_LE(p[1], bounds[3]) << level << " " << x << " " << z;
            }
        // A river 200 wide seen from 500 before it stays well inside the screen's width.
        EXPECT_GT(bounds[0], -1.0f) << level;
        EXPECT_LT(bounds[2], 1.0f) << level;
    }
    river->setWaterLevel(0.0f);
    // Turned away, no segment is in view; standing on the river, a box reaches the camera's plane.
    m_camera.setLookAt(Vector4(0.0f, 50.0f, -500.0f, 1.0f), Vector3(0.0f, 50.0f, -1000.0f), Vector3(0.0f, 1.0f, 0.0f),
                       0.0f, 1.2f, 1.0f, 20000.0f, 1.0f, 0.0f);
    float bounds[4] = {};
    EXPECT_EQ(river->getScreenReach(m_camera, bounds), CRiver::ScreenReach::kNothing);
    m_camera.setLookAt(Vector4(0.0f, 20.0f, 1500.0f, 1.0f), Vector3(0.0f, 20.0f, 2500.0f), Vector3(0.0f, 1.0f, 0.0f),
                       0.0f, 1.2f, 1.0f, 20000.0f, 1.0f, 0.0f);
    EXPECT_EQ(river->getScreenReach(m_camera, bounds), CRiver::ScreenReach::kWhole);
}

TEST_F(RiverLevelTest, ThresholdsAreStrictAndOneLevelMeansLevelZero) {
    CRiver* river = make(straight(5, 1000.0f, 0.0f, 200.0f));
    ASSERT_NE(river, nullptr);
    const float* thresholds = river->getLevelThresholds();
    EXPECT_EQ(thresholds[0], 0.0f);
    EXPECT_EQ(thresholds[1], 1500.0f);
    EXPECT_EQ(thresholds[2], 2500.0f);
    EXPECT_EQ(river->getMaxLevelDifference(), 2u);
    struct Case {
        float depth;
        uint32_t level;
    };
    for (const Case& c : {Case{-5.0f, 0}, Case{1500.0f, 0}, Case{1500.5f, 1}, Case{2500.0f, 1}, Case{9000.0f, 2}})
        EXPECT_EQ(river->getLevel(c.depth), c.level) << c.depth;
    CRiver* flat = make(straight(5, 1000.0f), RiverSpec{.levels = 1});
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getLevelThresholds()[0], 0.0f);
    EXPECT_EQ(flat->getLevel(1e9f), 0u);
}

TEST_F(RiverLevelTest, EachVisibleSegmentDrawsItsRangeFromItsOwnRecord) {
    // Segment midpoints lie 1000, 2000, 3000 and 4000 ahead of the eye: levels 0, 1, 2 and 2, each
    // stitched to the level of the segment after it (the last to its own). The last two share
    // their range and are one draw of two instances.
    CRiver* river = make(straight(5, 1000.0f, 0.0f, 200.0f));
    ASSERT_NE(river, nullptr);
    river->Update(0.016f);
    const std::vector<uint32_t> words = recordDraw(river);
    const std::string text = testsupport::disassembleDisplayList(words.data(), words.data() + words.size());
    const vxgl::S_RIVER_SEGMENT_RANGE expected[4] = {rangeOf(river, 0, 1), rangeOf(river, 1, 2),
                                                     rangeOf(river, 2, 2), rangeOf(river, 2, 2)};
    for (uint32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(river->getSegmentRanges()[s].firstIndex, expected[s].firstIndex) << s;
        EXPECT_EQ(river->getSegmentRanges()[s].indexCount, expected[s].indexCount) << s;
        EXPECT_NE(expected[s].indexCount, 0u);
    }
    ASSERT_NE(expected[0].firstIndex, expected[1].firstIndex);
    ASSERT_NE(expected[1].firstIndex, expected[2].firstIndex);
    // Stream 1 steps once an instance from the first record of its draw, so instance i of a draw
    // whose first record is segment s reads segment s + i's record.
    const std::vector<SegmentDraw> draws = segmentDraws(words);
    ASSERT_EQ(draws.size(), 3u) << text;
    const uint32_t firstSegments[3] = {0, 1, 2};
    const uint32_t instances[3] = {1, 1, 2};
    for (size_t d = 0; d < draws.size(); ++d) {
        const uint32_t s = firstSegments[d];
        EXPECT_EQ(draws[d].firstIndex, expected[s].firstIndex) << d << "\n" << text;
        EXPECT_EQ(draws[d].indexCount, expected[s].indexCount) << d;
        EXPECT_EQ(draws[d].instances, instances[d]) << d;
        EXPECT_EQ(draws[d].recordOffset, s * CRiver::kSegmentRecordBytes) << d;
        EXPECT_EQ(draws[d].stride, CRiver::kSegmentRecordBytes) << d;
        EXPECT_TRUE(draws[d].perInstance) << d;
    }
    std::vector<float> records = readBuffer<float>(VxglProbe::riverInstanceBuffer(*river, 0), 4 * 22);
    ASSERT_EQ(records.size(), 4u * 22u);
    for (uint32_t s = 0; s < 4; ++s) {
        const float* r = &records[s * 22];
        EXPECT_EQ(r[2], float(s) * 1000.0f) << "the segment's start point";
        EXPECT_EQ(r[4], -9.8f);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(r[6 + a], river->getK3(s)[a]);
            EXPECT_EQ(r[9 + a], river->getK2(s)[a]);
            EXPECT_EQ(r[12 + a], river->getK1(s)[a]);
            EXPECT_EQ(r[15 + a], river->getK0(s)[a]);
        }
        EXPECT_EQ(r[18], 1.0f);
        EXPECT_EQ(r[19], 200.0f);
        EXPECT_EQ(r[20], 200.0f);
        EXPECT_EQ(r[21], float(s));
    }
    EXPECT_EQ(river->getInstanceBufferIndex(), 1u) << "each pass moves to the next instance buffer";
}

TEST_F(RiverLevelTest, SegmentsOutsideTheViewAreNotDrawn) {
    // The first two segments lie behind the camera.
    std::vector<S_FLOAT_VECTOR4> points = straight(5, 1000.0f);
    for (S_FLOAT_VECTOR4& p : points)
        p.z() -= 3000.0f;
    CRiver* river = make(points);
    ASSERT_NE(river, nullptr);
    river->Update(0.016f);
    const std::vector<SegmentDraw> draws = segmentDraws(recordDraw(river));
    ASSERT_EQ(draws.size(), 1u) << "segments 2 and 3 share their range";
    EXPECT_EQ(draws[0].instances, 2u);
    EXPECT_EQ(draws[0].recordOffset, 2 * CRiver::kSegmentRecordBytes) << "from the first segment in view";
    EXPECT_EQ(river->getSegmentRanges()[0].indexCount, 0u);
    EXPECT_EQ(river->getSegmentRanges()[1].indexCount, 0u);
}

// The five points (four segments of 1000) moved back along z by this much, towards and past the
// camera at z = -500.
std::vector<S_FLOAT_VECTOR4> straightMovedBack(float back) {
    std::vector<S_FLOAT_VECTOR4> points = straight(5, 1000.0f);
    for (S_FLOAT_VECTOR4& p : points)
        p.z() -= back;
    return points;
}

TEST_F(RiverLevelTest, ARiverWhoseLastSegmentReachesPastTheCameraIsInView) {
    expectInViewAsTheDrawCulls(make(straightMovedBack(4400.0f)), true);
}

TEST_F(RiverLevelTest, ARiverWhollyBehindTheCameraIsNotInView) {
    expectInViewAsTheDrawCulls(make(straightMovedBack(6000.0f)), false);
}

TEST_F(RiverLevelTest, TheLastSegmentOfAnInnerRiverStitchesTowardsTheNextRiver) {
    // River 0 ends at z = 2000, river 1 starts at 6000. The 4000-long gap is the longest step, so
    // the thresholds are 0, 3000 and 4000: river 0's last segment (depth 2000) is level 0 and
    // stitches to the gap's midpoint (depth 4500), level 2.
    std::vector<S_FLOAT_VECTOR4> points = straight(3, 1000.0f);
    for (const S_FLOAT_VECTOR4& p : straight(2, 1000.0f))
        points.emplace_back(p.x(), p.y(), p.z() + 6000.0f, p.w());
    CRiver* river = makeSeveral(points, {3, 2});
    ASSERT_NE(river, nullptr);
    river->Update(0.016f);
    recordDraw(river);
    EXPECT_EQ(river->getLevelThresholds()[1], 3000.0f);
    const vxgl::S_RIVER_SEGMENT_RANGE inner = rangeOf(river, 0, 2);
    ASSERT_NE(inner.indexCount, 0u);
    EXPECT_EQ(river->getSegmentRanges()[1].firstIndex, inner.firstIndex);
    EXPECT_EQ(river->getSegmentRanges()[1].indexCount, inner.indexCount);
    EXPECT_EQ(river->getSegmentRanges()[2].indexCount, 0u) << "the gap between rivers is no segment";
    const vxgl::S_RIVER_SEGMENT_RANGE last = rangeOf(river, 2, 2);
    EXPECT_EQ(river->getSegmentRanges()[3].firstIndex, last.firstIndex) << "the last segment stitches to itself";
}

TEST_F(RiverTest, SeveralRiversDrawEachWithItsOwnRecord) {
    std::vector<S_FLOAT_VECTOR4> points = straight(2, 500.0f, 0.0f, 200.0f, -300.0f);
    for (const S_FLOAT_VECTOR4& p : straight(2, 500.0f, 0.0f, 200.0f, 300.0f))
        points.push_back(p);
    CRiver* river = makeSeveral(points, {2, 2});
    ASSERT_NE(river, nullptr);
    river->setColorV(0, Vector4(1.0f, 0.0f, 0.0f, 1.0f));
    river->setColorV(1, Vector4(0.0f, 1.0f, 0.0f, 1.0f));
    m_shader->passes = 2;
    river->Update(0.016f);
    const std::vector<SegmentDraw> draws = segmentDraws(recordDraw(river));
    // The rivers' segments share their range but not their values: each river draws its own.
    ASSERT_EQ(draws.size(), 4u);
    for (size_t d = 0; d < draws.size(); ++d) {
        EXPECT_EQ(draws[d].instances, 1u) << d;
        EXPECT_EQ(draws[d].recordOffset, (d % 2 == 0 ? 0 : 2) * CRiver::kSegmentRecordBytes) << d;
        EXPECT_EQ(draws[d].firstIndex, draws[0].firstIndex) << d;
    }
    ASSERT_EQ(m_shader->colours.size(), 4u) << "two passes of two rivers";
    EXPECT_TRUE(m_shader->colours[0] == Vector4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(m_shader->colours[1] == Vector4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(river->getInstanceBufferIndex(), 2u);
}

// The handle of the pixel program in force at each indexed draw of a recorded list.
std::vector<uint64_t> pixelProgramsAtDraws(const std::vector<uint32_t>& words) {
    std::vector<uint64_t> handles;
    uint64_t bound = 0;
    const uint32_t* at = words.data();
    const uint32_t* end = at + words.size();
    while (at < end) {
        const uint64_t size = vxgl::getDisplayListCommandSize(at, end);
        if (size == 0) {
            ADD_FAILURE() << "unreadable command " << (*at & 0xFFFFu);
            break;
        }
        const uint32_t command = *at & 0xFFFFu;
        if (command == vxgl::DLCMD_PIXEL_SHADER && size >= 3)
            bound = uint64_t(at[1]) | uint64_t(at[2]) << 32;
        else if (command == vxgl::DLCMD_DRAW_INDEXED || command == vxgl::DLCMD_DRAW_INDEXED_INSTANCED)
            handles.push_back(bound);
        at += size;
    }
    return handles;
}

// A river shader over a file of two parameter sets, each drawn by its own pixel program; the
// file's wave block names set 1 as the surface without the reflection when unreflected is set.
// The river has no reflection copy, so the shader's reflection row stays zero.
TEST_F(RiverTest, TheSurfaceDrawsTheProgramItsFileNamesForNoReflection) {
    dx11test::CountingAllocator heap;
    vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::create(m_device, &heap);
    ASSERT_NE(manager, nullptr);
    vxgl::S_CAMERA view{};
    vxgl::S_SHADER_STATE_TABLE table{};
    table.camera = &view;
    manager->setStateTable(&table);
    CRiver* river = make(straight(3, 300.0f));
    ASSERT_NE(river, nullptr);
    river->Update(0.016f);
    for (const bool unreflected : {true, false}) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.programs[1].push_back(shaderfile::programContainer(1, {"vRlParam"}));
        desc.parameterSetSize = 4;
        desc.parameterSets = {shaderfile::wordRecord({0}), shaderfile::wordRecord({1})};
        desc.techniques = {{0, 0, -1, -1, -1, -1, 0}, {0, 1, -1, -1, -1, -1, 0}};
        if (unreflected)
            desc.accessories.push_back({"OcWave", 0, {{int32_t(vxgl::hashShaderName("Unreflected")), 1}}});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &heap);
        ASSERT_NE(file, nullptr);
        auto* shader = static_cast<vxgl::CDX11RiverShader*>(
            vxgl::createShader<vxgl::CDX11RiverShader>(m_device, file, 0, nullptr, &heap, true, manager));
        ASSERT_NE(shader, nullptr);
        const std::vector<uint32_t> words = recordDraw(river, shader);
        const std::vector<uint64_t> drawn = pixelProgramsAtDraws(words);
        EXPECT_EQ(segmentsDrawn(words), 2u);
        const vxgl::CStageProgramBinding* full = shader->getBinding(1, 0);
        const vxgl::CStageProgramBinding* plain = shader->getBinding(1, 1);
        ASSERT_TRUE(full != nullptr && plain != nullptr) << unreflected;
        const uint64_t wanted = uint64_t(reinterpret_cast<uintptr_t>(unreflected ? plain->program : full->program));
        EXPECT_EQ(drawn, std::vector<uint64_t>(drawn.size(), wanted))
            << "both segments draw with this program: " << unreflected;
        EXPECT_FALSE(drawn.empty());
        shader->release();
        m_device->processReleaseQueue();
    }
    manager->setStateTable(nullptr);
    manager->release();
    m_device->processReleaseQueue();
}

TEST_F(RiverTest, PerRiverSettersWriteTheirRiversRecordOrTheSharedFields) {
    CRiver* several = makeSeveral(straight(4, 300.0f), {2, 2});
    CRiver* one = make(straight(2, 300.0f));
    ASSERT_NE(several, nullptr);
    ASSERT_NE(one, nullptr);
    const float transparency[2] = {0.25f, 0.75f};
    const float wrapX[2] = {3.0f, 4.0f};
    const float wrapZ[2] = {5.0f, 6.0f};
    several->setTransparencyAll(transparency);
    setLayer2WrapAll(several, wrapX, wrapZ);
    several->setLayer1Velocity(1, Vector4(2.0f, 9.0f, 3.0f, 0.0f));
    several->setTransparency(7, 0.5f);
    for (uint32_t river = 0; river < 2; ++river) {
        const vxgl::S_RIVER_PARAMETERS* p = several->getRiverParameters(river);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->transparency, transparency[river]);
        EXPECT_EQ(p->wrapX2, wrapX[river]);
        EXPECT_EQ(p->wrapZ2, wrapZ[river]);
    }
    EXPECT_TRUE(several->getRiverParameters(1)->velocity1 == Vector4(2.0f, 0.0f, 3.0f, 0.0f)) << "y stored as 0";
    EXPECT_EQ(several->getRiverParameters(2), nullptr);
    EXPECT_NE(several->getTransparency(), 0.5f) << "a river past the count changes nothing";
    one->setTransparency(0, 0.5f);
    one->setLayer2Wrap(0, 8.0f);
    EXPECT_EQ(one->getTransparency(), 0.5f) << "one river keeps its values in the shared fields";
    EXPECT_EQ(one->getWrapX2(), 8.0f);
    EXPECT_EQ(one->getRiverParameters(0), nullptr);
}

TEST_F(RiverTest, TheCausticsPassRunsOnlyWhileACausticsAccessoryExists) {
    CRiver* river = make(straight(3, 500.0f));
    ASSERT_NE(river, nullptr);
    river->Update(0.016f);
    for (bool withAccessory : {false, true}) {
        std::unique_ptr<vxgl::CRiverCausticsAccessory> accessory;
        if (withAccessory)
            accessory = std::make_unique<vxgl::CRiverCausticsAccessory>();
        const std::vector<std::string> names = shadertest::commandNames(recordDraw(river));
        EXPECT_EQ(countOf(names, "PUSH_RENDER_TARGETS"), withAccessory ? 1u : 0u);
        EXPECT_EQ(countOf(names, "GEOMETRY_SHADER") >= 2, withAccessory) << "set and unset around the pass";
    }
}

TEST_F(RiverTest, TheCausticsPassLeavesDepthTestingOn) {
    CRiver* river = make(straight(3, 500.0f));
    ASSERT_NE(river, nullptr);
    river->Update(0.016f);
    struct Case {
        bool accessory;
        bool depthBefore;
        bool depthAfter;
    };
    // Without the pass the river leaves depth testing as it found it.
    const Case cases[] = {{true, false, true}, {true, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        std::unique_ptr<vxgl::CRiverCausticsAccessory> accessory;
        if (c.accessory)
            accessory = std::make_unique<vxgl::CRiverCausticsAccessory>();
        ASSERT_TRUE(m_device->beginFrame());
        vxgl::CDX11SynergisticGraphicsContext* context = m_shader->getContext();
        ASSERT_NE(context, nullptr);
        context->setDepthTestEnable(c.depthBefore);
        river->Draw(m_shader.get(), m_camera);
        EXPECT_EQ(context->getRecordCache().depthTest, c.depthAfter)
            << "accessory " << c.accessory << ", depth before " << c.depthBefore;
        m_device->endFrame();
        m_device->finishFrame();
    }
}

TEST_F(RiverTest, UpdateCopiesTheTilesFinishedGridWithGridCoordinates) {
    CRiver* river = make(straight(3, 500.0f), RiverSpec{.u = 8, .v = 4});
    ASSERT_NE(river, nullptr);
    river->setWaveParameters(Vector4(300.0f, 0.0f, 200.0f, 0.0f), 40.0f, 0.8f, 2.0f, 980.0f, true);
    vxgl::CDX11ChoppyWaterTile* tile = river->getWaveTile();
    for (int frame = 0; frame < 3; ++frame) {
        river->Update(0.25f);
        const uint32_t width = 8 + 3;
        const uint32_t count = river->getGridVertexCount();
        struct GridVertex {
            vxgl::ChoppyWaterVertex wave;
            float along, across;
        };
        static_assert(sizeof(GridVertex) == CRiver::kGridVertexBytes);
        // Read the slot the update wrote before the tile's next frame can change its grids.
        const std::vector<GridVertex> grid =
            readBuffer<GridVertex>(VxglProbe::riverGridBuffer(*river, river->getGridBufferIndex()), count);
        ASSERT_EQ(grid.size(), count);
        EXPECT_EQ(std::memcmp(&grid[width + 1].wave, &tile->GetGrid(tile->GetBufferIndex() ^ 1)[width + 1],
                              sizeof(vxgl::ChoppyWaterVertex)),
                  0);
        struct Corner {
            uint32_t index;
            float along, across;
        };
        for (const Corner& c : {Corner{0, 0.0f, -0.5f}, Corner{1, 0.0f, -0.5f}, Corner{width + 1, 0.0f, -0.5f},
                                Corner{width + 9, 1.0f, -0.5f}, Corner{count - 1, 1.0f, 0.5f},
                                Corner{width * 3 + 5, 0.5f, 0.0f}}) {
            EXPECT_EQ(grid[c.index].along, c.along) << c.index;
            EXPECT_EQ(grid[c.index].across, c.across) << c.index;
        }
    }
    EXPECT_EQ(river->getGridBufferIndex(), 0u) << "three updates go once round the ring";
    EXPECT_FLOAT_EQ(tile->GetTime(), std::fmod(0.75f, 10.0f));
    EXPECT_NE(river->GetLargestOffset(), 0.0f) << "the wave bounds are copied";
}

TEST_F(RiverTest, BlendedParametersMoveOverTheBlendDurationAndSnapAtTheTarget) {
    CRiver* river = make(straight(3, 500.0f));
    ASSERT_NE(river, nullptr);
    vxgl::CDX11ChoppyWaterTile* tile = river->getWaveTile();
    river->setWaveParameters(Vector4(0.0f, 0.0f, 10.0f, 0.0f), 20.0f, 0.0f, 0.0f, 980.0f, true);
    river->setBlendDuration(2.0f);
    river->setWaveParameters(Vector4(20.0f, 5.0f, 0.0f, 0.0f), 40.0f, 1.0f, 4.0f, 900.0f, false);
    EXPECT_EQ(river->getTargetWind()[1], 0.0f) << "the wind stays horizontal";
    river->Update(1.0f);
    EXPECT_NEAR(tile->GetWaveAmplitude(), 30.0f, 1e-4f);
    EXPECT_NEAR(tile->GetChoppyFactor(), 0.5f, 1e-6f);
    EXPECT_NEAR(tile->GetGravity(), 940.0f, 1e-3f);
    EXPECT_NEAR(tile->GetSmallWavesSupressLength(), 2.0f, 1e-6f);
    const Vector4 wind = tile->GetWind();
    EXPECT_NEAR(std::sqrt(wind[0] * wind[0] + wind[2] * wind[2]), 15.0f, 1e-3f) << "half the length change";
    EXPECT_NEAR(std::atan2(wind[0], wind[2]), 3.14159265f / 4.0f, 1e-4f) << "half the turn from +z to +x";
    river->Update(1.5f);
    EXPECT_EQ(tile->GetWaveAmplitude(), 40.0f);
    EXPECT_EQ(tile->GetGravity(), 900.0f);
    EXPECT_EQ(tile->GetSmallWavesSupressLength(), 4.0f);
    EXPECT_TRUE(tile->GetWind() == Vector4(20.0f, 0.0f, 0.0f, 0.0f)) << "snapped at the target";
}

TEST_F(RiverTest, TheWindTurnsTheNormalMapAndLeadsLayerOne) {
    struct Case {
        Vector4 wind;
        float degrees;
    };
    const Case cases[] = {{Vector4(1, 0, 0, 0), 90.0f},
                          {Vector4(-1, 0, 0, 0), -90.0f},
                          {Vector4(0, 0, -1, 0), -180.0f},
                          {Vector4(0, 0, 3, 0), 0.0f},
                          {Vector4(1, 0, 1, 0), 45.0f}};
    CRiver* river = make(straight(3, 500.0f));
    ASSERT_NE(river, nullptr);
    river->setWindYaw(true);
    river->setLayer1FollowsWind(true);
    river->setLayer1Velocity(Vector4(0.0f, 7.0f, 2.0f, 0.0f));
    EXPECT_EQ(river->getLayer1Velocity()[1], 0.0f);
    for (const Case& c : cases) {
        river->setWaveParameters(c.wind, 10.0f, 0.0f, 0.0f, 980.0f, true);
        river->Update(0.016f);
        EXPECT_NEAR(river->getNormalMapAngle(), c.degrees, 1e-3f) << c.wind[0] << " " << c.wind[2];
        const Vector4& v = river->getLayer1Velocity();
        const float length = std::sqrt(c.wind[0] * c.wind[0] + c.wind[2] * c.wind[2]);
        EXPECT_NEAR(v[0], 2.0f * c.wind[0] / length, 1e-5f) << "the speed is kept, the direction follows";
        EXPECT_NEAR(v[2], 2.0f * c.wind[2] / length, 1e-5f);
    }
}

TEST_F(RiverTest, LayersScrollAndWrapOnlyWithTheTextureCoordinateStream) {
    CRiver* river = make(straight(3, 500.0f));
    ASSERT_NE(river, nullptr);
    river->setLayer1Velocity(Vector4(3.0f, 0.0f, -2.0f, 0.0f));
    river->setLayer2Velocity(Vector4(1.0f, 0.0f, 1.0f, 0.0f));
    river->setLayer1Wrap(0, 5.0f, 5.0f);
    river->setNormalMap(nullptr, 4.0f, 4.0f, 1.0f);
    river->Update(1.0f);
    EXPECT_EQ(river->getOffsetX1(), 0.0f);
    ASSERT_TRUE(river->EnableVertexUV(true));
    river->Update(1.0f);
    river->Update(1.0f);
    EXPECT_FLOAT_EQ(river->getOffsetX1(), std::fmod(-6.0f, 5.0f));
    EXPECT_FLOAT_EQ(river->getOffsetZ1(), 4.0f);
    EXPECT_FLOAT_EQ(river->getOffsetX2(), -2.0f);
    river->Update(3.0f);
    EXPECT_FLOAT_EQ(river->getOffsetX2(), std::fmod(-5.0f, 4.0f)) << "layer 2 wraps at the normal-map repeat";
}

TEST_F(RiverTest, WaterHeightsOnAndOffAStraightRiver) {
    // A calm river (no wave amplitude) 10 high, 200 wide, from z = 0 to 1000; waterLevel 5.
    CRiver* river = make(straight(3, 500.0f, 10.0f, 200.0f), RiverSpec{.tileX = 500.0f, .tileZ = 200.0f});
    ASSERT_NE(river, nullptr);
    river->setWaterLevel(5.0f);
    river->Update(0.016f);
    struct Case {
        float x, z;
        bool onRiver;
    };
    const Case cases[] = {{0.0f, 250.0f, true},   {60.0f, 700.0f, true},    {-60.0f, 100.0f, true},
                          {400.0f, 500.0f, false}, {0.0f, -300.0f, false}, {0.0f, 1400.0f, false}};
    for (const Case& c : cases) {
        Vector4 point(c.x, 99.0f, c.z, 1.0f);
        const float height = river->GetHeight(point);
        EXPECT_NEAR(height, c.onRiver ? 15.0f : 0.0f, 1e-3f) << c.x << " " << c.z;
        EXPECT_EQ(point[1], height);
        Vector4 exact(c.x, 99.0f, c.z, 1.0f);
        EXPECT_EQ(river->GetHeightExact(exact), c.onRiver) << c.x << " " << c.z;
        Vector4 mapped;
        if (c.onRiver) {
            ASSERT_TRUE(river->mapToRiver(mapped, point, false, 0, 0));
            EXPECT_NEAR(mapped[2], -c.x / 100.0f, 0.05f) << "across runs from bank to bank";
        }
    }
}

TEST_F(RiverTest, TheAllQueriesPassOverARiverThatAnswersExactlyZero) {
    // Two rivers over the same ground: river 0 at height 0 (answers exactly 0), river 1 at 7.
    std::vector<S_FLOAT_VECTOR4> points = straight(3, 500.0f, 0.0f);
    for (const S_FLOAT_VECTOR4& p : straight(3, 500.0f, 7.0f))
        points.push_back(p);
    CRiver* river = makeSeveral(points, {3, 3}, RiverSpec{.tileX = 500.0f, .tileZ = 200.0f});
    ASSERT_NE(river, nullptr);
    river->Update(0.016f);
    Vector4 point(0.0f, 50.0f, 400.0f, 1.0f);
    EXPECT_EQ(river->getWaterHeightOf(point, 0), 0.0f);
    EXPECT_EQ(river->getWaterHeightAll(point), 1.0f);
    EXPECT_NEAR(point[1], 7.0f, 1e-3f) << "river 1 answered";
    EXPECT_TRUE(river->getDisplacedWaterHeightAll(point));
    EXPECT_NEAR(point[1], 0.0f, 1e-3f) << "the displaced form takes the first river that maps the point";
    Vector4 far(3000.0f, 50.0f, 400.0f, 1.0f);
    EXPECT_EQ(river->getWaterHeightAll(far), 0.0f);
    EXPECT_EQ(far[1], 0.0f);
    EXPECT_EQ(river->getWaterHeightOf(far, 9), 0.0f) << "no such river";
}

TEST_F(RiverTest, TextureCoordinatesAreHalvesOfTheClampedGridPosition) {
    struct Case {
        float value;
        uint16_t half;
    };
    const Case cases[] = {{1.0f, 0x3C00},     {0.5f, 0x3800},     {-2.0f, 0xC000},
                          {65520.0f, 0x7BFF}, {1e6f, 0x7C00},     {std::ldexp(1.0f, -14), 0x0400},
                          {-0.0f, 0x8000},    {std::ldexp(1.0f, -40), 0x0000}};
    for (const Case& c : cases)
        EXPECT_EQ(CRiver::toHalf(c.value), c.half) << c.value;

    CRiver* staged = make(straight(3, 500.0f), RiverSpec{.u = 4, .v = 8, .temp = true});
    CRiver* mapped = make(straight(3, 500.0f), RiverSpec{.u = 4, .v = 8});
    ASSERT_NE(staged, nullptr);
    ASSERT_NE(mapped, nullptr);
    vxgl::CDX11VertexDeclaration* plain = staged->getDrawDeclaration();
    plain->addRef(); // kept alive in the device's cache while no river holds it
    ASSERT_TRUE(staged->EnableVertexUV(true, &m_temp));
    ASSERT_TRUE(mapped->EnableVertexUV(true));
    vxgl::CDX11VertexStream* kept = staged->getTextureCoordinateBuffer();
    EXPECT_TRUE(staged->EnableVertexUV(true, &m_temp));
    EXPECT_EQ(staged->getTextureCoordinateBuffer(), kept) << "a second call keeps the buffer";
    EXPECT_NE(staged->getDrawDeclaration(), plain);
    EXPECT_EQ(m_temp.liveBlocks(), 0u);
    const uint32_t width = 4 + 3;
    struct Vertex {
        uint32_t row, column;
        uint16_t u, v;
    };
    // u = clamp((column − 1) / U), v = clamp((row − 1) / V).
    const Vertex vertices[] = {{0, 0, 0x0000, 0x0000}, {1, 3, 0x3800, 0x0000}, {5, 6, 0x3C00, 0x3800},
                               {10, 1, 0x0000, 0x3C00}, {9, 2, 0x3400, 0x3C00}};
    for (CRiver* r : {staged, mapped}) {
        const std::vector<uint16_t> uv =
            readBuffer<uint16_t>(r->getTextureCoordinateBuffer(), 2 * size_t(r->getGridVertexCount()));
        ASSERT_EQ(uv.size(), 2u * r->getGridVertexCount());
        for (const Vertex& x : vertices) {
            EXPECT_EQ(uv[2 * (x.row * width + x.column)], x.u) << x.row << " " << x.column;
            EXPECT_EQ(uv[2 * (x.row * width + x.column) + 1], x.v) << x.row << " " << x.column;
        }
    }
    ASSERT_TRUE(staged->EnableVertexUV(false));
    EXPECT_FALSE(staged->hasVertexUV());
    EXPECT_EQ(staged->getDrawDeclaration(), plain) << "the ten-element declaration from the device's cache";
    plain->release();
}

TEST_F(RiverTest, TheLevelDistanceStaysBetweenATinyValueAndItsCreationValue) {
    CRiver* river = make(straight(3, 500.0f), RiverSpec{.distance = 3000.0f});
    ASSERT_NE(river, nullptr);
    struct Case {
        float requested, kept;
    };
    for (const Case& c : {Case{5000.0f, 3000.0f}, Case{1200.0f, 1200.0f}, Case{0.0f, 0.00001f}, Case{-4.0f, 0.00001f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.00001f}}) {
        river->setLevelDistance(c.requested);
        EXPECT_EQ(river->getLevelDistance(), c.kept) << c.requested;
    }
}

TEST_F(RiverTest, BanksAndPointDirectionsFollowTheCentreLine) {
    CRiver* river = make({{0, 0, 0, 100}, {0, 0, 1000, 300}});
    ASSERT_NE(river, nullptr);
    struct Case {
        float t, side, x;
    };
    // Positive sides lie to the left of the flow (−x for a river running +z); the half width runs
    // from 50 to 150; t is clamped to the segment.
    for (const Case& c : {Case{0.5f, 1.0f, -100.0f}, Case{0.5f, -1.0f, 100.0f}, Case{0.0f, 1.0f, -50.0f},
                          Case{1.0f, -1.0f, 150.0f}, Case{2.0f, 1.0f, -150.0f}}) {
        Vector4 bank;
        EXPECT_EQ(river->getBankPosition(bank, 0, c.t, c.side), 0.0f);
        EXPECT_FLOAT_EQ(bank[0], c.x) << c.t << " " << c.side;
        EXPECT_FLOAT_EQ(bank[2], std::clamp(c.t, 0.0f, 1.0f) * 1000.0f);
    }
    Vector4 direction;
    for (uint32_t point : {0u, 1u}) {
        ASSERT_TRUE(river->getPointDirection(direction, point)) << point;
        EXPECT_TRUE(direction == Vector4(0.0f, 0.0f, 1.0f, 0.0f)) << "the last point takes the end tangent";
    }
    EXPECT_FALSE(river->getPointDirection(direction, 2));
    const Vector4 start = river->getSplineTangent(0, 0.0f);
    EXPECT_EQ(start[2], river->getK1(0)[2]);
}

TEST_F(RiverTest, APointNearTheEndOfAnInnerRiverMapsOntoThatRiver) {
    // The last point of river 0 and the first of river 1 are no segment, though they follow one
    // another in the point list: a point just before river 0's end belongs to river 0.
    std::vector<S_FLOAT_VECTOR4> points = straight(3, 500.0f, 10.0f);
    for (const S_FLOAT_VECTOR4& p : straight(3, 500.0f, 30.0f, 200.0f, 5000.0f))
        points.push_back(p);
    CRiver* river = makeSeveral(points, {3, 3}, RiverSpec{.tileX = 500.0f, .tileZ = 200.0f});
    ASSERT_NE(river, nullptr);
    river->Update(0.016f);
    Vector4 point(0.0f, 0.0f, 990.0f, 1.0f);
    EXPECT_EQ(river->findSegment(point, false, 0, 0), 1u);
    EXPECT_NEAR(river->GetHeight(point), 10.0f, 1e-3f);
    Vector4 other(5000.0f, 0.0f, 10.0f, 1.0f);
    EXPECT_NEAR(river->GetHeight(other), 30.0f, 1e-3f);
}

TEST_F(RiverTest, TheGpuWavePassStreamsTheGridOutBeforeTheSegments) {
    CRiver* river = make(straight(3, 500.0f), RiverSpec{.gpu = true});
    ASSERT_NE(river, nullptr);
    EXPECT_TRUE(river->isGpuGeneration());
    EXPECT_NE(river->getWaveTile()->GetGridBuffer(), nullptr) << "the tile made its GPU objects";
    river->Update(0.016f);
    const std::vector<uint32_t> words = recordDraw(river);
    const std::vector<std::string> names = shadertest::commandNames(words);
    const std::string text = testsupport::disassembleDisplayList(words.data(), words.data() + words.size());
    EXPECT_EQ(countOf(names, "DISPATCH"), 6u) << text;
    EXPECT_EQ(countOf(names, "STREAM_OUT_TARGET"), 2u) << "bound for the pass and unbound after it";
    char points[48];
    std::snprintf(points, sizeof points, "DRAW 0x0 0x%X\n", river->getGridVertexCount());
    EXPECT_NE(text.find(points), std::string::npos) << points << text;
    const auto first = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_LT(first("PARAM_DEFER_ON"), first("DISPATCH"));
    // The six UAVs of the passes are bound and cleared again before the geometry stage reads the
    // grid buffer, which is one of them.
    EXPECT_EQ(countOf(names, "COMPUTE_UAV"), 12u) << text;
    const auto last = [&](const std::string& name) {
        return std::find(names.rbegin(), names.rend(), name).base() - names.begin() - 1;
    };
    EXPECT_LT(last("COMPUTE_UAV"), first("GEOMETRY_SHADER")) << text;
    EXPECT_LT(first("STREAM_OUT_TARGET"), first("DRAW_INDEXED_INSTANCED")) << "the grid is written before it is drawn";
    EXPECT_EQ(segmentsDrawn(words), 2u);
}

} // namespace
