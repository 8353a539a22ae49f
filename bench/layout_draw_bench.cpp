// The layout draw path against plain peers, compare each pair as a ratio within one run:
// - recording 1,000 picture panes (copies in scratch memory) and filling the streams with their
//   quads, against a memcpy of the same vertex bytes;
// - replaying a 1,000-sprite master through the layout renderer, batched and one draw per sprite,
//   against a direct sequence of the same context calls; each iteration is one whole frame
//   (begin, the draws, end and present) in all three.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "screenlayout/DrawInfo.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/GpuBuffers.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

namespace {

constexpr uint32_t kDrawPanes = 1000;

class DrawBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up and one more unit added: 20 bytes at alignment 16 become 32 + 16 = 48. A
        // request for 0 bytes still gets a block of 16. An alignment of 0 would divide by zero.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
    // A fixed answer of 2^40 bytes, not a measurement; the system heap behind this class keeps no
    // such figure.
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 40; }
};

// A picture pane with one texture stage at unit coordinates.
class BenchPicturePane final : public vxgl::scl::CPaneBase {
public:
    // The base constructor receives the addresses of two members that are not constructed yet. It
    // may keep the pointers, but the matrices hold usable values only once the body has set them
    // to identity.
    BenchPicturePane()
        : CPaneBase(vxgl::scl::prvt::S_OBJECT_MEMORY_OWNER{}, "Tex_bench", KIND_PICTURE, &m_world, &m_local, true, 1,
                    nullptr) {
        m_world = Matrix4::identity();
        m_local = Matrix4::identity();
        setSize(32, 16);
        // The stage is built in storage inside the pane itself. Together with the matrix addresses
        // given to the base, this ties the object to its place in memory: a copied or moved pane
        // would still point into the old one.
        m_stage = vxgl::scl::constructTextureStage(&m_stageMemory, nullptr, nullptr);
    }
    ~BenchPicturePane() override { vxgl::scl::releaseTextureStage(m_stage); }
    uint32_t getTextureStageCount(uint32_t part) const override { return part == 0 ? 1 : 0; }
    vxgl::scl::S_TEXTURE_STAGE* getTextureStage(uint32_t stage, uint32_t part) const override {
        return stage == 0 && part == 0 ? m_stage : nullptr;
    }
    // Returns false and leaves u and v untouched for a stage other than 0 or a corner above 3. The
    // third parameter is unnamed and ignored, so every part gets the same coordinates.
    bool getTexCoord(uint32_t stage, uint32_t corner, uint32_t, float* u, float* v) const override {
        if (stage != 0 || corner > 3)
            return false;
        *u = m_stage->corners[corner].u;
        *v = m_stage->corners[corner].v;
        return true;
    }
    uint32_t getVertexColourCount() const override { return 4; }
    uint32_t getVertexColour(uint32_t) const override { return 0xFFFFFFFFu; }
    vxgl::scl::S_BLEND_INFO* getBlendInfo(uint32_t) override { return &m_blend; }

private:
    Matrix4 m_world;
    Matrix4 m_local;
    vxgl::scl::S_BLEND_INFO m_blend;
    vxgl::scl::S_TEXTURE_STAGE* m_stage = nullptr;
    alignas(16) vxgl::scl::S_TEXTURE_STAGE m_stageMemory;
};

// The scene may be left half built: open returns at the first failure, and the destructor then
// releases whatever pointers are set. The heap is the first member, so it is destroyed after all
// that was allocated from it.
struct DrawBenchScene {
    DrawBenchHeap heap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::scl::CLayoutDisplayList* list = nullptr;
    vxgl::scl::CLayoutShader* shader = nullptr;
    vxgl::scl::CLayoutRenderer* renderer = nullptr;
    std::vector<BenchPicturePane*> panes;
    std::vector<vxgl::scl::prvt::CPaneDrawInfo*> infos;
    std::vector<vxgl::scl::prvt::CPaneGraphicsResource*> resources;
    // Only the address of this integer matters here. It is given to the renderer at initialization
    // and again as the vertex declaration in the direct peer, so both name the same declaration.
    int token = 0;

