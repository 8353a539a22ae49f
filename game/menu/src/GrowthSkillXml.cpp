// The growth skill table read from the three encoded growth files, and the learning rules.
#include "menu/GrowthSkillXml.h"

#include <cctype>
#include <cstring>
#include <new>

#include "core/gamemode/GameObjectHeap.h"
#include "data/records/FileXmlLoader.h"
#include "data/battle/PartyData.h"
#include "data/tags/TagTables.h"
#include "data/records/XmlFieldBinding.h"
#include "data/records/XmlRecordList.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"

namespace {

// A character tagged CHARA_ABC would read "Saves/Growth/growth_skill_abc.xml": filePath cuts the
// tag prefix and lowers the case of the rest.
constexpr const char* kGrowthFilePrefix = "Saves/Growth/growth_skill_";
constexpr const char* kCharaTagPrefix = "CHARA_";

// One record as it stands in the XML, with skills, characters and events still given as tags. It
// lives only during convertText; convertElement turns the tags into numbers.
struct GrowthSkillElement {
    std::string learnChara, skill;
    int32_t slots = 0;
    int32_t attack = -1, defence = -1, support = -1, technic = -1;
    std::string startEvent, endEvent;
    std::string pre0, pre1, pre2, pre3;
};

void bindGrowthElement(FileXmlLoader& loader) {
    using E = GrowthSkillElement;
    loader.addString(&E::learnChara, "learn_chara");
    loader.addString(&E::skill, "skill_tag");
    loader.addInt(&E::slots, "fragment_slot");
    loader.addId(&E::attack, "attack");
    loader.addId(&E::defence, "defence");
    loader.addId(&E::support, "support");
    loader.addId(&E::technic, "technic");
    loader.addString(&E::startEvent, "learn_startEv");
    loader.addString(&E::endEvent, "learn_endEv");
    loader.addString(&E::pre0, "pre_skill_00");
    loader.addString(&E::pre1, "pre_skill_01");
    loader.addString(&E::pre2, "pre_skill_02");
    loader.addString(&E::pre3, "pre_skill_03");
}

// The parameter c is the party slot whose file is read and becomes growthChara; learnChara comes
// from the record's own tag and may differ from it.
GrowthSkillEntry convertElement(const GrowthSkillElement& e, int32_t c) {
    GrowthSkillEntry entry;
    entry.learnChara = findCharaTag(e.learnChara.c_str());
    entry.growthChara = c;
    entry.skill = findSkillTag(e.skill.c_str());
    entry.fragmentSlots = e.slots;
    // The order attack, defence, support, technic must match the stored distribution, because
    // requirements and levels are compared index by index.
    entry.requirements = {e.attack, e.defence, e.support, e.technic};
    entry.events = {findEventTag(e.startEvent.c_str()), findEventTag(e.endEvent.c_str())};
    entry.prerequisites = {findSkillTag(e.pre0.c_str()), findSkillTag(e.pre1.c_str()), findSkillTag(e.pre2.c_str()),
                           findSkillTag(e.pre3.c_str())};
    return entry;
}

bool isGrowthChara(int32_t c) { return c >= 0 && c < kGrowthCharaCount; }

const std::vector<GrowthSkillEntry>& noEntries() {
    static const std::vector<GrowthSkillEntry> none;
    return none;
}

GrowthSkillXml* g_growthSkills = nullptr;
// Remembers which of the two allocations in getInstance succeeded, so that release frees the table
// the matching way.
bool g_growthSkillsOnHeap = false;

} // namespace

// Creates the table on first use, from the game object heap if possible and otherwise with plain
// new. The result can still be null when both fail, so callers test it. This function does not
// call load.
GrowthSkillXml* GrowthSkillXml::getInstance() {
    if (g_growthSkills == nullptr) {
        g_growthSkills = createGameObject<GrowthSkillXml>();
        g_growthSkillsOnHeap = g_growthSkills != nullptr;
        if (g_growthSkills == nullptr)
            g_growthSkills = new (std::nothrow) GrowthSkillXml();
    }
    return g_growthSkills;
}

