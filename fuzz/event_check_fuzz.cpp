// The event start conditions (".ecd") fed one fuzzed image: the records are read and indexed, then
// every trigger kind is asked with operands drawn from the image, so that every stored condition
// group is walked against a question of its kind. Counts from the image must never read past it or
// reserve memory for more than it holds, and no condition may read past its group.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "event/EventCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EventCheckData check;
    check.parse(std::span<const uint8_t>(data, size));
    if (check.getRecordCount() * 60 > size)
        __builtin_trap();
    // Operands: the image's first words, so the fuzzer can steer them toward the stored ones.
    std::vector<int32_t> operands(4, 0);
    for (size_t i = 0; i < operands.size() && 4 + 4 * i + 4 <= size; ++i)
        operands[i] = int32_t(uint32_t(data[4 + 4 * i]) | uint32_t(data[5 + 4 * i]) << 8 |
                              uint32_t(data[6 + 4 * i]) << 16 | uint32_t(data[7 + 4 * i]) << 24);
    for (int32_t kind = -1; kind <= kEventTriggerKindCount; ++kind) {
        EventCheckQuery query(kind, operands);
        query.positions.push_back(Vector3(float(operands[0]), float(operands[1]), float(operands[2])));
        query.date = CalendarDate(operands[3]);
        const EventStartRecord found = check.findStartableEvent(query);
        if (found.eventIndex >= 0 && check.getRecord(found.eventIndex) == nullptr)
            __builtin_trap();
        std::vector<EventStartRecord> candidates;
        check.collectStartableEvents(query, candidates);
    }
    return 0;
}
