// The demo set's battle skill effect files.
#include <cstdint>
#include <string>

#include "DemoDataTables.h"
#include "DemoTables.h"
#include "EventFileWriter.h"
#include "data/tags/TagTables.h"

namespace demodata {

namespace {

constexpr uint32_t kEnd = 0x7F000000u;
constexpr uint32_t kTimeWait = 0x70000001u;
constexpr uint32_t kHitStart = 0x78000008u;
constexpr uint32_t kSetMarker = 0x73000001u;
constexpr uint32_t kActor = 10000u;
constexpr uint32_t kTarget = 10001u;
// Hundredths of a second.
constexpr uint32_t kQuarterSecond = 25;
constexpr uint32_t kHalfSecond = 50;

std::vector<uint8_t> onePageScript(std::vector<uint32_t> words) {
    eventfiles::EventScript script;
    eventfiles::ScriptPage page;
    page.name = "main";
    page.words = std::move(words);
    script.pages.push_back(page);
    return eventfiles::writeEventScript(script);
}

} // namespace

void writeBattleSkillFiles(DemoDataSet& set) {
    const std::string folder = "event/skill/";
    // The fallback of every skill: the actor's hit sequence starts, one marker deals its hit, and
    // the effect holds half a second on it, so that its damage numbers are on screen before the
    // end check (which clears them once the battle is decided) follows the action.
    set.addFile("PACK01.PAK", folder + "SKILL_COMMON_SYSTEM_TEST.ebd",
                onePageScript({kHitStart, kActor, 0, 0, kTarget, kSetMarker, kActor, 0, 0, 0, 100, kTimeWait,
                               kHalfSecond, kEnd}));
    // The start macros (the leader's openings, the others running to their places) and the end
    // macros (the party's victory, the fallen lead's defeat, a member's automatic revival) pause a
    // moment each.
    const std::vector<uint8_t> pause = onePageScript({kTimeWait, kQuarterSecond, kEnd});
    // So do the demo boss's macros (its phase entries, its defeat and its part's break and repair)
    // and the reflect counter's opening and closing after a won boss battle (13, 14).
    for (int32_t macro : {238, 239, 240, 241, 249, 250, 25, 243, 183, kDemoBossEnterMacro, kDemoBossEnterMacro + 1,
                          kDemoBossDeadMacro, kDemoBossBreakMacro, kDemoBossRepairMacro, 13, 14}) {
        const char* name = getTagName(TagGroup::SkillCommon, macro, "");
        if (name != nullptr && name[0] != '\0')
            set.addFile("PACK01.PAK", folder + name + ".ebd", pause);
    }
    // Each party member's victory skill (skill number 50), which the result's winner plays and
    // the dropped items wait for, ends at once: the winner's pose is its victory.
    const std::vector<uint8_t> victory = onePageScript({kEnd});
    for (int32_t slot = 0; slot < kPartyTagCount; ++slot)
        set.addFile("PACK01.PAK", folder + "Skill_" + getTagName(TagGroup::Party, slot, "") + "_50.ebd", victory);
    // The monsters' common effect (their table's "common" file) pauses a moment too.
    set.addFile("PACK01.PAK", folder + kDemoMonsterCommonEffect + ".ebd", pause);
}

} // namespace demodata