// Does nothing harmful without a table: the flag is then false and deleting null is allowed.
// Pointers handed out by collectAll or collectEntries end here, and the next getInstance starts a
// new table.
void GrowthSkillXml::release() {
    GrowthSkillXml* table = g_growthSkills;
    g_growthSkills = nullptr;
    if (g_growthSkillsOnHeap)
        destroyGameObject(table);
    else
        delete table;
    g_growthSkillsOnHeap = false;
}

// Empty when there is no party record, when the tag lacks the prefix or when nothing follows the
// prefix; load takes an empty path as "no file for this character".
std::string GrowthSkillXml::filePath(int32_t c) {
    const PartyData* party = PartyData::getInstance();
    const PartyDataRecord* record = party != nullptr && isGrowthChara(c) ? party->getPartyData(c) : nullptr;
    const char* tag = record != nullptr ? getTagName(TagGroup::Chara, record->charaId, "") : "";
    const size_t prefix = std::strlen(kCharaTagPrefix);
    if (std::strncmp(tag, kCharaTagPrefix, prefix) != 0 || tag[prefix] == '\0')
        return {};
    std::string name(tag + prefix);
    for (char& ch : name)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return kGrowthFilePrefix + name + ".xml";
}

// A character without a readable file is skipped and does not count as an error; the result turns
// false when a file that was read cannot be converted.
bool GrowthSkillXml::load() {
    bool result = true;
    for (int32_t c = 0; c < kGrowthCharaCount; ++c) {
        const std::string path = filePath(c);
        // Created anew for each character and kept until the end of the pass, because convertText
        // reads straight from this loader's buffer.
        FileXmlLoader loader;
        if (path.empty() || !loader.loadEncoded(path.c_str()))
            continue;
        const ByteBuffer* text = loader.textBuffer();
        result = result && convertText(c, reinterpret_cast<const char*>(text->data()), size_t(text->size()));
    }
    return result;
}

// Replaces one character's entries with those parsed from the text. They are cleared before
// parsing, so a parse error leaves that character with no entries rather than the former ones.
bool GrowthSkillXml::convertText(int32_t c, const char* text, size_t length) {
    if (!isGrowthChara(c))
        return false;
    std::vector<GrowthSkillEntry>& entries = m_entries[size_t(c)];
    entries.clear();
    FileXmlLoader loader;
    loader.reset();
    bindGrowthElement(loader);
    std::vector<GrowthSkillElement> elements;
    if (!parseXmlRecords(loader, text, length, elements))
        return false;
    entries.reserve(elements.size());
    for (const GrowthSkillElement& element : elements)
        entries.push_back(convertElement(element, c));
    return true;
}

// An index outside the party gives a shared empty list, which lets the functions below loop
// without a range check of their own.
const std::vector<GrowthSkillEntry>& GrowthSkillXml::getEntries(int32_t c) const {
    return isGrowthChara(c) ? m_entries[size_t(c)] : noEntries();
}

// Appends pointers into the table itself. They hold until the character's file is converted again
// or the table is released.
void GrowthSkillXml::collectAll(std::vector<const GrowthSkillEntry*>& out) const {
    for (const std::vector<GrowthSkillEntry>& entries : m_entries)
        for (const GrowthSkillEntry& entry : entries)
            out.push_back(&entry);
}

void GrowthSkillXml::collectSkills(int32_t c, std::vector<int32_t>& out) const {
    out.clear();
    for (const GrowthSkillEntry& entry : getEntries(c))
        out.push_back(entry.skill);
}

// Tested entry by entry, so a skill taught by two entries whose requirements are both met appears
// twice.
void GrowthSkillXml::collectLearnedSkills(int32_t c, std::vector<int32_t>& out) const {
    out.clear();
    for (const GrowthSkillEntry& entry : getEntries(c))
        if (isEntryLearned(c, entry))
            out.push_back(entry.skill);
}

// The first entry for the skill counts. -1 means the skill is not listed, as opposed to a listed
// skill with 0 slots.
int32_t GrowthSkillXml::getFragmentSlots(int32_t c, int32_t skill) const {
    for (const GrowthSkillEntry& entry : getEntries(c))
        if (entry.skill == skill)
            return entry.fragmentSlots;
    return -1;
}

