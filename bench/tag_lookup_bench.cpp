// Tag lookup: the plain row-by-row scan against the sorted index, on the longest table (EVENT_,
// 1,758 rows) for its first, middle and last rows and an absent tag, and on a mix of every
// table's rows. Peer: the scan itself, which the index must match answer for answer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/tags/TagTables.h"

namespace {

const char* eventRow(int row) { return getTagTable(TagGroup::Event).rows[row]; }

template <int32_t (*Find)(TagGroup, const char*)>
void lookupOne(benchmark::State& state, const char* tag) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Find(TagGroup::Event, tag));
}

void BM_ScanEventFirst(benchmark::State& s) { lookupOne<findTagByScan>(s, eventRow(0)); }
void BM_IndexEventFirst(benchmark::State& s) { lookupOne<findTag>(s, eventRow(0)); }
void BM_ScanEventMiddle(benchmark::State& s) { lookupOne<findTagByScan>(s, eventRow(879)); }
void BM_IndexEventMiddle(benchmark::State& s) { lookupOne<findTag>(s, eventRow(879)); }
void BM_ScanEventLast(benchmark::State& s) { lookupOne<findTagByScan>(s, eventRow(kEventTagCount - 1)); }
void BM_IndexEventLast(benchmark::State& s) { lookupOne<findTag>(s, eventRow(kEventTagCount - 1)); }
void BM_ScanEventAbsent(benchmark::State& s) { lookupOne<findTagByScan>(s, "EVENT_ZZ99_999"); }
void BM_IndexEventAbsent(benchmark::State& s) { lookupOne<findTag>(s, "EVENT_ZZ99_999"); }

// Every row of every table once per pass, as a table load meets them.
template <int32_t (*Find)(TagGroup, const char*)>
void lookupAllRows(benchmark::State& state) {
    std::vector<std::pair<TagGroup, std::string>> queries;
    for (int32_t g = 0; g < kTagGroupCount; ++g) {
        const TagTable& table = getTagTable(TagGroup(g));
        for (int32_t row = 0; row < table.count; ++row)
            queries.emplace_back(TagGroup(g), table.rows[row]);
    }
    for (auto _ : state) {
        for (const auto& [group, tag] : queries)
            benchmark::DoNotOptimize(Find(group, tag.c_str()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(queries.size()));
}
void BM_ScanAllRows(benchmark::State& s) { lookupAllRows<findTagByScan>(s); }
void BM_IndexAllRows(benchmark::State& s) { lookupAllRows<findTag>(s); }

} // namespace

BENCHMARK(BM_ScanEventFirst);
BENCHMARK(BM_IndexEventFirst);
BENCHMARK(BM_ScanEventMiddle);
BENCHMARK(BM_IndexEventMiddle);
BENCHMARK(BM_ScanEventLast);
BENCHMARK(BM_IndexEventLast);
BENCHMARK(BM_ScanEventAbsent);
BENCHMARK(BM_IndexEventAbsent);
BENCHMARK(BM_ScanAllRows);
BENCHMARK(BM_IndexAllRows);

BENCHMARK_MAIN();
