// The monster data: nine files read into row records (every tag still text), then built into the
// tables; a row whose key tag does not resolve continues the monster of the row before.
#include "data/battle/EnemyXml.h"

#include <cstddef>

#include "../records/DataTableHolder.h"
#include "../records/TableFileReport.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"
#include "data/records/XmlLoaderParseArg.h"

namespace {

// Owns the single table. Every record pointer the getters return dies with it.
DataTableHolder<EnemyXml> g_enemyXml;

// The position in this list is the step number used throughout: it selects the path, the text
// buffer in m_texts and, through EnemyFile, the row type. Enemy data has to stay first, because
// the movement, skill, reaction and drop steps fill records that it creates.
constexpr const char* kEnemyFiles[kEnemyFileCount] = {
    "Saves/enemy/enemy_data.xml",    "Saves/enemy/movement_data.xml", "Saves/enemy/think_data.xml",
    "Saves/enemy/monster_skill.xml", "Saves/enemy/reaction_data.xml", "Saves/enemy/drop_data.xml",
    "Saves/enemy/size_data.xml",     "Saves/enemy/treasure_data.xml", "Saves/enemy/enemy_parts.xml",
};
// Must keep the same order as kEnemyFiles. If two names were swapped in only one of them, a file
// would be parsed with the wrong row type.
enum EnemyFile { kEnemyData, kMovement, kThink, kSkill, kReaction, kDrop, kSize, kTreasure, kParts };

// Six values of one drop or treasure item, bound with the item's number.
struct ItemValues {
    // Six int32_t without padding, 24 bytes in all. bindItemValues relies on this when it reaches
    // each value by byte offset.
    int32_t rate, qualityMin, qualityMax, potentialMin, potentialMax, num;
};

// An item tag that does not resolve is stored as -1 together with its values, so the entry keeps
// its position in the list.
EnemyDropEntry makeItemEntry(const std::string& itemTag, const ItemValues& v) {
    return EnemyDropEntry{tagOf(findItemTag, itemTag), v.rate, v.qualityMin, v.qualityMax,
                          v.potentialMin, v.potentialMax, v.num};
}

} // namespace

// One row describes one mode of a monster. The names, tags, icon, turn, exp and money belong to
// the monster as a whole and are taken only from rows with a resolved monster tag; the levels,
// stats and attributes are taken from every row that is kept.
struct EnemyDataRow {
    std::string nameId, monsterTag, charaTag, raceTag, division, size, common;
    std::string att[kEnemyAttributeCount];
    int32_t icon, turn, exp, money;
    int32_t lv, hp, atk, def, agi, luc, stun, stunRec, recover, atkNum, burstUp, burstMax;
    int32_t lvHp, lvAtk, lvDef, lvAgi, lvLuc;
    static void bind(FileXmlLoader& loader);
};

// The mode column chooses which mode of the current monster receives the values.
struct EnemyMovementRow {
    std::string monsterTag, pattern, patternAdv;
    int32_t mode;
    int32_t movement[kEnemyMovementCount];
    static void bind(FileXmlLoader& loader);
};

// Keyed by pattern and not by monster: monsters refer to these lists through the pattern numbers
// stored by the movement step.
struct EnemyThinkRow {
    std::string patternTag, target, targetCond, condTag, movement;
    int32_t condParam, rate, set;
    static void bind(FileXmlLoader& loader);
};

// Several rows may name the same monster and mode; their skills are then joined in file order.
struct EnemySkillRow {
    std::string monsterTag;
    std::string skill[kEnemySkillsPerRow];
    std::string difficultySkill[kEnemyDifficultySkillsPerRow];
    int32_t mode;
    static void bind(FileXmlLoader& loader);
};

// The two conditions go through the general tag lookup, unlike the reaction tag, which has a
// lookup of its own.
struct EnemyReactionRow {
    std::string monsterTag, reactionTag, cond0, cond1;
    int32_t skillIndex, num, mode;
    static void bind(FileXmlLoader& loader);
};

// The item tags and their values are parallel arrays: item[i] belongs to values[i].
struct EnemyDropRow {
    std::string monsterTag;
    std::string item[kEnemyDropCount];
    ItemValues values[kEnemyDropCount];
    static void bind(FileXmlLoader& loader);
};

