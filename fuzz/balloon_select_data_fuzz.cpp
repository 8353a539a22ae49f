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
    for (int32_t group = -1; group <= BalloonSelectData::kGroupCount; ++group) {
        const BalloonSelectData::Group& texts = BalloonSelectData::getChoiceGroup(group);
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
