// Layout frames and text against plain peers, compare each pair as a ratio within one run:
// - one frame of a 300-pane layout through the layout system (update, updatePanes, recording,
//   the renderer's stream filling and drawing) against a plain loop writing the same quads;
// - setting a 200-unit text on a text box and laying it out into glyph commands against a bare
//   sum of the same glyph advances.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FontsetTestSupport.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/TextBoxPane.h"
#include "screenlayout/TextConverter.h"
#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

namespace {

constexpr uint32_t kFramePanes = 300;
constexpr uint32_t kTextUnits = 200;

class FrameBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        // Zeroes the size asked for, not the padding behind it. A failed allocation is passed on
        // as null.
        if (block != nullptr)
            std::memset(block, 0, size);
        return block;
    }
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        void* grown = allocate(size, tag);
        if (grown != nullptr && pointer != nullptr) {
            std::memcpy(grown, pointer, size);
            std::free(pointer);
        }
        return grown;
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 40; }
};

// Owns everything a frame needs and can be left half built: open stops at the first failure, and
// the destructor checks each pointer. The message on stderr tells which step failed, as the
// benchmarks themselves report only "no device".
struct FrameBenchScene {
    FrameBenchHeap heap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::scl::CLayoutShader* shader = nullptr;
    vxgl::scl::CLayoutSystem* system = nullptr;
    vxgl::scl::CLayoutDisplayList* list = nullptr;
    vxgl::scl::CLayoutRenderer* renderer = nullptr;
    vxgl::scl::CLayout* layout = nullptr;
    vxgl::CFontset* fontset = nullptr;

    bool open() {
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        if (device == nullptr || !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0))) {
            std::fprintf(stderr, "device\n");
            return false;
        }
        platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
        shader = vxgl::scl::CLayoutShader::create(&heap);
        if (!shader->initialize(device, nullptr, nullptr)) {
            std::fprintf(stderr, "shader\n");
            return false;
        }
        vxgl::scl::S_LAYOUT_SYSTEM_CREATE_PARAM param;
        param.layoutMode = 1;
        param.instancedVertex = 1;
        param.instancingBoneCount = 64;
        param.renderFlags = 0x7;
        system = vxgl::scl::CLayoutSystem::create(device, shader, &heap, param);
        if (system == nullptr) {
            std::fprintf(stderr, "system\n");
            return false;
        }
        const std::vector<uint8_t> bytes = scltext::makeUniformFontset();
        fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
        system->setFontSystem(fontset, nullptr, nullptr);
        list = system->createDisplayList(2, 1 << 20, 1 << 18, 1024, 1 << 20, 16, nullptr, nullptr);
        renderer = system->createRenderer(1, nullptr);
        layout = vxgl::scl::CLayout::create(&heap, nullptr, system, 1u << 20, true);
        // The three objects are checked together, and the message prints 1 or 0 for each in the
        // order list, renderer, layout: "parts 1 0 1" means the renderer is missing.
        if (list == nullptr || renderer == nullptr || layout == nullptr) {
            std::fprintf(stderr, "parts %d %d %d\n", list != nullptr, renderer != nullptr, layout != nullptr);
            return false;
        }
        vxgl::scl::prvt::CMemoryAllocatorRes* containers = vxgl::scl::prvt::sclCreateHeapAllocatorRes(&heap, 1u << 20);
        // 302 panes: the root, the 300 pictures and one more for the text box that the text
        // benchmark adds later. A benchmark that creates further panes has to raise this number.
        layout->setupMemory(containers, 0, kFramePanes + 2, 0, 0);
        vxgl::scl::prvt::sclReleaseRes(containers);
        vxgl::scl::CPaneBase* root = layout->createPane("Root_b", vxgl::scl::CPaneBase::KIND_NULL, 0, 0, kFramePanes);
        for (uint32_t i = 0; i < kFramePanes; ++i) {
            vxgl::scl::CPaneBase* pane = layout->createPane("Tex_b", vxgl::scl::CPaneBase::KIND_PICTURE, 32, 16, 0);
            if (pane == nullptr) {
                std::fprintf(stderr, "pane %u\n", i);
                return false;
            }
            // Lays the panes out in 20 columns and 15 rows, 40 apart across and 20 apart down.
            // Pane 299 lands at (760, 280). At 32 by 16 the pictures do not overlap. The quad-loop
            // peer repeats this formula, so change both together.
            pane->setPosition(vxgl::scl::S_FLOAT_VECTOR4{float(i % 20) * 40.0f, float(i / 20) * 20.0f, 0.0f, 1.0f});
            vxgl::scl::CPaneBase::attachTo(root, pane, false);
        }
        return true;
    }
    ~FrameBenchScene() {
        // The masters are emptied while the layout still exists, so no recording outlives the
        // panes it was made from.
        if (list != nullptr)
            list->clearAllMasters();
        // Layout, list and renderer were made with the system and go before it. The shader and
        // device it was created from go after it, and the heap, as the first member, is destroyed
        // once this body has finished.
        if (layout != nullptr)
            layout->release();
        if (list != nullptr)
            list->release();
        if (renderer != nullptr)
            renderer->release();
        if (system != nullptr)
            system->release();
        if (fontset != nullptr)
            fontset->release();
        if (shader != nullptr)
            shader->release();
        if (device != nullptr)
            device->release();
    }
};