// This file has no tags to resolve, so the loader writes straight into the final record type.
struct EnemySizeRow {
    EnemySizeRecord size;
    static void bind(FileXmlLoader& loader);
};

// Has no key column; the row number is the treasure index.
struct EnemyTreasureRow {
    int32_t moneyMin, moneyMax, numMin, numMax;
    std::string item[kEnemyTreasureItemCount];
    ItemValues values[kEnemyTreasureItemCount];
    static void bind(FileXmlLoader& loader);
};

// A row describes a whole monster with all its parts. The per-part arrays share one index, so
// partTag[k], partPos[k] and damage[k] describe the same part.
struct EnemyPartsRow {
    std::string monsterTag;
    Vector3 mainPos{0.0f, 0.0f, 0.0f};
    Vector3 damage0{0.0f, 0.0f, 0.0f};
    std::string partTag[kEnemyPartCount];
    Vector3 partPos[kEnemyPartCount] = {};
    int32_t appear[kEnemyPartCount];
    std::string breakTag[kEnemyPartCount];
    std::string repairTag[kEnemyPartCount];
    std::string emissiveTag[kEnemyPartCount];
    Vector3 damage[kEnemyPartCount] = {};
    static void bind(FileXmlLoader& loader);
};

// ---- field bindings of the nine row kinds ----

namespace {

// The six values of item i, named by the format's prefix and the item number.
template <class Row, size_t N>
void bindItemValues(FileXmlLoader& loader, ItemValues (Row::*member)[N]) {
    // Pairs a value's byte offset inside ItemValues with the printf pattern of its attribute.
    struct Named {
        size_t offset;
        const char* format;
    };
    static constexpr Named kValues[] = {
        {offsetof(ItemValues, rate), "rate_%d"},
        {offsetof(ItemValues, qualityMin), "quality_min_%d"},
        {offsetof(ItemValues, qualityMax), "quality_max_%d"},
        {offsetof(ItemValues, potentialMin), "potential_min_%d"},
        {offsetof(ItemValues, potentialMax), "potential_max_%d"},
        {offsetof(ItemValues, num), "num_%d"},
    };
    // The offset is the start of the array, plus whole items, plus the value inside the item. For
    // i = 1, quality_max_1 lands at 1 * 24 + 8 = 32 bytes from the array's start.
    for (size_t i = 0; i < N; ++i)
        for (const Named& value : kValues)
            loader.addField(XML_FIELD_INT, xmlFieldOffset(member) + uint32_t(i * sizeof(ItemValues) + value.offset),
                            attributeName(value.format, int(i)).c_str());
}

} // namespace

void EnemyDataRow::bind(FileXmlLoader& loader) {
    loader.addString(&EnemyDataRow::nameId, "name_id");
    // Tags are bound as strings on purpose: the build steps turn them into numbers, and they need
    // the unresolved case to recognise a continued row.
    loader.addString(&EnemyDataRow::monsterTag, "monster_tag");
    loader.addString(&EnemyDataRow::charaTag, "chara_tag");
    loader.addString(&EnemyDataRow::raceTag, "race_tag");
    loader.addString(&EnemyDataRow::division, "division");
    loader.addString(&EnemyDataRow::size, "size");
    loader.addString(&EnemyDataRow::common, "common");
    bindArray(loader, XML_FIELD_STRING, &EnemyDataRow::att, "att%d");
    loader.addInt(&EnemyDataRow::icon, "icon");
    loader.addInt(&EnemyDataRow::turn, "turn");
    loader.addInt(&EnemyDataRow::exp, "exp");
    loader.addInt(&EnemyDataRow::money, "money");
    loader.addInt(&EnemyDataRow::lv, "lv");
    loader.addInt(&EnemyDataRow::hp, "hp");
    loader.addInt(&EnemyDataRow::atk, "atk");
    loader.addInt(&EnemyDataRow::def, "def");
    loader.addInt(&EnemyDataRow::agi, "agi");
    loader.addInt(&EnemyDataRow::luc, "luc");
    loader.addInt(&EnemyDataRow::stun, "stun");
    loader.addInt(&EnemyDataRow::stunRec, "stun_rec");
    loader.addInt(&EnemyDataRow::recover, "recover");
    loader.addInt(&EnemyDataRow::atkNum, "atk_num");
    loader.addInt(&EnemyDataRow::burstUp, "burst_up");
    loader.addInt(&EnemyDataRow::burstMax, "burst_max");
    loader.addInt(&EnemyDataRow::lvHp, "lv_hp");
    loader.addInt(&EnemyDataRow::lvAtk, "lv_atk");
    loader.addInt(&EnemyDataRow::lvDef, "lv_def");
    loader.addInt(&EnemyDataRow::lvAgi, "lv_agi");
    loader.addInt(&EnemyDataRow::lvLuc, "lv_luc");
}

