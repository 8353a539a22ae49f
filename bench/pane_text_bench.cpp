// Writing a 120-byte game text with colour and icon tags into a text pane (the tag rewrite, the
// UTF-8 decoding into 16-bit units and the pane's store) against glibc's iconv converting the same
// bytes from UTF-8 to UTF-16 into a buffer. Ratio to read: setPaneText / iconv.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PaneText.h"
#include "screenlayout/PaneBase.h"

namespace {

// 120 bytes: Latin and three-byte Japanese characters, a colour tag pair, two icons and a break.
std::string benchText() {
    std::string text = "<CL05>Press<CLNR> <IM02> to talk, <IM06> to leave.<CR>\xE3\x81\x82\xE3\x81\x84 items: ";
    while (text.size() < 120)
        text += "x";
    text.resize(120);
    return text;
}

struct PaneScene {
    ambrix::AXLayout handle;
    vxgl::scl::CPaneBase* pane = nullptr;
    PaneScene() {
        layoutfile::LayoutDescription description;
        description.panes = {{"Root_bench", 0, false}, {"Txt_bench", 2, false}};
        layoutfile::cacheLayoutDescription("00_pane_text_bench", description);
        handle.load("00_pane_text_bench");
        pane = handle.findPane("Txt_bench");
    }
    ~PaneScene() {
        handle.release();
        ambrix::AXLayoutSystem::destroyInstance();
    }
};

void BM_SetPaneText(benchmark::State& state) {
    PaneScene scene;
    if (scene.pane == nullptr) {
        state.SkipWithError("no text pane");
        return;
    }
    const std::string text = benchText();
    for (auto _ : state) {
        ambrix::setPaneText(scene.pane, text.c_str(), true);
        benchmark::DoNotOptimize(scene.pane->getText());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SetPaneText);

void BM_IconvUtf8ToUtf16(benchmark::State& state) {
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    if (converter == iconv_t(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    std::string text = benchText();
    std::vector<char> out(text.size() * 2 + 2);
    for (auto _ : state) {
        char* in = text.data();
        size_t inLeft = text.size();
        char* to = out.data();
        size_t outLeft = out.size();
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(iconv(converter, &in, &inLeft, &to, &outLeft));
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(converter);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_IconvUtf8ToUtf16);

} // namespace

BENCHMARK_MAIN();
