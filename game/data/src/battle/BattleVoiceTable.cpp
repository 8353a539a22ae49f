// The battle voice lists: records in file order, sorted by party slot, monster or support group.
// A record whose tag does not resolve belongs to the slot or monster of the record before.
#include "data/battle/BattleVoiceTable.h"

#include <string>

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"
#include "data/battle/PartyData.h"
#include "vxgl/math/Random.h"

namespace {

// Owns the shared instance; pointers handed out by the getters end with its release.
DataTableHolder<BattleVoiceTable> g_battleVoiceTable;

constexpr const char* kPartySkillPath = "Saves/BtlVoice/party_skill_voice.xml";
constexpr const char* kPartySituationPath = "Saves/BtlVoice/party_systeml_voice.xml";
constexpr const char* kMonsterSkillPath = "Saves/BtlVoice/monster_skill_voice.xml";
constexpr const char* kSupportSkillPath = "Saves/BtlVoice/support_skill_voice.xml";

struct PartyVoiceRow {
    std::string charaTag;
    int32_t no, frame;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&PartyVoiceRow::charaTag, "charaTag");
        loader.addId(&PartyVoiceRow::no, "no");
        loader.addId(&PartyVoiceRow::frame, "frame");
    }
};

struct MonsterVoiceRow {
    std::string monsterTag;
    int32_t mode, index, no, frame;
    static void bind(FileXmlLoader& loader) {
        loader.addString(&MonsterVoiceRow::monsterTag, "monsterTag");
        loader.addInt(&MonsterVoiceRow::mode, "mode");
        loader.addInt(&MonsterVoiceRow::index, "index");
        loader.addId(&MonsterVoiceRow::no, "no");
        loader.addId(&MonsterVoiceRow::frame, "frame");
    }
};

// These records carry no tag, so their place in the file alone decides which group they belong to.
struct SupportVoiceRow {
    int32_t no, frame;
    static void bind(FileXmlLoader& loader) {
        loader.addId(&SupportVoiceRow::no, "no");
        loader.addId(&SupportVoiceRow::frame, "frame");
    }
};

bool isPartySlot(int32_t slot) { return slot >= 0 && slot < kBattleVoicePartySlots; }

// The slot of the record's character in the party as loaded now; the slot before when the tag
// does not resolve.
int32_t nextSlot(const std::string& charaTag, int32_t current) {
    // Two cases differ here. An unresolved tag keeps the slot before, but a known character is
    // looked up afresh, and without party data the result is -1. The untagged records that follow
    // then inherit that -1 and are left out as well.
    const int32_t chara = tagOf(findCharaTag, charaTag);
    if (chara == -1)
        return current;
    // The slot is fixed at load time, so the party must be loaded first, and a later change of
    // party needs the party lists loaded again.
    const PartyData* party = PartyData::getInstance();
    return party != nullptr ? party->findPartySlot(chara) : -1;
}

// Draws anew on each call, so the same entry can give different voices. A variant that no record
// filled can be drawn too.
const BattleVoice* pickVariant(const BattleVoiceVariants& group) {
    return &group.variants[size_t(randRaw() % kBattleVoiceVariantCount)];
}

} // namespace

BattleVoiceTable* BattleVoiceTable::getInstance() { return g_battleVoiceTable.get(); }
void BattleVoiceTable::releaseInstance() { g_battleVoiceTable.release(); }

// Stops at the first list that fails, leaving the later ones as they were.
bool BattleVoiceTable::loadAll() {
    return loadPartySkillVoices() && loadPartySituationVoices() && loadMonsterSkillVoices() &&
           loadSupportSkillVoices();
}

bool BattleVoiceTable::loadPartySkillVoices() {
    // Clearing comes before the read, so a failed load leaves the lists empty instead of holding
    // old voices.
    for (auto& list : m_partySkill)
        list.clear();
    std::vector<PartyVoiceRow> rows;
    if (!loadTableRows(kPartySkillPath, rows))
        return false;
    int32_t slot = -1;
    // Groups are cut by counting kBattleVoiceVariantCount consecutive records, whatever their tags
    // say. The slot is declared outside the loop because it carries over from one group to the
    // next.
    for (size_t next = 0; next < rows.size();) {
        BattleVoiceVariants group;
        for (size_t j = 0; j < size_t(kBattleVoiceVariantCount) && next < rows.size(); ++j, ++next) {
            slot = nextSlot(rows[next].charaTag, slot);
            // A record without a slot still uses up its place j, so the later variants keep their
            // positions.
            if (isPartySlot(slot))
                group.variants[j] = BattleVoice{rows[next].no, rows[next].frame};
        }
        // The slot left by the last record read decides where the whole group goes.
        if (isPartySlot(slot))
            m_partySkill[size_t(slot)].push_back(group);
    }
    return true;
}