void EnemyMovementRow::bind(FileXmlLoader& loader) {
    loader.addString(&EnemyMovementRow::monsterTag, "monster_tag");
    loader.addString(&EnemyMovementRow::pattern, "pattern");
    loader.addString(&EnemyMovementRow::patternAdv, "pattern_adv");
    loader.addInt(&EnemyMovementRow::mode, "mode");
    bindArray(loader, XML_FIELD_INT, &EnemyMovementRow::movement, "movement_%d");
}

void EnemyThinkRow::bind(FileXmlLoader& loader) {
    loader.addString(&EnemyThinkRow::patternTag, "pattern_tag");
    loader.addString(&EnemyThinkRow::target, "target");
    loader.addString(&EnemyThinkRow::targetCond, "target_cond");
    loader.addString(&EnemyThinkRow::condTag, "cond_tag");
    loader.addString(&EnemyThinkRow::movement, "movement");
    loader.addInt(&EnemyThinkRow::condParam, "cond_param");
    loader.addInt(&EnemyThinkRow::rate, "rate");
    loader.addInt(&EnemyThinkRow::set, "set");
}

void EnemySkillRow::bind(FileXmlLoader& loader) {
    loader.addString(&EnemySkillRow::monsterTag, "monster_tag");
    bindArray(loader, XML_FIELD_STRING, &EnemySkillRow::skill, "skill_tag_%d");
    bindArray(loader, XML_FIELD_STRING, &EnemySkillRow::difficultySkill, "difficulty_skill_%d");
    loader.addInt(&EnemySkillRow::mode, "mode");
}

void EnemyReactionRow::bind(FileXmlLoader& loader) {
    loader.addString(&EnemyReactionRow::monsterTag, "monster_tag");
    loader.addString(&EnemyReactionRow::reactionTag, "reaction_tag");
    loader.addString(&EnemyReactionRow::cond0, "cond_0");
    loader.addString(&EnemyReactionRow::cond1, "cond_1");
    loader.addInt(&EnemyReactionRow::skillIndex, "skill_index");
    loader.addInt(&EnemyReactionRow::num, "num");
    loader.addInt(&EnemyReactionRow::mode, "mode");
}

void EnemyDropRow::bind(FileXmlLoader& loader) {
    loader.addString(&EnemyDropRow::monsterTag, "monster_tag");
    bindArray(loader, XML_FIELD_STRING, &EnemyDropRow::item, "item_tag_%d");
    bindItemValues(loader, &EnemyDropRow::values);
}

void EnemySizeRow::bind(FileXmlLoader& loader) {
    // The four fields sit inside a nested record, so the record's own offset has to be added to
    // each field's offset.
    const uint32_t base = xmlFieldOffset(&EnemySizeRow::size);
    loader.addField(XML_FIELD_INT, base + offsetof(EnemySizeRecord, vs), "vs");
    loader.addField(XML_FIELD_INT, base + offsetof(EnemySizeRecord, vb), "vb");
    loader.addField(XML_FIELD_INT, base + offsetof(EnemySizeRecord, hs), "hs");
    loader.addField(XML_FIELD_INT, base + offsetof(EnemySizeRecord, hb), "hb");
}

void EnemyTreasureRow::bind(FileXmlLoader& loader) {
    loader.addInt(&EnemyTreasureRow::moneyMin, "money_min");
    loader.addInt(&EnemyTreasureRow::moneyMax, "money_max");
    loader.addInt(&EnemyTreasureRow::numMin, "num_min");
    loader.addInt(&EnemyTreasureRow::numMax, "num_max");
    bindArray(loader, XML_FIELD_STRING, &EnemyTreasureRow::item, "item_tag_%d");
    bindItemValues(loader, &EnemyTreasureRow::values);
}

