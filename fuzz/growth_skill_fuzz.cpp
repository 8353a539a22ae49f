// The growth skill table fed one fuzzed text as a growth file: its conversion and the learning
// rules over whatever entries it holds (tags, requirements and prerequisites of any value).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "menu/GrowthSkillXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GrowthSkillXml* growth = GrowthSkillXml::getInstance();
    const int32_t c = size > 0 ? int32_t(data[0] % kGrowthCharaCount) : 0;
    growth->convertText(c, reinterpret_cast<const char*>(data), size);
    const GrowthLevels levels{int32_t(size % 50), 3, 0, -1};
    std::vector<const GrowthSkillEntry*> entries;
    growth->collectEntries(entries, c, levels, true);
    growth->collectEntries(entries, c, levels, false);
    std::vector<int32_t> skills;
    growth->collectLearnedSkills(c, skills);
    for (const GrowthSkillEntry& entry : growth->getEntries(c))
        growth->getFragmentSlots(c, entry.skill);
    GrowthSkillXml::release();
    return 0;
}