// Levels with no stored value stay 0, and stored values beyond the array are ignored. A missing
// member counts as level 0 throughout.
GrowthLevels GrowthSkillXml::savedLevels(int32_t c) {
    GrowthLevels levels{};
    const PartyMember* member = isGrowthChara(c) ? UserDataParty::getMember(c) : nullptr;
    if (member == nullptr)
        return levels;
    std::vector<int32_t> stored;
    member->getDistribution(stored);
    for (size_t i = 0; i < levels.size() && i < stored.size(); ++i)
        levels[i] = stored[i];
    return levels;
}

// Whether a skill is learned is not stored but worked out from the saved levels. Requirements of 0
// or below are ignored: {3, 0, -1, 2} is met by levels {3, 0, 0, 2} but not by {2, 5, 5, 5}.
// Prerequisites play no part here.
bool GrowthSkillXml::isEntryLearned(int32_t c, const GrowthSkillEntry& entry) const {
    const GrowthLevels levels = savedLevels(c);
    for (size_t i = 0; i < levels.size(); ++i)
        if (entry.requirements[i] > 0 && levels[i] < entry.requirements[i])
            return false;
    return true;
}

bool GrowthSkillXml::isSkillLearned(int32_t c, int32_t skill) const {
    // -1 stands for "no skill"; without this exit it could match an entry whose own skill is -1.
    if (skill == -1)
        return false;
    // A skill may have several entries; one that is met is enough.
    for (const GrowthSkillEntry& entry : getEntries(c))
        if (entry.skill == skill && isEntryLearned(c, entry))
            return true;
    return false;
}

// Judged by the saved levels. A prerequisite that no entry of this character teaches counts as not
// learned, unlike in arePrerequisitesReachable.
bool GrowthSkillXml::arePrerequisitesLearned(int32_t c, const GrowthSkillEntry& entry) const {
    for (int32_t skill : entry.prerequisites)
        if (skill != -1 && !isSkillLearned(c, skill))
            return false;
    return true;
}

// Asks whether the given levels, rather than the saved ones, would teach the prerequisites. Only
// one step is looked at: the teaching entry's own prerequisites are not followed. A prerequisite
// without a teaching entry does not block.
bool GrowthSkillXml::arePrerequisitesReachable(int32_t c, const GrowthSkillEntry& entry,
                                               const GrowthLevels& levels) const {
    for (int32_t skill : entry.prerequisites) {
        if (skill == -1)
            continue;
        for (const GrowthSkillEntry& teacher : getEntries(c))
            if (teacher.skill == skill) {
                if (!areRequirementsMet(levels, teacher))
                    return false;
                // Only the first entry that teaches the skill is judged.
                break;
            }
    }
    return true;
}

// Here just 0 counts as no requirement, so an entry with a -1 among its requirements is treated as
// having one.
bool GrowthSkillXml::hasNoRequirement(const GrowthSkillEntry& entry) {
    for (int32_t requirement : entry.requirements)
        if (requirement != 0)
            return false;
    return true;
}

bool GrowthSkillXml::areRequirementsMet(const GrowthLevels& levels, const GrowthSkillEntry& entry) {
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] < entry.requirements[i])
            return false;
    return true;
}

// Adds the skills still to be learned whose prerequisites are learned or within reach of the given
// levels. With requirements {2, 0, 0, 0}, levels {1, 0, 0, 0} give the entry only when all is set,
// while {2, 0, 0, 0} give it either way. The list is not cleared.
void GrowthSkillXml::collectEntries(std::vector<const GrowthSkillEntry*>& out, int32_t c, const GrowthLevels& levels,
                                    bool all) const {
    for (const GrowthSkillEntry& entry : getEntries(c)) {
        if (isSkillLearned(c, entry.skill))
            continue;
        if (!arePrerequisitesLearned(c, entry) && !arePrerequisitesReachable(c, entry, levels))
            continue;
        // With all set the levels no longer matter for the entry itself, but entries without a
        // requirement are left out. Otherwise the entry's own requirements must be met.
        if (all ? !hasNoRequirement(entry) : areRequirementsMet(levels, entry))
            out.push_back(&entry);
    }
}