void EnemyPartsRow::bind(FileXmlLoader& loader) {
    loader.addString(&EnemyPartsRow::monsterTag, "monster_tag");
    loader.addVector3(&EnemyPartsRow::mainPos, "main_pos");
    // Number 00 has a field of its own, while the damage array below starts at 01.
    loader.addVector3(&EnemyPartsRow::damage0, "damage_00");
    // The part attributes are numbered 01 to 07.
    bindArray(loader, XML_FIELD_STRING, &EnemyPartsRow::partTag, "parts_tag_%02d", 1);
    // With the first number 1, index and number differ by one: partPos[0] reads parts_pos_01 and
    // partPos[6] reads parts_pos_07.
    bindArray(loader, XML_FIELD_VECTOR3, &EnemyPartsRow::partPos, "parts_pos_%02d", 1);
    bindArray(loader, XML_FIELD_INT, &EnemyPartsRow::appear, "appear_%02d", 1);
    bindArray(loader, XML_FIELD_STRING, &EnemyPartsRow::breakTag, "break_%02d", 1);
    bindArray(loader, XML_FIELD_STRING, &EnemyPartsRow::repairTag, "repair_%02d", 1);
    bindArray(loader, XML_FIELD_STRING, &EnemyPartsRow::emissiveTag, "emissive_%02d", 1);
    bindArray(loader, XML_FIELD_VECTOR3, &EnemyPartsRow::damage, "damage_%02d", 1);
}

// The build steps, one per file; friends of the table.
struct EnemyXmlBuilder {
    // A reference, so a builder must not outlive its table; buildFile creates one for a single
    // step.
    EnemyXml& table;

    // Gives null for an unknown monster, including -1, and for a mode that enemy data did not
    // define; callers then skip the row. The pointer goes stale once the modes vector grows, which
    // happens only in the enemy data step.
    EnemyModeRecord* findMode(int32_t monster, int32_t mode) {
        if (monster < 0 || monster >= int32_t(table.m_enemies.size()))
            return nullptr;
        std::vector<EnemyModeRecord>& modes = table.m_enemies[size_t(monster)].modes;
        return mode >= 0 && mode < int32_t(modes.size()) ? &modes[size_t(mode)] : nullptr;
    }

    bool build(const std::vector<EnemyDataRow>& rows) {
        // Starts every record afresh, so loading twice does not append modes twice. It also drops
        // the movement, skills, reactions and drops held inside the records, so those steps must
        // run again after this one.
        table.m_enemies.assign(kEnemyMonsterCount, EnemyRecord{});
        int32_t current = -1;
        for (const EnemyDataRow& row : rows) {
            // Kept apart from current because two questions are asked: which monster the row
            // belongs to, and whether the row itself names it.
            const int32_t own = tagOf(findMonsterTag, row.monsterTag);
            if (own != -1)
                current = own;
            // Rows before the first known tag have no monster to join.
            if (current == -1)
                continue;
            EnemyRecord& enemy = table.m_enemies[size_t(current)];
            // A continued row must not overwrite the monster's shared fields, as its columns for
            // them may be blank.
            if (own != -1) {
                enemy.nameId = findTableTextId(row.nameId);
                enemy.chara = tagOf(findCharaTag, row.charaTag);
                enemy.race = tagOf(findRaceTag, row.raceTag);
                enemy.icon = row.icon;
                enemy.division = tagOf(findMonsterDivisionTag, row.division);
                enemy.turn = row.turn;
                enemy.exp = row.exp;
                enemy.money = row.money;
                enemy.size = tagOf(findSizeTag, row.size);
                enemy.common = row.common;
            }
            EnemyModeRecord mode;
            mode.lv = row.lv, mode.hp = row.hp, mode.atk = row.atk, mode.def = row.def;
            mode.agi = row.agi, mode.luc = row.luc, mode.stun = row.stun, mode.stunRec = row.stunRec;
            mode.recover = row.recover, mode.atkNum = row.atkNum, mode.burstUp = row.burstUp;
            mode.burstMax = row.burstMax;
            for (int i = 0; i < kEnemyAttributeCount; ++i)
                mode.attributes[size_t(i)] = tagOf(findAttTag, row.att[i]);
            mode.lvHp = row.lvHp, mode.lvAtk = row.lvAtk, mode.lvDef = row.lvDef;
            mode.lvAgi = row.lvAgi, mode.lvLuc = row.lvLuc;
            // The position in this vector is the mode number that the other files refer to. A
            // tagged row followed by two untagged ones gives modes 0, 1 and 2.
            enemy.modes.push_back(std::move(mode));
        }
        return true;
    }

