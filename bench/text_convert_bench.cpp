// Layout text conversion of a 200-unit text in wrap mode 0 with every line-break rule on, against
// a bare greedy wrap over the same glyph advances (no rules, no command history, no corrections).
// Ratio to read: convertText / greedy wrap.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FontsetTestSupport.h"
#include "screenlayout/ArrayEx.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/TextConverter.h"

namespace {

// All four calls use the C heap, so a block from either allocate call may be passed to reallocate
// or free. A reallocated block keeps only malloc's own alignment.
class TextBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override { return std::malloc(size); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        return std::realloc(pointer, size);
    }
    void free(void* pointer) override { std::free(pointer); }
};

// One font: letters 14 wide, digits 10, punctuation and spaces 6.
std::vector<uint8_t> benchFontset() {
    auto glyph = [](uint8_t width) { return scltext::metricGlyph(width, 20, 16, int8_t(width)); };
    fontsetfile::Font font{{glyph(14), glyph(10), glyph(6)}, {}, 0};
    // Digits map to glyph 1 and punctuation to glyph 2; letters get no entry and are left to glyph
    // 0.
    for (char16_t c = u'0'; c <= u'9'; ++c)
        font.map.emplace_back(c, 1);
    for (char16_t c : std::u16string(u" .,()!?"))
        font.map.emplace_back(c, 2);
    fontsetfile::File file;
    file.fonts.push_back(std::move(font));
    return fontsetfile::writeFontset(file);
}

std::u16string benchText() {
    const std::u16string sentence = u"The 12 guards (north gate) left at 0930. Nobody saw them go, did they? ";
    std::u16string text;
    // The sentence has 71 units, so three copies make 213 and the cut to 200 ends inside the
    // third.
    while (text.size() < 200)
        text += sentence;
    text.resize(200);
    return text;
}

struct TextBenchScene {
    TextBenchHeap heap;
    vxgl::CFontset* fontset = nullptr;
    vxgl::scl::CTextConverter* converter = nullptr;
    std::u16string text = benchText();
    vxgl::scl::S_TEXT_FORMAT format;

    TextBenchScene() {
        const std::vector<uint8_t> bytes = benchFontset();
        fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
        converter = vxgl::scl::CTextConverter::create(&heap);
        converter->initialize(&heap, fontset);
        // A character may be in several sets: the space is also dropped at a line's start, and the
        // full stop and comma may also hang.
        for (char16_t c : std::u16string(u".,)!? "))
            converter->getNoLineStartChars().add(c);
        converter->getDropAtLineStartChars().add(u' ');
        converter->getNoLineEndChars().add(u'(');
        converter->getHangingChars().add(u'.');
        converter->getHangingChars().add(u',');
        format.wrapMode = 0;
        format.options = 0x1F;
    }
    ~TextBenchScene() {
        // The converter goes first because it was initialized with the fontset; the heap, a
        // member, outlives both.
        converter->release();
        fontset->release();
    }
};

void BM_ConvertText(benchmark::State& state) {
    TextBenchScene scene;
    vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(&scene.heap, &scene.heap);
    vxgl::scl::prvt::S_SCL_ARRAY_EX<vxgl::S_SCL_FONT_RENDER_CMD> commands;
    vxgl::scl::prvt::S_SCL_ARRAY_EX<char> bytes;
    commands.setAllocator(resource);
    bytes.setAllocator(resource);
    // Two commands for each of the 200 text units, reserved ahead of the timing.
    commands.reserve(400);
    bytes.reserve(16);
    for (auto _ : state) {
        commands.clear();
        // 300 is the line width, the same limit BM_GreedyWrap wraps at.
        if (!scene.converter->convertText({&commands, &bytes}, scene.text.c_str(), scene.format, 300, 400))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(commands.getCount());
    }
    // The arrays give back their memory while their allocator is still attached, then let go of
    // it, and only then is the resource released. In another order their destructors, which run at
    // the end of the function, could meet a released allocator.
    commands.release();
    bytes.release();
    commands.setAllocator(nullptr);
    bytes.setAllocator(nullptr);
    vxgl::scl::prvt::sclReleaseRes(resource);
}
BENCHMARK(BM_ConvertText);

// Greedy wrap: place each glyph, start a new line when it does not fit.
void BM_GreedyWrap(benchmark::State& state) {
    TextBenchScene scene;
    const uint8_t* table = scene.fontset->getFontTable(0);
    std::vector<vxgl::S_SCL_FONT_RENDER_CMD> commands;
    commands.reserve(400);
    for (auto _ : state) {
        commands.clear();
        int32_t width = 0;
        for (char16_t unit : scene.text) {
            // Byte 4 of a glyph's record is its advance, read as signed: 14 for a letter.
            const int32_t advance = int8_t(vxgl::fontsetGlyph(table, unit)[4]);
            // The test comes before the glyph is placed. After 21 letters the width is 294: a
            // space still fits at exactly 300, a digit (304) or letter (308) starts a new line.
            if (width + advance > 300) {
                commands.push_back({{vxgl::kFontCmdLineFeed, 0, 0, 0, 0}});
                width = 0;
            }
            width += advance;
            // Stored after any line feed, so the glyph that did not fit opens the new line. A line
            // holds at least 21 glyphs, so a pass stays far below the 400 reserved and never
            // reallocates.
            commands.push_back({{vxgl::kFontCmdGlyph, unit, 0, 0, 0}});
        }
        benchmark::DoNotOptimize(commands.data());
    }
}
BENCHMARK(BM_GreedyWrap);

} // namespace

BENCHMARK_MAIN();