    bool open(uint8_t instanced) {
        vxgl::scl::S_LAYOUT_RENDER_SETTINGS settings;
        settings.instancedVertex = instanced;
        // These settings are global, not part of the scene, and are put in place before the
        // device, shader and renderer are created.
        vxgl::scl::setLayoutRenderSettings(settings);
        // The replay loops present once per iteration; with pacing on, the waiting would be timed
        // along with the calls.
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        if (device == nullptr || !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0)))
            return false;
        platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
        list = vxgl::scl::CLayoutDisplayList::create(&heap);
        // This reference is the scene's own and is paid back by the release in the destructor.
        list->addRef();
        if (!list->initialize(device, 2, 1u << 20, 1u << 18, 2048, 1u << 20, 16, nullptr, nullptr, nullptr))
            return false;
        shader = vxgl::scl::CLayoutShader::create(&heap);
        if (!shader->initialize(device, nullptr, nullptr))
            return false;
        shader->addRef();
        renderer = vxgl::scl::CLayoutRenderer::create(&heap);
        renderer->addRef();
        if (!renderer->initialize(device, shader, nullptr, nullptr, &token, 1920, 1080, 0, 0))
            return false;
        // The three vectors run in step: infos[i] and resources[i] are both made from panes[i].
        // Recording and clean-up index them together, so an entry added to one must be added to
        // all.
        for (uint32_t i = 0; i < kDrawPanes; ++i) {
            panes.push_back(new BenchPicturePane());
            infos.push_back(new vxgl::scl::prvt::CPaneDrawInfo(panes.back()));
            resources.push_back(new vxgl::scl::prvt::CPaneGraphicsResource(panes.back()));
        }
        return true;
    }
    bool record() {
        // Recording is a fixed sequence: acquire a master, begin, add the panes, end, then release
        // it to the list. Only after that release do the benchmarks acquire a master for drawing.
        vxgl::scl::CLayoutDisplayListMaster* master = list->acquireForRecording();
        if (master == nullptr || !master->beginRecording())
            return false;
        for (uint32_t i = 0; i < kDrawPanes; ++i)
            master->addDrawInfo(resources[i], infos[i], true);
        master->endRecording();
        list->releaseRecording(true);
        return true;
    }
    ~DrawBenchScene() {
        // Counting by panes.size() makes this a no-op when open failed before creating panes. The
        // pane goes last of the three because the other two were constructed with a pointer to it.
        for (uint32_t i = 0; i < panes.size(); ++i) {
            delete resources[i];
            delete infos[i];
            delete panes[i];
        }
        // From here the objects go in reverse order of creation: renderer, shader, list, device.
        // The renderer was initialized with the shader and the device, so neither may go first.
        if (renderer != nullptr)
            renderer->release();
        if (shader != nullptr)
            shader->release();
        if (list != nullptr)
            list->release();
        if (device != nullptr)
            device->release();
        // Puts the global settings back to their defaults, so the value chosen by one benchmark
        // does not carry over into the next.
        vxgl::scl::setLayoutRenderSettings(vxgl::scl::S_LAYOUT_RENDER_SETTINGS{});
    }
};

void BM_LayoutRecordAndPrepare(benchmark::State& state) {
    DrawBenchScene scene;
    if (!scene.open(0)) {
        state.SkipWithError("no device");
        return;
    }
    // No frame is begun and nothing is drawn here: an iteration covers recording and stream
    // filling only, which is the part the memcpy peer stands against.
    for (auto _ : state) {
        scene.record();
        vxgl::scl::CLayoutDisplayListMaster* master = scene.list->acquireForDrawing(true);
        benchmark::DoNotOptimize(master->prepareStreams());
        scene.list->releaseDrawing();
    }
    // Counts panes, not iterations: 50 iterations report 50,000 items, so the rate reads as
    // sprites per second and lines up with the peers.
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawPanes);
}
BENCHMARK(BM_LayoutRecordAndPrepare);