    bool build(const std::vector<EnemyMovementRow>& rows) {
        int32_t current = -1;
        for (const EnemyMovementRow& row : rows) {
            if (const int32_t own = tagOf(findMonsterTag, row.monsterTag); own != -1)
                current = own;
            // The mode comes from the row as written and is not carried over from the row before.
            EnemyModeRecord* mode = findMode(current, row.mode);
            if (mode == nullptr)
                continue;
            // Plain assignment: if two rows name the same monster and mode, the later one wins.
            mode->pattern = tagOf(findPatternTag, row.pattern);
            mode->patternAdv = tagOf(findPatternTag, row.patternAdv);
            for (int i = 0; i < kEnemyMovementCount; ++i)
                mode->movement[size_t(i)] = row.movement[i];
        }
        return true;
    }

    bool build(const std::vector<EnemyThinkRow>& rows) {
        // One list per pattern, so a pattern without rows has an empty list and getThinkList still
        // finds it.
        table.m_think.assign(kEnemyPatternCount, {});
        int32_t current = -1;
        for (const EnemyThinkRow& row : rows) {
            // Same continuation rule as for monsters, but applied to the pattern tag.
            if (const int32_t own = tagOf(findPatternTag, row.patternTag); own != -1)
                current = own;
            if (current < 0 || current >= kEnemyPatternCount)
                continue;
            // Entries are kept in file order, and tags that do not resolve stay in the entry as
            // -1.
            table.m_think[size_t(current)].push_back(EnemyThinkEntry{
                tagOf(findSkillTargetTag, row.target), tagOf(findTargetConditionTag, row.targetCond),
                tagOf(findMovementConditionTag, row.condTag), row.condParam, row.rate,
                tagOf(findMovementTag, row.movement), row.set});
        }
        return true;
    }

    bool build(const std::vector<EnemySkillRow>& rows) {
        int32_t current = -1;
        for (const EnemySkillRow& row : rows) {
            if (const int32_t own = tagOf(findMonsterTag, row.monsterTag); own != -1)
                current = own;
            EnemyModeRecord* mode = findMode(current, row.mode);
            if (mode == nullptr)
                continue;
            // Rows append, so a second row for the same mode starts at index kEnemySkillsPerRow.
            // Unresolved tags are pushed as -1 and not left out, which keeps that arithmetic
            // valid.
            mode->skills.reserve(mode->skills.size() + kEnemySkillsPerRow);
            for (const std::string& skill : row.skill)
                mode->skills.push_back(tagOf(findSkillTag, skill));
            for (const std::string& skill : row.difficultySkill)
                mode->difficultySkills.push_back(tagOf(findSkillTag, skill));
        }
        return true;
    }

    bool build(const std::vector<EnemyReactionRow>& rows) {
        int32_t current = -1;
        // Highest mode seen so far for the current monster.
        int32_t runningMode = 0;
        for (const EnemyReactionRow& row : rows) {
            const int32_t own = tagOf(findMonsterTag, row.monsterTag);
            // Repeating the same monster's tag does not restart the mode; only a change to another
            // monster does.
            if (own != -1 && own != current) {
                current = own;
                runningMode = 0;
            }
            if (current == -1)
                continue;
            // The mode never goes back within one monster: a smaller mode joins the earlier one.
            if (row.mode > runningMode)
                runningMode = row.mode;
            // Uses the running mode, not the row's own: rows with modes 0, 1, 0, 2 are filed under
            // 0, 1, 1, 2.
            EnemyModeRecord* mode = findMode(current, runningMode);
            if (mode == nullptr)
                continue;
            mode->reactions.push_back(EnemyReactionEntry{row.skillIndex, tagOf(findReactionTag, row.reactionTag),
                                                         tagOf(findTagValue, row.cond0),
                                                         tagOf(findTagValue, row.cond1), row.num});
        }
        return true;
    }