void BM_LayoutFrameOf300Panes(benchmark::State& state) {
    FrameBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        // Advances the layout by a fixed sixtieth of a second, whatever the real time taken, so
        // every iteration does the same step.
        scene.layout->update(1.0f / 60.0f);
        // Has to come before the recording below, which takes the panes as this call leaves them.
        scene.layout->updatePanes(nullptr);
        scene.device->beginFrame();
        vxgl::scl::CLayoutDisplayListMaster* master = scene.list->acquireForRecording();
        master->beginRecording();
        master->recordLayout(scene.layout);
        master->endRecording();
        scene.list->releaseRecording(true);
        // The recording was released just above, so this acquires the master filled in the same
        // iteration. Filling and drawing thus both fall into one frame's time.
        vxgl::scl::CLayoutDisplayListMaster* newest = scene.list->acquireForDrawing(true);
        benchmark::DoNotOptimize(scene.renderer->render(newest, nullptr));
        scene.list->releaseDrawing();
        scene.device->endFrame();
        scene.device->present();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFramePanes);
}
BENCHMARK(BM_LayoutFrameOf300Panes);

// The same quads (six 44-byte vertices: position, three coordinate pairs, colour, instance)
// written by a plain loop from the panes' positions.
void BM_LayoutFramePeerQuadLoop(benchmark::State& state) {
    // Three floats, six floats, a 32-bit colour and one float make 12 + 24 + 4 + 4 = 44 bytes. All
    // members are four bytes wide, so there is no padding.
    struct Vertex {
        float position[3];
        float uv[3][2];
        uint32_t colour;
        float instance;
    };
    // 1,800 vertices, 79,200 bytes, allocated once outside the timing. The loop overwrites them
    // from the start each time.
    std::vector<Vertex> vertices(size_t(kFramePanes) * 6);
    for (auto _ : state) {
        Vertex* out = vertices.data();
        for (uint32_t i = 0; i < kFramePanes; ++i) {
            const float x = float(i % 20) * 40.0f, y = float(i / 20) * 20.0f;
            // Two triangles over the unit square: the corners (1, 0) and (0, 1) appear twice
            // because they lie on the shared diagonal.
            const float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
            // The quad is centred on the pane's position, and y falls as the second coordinate
            // grows. Pane 21 sits at (40, 20), so its corners span x from 24 to 56 and y from 28
            // down to 12. The last member wraps at 64, the same number as instancingBoneCount in
            // the scene.
            for (const auto& c : corners) {
                *out++ = Vertex{{x - 16.0f + 32.0f * c[0], y + 8.0f - 16.0f * c[1], 0.0f},
                                {{c[0], c[1]}, {c[0], c[1]}, {c[0], c[1]}},
                                0xFFFFFFFFu,
                                float(i % 64)};
            }
        }
        // Nothing reads the vertices afterwards; this line and the next stop the compiler from
        // removing the writes.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFramePanes);
}
BENCHMARK(BM_LayoutFramePeerQuadLoop);

std::u16string benchText() {
    std::u16string text;
    // Runs through the alphabet without spaces and ends on "r", since 199 % 26 is 17. Both text
    // benchmarks use this string, so they handle the same glyphs.
    for (uint32_t i = 0; i < kTextUnits; ++i)
        text.push_back(char16_t(u'a' + i % 26));
    return text;
}

void BM_TextBoxSetTextAndGenerate(benchmark::State& state) {
    FrameBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError("no device");
        return;
    }
    // Takes the last of the 302 pane places the scene set up. The box is not attached to the root
    // and no frame is drawn here; the scene serves only as its surroundings.
    auto* box = vxgl::scl::CTextBoxPane::asTextBoxPane(
        scene.layout->createPane("Txt_b", vxgl::scl::CPaneBase::KIND_TEXT_BOX, 2000, 40, 0));
    if (box == nullptr) {
        state.SkipWithError("no text box");
        return;
    }
    const std::u16string text = benchText();
    vxgl::scl::CTextConverter* converter = scene.system->getTextConverter();
    vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(&scene.heap, &scene.heap);
    vxgl::scl::prvt::S_SCL_QUEUE<vxgl::S_SCL_FONT_RENDER_CMD> commands;
    vxgl::scl::prvt::S_SCL_ARRAY_EX<char> chars;
    commands.setAllocator(resource);
    chars.setAllocator(resource);
    // Both containers get room for one entry per text unit before the timing starts, to keep their
    // growth out of the loop as far as that suffices.
    commands.reserve(kTextUnits);
    chars.reserve(kTextUnits);
    // The format is derived once from the box's own attributes. The loop changes only the text, so
    // the format need not be worked out again.
    vxgl::scl::S_TEXT_ATTRIBUTES attributes;
    box->getTextAttributes(&attributes);
    const vxgl::scl::S_TEXT_FORMAT format = vxgl::scl::textFormatOf(attributes.toStyle());
    for (auto _ : state) {
        box->setText(text.c_str(), 0);
        // Without clearing, the commands and characters of each iteration would pile up behind
        // those of the last and outgrow the reserved room.
        commands.clear();
        chars.clear();
        // The width and height repeat the 2000 by 40 given to createPane, so the text is laid out
        // for the size of its box.
        benchmark::DoNotOptimize(converter->convertText({&commands, &chars}, box->getText(), format, 2000, 40));
    }
    // The containers give up their memory before the resource is released, and all of it happens
    // before the scene, whose heap lies underneath, is destroyed.
    commands.release();
    chars.release();
    vxgl::scl::prvt::sclReleaseRes(resource);
    state.SetItemsProcessed(int64_t(state.iterations()) * kTextUnits);
}
BENCHMARK(BM_TextBoxSetTextAndGenerate);

void BM_TextPeerGlyphAdvanceSum(benchmark::State& state) {
    const std::vector<uint8_t> bytes = scltext::makeUniformFontset();
    // Built from a bare pointer and a length, so the byte vector has to stay alive and unchanged
    // for as long as the holder is used.
    const vxgl::scl::S_FONTSET_HOLDER holder{bytes.data(), bytes.size()};
    const std::u16string text = benchText();
    // Needs no device, pane or command queue. The length is passed explicitly, so exactly 200
    // units are summed.
    for (auto _ : state)
        benchmark::DoNotOptimize(vxgl::scl::sumGlyphAdvances(holder, 0, 1.0f, text.c_str(), int32_t(kTextUnits)));
    // The same item count as in the text box benchmark, so both rates read as text units per
    // second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kTextUnits);
}
BENCHMARK(BM_TextPeerGlyphAdvanceSum);

} // namespace

BENCHMARK_MAIN();
