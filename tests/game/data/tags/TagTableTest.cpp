// The tag tables: every table's row count and published rows, exact lookups through the index
// agreeing with the plain scan, value-to-tag answers, the general resolver and the forwarders.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "data/tags/TagForwarders.h"
#include "data/tags/TagTables.h"

namespace {

// Checks the tag tables from both directions: text to value through the indexed lookup, the
// per-group finders and the general resolver, and value to text through the name getters. The fact
// list drives the first test, which settles that rows are present, distinct and correctly
// prefixed; the lookup test then relies on that when it expects each tag to answer its own row.
// Most finders answer the row number, but the party parameters have values of their own. Item and
// table chat tags go through lookups installed at run time, which are global and must be removed
// after use.
struct TableFacts {
    TagGroup group;
    // Serves twice: it must equal the table's own group text, and each row of the table has to
    // begin with it.
    const char* name;
    // Also one past the highest row number, so a table of 368 rows ends at row 367.
    int32_t rows;
    // The tag need not be row 0: FIELDMAP_NPC_CHOICE_S78_CHOICE_01 is listed for its group and
    // sits at row 1. With null the lookup is skipped and the table is checked by count, prefix and
    // distinct rows alone.
    const char* firstNeutralTag;  // the first published tag that names no one; null when none is
};

// Row counts and first neutral tags as the game's tag catalogue states them.
constexpr TableFacts kFacts[] = {
    {TagGroup::Achievement, "ACHIEVEMENT_", 1241, "ACHIEVEMENT_ISSUE_EM01_040"},
    {TagGroup::AchievementWork, "ACHIEVEMENT_WORK_", 55, "ACHIEVEMENT_WORK_COND_ACHIEVEMENT_CLEAR"},
    {TagGroup::Act, "ACT_", 407, "ACT_DAMAGE_HP"},
    {TagGroup::ActHitCheck, "ACT_HIT_CHECK_", 3, "ACT_HIT_CHECK_EFF1"},
    {TagGroup::Att, "ATT_", 38, "ATT_A_PHY"},
    {TagGroup::BalloonMode, "BALLOON_MODE_", 10, "BALLOON_MODE_CHARA"},
    {TagGroup::Bgm, "BGM_", 70, "BGM_SY_TITLE01"},
    {TagGroup::BonusEntry, "BonusEntry_", 63, "BonusEntry_GetMoney"},
    {TagGroup::Bonus, "BONUS_", 244, "BONUS_FREE_01_00"},
    {TagGroup::Boss, "BOSS_", 21, "BOSS_NORMAL"},
    {TagGroup::BtlField, "BTL_FIELD_", 32, "BTL_FIELD_BF_POINT00"},
    {TagGroup::BtlLiveCond, "BTL_LIVE_COND_", 26, "BTL_LIVE_COND_PHASE_LONG"},
    {TagGroup::BtlLiveEntry, "BTL_LIVE_ENTRY_", 72, "BTL_LIVE_ENTRY_PHASE_LONG"},
    {TagGroup::BtlLiveFace, "BTL_LIVE_FACE_", 4, "BTL_LIVE_FACE_NORMAL"},
    {TagGroup::BtlLiveMessage, "BTL_LIVE_MESSAGE_", 1007, "BTL_LIVE_MESSAGE_000"},
    {TagGroup::BtlLiveTiming, "BTL_LIVE_TIMING_", 6, "BTL_LIVE_TIMING_PHASE_START"},
    {TagGroup::Buc, "BUC_", 1, nullptr},
    {TagGroup::Channel, "CHANNEL_", 10, "CHANNEL_TABLE_CHAT"},
    {TagGroup::GrowCond, "CHANNEL_GROW_COND_", 21, "CHANNEL_GROW_COND_EVO_PTN01"},
    {TagGroup::GrowEnding, "CHANNEL_GROW_ED_", 15, "CHANNEL_GROW_ED_ED_PATTERN01"},
    {TagGroup::GrowEvolMessage, "CHANNEL_GROW_EVOL_MESSAGE_", 9, "CHANNEL_GROW_EVOL_MESSAGE_EVOL_MESS_00"},
    {TagGroup::GrowNormalMessage, "CHANNEL_GROW_NORMAL_MESSAGE_", 51, "CHANNEL_GROW_NORMAL_MESSAGE_NORMAL_MESS_00"},
    {TagGroup::GrowQuestion, "CHANNEL_GROW_QUESTION_", 30, "CHANNEL_GROW_QUESTION_Q_01"},
    {TagGroup::GrowTrainer, "CHANNEL_GROW_TRAINER_MONSTER_", 10, "CHANNEL_GROW_TRAINER_MONSTER_01"},
    {TagGroup::JukeboxMusic, "CHANNEL_JUKEBOX_MUSIC_", 63, "CHANNEL_JUKEBOX_MUSIC_1"},
    {TagGroup::Chara, "CHARA_", 655, "CHARA_WEP_PC00_01"},
    {TagGroup::CharaBase, "CHARA_BASE_", 737, "CHARA_BASE_PC00_NKD"},
    {TagGroup::CharaMotionSet, "CHARA_MOTIONSET_", 43, "CHARA_MOTIONSET_PC00"},
    {TagGroup::CharaPartsModel, "CHARA_PARTS_MODEL_", 17, "CHARA_PARTS_MODEL_PC_SKIRT_WEIGHT"},
    {TagGroup::CollectPattern, "COLLECT_PTN_", 2, "COLLECT_PTN_MM_001_00"},
    {TagGroup::CommonSkillType, "COMMON_SKILL_TYPE_", 3, "COMMON_SKILL_TYPE_SMALL"},
    {TagGroup::Dlc, "DLC_", 34, "DLC_NERITH00"},
    {TagGroup::DungeonJointSide, "DUNGEON_JOINT_SIDE_", 2, "DUNGEON_JOINT_SIDE_A"},
    {TagGroup::DungeonSet, "DUNGEON_SET_", 212, "DUNGEON_SET_MAIN_01_01"},
    {TagGroup::EmissiveGroup, "EMISSIVE_GROUP_", 23, "EMISSIVE_GROUP_MOB10A_TOP_HEAD"},
    {TagGroup::EmotionIcon, "EMOTION_ICON_", 10, "EMOTION_ICON_TALK_NORMAL"},
    {TagGroup::EncountGroup, "ENCOUNT_GROUP_", 443, "ENCOUNT_GROUP_CE01_050"},
    {TagGroup::Event, "EVENT_", 1758, "EVENT_AA01_010"},
    {TagGroup::EventFlag, "EVENT_FLAG_", 151, "EVENT_FLAG_DUMMY_FLAG"},
    {TagGroup::FieldArea, "FIELDAREA_", 12, "FIELDAREA_SCHOOL"},
    {TagGroup::FieldMap, "FIELDMAP_", 368, "FIELDMAP_S01_M_CENTER"},
    {TagGroup::CollectGroup, "FIELDMAP_COLLECT_GROUP_", 80, "FIELDMAP_COLLECT_GROUP_COMMON_WATER_00"},
    {TagGroup::CollectPlace, "FIELDMAP_COLLECT_PLACE_", 352, "FIELDMAP_COLLECT_PLACE_ALPHA_00_01_TREE"},
    {TagGroup::GimmickCollisionType, "FIELDMAP_GIMMICK_COLLISION_TYPE_", 3, "FIELDMAP_GIMMICK_COLLISION_TYPE_WALL"},
    {TagGroup::GimmickEffect, "FIELDMAP_GIMMICK_EFFECT_", 28, "FIELDMAP_GIMMICK_EFFECT_BOX"},
    {TagGroup::GimmickEnum, "FIELDMAP_GIMMICK_ENUM_", 75, "FIELDMAP_GIMMICK_ENUM_KETTLE_03"},
    {TagGroup::GimmickForm, "FIELDMAP_GIMMICK_FORM_", 2, "FIELDMAP_GIMMICK_FORM_BOX"},
    {TagGroup::GimmickGroup, "FIELDMAP_GIMMICK_GROUP_", 152, "FIELDMAP_GIMMICK_GROUP_NUMBER_0"},
    {TagGroup::GimmickType, "FIELDMAP_GIMMICK_TYPE_", 38, "FIELDMAP_GIMMICK_TYPE_ITEM_D_MULTIPLE"},
    {TagGroup::MapAnimation, "FIELDMAP_MAP_ANIMATION_", 11, "FIELDMAP_MAP_ANIMATION_DUMMY"},
    {TagGroup::NpcChoice, "FIELDMAP_NPC_CHOICE_", 5, "FIELDMAP_NPC_CHOICE_S78_CHOICE_01"},
    {TagGroup::NpcMarker, "FIELDMAP_NPC_MARKER_", 452, "FIELDMAP_NPC_MARKER_FREE_01_00"},
    {TagGroup::NpcMessage, "FIELDMAP_NPC_MESSAGE_", 615, "FIELDMAP_NPC_MESSAGE_FREE_01_00"},
    {TagGroup::NpcPeople, "FIELDMAP_NPC_PEOPLE_", 830, "FIELDMAP_NPC_PEOPLE_FREE_01_00"},
    {TagGroup::FieldAct, "FIELD_ACT_", 36, "FIELD_ACT_POWERLESS"},
    {TagGroup::FmCallMenu, "FM_CALLMENU_", 10, "FM_CALLMENU_SHOP_GROCER"},
    {TagGroup::FmChangeKind, "FM_CHANGE_KIND_", 3, "FM_CHANGE_KIND_TOWN"},
    {TagGroup::FmMarquee, "FM_MARQUEE_", 6, "FM_MARQUEE_CHAT_UPDATE"},
    {TagGroup::FmNpcParts, "FM_NPC_PARTS_CONFIG_", 109, "FM_NPC_PARTS_CONFIG_DUMMY"},
    {TagGroup::FmSimpleEvent, "FM_SIMPLE_EVENT_", 71, "FM_SIMPLE_EVENT_DUMMY"},
    {TagGroup::FmSky, "FM_SKY_", 20, "FM_SKY_MORNING_CLEAR"},
    {TagGroup::FmVisualEffect, "FM_VISUAL_EFFECT_", 33, "FM_VISUAL_EFFECT_DUMMY"},
    {TagGroup::Fragment, "FRAGMENT_", 132, nullptr},
    {TagGroup::FragmentAct, "FRAGMENT_ACT_", 251, "FRAGMENT_ACT_LAP_HP_DOWN_LV1"},
    {TagGroup::FragmentBase, "FRAGMENT_BASE_", 224, "FRAGMENT_BASE_RATE_HEAL_UP_LV1"},
    {TagGroup::FragmentCategory, "FRAGMENT_CATEGORY_", 4, "FRAGMENT_CATEGORY_ATTACK"},
    {TagGroup::FragmentPattern, "FRAGMENT_PATTERN_", 10, "FRAGMENT_PATTERN_EINS"},
    {TagGroup::FragmentType, "FRAGMENT_TYPE_", 3, "FRAGMENT_TYPE_TARGET_ENEMY"},
    {TagGroup::Friend, "FRIEND_", 34, nullptr},
    {TagGroup::Gender, "GENDER_", 2, "GENDER_MALE"},
    {TagGroup::Gift, "GIFT_", 208, "GIFT_DUMMY"},
    {TagGroup::GrowthSkill, "GROWTH_SKILL_", 75, nullptr},
    {TagGroup::Ipu, "IPU_", 376, "IPU_CAPTURE"},
    {TagGroup::ItemEff, "ITEM_EFF_", 39, "ITEM_EFF_TEMP_PRM_UP_HP_00"},
    {TagGroup::ItemKind, "ITEM_KIND_", 5, "ITEM_KIND_MATERIAL"},
    {TagGroup::ItemPotential, "ITEM_POTENTIAL_", 2, "ITEM_POTENTIAL_DUMMY"},
    {TagGroup::ItemSub, "ITEM_SUB_", 63, "ITEM_SUB_ITM_CHANGE_POWER"},
    {TagGroup::JointPattern, "JOINT_PTN_", 54, "JOINT_PTN_CE01_040"},
    {TagGroup::LibraryTab, "LIBRARY_TAB_", 15, "LIBRARY_TAB_WORD_REFLECTOR"},
    {TagGroup::StatusSelectItem, "MAIN_MENU_STATUS_SELECT_ITEMS_", 2, "MAIN_MENU_STATUS_SELECT_ITEMS_GROWTH"},
    {TagGroup::TopSelectItem, "MAIN_MENU_TOP_SELECT_ITEMS_", 6, "MAIN_MENU_TOP_SELECT_ITEMS_ITEM"},
    {TagGroup::Mission, "MISSION_", 511, "MISSION_EM01_040"},
    {TagGroup::Monster, "MONSTER_", 146, "MONSTER_MOB10A_BODY"},
    {TagGroup::MonsterDivision, "MONSTER_DIVISION_", 2, "MONSTER_DIVISION_NORMAL"},
    {TagGroup::CharaMotion, "MOTION_", 146, "MOTION_WAIT"},
    {TagGroup::Movement, "MOVEMENT_", 11, "MOVEMENT_MOVEMENT_00"},
    {TagGroup::MovementCondition, "MOVEMENT_CONDITION_", 6, "MOVEMENT_CONDITION_NOTHING"},
    {TagGroup::Name, "NAME_", 482, "NAME_NPC_A_SCL"},
    {TagGroup::Party, "PARTY_", 3, nullptr},
    {TagGroup::PartyParam, "PARTY_PARAM_", 12, "PARTY_PARAM_MHP"},
    {TagGroup::FragmentParamUp, "PASSIVE_PARAM_UP_", 6, "PASSIVE_PARAM_UP_HP_01"},
    {TagGroup::Pattern, "PATTERN_", 25, "PATTERN_NORMAL_SINGLE"},
    {TagGroup::Race, "RACE_", 26, "RACE_ORIGIN_00"},
    {TagGroup::Range, "RANGE_", 3, "RANGE_SINGLE"},
    {TagGroup::Reaction, "REACTION_", 39, "REACTION_ENEMY_DMG_AFTER_TGT_HPRATE"},
    {TagGroup::Reverse, "REVERSE_", 3, "REVERSE_MP"},
    {TagGroup::Resident, "RE_", 32, "RE_MOB02A"},
    {TagGroup::SchoolMap, "SCHOOL_MAP_", 29, "SCHOOL_MAP_SM00"},
    {TagGroup::Se, "SE_", 384, "SE_AURA01"},
    {TagGroup::Size, "SIZE_", 5, "SIZE_SMALL"},
    {TagGroup::Skill, "SKILL_", 533, "SKILL_PT_PC00_SKILL_00"},
    {TagGroup::SkillCategory, "SKILL_CATEGORY_", 2, "SKILL_CATEGORY_ATTACK"},
    {TagGroup::SkillCommon, "SKILL_COMMON_", 254, "SKILL_COMMON_SYSTEM_N_ATTACK_CAM_A"},
    {TagGroup::SkillTarget, "SKILL_TARGET_", 7, "SKILL_TARGET_AUTO"},
    {TagGroup::Support, "SUPPORT_", 12, nullptr},
    {TagGroup::SystemMessage, "SYSTEM_MESSAGE_", 96, "SYSTEM_MESSAGE_SLEEP"},
    {TagGroup::TalkMatterCategory, "TALK_MATTER_CATEGORY_", 2, "TALK_MATTER_CATEGORY_EVENT"},
    {TagGroup::TalkMatter, "TALK_MATTER_TM_", 30, nullptr},
    {TagGroup::TargetCondition, "TARGET_CONDITION_", 6, "TARGET_CONDITION_NORMAL"},
    {TagGroup::TimePart, "TIME_PART_", 6, "TIME_PART_ATTENDANCE"},
    {TagGroup::TimeZone, "TIME_ZONE_", 4, "TIME_ZONE_MORNING"},
    {TagGroup::Weather, "WEATHER_", 5, "WEATHER_CLEAR"},
};

TEST(TagTables, EveryTableHasItsStatedRowsAllDistinctAndOfItsGroup) {
    // A new tag group needs a line in the fact list, or the sizes differ and the test stops here.
    ASSERT_EQ(std::size(kFacts), size_t(kTagGroupCount));
    int32_t total = 0;
    for (const TableFacts& facts : kFacts) {
        const TagTable& table = getTagTable(facts.group);
        EXPECT_STREQ(table.group, facts.name);
        // An assertion rather than an expectation: with a wrong count the row checks and the total
        // would only add noise, so the test ends at the first such table.
        ASSERT_EQ(table.count, facts.rows) << facts.name;
        total += table.count;
        // Created afresh for each table, so tags have to be distinct within their group and
        // nothing is said about two groups. It holds strings, which compares the text and not the
        // pointers.
        std::set<std::string> seen;
        for (int32_t row = 0; row < table.count; ++row) {
            const char* tag = table.rows[row];
            ASSERT_NE(tag, nullptr);
            // Compares just the length of the prefix: for WEATHER_CLEAR the first 8 characters
            // against WEATHER_. A prefix may itself begin with another one, as ACT_HIT_CHECK_ does
            // with ACT_, so a row of the longer group would also match the shorter prefix.
            EXPECT_EQ(std::strncmp(tag, facts.name, std::strlen(facts.name)), 0) << tag;
            // insert reports false in second when the text is already there, which is how a
            // repeated tag shows up by name.
            EXPECT_TRUE(seen.insert(tag).second) << "twice: " << tag;
        }
        if (facts.firstNeutralTag != nullptr) {
            // Asks just for a row, not for a certain one; exact row numbers are pinned in the
            // NamedRows test.
            EXPECT_GE(findTag(facts.group, facts.firstNeutralTag), 0) << facts.firstNeutralTag;
        }
    }
    // The sum of the rows column. Adding one row to a table means changing its count in the fact
    // list and this total, here to 15244.
    EXPECT_EQ(total, 15243);
}

// The plain scan serves as the reference and the index has to agree with it on hits and misses
// alike. This guards the index against tags that differ in a single character at either end.
TEST(TagTables, IndexedLookupAnswersAsTheScanForEveryRowAndNearMisses) {
    for (int32_t g = 0; g < kTagGroupCount; ++g) {
        const TagGroup group = TagGroup(g);
        const TagTable& table = getTagTable(group);
        for (int32_t row = 0; row < table.count; ++row) {
            const std::string tag = table.rows[row];
            // Expecting the row itself works because rows are distinct; a tag held twice could
            // answer for just one of its two places.
            ASSERT_EQ(findTag(group, tag.c_str()), row) << tag;
            ASSERT_EQ(findTagByScan(group, tag.c_str()), row) << tag;
            // Four variations of each tag: a trailing space, a trailing underscore, the last
            // character cut off and a character put in front. The result is compared with the scan
            // and not with -1, since a variation can be a real row: cutting a two-digit number
            // that starts with 1 down to CHANNEL_JUKEBOX_MUSIC_1 leaves a tag that exists.
            for (const std::string& miss : {tag + " ", tag + "_", tag.substr(0, tag.size() - 1), "x" + tag})
                ASSERT_EQ(findTag(group, miss.c_str()), findTagByScan(group, miss.c_str())) << miss;
        }
        // The bare prefix is the shortest text that still looks like it belongs to the group, so
        // it is put to both lookups as well.
        EXPECT_EQ(findTag(group, table.group), findTagByScan(group, table.group));
        // Null has to be answered before the text is read. It gives -1 in each group, the same as
        // an empty text, so callers need not tell the two apart.
        EXPECT_EQ(findTag(group, nullptr), -1);
        EXPECT_EQ(findTag(group, ""), -1);
    }
}

struct Named {
    // The finders share this signature, so one list can mix the groups and each case brings the
    // function to call.
    int32_t (*find)(const char*);
    const char* tag;
    // The expected answer, with -1 for a text that the finder does not know.
    int32_t value;
};

// Pins single values, which the fact list and the comparison with the scan leave open: two lookups
// can agree on a row that has moved. Other data refers to tags by these numbers, as the mission
// tests do with event 1757, so inserting a row in the middle of a table would shift the meaning of
// all the values after it.
TEST(TagTables, NamedRows) {
    // Matching is exact in case, spaces and digits: weather_clear and a trailing space fail, and
    // BTL_LIVE_MESSAGE_0999 is unknown while BTL_LIVE_MESSAGE_999 is row 999. A number in a tag is
    // not its value: CHANNEL_JUKEBOX_MUSIC_63 is row 62, and FIELDMAP_EX_POINT006 is row 114, from
    // which EX_POINT227 follows as 114 + 221 = 335, right before BF_POINT00 at 336. Party
    // parameters do not answer their row at all: the table has 12 rows, yet PARTY_PARAM_LUC_UP
    // gives 47.
    const Named cases[] = {
        {findWeatherTag, "WEATHER_CLEAR", 0},
        {findWeatherTag, "WEATHER_SPECIAL", 4},
        {findWeatherTag, "weather_clear", -1},
        {findWeatherTag, "WEATHER_CLEAR ", -1},
        {findWeatherTag, "WEATHER_", -1},
        {findSkillCommonTag, "SKILL_COMMON_SYSTEM_ESCAPE", 253},
        {findSkillCommonTag, "SKILL_COMMON_SYSTEM_Q25_CHAIN_BATTLE_RUN", 248},
        {findBossTag, "BOSS_NORMAL", 0},
        {findActTag, "ACT_HEAL_HP", 21},
        {findActTag, "ACT_RETURN_CORVANE", 282},
        {findActTag, "ACT_GROWTH_RESET", 406},
        {findSeTag, "SE_AURA01", 0},
        {findSeTag, "SE_DUMMY108", 108},
        {findSeTag, "SE_DUMMY_279", 279},
        {findSeTag, "SE_MIX_CARD_MOVE01", 383},
        {findBtlLiveMessageTag, "BTL_LIVE_MESSAGE_1006", 1006},
        {findBtlLiveMessageTag, "BTL_LIVE_MESSAGE_0999", -1},
        {findBtlLiveMessageTag, "BTL_LIVE_MESSAGE_999", 999},
        {findEncountGroupTag, "ENCOUNT_GROUP_DUMMY", 442},
        {findEventTag, "EVENT_AA01_010", 0},
        {findEventTag, "EVENT_ZZ01_240", 1757},
        {findFieldMapTag, "FIELDMAP_S01_M_CENTER", 0},
        {findFieldMapTag, "FIELDMAP_S02_L_HAP_MAIN", 1},
        {findFieldMapTag, "FIELDMAP_EX_POINT006", 114},
        {findFieldMapTag, "FIELDMAP_EX_POINT015", 123},
        {findFieldMapTag, "FIELDMAP_EX_POINT227", 335},
        {findFieldMapTag, "FIELDMAP_BF_POINT00", 336},
        {findFieldMapTag, "FIELDMAP_BF_POINT31", 367},
        {findCharaTag, "CHARA_M_NPC04_J", 654},
        {findCharaBaseTag, "CHARA_BASE_PC00_NKD", 0},
        {findCharaBaseTag, "CHARA_BASE_PC_DLC_DUMMY_163", 736},
        {findMissionTag, "MISSION_EM01_040", 0},
        {findMissionTag, "MISSION_DUMMY", 510},
        {findAchievementTag, "ACHIEVEMENT_YOBI_29", 1240},
        {findGiftTag, "GIFT_DUMMY", 0},
        {findGiftTag, "GIFT_DLC_ITEM_14", 207},
        {findSkillTag, "SKILL_BOSS_MOB10A_SKILL_60", 532},
        {findMonsterTag, "MONSTER_RESERVE_45", 145},
        {findCharaMotionTag, "MOTION_EV_ACT_60", 145},
        {findNameTag, "NAME_MESS1_05", 481},
        {findEventFlagTag, "EVENT_FLAG_EMPTY_150", 150},
        {findJukeboxMusicTag, "CHANNEL_JUKEBOX_MUSIC_63", 62},
        {findGimmickGroupTag, "FIELDMAP_GIMMICK_GROUP_NUMBER_151", 151},
        {findDungeonSetTag, "DUNGEON_SET_GEN_YOBI_09", 211},
        {findBgmTag, "BGM_DUMMY01", 69},
        {findBonusEntryTag, "BonusEntry_Init_Achievement", 62},
        {findChannelTag, "CHANNEL_TABLE_CHAT", 0},
        {findChannelTag, "CHANNEL_TRAIN_GAME", 3},
        {findChannelTag, "CHANNEL_BLANK_4", 9},
        {findRaceTag, "RACE_ALCHEMY", 21},
        {findRaceTag, "RACE_MAGIC", 23},
        {findFieldActTag, "FIELD_ACT_ELEMENT_FIELD_A", 34},
        {findFmMarqueeTag, "FM_MARQUEE_TALK_MATTER_GET", 5},
        {findNpcChoiceTag, "FIELDMAP_NPC_CHOICE_S78_CHOICE_01", 1},
        {findPartyParamTag, "PARTY_PARAM_MHP", 2},
        {findPartyParamTag, "PARTY_PARAM_LUC_UP", 47},
        {findPartyParamTag, "PARTY_PARAM_", -1},
    };
    for (const Named& c : cases)
        EXPECT_EQ(c.find(c.tag), c.value) << c.tag;
}

// The way back from a number to its tag. Each getter is tried at the row count, one past its last
// row, and some below 0 too; there they answer the group's own NONE tag instead of null, so the
// result can be used as text without a check.
TEST(TagTables, ValuesToTags) {
    EXPECT_STREQ(getFieldMapTagName(-1), "FIELDMAP_NONE");
    EXPECT_STREQ(getFieldMapTagName(368), "FIELDMAP_NONE");
    // The field map table has 368 rows: 367 is the last that names a map, and 368 above already
    // falls outside.
    EXPECT_STREQ(getFieldMapTagName(367), "FIELDMAP_BF_POINT31");
    EXPECT_STREQ(getFieldMapTagName(0), "FIELDMAP_S01_M_CENTER");
    EXPECT_STREQ(getMissionTagName(510), "MISSION_DUMMY");
    EXPECT_STREQ(getMissionTagName(511), "MISSION_NONE");
    EXPECT_STREQ(getTimeZoneTagName(3), "TIME_ZONE_NIGHT");
    EXPECT_STREQ(getTimeZoneTagName(4), "TIME_ZONE_NONE");
    EXPECT_STREQ(getTimePartTagName(5), "TIME_PART_NIGHT_IN_HOME");
    EXPECT_STREQ(getTimePartTagName(-7), "TIME_PART_NONE");
    EXPECT_STREQ(getNpcChoiceTagName(5), "FIELDMAP_NPC_CHOICE_NONE");
    EXPECT_STREQ(getNpcMarkerTagName(452), "FIELDMAP_NPC_MARKER_NONE");
    EXPECT_STREQ(getNpcPeopleTagName(830), "FIELDMAP_NPC_PEOPLE_NONE");
    EXPECT_STREQ(getNpcMessageTagName(615), "FIELDMAP_NPC_MESSAGE_NONE");
    EXPECT_STREQ(getNpcMessageTagName(0), "FIELDMAP_NPC_MESSAGE_FREE_01_00");
    // The battle's common skill events answer "" outside the table, not a "none" tag.
    EXPECT_STREQ(getCommonSkillEventName(253), "SKILL_COMMON_SYSTEM_ESCAPE");
    EXPECT_STREQ(getCommonSkillEventName(0), "SKILL_COMMON_SYSTEM_N_ATTACK_CAM_A");
    // The first row after the support block: 12 members with 3 rows each fill 72 to 107, so 108
    // has to be an attack tag again.
    EXPECT_STREQ(getCommonSkillEventName(108), "SKILL_COMMON_ATTACK_PC02_SKILL09_TIME01");
    EXPECT_STREQ(getCommonSkillEventName(247), "SKILL_COMMON_SYSTEM_Q25_CHAIN_BATTLE_IN");
    EXPECT_STREQ(getCommonSkillEventName(254), "");
    EXPECT_STREQ(getCommonSkillEventName(-1), "");
    // Rows 72..107: leave, return and plain event of each support member, in support-tag order.
    for (int32_t member = 0; member < kSupportTagCount; ++member) {
        // The support tag is put in whole, with its own SUPPORT_ prefix, behind SKILL_COMMON_. The
        // last argument is the text to use for a value outside the table, which this loop does not
        // reach.
        const std::string base = std::string("SKILL_COMMON_") + getTagName(TagGroup::Support, member, "");
        // The right-hand side is a std::string, so this compares the characters; two plain
        // pointers would be compared by address.
        EXPECT_EQ(getCommonSkillEventName(72 + 3 * member), base + "_LEAVE") << member;
        EXPECT_EQ(getCommonSkillEventName(73 + 3 * member), base + "_RETURN") << member;
        EXPECT_EQ(getCommonSkillEventName(74 + 3 * member), base) << member;
    }
}

// The resolver gets text without being told its group. It picks a table by prefix, reads other
// text that starts like a number as a number and answers -1 for the rest, so the outcome depends
// on which prefixes it knows and in what order it tries them.
TEST(TagTables, GeneralResolver) {
    // Some longer prefixes win over shorter ones, as ACT_HIT_CHECK_ over ACT_, CHARA_BASE_ over
    // CHARA_ and EVENT_FLAG_ over EVENT_, but SKILL_ takes the common skill tags too and finds no
    // row for them. BOSS_NORMAL gives -1 here although findBossTag answers 0, so a tag being in a
    // table does not mean that it can be resolved. Numbers stop at the first other character: 7abc
    // is 7, and a lone minus sign has no digits and is 0, unlike the empty text, which is -1.
    const std::pair<const char*, int32_t> cases[] = {
        {"TIME_ZONE_NIGHT", 3},
        {"12", 12},
        {"-3", -3},
        {"7abc", 7},
        {"-", 0},
        {"", -1},
        {"SKILL_COMMON_SYSTEM_ESCAPE", -1},  // "SKILL_" decides: not a row of SKILL_
        {"ACT_HIT_CHECK_EACH", 2},
        {"ACT_HEAL_HP", 21},
        {"PARTY_PARAM_LUC_UP", 47},
        {"PARTY_PARAM_MHP", 2},
        {"BOSS_NORMAL", -1},                 // no prefix leads to BOSS_
        {"MOTION_WAIT", -1},
        {"CHARA_BASE_PC00_NKD", 0},
        {"CHARA_M_NPC04_J", 654},
        {"FM_SKY_NIGHT_SPECIAL", 19},
        {"FIELDMAP_GIMMICK_TYPE_SIMPLE_EVENT", 37},
        {"FIELDMAP_COLLECT_GROUP_COMMON_WATER_00", 0},
        {"EVENT_FLAG_EMPTY_150", 150},
        {"EVENT_ZZ01_240", 1757},
        {"FIELDMAP_BF_POINT31", 367},
        {"SE_MIX_CARD_MOVE01", 383},
        {"BonusEntry_Init_Achievement", 62},
        {"ITEM_USE_BATTLE", -1},  // no item lookups installed
        {"UNKNOWN_TAG", -1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(findTagValue(text), value) << text;
    // Null stands outside the list because a failing case prints its text. It answers -1, like an
    // empty text.
    EXPECT_EQ(findTagValue(nullptr), -1);
}

// Goes through three states in order: nothing installed, some lookups installed, and all removed
// again. The first two checks depend on no earlier test having left a lookup behind.
TEST(TagTables, ForwardersUseTheInstalledLookups) {
    EXPECT_EQ(findItemUseTag("ITEM_USE_FIELD"), -1);
    EXPECT_STREQ(getTableChatTagName(3), "");
    // Just the use and item slots are filled; the others stay empty on purpose, so that a tag
    // whose slot is missing can be tried as well.
    ItemTagLookups items;
    items.use = [](const char* tag) { return std::strcmp(tag, "ITEM_USE_FIELD") == 0 ? 2 : -1; };
    // Answers 11 for whatever it is given, so an 11 further down shows that the tag was sent to
    // this slot.
    items.item = [](const char*) { return 11; };
    setItemTagLookups(items);
    TableChatTagLookups chat;
    // Knows the value 3 alone and gives null for others, which the forwarder has to turn into an
    // empty text.
    chat.groupName = [](int32_t value) -> const char* { return value == 3 ? "TABLE_CHAT_PRIVATE_04" : nullptr; };
    setTableChatTagLookups(chat);

    EXPECT_EQ(findItemUseTag("ITEM_USE_FIELD"), 2);
    EXPECT_EQ(findItemUseTag("ITEM_USE_NONE"), -1);
    EXPECT_EQ(findItemUseTag(""), -1);
    // The installed lambda hands its argument straight to strcmp, which must not get null, so the
    // forwarder has to answer this one itself.
    EXPECT_EQ(findItemUseTag(nullptr), -1);
    EXPECT_EQ(findTagValue("ITEM_USE_FIELD"), 2);
    // ITEM_MAT_ goes to the general item slot, whereas ITEM_USE_ above went to the use slot and
    // gave 2.
    EXPECT_EQ(findTagValue("ITEM_MAT_MAGIC_GRASS"), 11);
    // Were a missing category lookup replaced by the general item one, this would be 11.
    EXPECT_EQ(findTagValue("ITEM_CATEGORY_PLANT"), -1);  // its lookup is not installed
    EXPECT_STREQ(getTableChatTagName(3), "TABLE_CHAT_PRIVATE_04");
    EXPECT_STREQ(getTableChatTagName(-1), "");
    EXPECT_STREQ(getTableChatTagName(4), "");
    // Tag to value is a slot of its own: having groupName installed does not help in this
    // direction, so the answer stays -1.
    EXPECT_EQ(findTableChatTag("TABLE_CHAT_PRIVATE_01"), -1);

    // Empty structures take the lookups out again. Without this the resolver test could find an
    // item lookup installed, and its ITEM_USE_BATTLE case counts on there being none, whichever
    // test runs first.
    setItemTagLookups({});
    setTableChatTagLookups({});
}

} // namespace