    bool build(const std::vector<EnemyDropRow>& rows) {
        // Removes drops of monsters that the new rows may no longer mention.
        for (EnemyRecord& enemy : table.m_enemies)
            enemy.drops.clear();
        // Without enemy records there is nowhere to put drops. The check also makes the starting
        // target 0 a valid index.
        if (table.m_enemies.empty())
            return true;
        // Before the first known tag the rows rewrite the drops of record 0.
        int32_t target = 0;
        for (const EnemyDropRow& row : rows) {
            if (const int32_t own = tagOf(findMonsterTag, row.monsterTag); own != -1)
                target = own;
            std::vector<EnemyDropEntry>& drops = table.m_enemies[size_t(target)].drops;
            // Cleared for each row, so rows do not add up: a continued row replaces the drops of
            // the row before, and a monster ends with exactly kEnemyDropCount entries.
            drops.clear();
            for (int i = 0; i < kEnemyDropCount; ++i)
                drops.push_back(makeItemEntry(row.item[i], row.values[i]));
        }
        return true;
    }

    // Nothing is keyed here; the row number becomes the index for getSize.
    bool build(const std::vector<EnemySizeRow>& rows) {
        table.m_sizes.clear();
        for (const EnemySizeRow& row : rows)
            table.m_sizes.push_back(row.size);
        return true;
    }

    bool build(const std::vector<EnemyTreasureRow>& rows) {
        // The table has its full length whatever the file holds, so with 80 rows the last 12 of
        // the 92 records keep their default values.
        table.m_treasure.assign(kEnemyTreasureCount, EnemyTreasureRecord{});
        // Copies no more than fit. With 95 rows the first 92 are stored and the last 3 are left
        // out.
        const size_t filled = std::min(rows.size(), size_t(kEnemyTreasureCount));
        for (size_t k = 0; k < filled; ++k) {
            const EnemyTreasureRow& row = rows[k];
            EnemyTreasureRecord& record = table.m_treasure[k];
            record.moneyMin = row.moneyMin, record.moneyMax = row.moneyMax;
            record.numMin = row.numMin, record.numMax = row.numMax;
            for (int i = 0; i < kEnemyTreasureItemCount; ++i)
                record.entries[size_t(i)] = makeItemEntry(row.item[i], row.values[i]);
        }
        // The table holds 92 treasures; more rows would index past it.
        if (rows.size() > size_t(kEnemyTreasureCount)) {
            // Reported after the copy, so the records that fit are usable although the step
            // returns false.
            reportBadTableFile(kEnemyFiles[kTreasure], "more treasure rows than the table holds", rows.size(),
                               kEnemyTreasureCount);
            return false;
        }
        return true;
    }

    bool build(const std::vector<EnemyPartsRow>& rows) {
        // Rows are independent here: no monster is carried over, and a row whose tag does not
        // resolve is still stored, with monster -1.
        table.m_parts.clear();
        for (const EnemyPartsRow& row : rows) {
            EnemyPartsRecord parts;
            parts.monster = tagOf(findMonsterTag, row.monsterTag);
            parts.mainPos = row.mainPos;
            parts.damage0 = row.damage0;
            for (int k = 0; k < kEnemyPartCount; ++k) {
                const size_t i = size_t(k);
                // A part is itself looked up as a monster, so partMonster holds a monster number,
                // or -1 where the tag names none.
                parts.partMonster[i] = tagOf(findMonsterTag, row.partTag[k]);
                parts.partPos[i] = row.partPos[k];
                parts.appear[i] = row.appear[k];
                parts.breakSkill[i] = tagOf(findSkillCommonTag, row.breakTag[k]);
                parts.repairSkill[i] = tagOf(findSkillCommonTag, row.repairTag[k]);
                parts.emissiveGroup[i] = tagOf(findEmissiveGroupTag, row.emissiveTag[k]);
                parts.damage[i] = row.damage[k];
            }
            table.m_parts.push_back(parts);
        }
        return true;
    }

