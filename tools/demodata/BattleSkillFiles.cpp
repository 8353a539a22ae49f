// The demo set's battle skill effect files.
#include <cstdint>
#include <iterator>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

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
// The stage's colour move (red, green, blue, alpha in 128ths, then hundredths of a second and a
// curve kind) and its wait; the colour move of a selection of characters and its wait; the HUD's
// visibility over a time.
constexpr uint32_t kStageColourMove = 0x7200000Eu;
constexpr uint32_t kStageColourWait = 0x7200000Fu;
constexpr uint32_t kCharaColourMove = 0x72000012u;
constexpr uint32_t kCharaColourWait = 0x72000013u;
constexpr uint32_t kCharaScaleMove = 0x72000016u;
constexpr uint32_t kCharaScaleWait = 0x72000017u;
constexpr uint32_t kHudVisible = 0x72000011u;
constexpr uint32_t kParty = 6;
constexpr uint32_t kMonsters = 7;
constexpr uint32_t kWhole = 128;
constexpr uint32_t kLinearCurve = 0;
constexpr uint32_t kTenthSecond = 10;
constexpr uint32_t kFifthSecond = 20;
// Hundredths of a second.
constexpr uint32_t kQuarterSecond = 25;
constexpr uint32_t kHalfSecond = 50;

std::vector<uint32_t> stageColour(uint32_t r, uint32_t g, uint32_t b, uint32_t hundredths) {
    return {kStageColourMove, r, g, b, kWhole, hundredths, kLinearCurve, kStageColourWait};
}

std::vector<uint32_t> charaColour(uint32_t selection, uint32_t r, uint32_t g, uint32_t b, uint32_t hundredths) {
    return {kCharaColourMove, selection, r, g, b, kWhole, hundredths, kLinearCurve, kCharaColourWait, selection};
}

std::vector<uint32_t> charaScale(uint32_t selection, uint32_t hundredthsOfSize, uint32_t hundredths) {
    return {kCharaScaleMove, selection, hundredthsOfSize, hundredthsOfSize, hundredthsOfSize, hundredths, kLinearCurve,
            kCharaScaleWait, selection};
}

std::vector<uint32_t> joined(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> words;
    for (const std::vector<uint32_t>& part : parts)
        words.insert(words.end(), part.begin(), part.end());
    return words;
}