void BM_LayoutRecordPeerMemcpy(benchmark::State& state) {
    // Six vertices of 40 bytes for each of 1,000 panes, 240,000 bytes. The 40 is the stride the
    // direct peer passes to setVertexStream, and the two must change together.
    const size_t bytes = size_t(kDrawPanes) * 6 * 40;
    std::vector<uint8_t> source(bytes, 1), target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        // The pointer is made visible and memory is then marked as touched. Without both, the
        // compiler could see that nobody reads the target and drop the copy.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawPanes);
}
BENCHMARK(BM_LayoutRecordPeerMemcpy);

void replayFrames(benchmark::State& state, uint8_t instanced) {
    DrawBenchScene scene;
    // The scene is recorded once, before the timing, and only if it opened. The loop then acquires
    // and replays that same recording in each frame.
    if (!scene.open(instanced) || !scene.record()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        scene.device->beginFrame();
        vxgl::scl::CLayoutDisplayListMaster* master = scene.list->acquireForDrawing(true);
        benchmark::DoNotOptimize(scene.renderer->render(master, nullptr));
        scene.list->releaseDrawing();
        scene.device->endFrame();
        scene.device->present();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawPanes);
}

// Both replay variants share one body, and the flag is their sole difference, so the gap between
// their times is the effect of batching.
void BM_LayoutReplayBatched(benchmark::State& state) { replayFrames(state, 1); }
BENCHMARK(BM_LayoutReplayBatched);

void BM_LayoutReplayOneDrawEach(benchmark::State& state) { replayFrames(state, 0); }
BENCHMARK(BM_LayoutReplayOneDrawEach);

// The calls the renderer makes per sprite, made directly on the context.
void BM_LayoutReplayPeerDirect(benchmark::State& state) {
    DrawBenchScene scene;
    if (!scene.open(0) || !scene.record()) {
        state.SkipWithError("no device");
        return;
    }
    vxgl::scl::CLayoutDisplayListMaster* master = scene.list->acquireForDrawing(true);
    // The streams are filled once, ahead of the loop. The master pointer stays in use after
    // releaseDrawing, which works because nothing is recorded afterwards that could take the
    // master over or refill it.
    master->prepareStreams();
    scene.list->releaseDrawing();
    vxgl::CDX11GraphicsDevice* context = scene.device;
    for (auto _ : state) {
        context->beginFrame();
        context->setBlendEnable(0, true);
        context->setBlendMode(0x554400u);
        context->setVertexStream(0, master->getVertexStream(), 40, 0);
        context->setIndexStream(master->getIndexStream());
        context->setVertexDeclaration(&scene.token);
        for (uint32_t i = 0; i < kDrawPanes; ++i) {
            // Setting the same states again for every sprite is deliberate. Moving them out of the
            // loop would make the peer cheaper than the call sequence it stands for.
            context->setDepthWriteEnable(true);
            context->setDepthTestEnable(true);
            context->setBlendEnable(0, true);
            context->setAlphaTestEnable(true);
            context->setBlendMode(0x554400u);
            context->setAlphaTestFunc(7, 0);
            // Sprite i owns six indices starting at 6 * i, two triangles: sprite 0 uses 0 to 5 and
            // sprite 999 uses 5,994 to 5,999.
            context->drawIndexedPrimitive(vxgl::PRIMITIVE_TRIANGLE_LIST, 6 * i, 6);
        }
        // Blending and the alpha test are left off at the end of a frame. The next iteration turns
        // blending on at its head and the alpha test on with its first sprite.
        context->setBlendEnable(0, false);
        context->setAlphaTestEnable(false);
        context->endFrame();
        context->present();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawPanes);
}
BENCHMARK(BM_LayoutReplayPeerDirect);

} // namespace

BENCHMARK_MAIN();