    // Parses the file's text into rows (none when it is not XML), frees the text and builds.
    template <class Row>
    bool parseAndBuild(ByteBuffer& text) {
        // With no rows the build still runs and resets what it owns: enemy data then yields blank
        // records without modes, and most later steps find nothing to attach to.
        std::vector<Row> rows;
        parseTableRows(text, rows);
        // The rows hold their own strings, so the raw text can go before the tables grow, which
        // keeps peak memory lower.
        text.release();
        return build(rows);
    }
};

EnemyXml* EnemyXml::getInstance() { return g_enemyXml.get(); }
void EnemyXml::releaseInstance() { g_enemyXml.release(); }

EnemyXml::EnemyXml() = default;
EnemyXml::~EnemyXml() = default;

// The text stays in m_texts until buildFile parses and releases it, which is what lets reading and
// building happen at different times.
bool EnemyXml::readFile(int step) { return readTableText(kEnemyFiles[step], m_texts[size_t(step)]); }

// Needs the text from an earlier readFile of the same step. Parsing uses up that text, so building
// again requires reading again.
bool EnemyXml::buildFile(int step) {
    EnemyXmlBuilder builder{*this};
    ByteBuffer& text = m_texts[size_t(step)];
    switch (step) {
    case kEnemyData: return builder.parseAndBuild<EnemyDataRow>(text);
    case kMovement: return builder.parseAndBuild<EnemyMovementRow>(text);
    case kThink: return builder.parseAndBuild<EnemyThinkRow>(text);
    case kSkill: return builder.parseAndBuild<EnemySkillRow>(text);
    case kReaction: return builder.parseAndBuild<EnemyReactionRow>(text);
    case kDrop: return builder.parseAndBuild<EnemyDropRow>(text);
    case kSize: return builder.parseAndBuild<EnemySizeRow>(text);
    case kTreasure: return builder.parseAndBuild<EnemyTreasureRow>(text);
    case kParts: return builder.parseAndBuild<EnemyPartsRow>(text);
    default: return false;
    }
}

// Reads and builds file by file on the calling thread, so only one raw text is held at a time. It
// stops at the first failure; too many treasure rows, for example, leave the parts unbuilt.
bool EnemyXml::loadAll() {
    for (int step = 0; step < kEnemyFileCount; ++step)
        if (!readFile(step) || !buildFile(step))
            return false;
    return true;
}

// Only reads, so all nine raw texts are in memory until the build. The job is given a pointer to
// this object, which therefore has to stay alive until the job has run.
bool EnemyXml::readAll() {
    // A file that cannot be read ends the call before any job is queued; texts already read stay
    // in their buffers.
    for (int step = 0; step < kEnemyFileCount; ++step)
        if (!readFile(step))
            return false;
    // The worker (or this thread, when no queue runs) builds the tables later.
    return queueDataLoadJob(new XmlLoader::parseArg::inherit<EnemyXml>(this));
}

bool EnemyXml::buildAll() {
    bool fits = true;
    // buildFile stands on the left of && so that it runs even after an earlier step failed. With
    // the operands swapped, the first failure would skip every later table and leave its text
    // unreleased.
    for (int step = 0; step < kEnemyFileCount; ++step)
        fits = buildFile(step) && fits;
    return fits;
}

// Null before the enemy data is built, as the vector is still empty. A valid number whose monster
// had no row gives a blank record with no modes, so check modes before indexing it.
const EnemyRecord* EnemyXml::getEnemy(int32_t monster) const {
    return monster >= 0 && monster < int32_t(m_enemies.size()) ? &m_enemies[size_t(monster)] : nullptr;
}
// Takes the numbers stored as pattern and patternAdv; an unresolved one is -1 and gives null here.
const std::vector<EnemyThinkEntry>* EnemyXml::getThinkList(int32_t pattern) const {
    return pattern >= 0 && pattern < int32_t(m_think.size()) ? &m_think[size_t(pattern)] : nullptr;
}
// Null only outside the fixed table, so a record the file did not fill is returned with default
// values.
const EnemyTreasureRecord* EnemyXml::getTreasure(int32_t index) const {
    return index >= 0 && index < int32_t(m_treasure.size()) ? &m_treasure[size_t(index)] : nullptr;
}
// Bounded by the number of rows read, as this table has no fixed length.
const EnemySizeRecord* EnemyXml::getSize(int32_t index) const {
    return index >= 0 && index < int32_t(m_sizes.size()) ? &m_sizes[size_t(index)] : nullptr;
}
