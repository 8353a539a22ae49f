// The field asks the event check every frame whether the player's position starts an event (trigger
// kind 2). Over a full table of 1,758 events, 300 of them with place groups (boxes on a map) and the
// rest with talk, item and event-end triggers, the indexed question walks only the kind's entries;
// the peer scans every record and every group, finding each group's trigger kind as it goes, and
// evaluates the groups of kind 2 the same way. Both answer "no event" at the asked position (the
// player stands outside every box), which is what nearly every frame asks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "EventFileWriter.h"
#include "event/EventCheck.h"
#include "event/EventConditionCodes.h"

namespace {

constexpr int32_t kEvents = 1758;
constexpr int32_t kPlaceEvents = 300;

std::vector<uint8_t> tableImage() {
    std::vector<eventfiles::EventCheckEntry> entries(kEvents);
    for (int32_t i = 0; i < kEvents; ++i) {
        eventfiles::EventCheckEntry& entry = entries[size_t(i)];
        entry.id = i;
        entry.priority = i % 4;
        // Group 0: the story is far enough along.
        entry.groups.push_back({EVENT_CONDITION_EVENTFLAG_MT, 2, 0, EVENT_CONDITION_DATE_AFTER, 1, 4, 1});
        if (i < kPlaceEvents) {
            // A box of two metres on map i % 40.
            const int32_t x = (i % 17) * 1000;
            entry.groups.push_back({EVENT_CONDITION_EVENT_NOT_OCCURRENCE, i, EVENT_TRIGGER_MAP_FIELDMAP_RECT, i % 40, x,
                                    -100, 0, x + 200, 100, 200});
        } else if (i % 3 == 0) {
            entry.groups.push_back({EVENT_TRIGGER_OTHER_TALK_BEFORE_IS, i % 50});
        } else if (i % 3 == 1) {
            entry.groups.push_back({EVENT_TRIGGER_ITEM_GET, i % 265});
        } else {
            entry.groups.push_back({EVENT_TRIGGER_EVENT_END, i - 1});
        }
    }
    return eventfiles::writeEventCheckData(entries);
}

EventCheckData& table() {
    static EventCheckData data = [] {
        EventCheckData loaded;
        loaded.parse(tableImage());
        return loaded;
    }();
    return data;
}

EventCheckQuery placeQuery() {
    EventCheckQuery query(EVENT_CHECK_TRIGGER_GROUP_FIELD, {7});
    query.positions.push_back(Vector3(50000.0f, 0.0f, 50000.0f));
    return query;
}

void BM_IndexedPlaceQuery(benchmark::State& state) {
    const EventCheckData& data = table();
    const EventCheckQuery query = placeQuery();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.findStartableEvent(query));
}
BENCHMARK(BM_IndexedPlaceQuery);

// Every record, every group, the trigger kind found per group.
void BM_FullScanPeer(benchmark::State& state) {
    const EventCheckData& data = table();
    const EventCheckQuery query = placeQuery();
    for (auto _ : state) {
        int32_t found = -1;
        for (int32_t event = 0; event < int32_t(data.getRecordCount()); ++event) {
            const EventCheckRecord* record = data.getRecord(event);
            for (size_t g = 0; g < record->groups.size() && found < 0; ++g)
                if (getGroupTriggerKind(record->groups[g]) == query.kind &&
                    data.canStartEvent(query, event, int32_t(g)))
                    found = event;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FullScanPeer);

} // namespace

BENCHMARK_MAIN();
