// The three event file readers fed one fuzzed image each: the event script (".ebd", then every page
// cut into commands with labels and jumps tried), the event messages (".ebm") and the event
// process data (".epd", then every list fetched into a caller's buffer). Counts from the image
// must never read past it, reserve memory for more than it holds, or write past the buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "event/EventFiles.h"
#include "event/EventProcessData.h"

namespace {

void runPages(EventData& data) {
    std::vector<int32_t> numbers;
    for (const auto& [number, page] : data.getPages())
        numbers.push_back(number);
    for (int32_t number : numbers) {
        data.selectPage(number);
        EventCmdArgList cmd;
        // Every command of the page, then its end; a bounded walk, as the event's own frame is.
        for (int32_t step = 0; step < 4096 && data.nextCommand(cmd, true) && cmd.getCode() != ECT_END; ++step)
            if (cmd.getCode() == 0x75000005u)
                data.jumpToLabel(cmd.getInt(1));
        data.popPage();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::span<const uint8_t> image(bytes, size);

    EventData data;
    parseEventScript(image, data);
    runPages(data);

    std::vector<BalloonMessageRecord> messages;
    parseEventMessages(image, messages);

    EventProcessData process;
    process.parse(image);
    std::vector<uint32_t> buffer(kEventProcessWordCapacity);
    for (int32_t event = 0; event < 4; ++event)
        for (int32_t list = 0; list < 4; ++list)
            process.getWords(event, list, buffer);
    return 0;
}
