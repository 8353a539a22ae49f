// Reading a map's gimmick placement file of 500 gimmicks (parse, then every attribute, tag and
// parameter value of each record) against the bare peer: a tinyxml2 parse of the same text. The
// file comes from the placement writer: varied types, forms, time windows, effects, icons and ten
// parameters each, the map changes' in metres.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "GimmickXmlWriter.h"
#include "field/gimmick/FMGimmickProperty.h"

namespace {

constexpr int32_t kPlacementGimmicks = 500;

const std::string& placementText() {
    static const std::string text = [] {
        std::vector<FMGimmickProperty> records;
        for (int32_t i = 0; i < kPlacementGimmicks; ++i) {
            FMGimmickProperty r;
            r.fixID = i;
            r.gimmickTypeTag = i % 38;
            r.formTag = i % 2;
            r.formParam = Vector3(1.5f, 2.0f, float(i % 5) + 0.5f);
            r.position = Vector3(float(i) * 0.25f, 0.0f, -float(i % 40));
            r.rotationY = float(i % 360);
            r.effect = i % 7 == 0 ? i % 33 : -1;
            r.icon = i % 5 == 0 ? i % 10 : -1;
            r.weather = i % 3 == 0 ? 5 : 0;
            r.rate = 50 + i % 51;
            r.startTZ = i % 4 == 0 ? 3 : -1;
            r.endTZ = i % 4 == 0 ? 1 : -1;
            r.saveFlag = i % 2 == 0;
            for (int32_t v = 0; v < FMGimmickProperty::kValueCount; ++v)
                r.values[size_t(v)] = (i * 31 + v * 7) % 400 - 100;
            records.push_back(r);
        }
        return gimmickXmlDocument(records);
    }();
    return text;
}

void BM_GimmickPlacementRead(benchmark::State& state) {
    const std::string& text = placementText();
    for (auto _ : state) {
        std::vector<FMGimmickProperty> records;
        benchmark::DoNotOptimize(parseGimmickProperties(text.data(), text.size(), records));
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Tinyxml2ParseOnly(benchmark::State& state) {
    const std::string& text = placementText();
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        benchmark::DoNotOptimize(document.Parse(text.data(), text.size()));
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_GimmickPlacementRead);
BENCHMARK(BM_Tinyxml2ParseOnly);

} // namespace

BENCHMARK_MAIN();
