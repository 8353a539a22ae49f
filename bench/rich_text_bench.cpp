// Rich text layout against its peer in the same run: laying out a 200-character text with colour,
// icon and line-break tags (tag expansion, the glyph walk, placement and the quad list) against a
// bare loop that sums the advances of the same text's glyphs. Their ratio is the cost of a layout
// over the width a caller could add up itself.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/text/JFontManager.h"
#include "ui/text/JText.h"

namespace {

std::string taggedText() {
    std::string text;
    while (text.size() < 200)
        text += "<CLRE>Hit<CLNR> for 25 [80ff40]damage<IM03>, <#ffcc00>guard<CLNR> up!<CR>";
    return text.substr(0, 200);
}

void BM_RichTextLayout200(benchmark::State& state) {
    const std::string text = taggedText();
    JText layout;
    layout.setLineCharLength(40);
    for (auto _ : state) {
        layout.releasePrimitive();
        layout.setText(text);
        benchmark::DoNotOptimize(layout.getWidth());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}

// Peer: the advances of the same text's glyphs (looked up once, outside the loop) summed in a bare
// loop.
void BM_SumOfAdvances200(benchmark::State& state) {
    const std::string text = taggedText();
    std::vector<const JGlyph*> glyphs;
    JFontManager::buildGlyphList(text, glyphs, kMainFontIndex, -1);
    for (auto _ : state) {
        float width = 0.0f;
        for (const JGlyph* glyph : glyphs)
            width += float(glyph->advance);
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}

BENCHMARK(BM_RichTextLayout200);
BENCHMARK(BM_SumOfAdvances200);

} // namespace

BENCHMARK_MAIN();
