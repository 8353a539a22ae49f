// The choice-text file fed one fuzzed image: every group of the table is then walked to its first
// empty entry and each text read to its end. No length may read past the image, and every stored
// text must end inside its own field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "event/BalloonSelectData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    BalloonSelectData::parse(std::span<const uint8_t>(bytes, size));
    size_t total = 0;
    // The groups outside the table answer the built-in fallback group, whose text is not the
    // image's: they are walked too, but only the table's own texts count against the image size.
    const BalloonSelectData::Group* fallback = &BalloonSelectData::getChoiceGroup(-1);
    for (int32_t group = -1; group <= BalloonSelectData::kGroupCount; ++group) {
        const BalloonSelectData::Group& texts = BalloonSelectData::getChoiceGroup(group);
        if (&texts == fallback) {
            for (const char* text : texts)
                if (text != nullptr)
                    (void)std::strlen(text);
            continue;
        }
        for (const char* text : texts)
            if (text != nullptr)
                total += std::strlen(text);
    }
    BalloonSelectData::release();
    // Stored texts lie inside the image, so together they cannot be longer than it.
    if (total > size)
        __builtin_trap();
    return 0;
}