bool BattleVoiceTable::loadPartySituationVoices() {
    for (auto& list : m_partySituation)
        list.clear();
    std::vector<PartyVoiceRow> rows;
    if (!loadTableRows(kPartySituationPath, rows))
        return false;
    // Records ahead of the first resolved tag have no slot and are skipped.
    int32_t slot = -1;
    for (const PartyVoiceRow& row : rows) {
        slot = nextSlot(row.charaTag, slot);
        // No grouping here: each record is one entry, and its position among the slot's records is
        // the row number getPartySituationVoice takes.
        if (isPartySlot(slot))
            m_partySituation[size_t(slot)].push_back(BattleVoice{row.no, row.frame});
    }
    return true;
}

bool BattleVoiceTable::loadMonsterSkillVoices() {
    for (auto& list : m_monster)
        list.clear();
    std::vector<MonsterVoiceRow> rows;
    if (!loadTableRows(kMonsterSkillPath, rows))
        return false;
    int32_t monster = -1;
    for (const MonsterVoiceRow& row : rows) {
        // Only a resolved tag changes the monster, so one tagged record can head a run of untagged
        // ones.
        if (const int32_t own = tagOf(findMonsterTag, row.monsterTag); own != -1)
            monster = own;
        if (monster >= 0 && monster < kBattleVoiceMonsterCount)
            m_monster[size_t(monster)].push_back(MonsterVoice{row.mode, row.index, row.no, row.frame});
    }
    return true;
}

bool BattleVoiceTable::loadSupportSkillVoices() {
    m_support.clear();
    std::vector<SupportVoiceRow> rows;
    if (!loadTableRows(kSupportSkillPath, rows))
        return false;
    // The final group may be short; its remaining variants keep their default values.
    for (size_t first = 0; first < rows.size(); first += kBattleVoiceVariantCount) {
        BattleVoiceVariants group;
        for (size_t j = 0; j < size_t(kBattleVoiceVariantCount) && first + j < rows.size(); ++j)
            group.variants[j] = BattleVoice{rows[first + j].no, rows[first + j].frame};
        m_support.push_back(group);
    }
    return true;
}

// The entry counts groups within this slot, not records in the file. The pointer is valid until
// the party skill list is loaded again or the table is released.
const BattleVoice* BattleVoiceTable::getPartySkillVoice(int32_t slot, int32_t entry) const {
    if (!isPartySlot(slot) || entry < 0 || size_t(entry) >= m_partySkill[size_t(slot)].size())
        return nullptr;
    return pickVariant(m_partySkill[size_t(slot)][size_t(entry)]);
}

const BattleVoice* BattleVoiceTable::getPartySituationVoice(int32_t slot, int32_t row) const {
    if (!isPartySlot(slot) || row < 0 || size_t(row) >= m_partySituation[size_t(slot)].size())
        return nullptr;
    return &m_partySituation[size_t(slot)][size_t(row)];
}

// Searches in file order, so the first of several records with the same mode and index wins. Null
// means the monster has no voice for that pair.
const MonsterVoice* BattleVoiceTable::findMonsterVoice(int32_t monster, int32_t mode, int32_t index) const {
    if (monster < 0 || monster >= kBattleVoiceMonsterCount)
        return nullptr;
    for (const MonsterVoice& voice : m_monster[size_t(monster)])
        if (voice.mode == mode && voice.index == index)
            return &voice;
    return nullptr;
}

// The entry must lie below both the fixed limit and the number of groups loaded; groups beyond the
// limit are stored but not reachable here.
const BattleVoice* BattleVoiceTable::getSupportVoice(int32_t entry) const {
    if (entry < 0 || entry >= kBattleVoiceSupportEntries || size_t(entry) >= m_support.size())
        return nullptr;
    return pickVariant(m_support[size_t(entry)]);
}