// One full hit of the actor on its target: a hit sequence of one hit and the marker that deals it.
std::vector<uint32_t> oneHit() { return {kHitStart, kActor, 0, 0, kTarget, kSetMarker, kActor, 0, 0, 0, 100}; }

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
    // The overdrive: the stage flares gold (the second file, after the story's later unlock, blue)
    // and the party lights up and back while the bought actions are granted.
    for (auto [macro, r, g, b] : {std::tuple{26, 230u, 190u, 90u}, std::tuple{27, 110u, 160u, 240u}}) {
        const char* name = getTagName(TagGroup::SkillCommon, macro, "");
        set.addFile("PACK01.PAK", folder + name + ".ebd",
                    onePageScript(joined({stageColour(r, g, b, kTenthSecond), charaColour(kParty, 230, 230, 230, kFifthSecond),
                                          {kTimeWait, kQuarterSecond}, charaColour(kParty, kWhole, kWhole, kWhole, kFifthSecond),
                                          stageColour(kWhole, kWhole, kWhole, kFifthSecond), {kEnd}})));
    }
    // The link's cut-in: the HUD steps aside, the stage darkens and the monsters fade back, and the
    // three members stand forward in turn larger and lit; then everything comes back. It opens on
    // a held beat: the battle shows an action's name for two seconds from the action's start and
    // hiding the HUD leaves that line alone, so the fourth action's name (a demo action lasts
    // under a second) would otherwise stand over the cut-in; the beat lets it go first.
    constexpr uint32_t kCutInLeadIn = 130;
    set.addFile("PACK01.PAK", folder + getTagName(TagGroup::SkillCommon, 28, "") + ".ebd",
                onePageScript(joined({{kTimeWait, kCutInLeadIn}, {kHudVisible, 0, kTenthSecond}, stageColour(40, 40, 70, kFifthSecond),
                                      charaColour(kMonsters, 40, 40, 60, kTenthSecond), charaScale(kParty, 125, kFifthSecond),
                                      charaColour(kParty, 220, 220, 250, kFifthSecond), {kTimeWait, kHalfSecond},
                                      charaScale(kParty, 100, kFifthSecond),
                                      charaColour(kParty, kWhole, kWhole, kWhole, kTenthSecond),
                                      charaColour(kMonsters, kWhole, kWhole, kWhole, kTenthSecond),
                                      stageColour(kWhole, kWhole, kWhole, kTenthSecond), {kHudVisible, 1, kTenthSecond, kEnd}})));
    // Each member's special attack (the link's action): three full hits on the target, the stage
    // flashing white with each, in the member's own colour between them.
    static constexpr uint32_t kMemberColours[3][3] = {{250, 120, 90}, {110, 200, 250}, {150, 240, 120}};
    for (int32_t member = 0; member < 3; ++member) {
        const uint32_t* c = kMemberColours[member];
        std::vector<uint32_t> words = stageColour(c[0], c[1], c[2], kTenthSecond);
        for (int32_t hit = 0; hit < 3; ++hit)
            words = joined({words, oneHit(), stageColour(250, 250, 250, 5), stageColour(c[0], c[1], c[2], kTenthSecond),
                            {kTimeWait, kFifthSecond}});
        words = joined({words, stageColour(kWhole, kWhole, kWhole, kFifthSecond), {kTimeWait, kQuarterSecond, kEnd}});
        set.addFile("PACK01.PAK", folder + getTagName(TagGroup::SkillCommon, 29 + 2 * member, "") + ".ebd",
                    onePageScript(words));
    }
    // The chain encounter: each monster of the next wave comes in from nothing to its size, and
    // the wave's entry holds the stage a moment in a cold light before the fight goes on.
    set.addFile("PACK01.PAK", folder + getTagName(TagGroup::SkillCommon, 248, "") + ".ebd",
                onePageScript(joined({charaScale(kMonsters, 10, 1), charaScale(kMonsters, 100, kQuarterSecond), {kEnd}})));
    set.addFile("PACK01.PAK", folder + getTagName(TagGroup::SkillCommon, 247, "") + ".ebd",
                onePageScript(joined({stageColour(90, 110, 160, kFifthSecond), {kTimeWait, kHalfSecond},
                                      stageColour(kWhole, kWhole, kWhole, kFifthSecond), {kEnd}})));
    // The demo boss's result skill, which a boss battle the party loses plays in place of the fallen
    // lead's scene: one file a phase (skill numbers 13 and 14, by the phase the battle reached),
    // named by the boss body of its type. The stage sinks into a dark red and the boss grows over
    // the fallen party a moment before the result goes on.
    for (uint32_t phase = 0; phase < std::size(kDemoBossPhaseStagePoints); ++phase)
        set.addFile("PACK01.PAK",
                    folder + "Skill_" + getTagName(TagGroup::Monster, kDemoBossMonster, "") + "_" +
                        std::to_string(13 + phase) + ".ebd",
                    onePageScript(joined({stageColour(90, 20, 20, kFifthSecond), charaScale(kMonsters, 115, kFifthSecond),
                                          {kTimeWait, kHalfSecond}, charaScale(kMonsters, 100, kFifthSecond),
                                          stageColour(kWhole, kWhole, kWhole, kFifthSecond), {kEnd}})));
    // The monsters' common effect (their table's "common" file) pauses a moment too.
    set.addFile("PACK01.PAK", folder + kDemoMonsterCommonEffect + ".ebd", pause);
}

} // namespace demodata
