// Fuzzes the effect package list reader: any text either parses into maps the queries answer from
// without loading anything, or is refused; every package entry stays unloaded and uncounted.
#include <cstdint>

#include "FuzzFrameworkSupport.h"
#include "ambrix/model/AXEffectPackageList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::setUpFramework(false);
    ambrix::parseEffectPackageList(data, size);
    const int32_t highest = ambrix::getHighestEffectNumber();
    if (highest >= 0 && !ambrix::isEffectNumberListed(highest))
        __builtin_trap();
    if (highest >= 0 && ambrix::getEffectEntryName(highest) != nullptr)
        __builtin_trap();
    if (ambrix::findEffectNumberByName("") != -1)
        __builtin_trap();
    ambrix::releaseEffectPackageList();
    return 0;
}
