// The 112 tag tables: the names data files, event arguments and scripts give the game's entities
// and enumerated kinds by, such as "WEATHER_CLEAR". A tag's value is its zero-based row in its
// table; -1 means none. The order of rows is part of the data contract (save data and other
// tables store values), so rows are never reordered. Lookups are exact and case-sensitive.
// Generated once from the game's tag lists together with TagTableRows.cpp.
#pragma once

#include <cstdint>

// Turns the name of a game entity into a small integer and back, with one constant table per kind
// of name. A TagGroup picks a TagTable; its rows lead from value to name, and its sorted index
// leads from name to value. The inline functions at the end only fix the group and, for names, the
// text that stands in for an unknown value. The row counts repeat the table sizes as compile-time
// constants in the same group order, so both have to change together. A value does not carry its
// group: the same number read against another group gives an unrelated name or none.
enum class TagGroup : int32_t {
    // Numbering is implicit, starting at 0 here and rising by one per line: Bgm is 6, Event is 37,
    // Weather is 111. A group inserted in the middle renumbers each one after it, so anything laid
    // out by group number has to move along.
    Achievement,  // ACHIEVEMENT_
    // Tags of this group also start with "ACHIEVEMENT_", the prefix of the group before. Code that
    // picks a group by the first matching prefix, as findTagValue does, has to test the longer
    // prefix first or it searches the wrong table. The same holds for ACT_ and ACT_HIT_CHECK_,
    // CHARA_ and CHARA_BASE_, SKILL_ and SKILL_COMMON_.
    AchievementWork,  // ACHIEVEMENT_WORK_
    Act,  // ACT_
    ActHitCheck,  // ACT_HIT_CHECK_
    Att,  // ATT_
    BalloonMode,  // BALLOON_MODE_
    Bgm,  // BGM_
    // The only prefix in mixed case. Lookups respect case, so "BONUSENTRY_" finds nothing, and
    // "BONUS_" does not match these tags either.
    BonusEntry,  // BonusEntry_
    Bonus,  // BONUS_
    Boss,  // BOSS_
    BtlField,  // BTL_FIELD_
    BtlLiveCond,  // BTL_LIVE_COND_
    BtlLiveEntry,  // BTL_LIVE_ENTRY_
    BtlLiveFace,  // BTL_LIVE_FACE_
    BtlLiveMessage,  // BTL_LIVE_MESSAGE_
    BtlLiveTiming,  // BTL_LIVE_TIMING_
    Buc,  // BUC_
    Channel,  // CHANNEL_
    // From here to JukeboxMusic the enumerators leave out the CHANNEL_ that their tags carry.
    // These tags also begin with the prefix of the plain Channel group.
    GrowCond,  // CHANNEL_GROW_COND_
    GrowEnding,  // CHANNEL_GROW_ED_
    GrowEvolMessage,  // CHANNEL_GROW_EVOL_MESSAGE_
    GrowNormalMessage,  // CHANNEL_GROW_NORMAL_MESSAGE_
    GrowQuestion,  // CHANNEL_GROW_QUESTION_
    // The prefix ends in MONSTER_, but a value is a row of this ten-row table and not a row of the
    // Monster group.
    GrowTrainer,  // CHANNEL_GROW_TRAINER_MONSTER_
    JukeboxMusic,  // CHANNEL_JUKEBOX_MUSIC_
    Chara,  // CHARA_
    CharaBase,  // CHARA_BASE_
    CharaMotionSet,  // CHARA_MOTIONSET_
    CharaPartsModel,  // CHARA_PARTS_MODEL_
    CollectPattern,  // COLLECT_PTN_
    CommonSkillType,  // COMMON_SKILL_TYPE_
    Dlc,  // DLC_
    DungeonJointSide,  // DUNGEON_JOINT_SIDE_
    DungeonSet,  // DUNGEON_SET_
    EmissiveGroup,  // EMISSIVE_GROUP_
    EmotionIcon,  // EMOTION_ICON_
    EncountGroup,  // ENCOUNT_GROUP_
    // Event numbers in the day-event, friend, mission, rank and school-map records are rows of
    // this table. An unknown tag's -1 suits isEventExecuted, which answers false for a negative
    // id.
    Event,  // EVENT_
    // Shares the beginning EVENT_ with the events but has its own rows: event 5 and event flag 5
    // have nothing to do with each other.
    EventFlag,  // EVENT_FLAG_
    FieldArea,  // FIELDAREA_
    // The thirteen groups after this one, CollectGroup to NpcPeople, have tags that begin with
    // FIELDMAP_ too, so this prefix must be the last of them that a first-match test tries.
    FieldMap,  // FIELDMAP_
    CollectGroup,  // FIELDMAP_COLLECT_GROUP_
    CollectPlace,  // FIELDMAP_COLLECT_PLACE_
    GimmickCollisionType,  // FIELDMAP_GIMMICK_COLLISION_TYPE_
    GimmickEffect,  // FIELDMAP_GIMMICK_EFFECT_
    GimmickEnum,  // FIELDMAP_GIMMICK_ENUM_
    GimmickForm,  // FIELDMAP_GIMMICK_FORM_
    GimmickGroup,  // FIELDMAP_GIMMICK_GROUP_
    GimmickType,  // FIELDMAP_GIMMICK_TYPE_
    MapAnimation,  // FIELDMAP_MAP_ANIMATION_
    NpcChoice,  // FIELDMAP_NPC_CHOICE_
    NpcMarker,  // FIELDMAP_NPC_MARKER_
    NpcMessage,  // FIELDMAP_NPC_MESSAGE_
    NpcPeople,  // FIELDMAP_NPC_PEOPLE_
    FieldAct,  // FIELD_ACT_
    FmCallMenu,  // FM_CALLMENU_
    FmChangeKind,  // FM_CHANGE_KIND_
    FmMarquee,  // FM_MARQUEE_
    FmNpcParts,  // FM_NPC_PARTS_CONFIG_
    FmSimpleEvent,  // FM_SIMPLE_EVENT_
    FmSky,  // FM_SKY_
    FmVisualEffect,  // FM_VISUAL_EFFECT_
    Fragment,  // FRAGMENT_
    FragmentAct,  // FRAGMENT_ACT_
    FragmentBase,  // FRAGMENT_BASE_
    FragmentCategory,  // FRAGMENT_CATEGORY_
    FragmentPattern,  // FRAGMENT_PATTERN_
    FragmentType,  // FRAGMENT_TYPE_
    Friend,  // FRIEND_
    Gender,  // GENDER_
    Gift,  // GIFT_
    GrowthSkill,  // GROWTH_SKILL_
    Ipu,  // IPU_
    // Plain ITEM_ tags have no group here. They, ITEM_CATEGORY_ and ITEM_USE_ are answered by
    // findItemTag and its neighbours in TagForwarders.h, which find nothing until their lookups
    // are installed.
    ItemEff,  // ITEM_EFF_
    ItemKind,  // ITEM_KIND_
    ItemPotential,  // ITEM_POTENTIAL_
    ItemSub,  // ITEM_SUB_
    JointPattern,  // JOINT_PTN_
    LibraryTab,  // LIBRARY_TAB_
    StatusSelectItem,  // MAIN_MENU_STATUS_SELECT_ITEMS_
    TopSelectItem,  // MAIN_MENU_TOP_SELECT_ITEMS_
    Mission,  // MISSION_
    Monster,  // MONSTER_
    MonsterDivision,  // MONSTER_DIVISION_
    // The tags start with MOTION_, without CHARA_. Motion sets are the separate CharaMotionSet
    // group, whose tags start with CHARA_MOTIONSET_.
    CharaMotion,  // MOTION_
    Movement,  // MOVEMENT_
    MovementCondition,  // MOVEMENT_CONDITION_
    Name,  // NAME_
    Party,  // PARTY_
    // The one group without an inline finder below. findTag on it gives the row, while
    // findPartyParamTag gives the members' parameter number, so the two results must not be mixed.
    PartyParam,  // PARTY_PARAM_
    // The tags start with PASSIVE_PARAM_UP_, not with FRAGMENT_ as the enumerator suggests.
    FragmentParamUp,  // PASSIVE_PARAM_UP_
    Pattern,  // PATTERN_
    Race,  // RACE_
    Range,  // RANGE_
    Reaction,  // REACTION_
    Reverse,  // REVERSE_
    // The underscore is part of the prefix: with "RE" alone, REACTION_ and REVERSE_ tags would
    // match as well.
    Resident,  // RE_
    // SchoolMapData names places 3, 26 and 28 as constants in code, so a shifted row would
    // silently give those fixed roles to other places.
    SchoolMap,  // SCHOOL_MAP_
    Se,  // SE_
    Size,  // SIZE_
    Skill,  // SKILL_
    SkillCategory,  // SKILL_CATEGORY_
    SkillCommon,  // SKILL_COMMON_
    SkillTarget,  // SKILL_TARGET_
    Support,  // SUPPORT_
    SystemMessage,  // SYSTEM_MESSAGE_
    TalkMatterCategory,  // TALK_MATTER_CATEGORY_
    // TALK_MATTER_TM_ and TALK_MATTER_CATEGORY_ differ after their shared beginning, so neither
    // can hide the other whichever is tested first.
    TalkMatter,  // TALK_MATTER_TM_
    TargetCondition,  // TARGET_CONDITION_
    TimePart,  // TIME_PART_
    TimeZone,  // TIME_ZONE_
    Weather,  // WEATHER_
    // Not a group: as the last enumerator it equals the number of groups before it, 112. It has to
    // stay last, and it must not be used to ask for a table.
    Count,
};
// The cast is needed because a scoped enum does not convert to an integer by itself. This number
// follows a new group automatically, while the row counts below need a new line by hand.
inline constexpr int32_t kTagGroupCount = int32_t(TagGroup::Count);

// Row counts.
inline constexpr int32_t kAchievementTagCount = 1241;
// A count is one past the highest value, so 55 rows mean values 0 to 54. The constants can size
// arrays and check ranges at compile time; code that learns its group only at run time reads
// TagTable::count instead.
inline constexpr int32_t kAchievementWorkTagCount = 55;
inline constexpr int32_t kActTagCount = 407;
inline constexpr int32_t kActHitCheckTagCount = 3;
inline constexpr int32_t kAttTagCount = 38;
inline constexpr int32_t kBalloonModeTagCount = 10;
inline constexpr int32_t kBgmTagCount = 70;
inline constexpr int32_t kBonusEntryTagCount = 63;
inline constexpr int32_t kBonusTagCount = 244;
inline constexpr int32_t kBossTagCount = 21;
inline constexpr int32_t kBtlFieldTagCount = 32;
inline constexpr int32_t kBtlLiveCondTagCount = 26;
inline constexpr int32_t kBtlLiveEntryTagCount = 72;
inline constexpr int32_t kBtlLiveFaceTagCount = 4;
inline constexpr int32_t kBtlLiveMessageTagCount = 1007;
inline constexpr int32_t kBtlLiveTimingTagCount = 6;
// With a single row, a lookup in this group can only answer 0 or -1.
inline constexpr int32_t kBucTagCount = 1;
inline constexpr int32_t kChannelTagCount = 10;
inline constexpr int32_t kGrowCondTagCount = 21;
inline constexpr int32_t kGrowEndingTagCount = 15;
inline constexpr int32_t kGrowEvolMessageTagCount = 9;
inline constexpr int32_t kGrowNormalMessageTagCount = 51;
inline constexpr int32_t kGrowQuestionTagCount = 30;
inline constexpr int32_t kGrowTrainerTagCount = 10;
inline constexpr int32_t kJukeboxMusicTagCount = 63;
inline constexpr int32_t kCharaTagCount = 655;
// Larger than the 655 of the CHARA_ table: 700 is a valid base but no valid character, so a range
// check has to use the count of its own group.
inline constexpr int32_t kCharaBaseTagCount = 737;
inline constexpr int32_t kCharaMotionSetTagCount = 43;
inline constexpr int32_t kCharaPartsModelTagCount = 17;
inline constexpr int32_t kCollectPatternTagCount = 2;
inline constexpr int32_t kCommonSkillTypeTagCount = 3;
inline constexpr int32_t kDlcTagCount = 34;
inline constexpr int32_t kDungeonJointSideTagCount = 2;
// DungeonData.h writes the same 212 out again as kDungeonSetCount, and findDungeonSet answers null
// from that bound on. Both have to grow together, as do the joint patterns (54) and the collection
// patterns (2).
inline constexpr int32_t kDungeonSetTagCount = 212;
inline constexpr int32_t kEmissiveGroupTagCount = 23;
inline constexpr int32_t kEmotionIconTagCount = 10;
inline constexpr int32_t kEncountGroupTagCount = 443;
// The largest table. Its highest row, 1757, fits easily in the 16-bit entries of
// TagTable::sortedRows.
inline constexpr int32_t kEventTagCount = 1758;
inline constexpr int32_t kEventFlagTagCount = 151;
inline constexpr int32_t kFieldAreaTagCount = 12;
inline constexpr int32_t kFieldMapTagCount = 368;
inline constexpr int32_t kCollectGroupTagCount = 80;
inline constexpr int32_t kCollectPlaceTagCount = 352;
inline constexpr int32_t kGimmickCollisionTypeTagCount = 3;
inline constexpr int32_t kGimmickEffectTagCount = 28;
inline constexpr int32_t kGimmickEnumTagCount = 75;
inline constexpr int32_t kGimmickFormTagCount = 2;
inline constexpr int32_t kGimmickGroupTagCount = 152;
inline constexpr int32_t kGimmickTypeTagCount = 38;
inline constexpr int32_t kMapAnimationTagCount = 11;
inline constexpr int32_t kNpcChoiceTagCount = 5;
inline constexpr int32_t kNpcMarkerTagCount = 452;
inline constexpr int32_t kNpcMessageTagCount = 615;
inline constexpr int32_t kNpcPeopleTagCount = 830;
inline constexpr int32_t kFieldActTagCount = 36;
inline constexpr int32_t kFmCallMenuTagCount = 10;
inline constexpr int32_t kFmChangeKindTagCount = 3;
inline constexpr int32_t kFmMarqueeTagCount = 6;
inline constexpr int32_t kFmNpcPartsTagCount = 109;
inline constexpr int32_t kFmSimpleEventTagCount = 71;
inline constexpr int32_t kFmSkyTagCount = 20;
inline constexpr int32_t kFmVisualEffectTagCount = 33;
inline constexpr int32_t kFragmentTagCount = 132;
inline constexpr int32_t kFragmentActTagCount = 251;
inline constexpr int32_t kFragmentBaseTagCount = 224;
inline constexpr int32_t kFragmentCategoryTagCount = 4;
inline constexpr int32_t kFragmentPatternTagCount = 10;
inline constexpr int32_t kFragmentTypeTagCount = 3;
// Equal to kFriendCount, which sizes fixed arrays in FriendData. A 35th row here would give value
// 34, for which getSpecialPresents answers an empty list and getMessageRow no messages until that
// constant is raised too.
inline constexpr int32_t kFriendTagCount = 34;
inline constexpr int32_t kGenderTagCount = 2;
inline constexpr int32_t kGiftTagCount = 208;
inline constexpr int32_t kGrowthSkillTagCount = 75;
inline constexpr int32_t kIpuTagCount = 376;
inline constexpr int32_t kItemEffTagCount = 39;
// Equal to kFriendPresentKindCount, because an item kind is used as the index into the five points
// of a PresentBaseRecord.
inline constexpr int32_t kItemKindTagCount = 5;
inline constexpr int32_t kItemPotentialTagCount = 2;
inline constexpr int32_t kItemSubTagCount = 63;
inline constexpr int32_t kJointPatternTagCount = 54;
inline constexpr int32_t kLibraryTabTagCount = 15;
inline constexpr int32_t kStatusSelectItemTagCount = 2;
inline constexpr int32_t kTopSelectItemTagCount = 6;
// Equal to kMissionIdCount in MissionXml.h, so 510 is the last valid mission in both places.
inline constexpr int32_t kMissionTagCount = 511;
inline constexpr int32_t kMonsterTagCount = 146;
inline constexpr int32_t kMonsterDivisionTagCount = 2;
inline constexpr int32_t kCharaMotionTagCount = 146;
inline constexpr int32_t kMovementTagCount = 11;
inline constexpr int32_t kMovementConditionTagCount = 6;
inline constexpr int32_t kNameTagCount = 482;
inline constexpr int32_t kPartyTagCount = 3;
// Counts the rows of the table. It is not a bound for what findPartyParamTag answers, since that
// is a parameter number and not a row.
inline constexpr int32_t kPartyParamTagCount = 12;
inline constexpr int32_t kFragmentParamUpTagCount = 6;
inline constexpr int32_t kPatternTagCount = 25;
inline constexpr int32_t kRaceTagCount = 26;
inline constexpr int32_t kRangeTagCount = 3;
inline constexpr int32_t kReactionTagCount = 39;
inline constexpr int32_t kReverseTagCount = 3;
inline constexpr int32_t kResidentTagCount = 32;
// Equal to kSchoolMapPlaceCount; SchoolMapData::kNoActivityPlace, 28, is the last row.
inline constexpr int32_t kSchoolMapTagCount = 29;
inline constexpr int32_t kSeTagCount = 384;
inline constexpr int32_t kSizeTagCount = 5;
inline constexpr int32_t kSkillTagCount = 533;
inline constexpr int32_t kSkillCategoryTagCount = 2;
inline constexpr int32_t kSkillCommonTagCount = 254;
inline constexpr int32_t kSkillTargetTagCount = 7;
inline constexpr int32_t kSupportTagCount = 12;
inline constexpr int32_t kSystemMessageTagCount = 96;
inline constexpr int32_t kTalkMatterCategoryTagCount = 2;
inline constexpr int32_t kTalkMatterTagCount = 30;
inline constexpr int32_t kTargetConditionTagCount = 6;
// The six parts agree with kSchoolMapTimeZoneCount, the number of closing flags of a school-map
// place. Despite that constant's name, the TIME_ZONE_ table has only four rows.
inline constexpr int32_t kTimePartTagCount = 6;
inline constexpr int32_t kTimeZoneTagCount = 4;
inline constexpr int32_t kWeatherTagCount = 5;

// One group's tags seen two ways: rows is indexed by value, and sortedRows lets a tag be searched
// for without moving any row. The struct holds plain pointers and frees nothing, so a copy shares
// the same arrays.
struct TagTable {
    const char* group;            // the tags' shared beginning, such as "WEATHER_"
    // The index is the value, so a value has to be checked against 0 and count before it is used
    // here. A new tag belongs at the end, where it leaves the existing values alone.
    const char* const* rows;      // count tags in value order
    // For rows X_B, X_C, X_A this holds 2, 0, 1: the smallest tag is in row 2. A search compares
    // rows[sortedRows[i]], and its answer is sortedRows[i], not i. Each change to the rows needs
    // this order rebuilt, or a search by order can miss tags that exist.
    const uint16_t* sortedRows;   // the row numbers in byte-wise order of their tags
    // The length of rows and of sortedRows alike, since each row appears once in the sorted order.
    int32_t count;
};

// Answers a reference, so it has no way to say that a group does not exist. An enum class variable
// can hold any int32_t; a number cast to TagGroup therefore has to be checked first to lie in 0 to
// kTagGroupCount - 1.
const TagTable& getTagTable(TagGroup group);
// The value of tag in the group's table: the position of the equal row, -1 when the tag is null,
// empty or absent. Answers through the sorted index; findTagByScan compares row by row and gives
// the same answers.
int32_t findTag(TagGroup group, const char* tag);
// The cost grows with the row: an absent EVENT_ name is compared with all 1,758 rows, where
// halving a sorted list of that length needs about eleven steps. findArticleEventTag uses this
// form.
int32_t findTagByScan(TagGroup group, const char* tag);
// The tag of a value; noneText when value is negative or not below the row count.
const char* getTagName(TagGroup group, int32_t value, const char* noneText);

// The general resolver for attributes that hold a number or a tag: a text starting with a digit
// or '-' is read as a decimal number; otherwise the first matching prefix of the resolver's
// list decides the table, whose answer is final; -1 when no prefix matches or for null or empty.
int32_t findTagValue(const char* text);

// PARTY_PARAM_ answers the party members' parameter number of the tag, not its row.
int32_t findPartyParamTag(const char* tag);

// The finders take the whole tag, prefix included: "WEATHER_CLEAR" can be found, "CLEAR" cannot.
// The function fixes the group, so a tag of another kind, or a number written as text such as
// "12", answers -1; findTagValue is the one that accepts mixed input.
inline int32_t findAchievementTag(const char* tag) { return findTag(TagGroup::Achievement, tag); }
inline int32_t findAchievementWorkTag(const char* tag) { return findTag(TagGroup::AchievementWork, tag); }
inline int32_t findActTag(const char* tag) { return findTag(TagGroup::Act, tag); }
inline int32_t findActHitCheckTag(const char* tag) { return findTag(TagGroup::ActHitCheck, tag); }
inline int32_t findAttTag(const char* tag) { return findTag(TagGroup::Att, tag); }
inline int32_t findBalloonModeTag(const char* tag) { return findTag(TagGroup::BalloonMode, tag); }
// Row 0 is a real entry here as in the other groups, so success is a result of at least 0, not a
// nonzero one.
inline int32_t findBgmTag(const char* tag) { return findTag(TagGroup::Bgm, tag); }
inline int32_t findBonusEntryTag(const char* tag) { return findTag(TagGroup::BonusEntry, tag); }
inline int32_t findBonusTag(const char* tag) { return findTag(TagGroup::Bonus, tag); }
inline int32_t findBossTag(const char* tag) { return findTag(TagGroup::Boss, tag); }
inline int32_t findBtlFieldTag(const char* tag) { return findTag(TagGroup::BtlField, tag); }
inline int32_t findBtlLiveCondTag(const char* tag) { return findTag(TagGroup::BtlLiveCond, tag); }
inline int32_t findBtlLiveEntryTag(const char* tag) { return findTag(TagGroup::BtlLiveEntry, tag); }
inline int32_t findBtlLiveFaceTag(const char* tag) { return findTag(TagGroup::BtlLiveFace, tag); }
inline int32_t findBtlLiveMessageTag(const char* tag) { return findTag(TagGroup::BtlLiveMessage, tag); }
inline int32_t findBtlLiveTimingTag(const char* tag) { return findTag(TagGroup::BtlLiveTiming, tag); }
inline int32_t findBucTag(const char* tag) { return findTag(TagGroup::Buc, tag); }
inline int32_t findChannelTag(const char* tag) { return findTag(TagGroup::Channel, tag); }
inline int32_t findGrowCondTag(const char* tag) { return findTag(TagGroup::GrowCond, tag); }
inline int32_t findGrowEndingTag(const char* tag) { return findTag(TagGroup::GrowEnding, tag); }
inline int32_t findGrowEvolMessageTag(const char* tag) { return findTag(TagGroup::GrowEvolMessage, tag); }
inline int32_t findGrowNormalMessageTag(const char* tag) { return findTag(TagGroup::GrowNormalMessage, tag); }
inline int32_t findGrowQuestionTag(const char* tag) { return findTag(TagGroup::GrowQuestion, tag); }
inline int32_t findGrowTrainerTag(const char* tag) { return findTag(TagGroup::GrowTrainer, tag); }
inline int32_t findJukeboxMusicTag(const char* tag) { return findTag(TagGroup::JukeboxMusic, tag); }
inline int32_t findCharaTag(const char* tag) { return findTag(TagGroup::Chara, tag); }
inline int32_t findCharaBaseTag(const char* tag) { return findTag(TagGroup::CharaBase, tag); }
inline int32_t findCharaMotionSetTag(const char* tag) { return findTag(TagGroup::CharaMotionSet, tag); }
inline int32_t findCharaPartsModelTag(const char* tag) { return findTag(TagGroup::CharaPartsModel, tag); }
inline int32_t findCollectPatternTag(const char* tag) { return findTag(TagGroup::CollectPattern, tag); }
inline int32_t findCommonSkillTypeTag(const char* tag) { return findTag(TagGroup::CommonSkillType, tag); }
inline int32_t findDlcTag(const char* tag) { return findTag(TagGroup::Dlc, tag); }
inline int32_t findDungeonJointSideTag(const char* tag) { return findTag(TagGroup::DungeonJointSide, tag); }
// The result can go straight to DungeonData::findDungeonSet, which answers null for the -1 of an
// unknown tag.
inline int32_t findDungeonSetTag(const char* tag) { return findTag(TagGroup::DungeonSet, tag); }
inline int32_t findEmissiveGroupTag(const char* tag) { return findTag(TagGroup::EmissiveGroup, tag); }
inline int32_t findEmotionIconTag(const char* tag) { return findTag(TagGroup::EmotionIcon, tag); }
inline int32_t findEncountGroupTag(const char* tag) { return findTag(TagGroup::EncountGroup, tag); }
// Gives the same value as findArticleEventTag, which reaches it by comparing row after row.
inline int32_t findEventTag(const char* tag) { return findTag(TagGroup::Event, tag); }
inline int32_t findEventFlagTag(const char* tag) { return findTag(TagGroup::EventFlag, tag); }
inline int32_t findFieldAreaTag(const char* tag) { return findTag(TagGroup::FieldArea, tag); }
// Together with getFieldMapTagName this returns a known tag unchanged, but an unknown tag becomes
// -1 and then "FIELDMAP_NONE", so the original text is lost.
inline int32_t findFieldMapTag(const char* tag) { return findTag(TagGroup::FieldMap, tag); }
inline int32_t findCollectGroupTag(const char* tag) { return findTag(TagGroup::CollectGroup, tag); }
inline int32_t findCollectPlaceTag(const char* tag) { return findTag(TagGroup::CollectPlace, tag); }
inline int32_t findGimmickCollisionTypeTag(const char* tag) { return findTag(TagGroup::GimmickCollisionType, tag); }
inline int32_t findGimmickEffectTag(const char* tag) { return findTag(TagGroup::GimmickEffect, tag); }
inline int32_t findGimmickEnumTag(const char* tag) { return findTag(TagGroup::GimmickEnum, tag); }
inline int32_t findGimmickFormTag(const char* tag) { return findTag(TagGroup::GimmickForm, tag); }
inline int32_t findGimmickGroupTag(const char* tag) { return findTag(TagGroup::GimmickGroup, tag); }
inline int32_t findGimmickTypeTag(const char* tag) { return findTag(TagGroup::GimmickType, tag); }
inline int32_t findMapAnimationTag(const char* tag) { return findTag(TagGroup::MapAnimation, tag); }
inline int32_t findNpcChoiceTag(const char* tag) { return findTag(TagGroup::NpcChoice, tag); }
inline int32_t findNpcMarkerTag(const char* tag) { return findTag(TagGroup::NpcMarker, tag); }
inline int32_t findNpcMessageTag(const char* tag) { return findTag(TagGroup::NpcMessage, tag); }
inline int32_t findNpcPeopleTag(const char* tag) { return findTag(TagGroup::NpcPeople, tag); }
inline int32_t findFieldActTag(const char* tag) { return findTag(TagGroup::FieldAct, tag); }
inline int32_t findFmCallMenuTag(const char* tag) { return findTag(TagGroup::FmCallMenu, tag); }
inline int32_t findFmChangeKindTag(const char* tag) { return findTag(TagGroup::FmChangeKind, tag); }
inline int32_t findFmMarqueeTag(const char* tag) { return findTag(TagGroup::FmMarquee, tag); }
inline int32_t findFmNpcPartsTag(const char* tag) { return findTag(TagGroup::FmNpcParts, tag); }
inline int32_t findFmSimpleEventTag(const char* tag) { return findTag(TagGroup::FmSimpleEvent, tag); }
inline int32_t findFmSkyTag(const char* tag) { return findTag(TagGroup::FmSky, tag); }
inline int32_t findFmVisualEffectTag(const char* tag) { return findTag(TagGroup::FmVisualEffect, tag); }
inline int32_t findFragmentTag(const char* tag) { return findTag(TagGroup::Fragment, tag); }
inline int32_t findFragmentActTag(const char* tag) { return findTag(TagGroup::FragmentAct, tag); }
inline int32_t findFragmentBaseTag(const char* tag) { return findTag(TagGroup::FragmentBase, tag); }
inline int32_t findFragmentCategoryTag(const char* tag) { return findTag(TagGroup::FragmentCategory, tag); }
inline int32_t findFragmentPatternTag(const char* tag) { return findTag(TagGroup::FragmentPattern, tag); }
inline int32_t findFragmentTypeTag(const char* tag) { return findTag(TagGroup::FragmentType, tag); }
// Check for -1 before passing the result to FriendData::getPoint or getPresentBase: they add and
// keep a zero record for a friend they do not hold.
inline int32_t findFriendTag(const char* tag) { return findTag(TagGroup::Friend, tag); }
inline int32_t findGenderTag(const char* tag) { return findTag(TagGroup::Gender, tag); }
inline int32_t findGiftTag(const char* tag) { return findTag(TagGroup::Gift, tag); }
inline int32_t findGrowthSkillTag(const char* tag) { return findTag(TagGroup::GrowthSkill, tag); }
inline int32_t findIpuTag(const char* tag) { return findTag(TagGroup::Ipu, tag); }
inline int32_t findItemEffTag(const char* tag) { return findTag(TagGroup::ItemEff, tag); }
// Catch -1 before using the result as an index into PresentBaseRecord::points.
// FriendData::findPresentPoints takes it as it is and counts a kind outside the table as 0.
inline int32_t findItemKindTag(const char* tag) { return findTag(TagGroup::ItemKind, tag); }
inline int32_t findItemPotentialTag(const char* tag) { return findTag(TagGroup::ItemPotential, tag); }
inline int32_t findItemSubTag(const char* tag) { return findTag(TagGroup::ItemSub, tag); }
inline int32_t findJointPatternTag(const char* tag) { return findTag(TagGroup::JointPattern, tag); }
inline int32_t findLibraryTabTag(const char* tag) { return findTag(TagGroup::LibraryTab, tag); }
inline int32_t findStatusSelectItemTag(const char* tag) { return findTag(TagGroup::StatusSelectItem, tag); }
inline int32_t findTopSelectItemTag(const char* tag) { return findTag(TagGroup::TopSelectItem, tag); }
// The row is also the mission id that MissionXml::getMission takes, and that answers null for -1.
inline int32_t findMissionTag(const char* tag) { return findTag(TagGroup::Mission, tag); }
inline int32_t findMonsterTag(const char* tag) { return findTag(TagGroup::Monster, tag); }
inline int32_t findMonsterDivisionTag(const char* tag) { return findTag(TagGroup::MonsterDivision, tag); }
inline int32_t findCharaMotionTag(const char* tag) { return findTag(TagGroup::CharaMotion, tag); }
inline int32_t findMovementTag(const char* tag) { return findTag(TagGroup::Movement, tag); }
inline int32_t findMovementConditionTag(const char* tag) { return findTag(TagGroup::MovementCondition, tag); }
inline int32_t findNameTag(const char* tag) { return findTag(TagGroup::Name, tag); }
inline int32_t findPartyTag(const char* tag) { return findTag(TagGroup::Party, tag); }
inline int32_t findFragmentParamUpTag(const char* tag) { return findTag(TagGroup::FragmentParamUp, tag); }
inline int32_t findPatternTag(const char* tag) { return findTag(TagGroup::Pattern, tag); }
inline int32_t findRaceTag(const char* tag) { return findTag(TagGroup::Race, tag); }
inline int32_t findRangeTag(const char* tag) { return findTag(TagGroup::Range, tag); }
inline int32_t findReactionTag(const char* tag) { return findTag(TagGroup::Reaction, tag); }
inline int32_t findReverseTag(const char* tag) { return findTag(TagGroup::Reverse, tag); }
inline int32_t findResidentTag(const char* tag) { return findTag(TagGroup::Resident, tag); }
// The row is the place number used as SchoolMapEntry::parent, where -1 stands for no parent.
inline int32_t findSchoolMapTag(const char* tag) { return findTag(TagGroup::SchoolMap, tag); }
inline int32_t findSeTag(const char* tag) { return findTag(TagGroup::Se, tag); }
inline int32_t findSizeTag(const char* tag) { return findTag(TagGroup::Size, tag); }
inline int32_t findSkillTag(const char* tag) { return findTag(TagGroup::Skill, tag); }
inline int32_t findSkillCategoryTag(const char* tag) { return findTag(TagGroup::SkillCategory, tag); }
inline int32_t findSkillCommonTag(const char* tag) { return findTag(TagGroup::SkillCommon, tag); }
inline int32_t findSkillTargetTag(const char* tag) { return findTag(TagGroup::SkillTarget, tag); }
inline int32_t findSupportTag(const char* tag) { return findTag(TagGroup::Support, tag); }
// The -1 of an unknown tag is also the value that marks an unset message in FriendMessageRow.
inline int32_t findSystemMessageTag(const char* tag) { return findTag(TagGroup::SystemMessage, tag); }
inline int32_t findTalkMatterCategoryTag(const char* tag) { return findTag(TagGroup::TalkMatterCategory, tag); }
inline int32_t findTalkMatterTag(const char* tag) { return findTag(TagGroup::TalkMatter, tag); }
inline int32_t findTargetConditionTag(const char* tag) { return findTag(TagGroup::TargetCondition, tag); }
inline int32_t findTimePartTag(const char* tag) { return findTag(TagGroup::TimePart, tag); }
inline int32_t findTimeZoneTag(const char* tag) { return findTag(TagGroup::TimeZone, tag); }
inline int32_t findWeatherTag(const char* tag) { return findTag(TagGroup::Weather, tag); }

// Value to tag.
// The battle's common skill event of an index, the base name of its "skill/" event file; "" outside
// 0 .. kSkillCommonTagCount - 1.
inline const char* getCommonSkillEventName(int32_t index) { return getTagName(TagGroup::SkillCommon, index, ""); }
// This and the functions below fall back to a readable name instead of the empty text of
// getCommonSkillEventName. Both -1 and 368, the first value past the table, give "FIELDMAP_NONE",
// so the text does not tell an unset value from one out of range.
inline const char* getFieldMapTagName(int32_t value) { return getTagName(TagGroup::FieldMap, value, "FIELDMAP_NONE"); }
inline const char* getNpcChoiceTagName(int32_t value) { return getTagName(TagGroup::NpcChoice, value, "FIELDMAP_NPC_CHOICE_NONE"); }
inline const char* getNpcMarkerTagName(int32_t value) { return getTagName(TagGroup::NpcMarker, value, "FIELDMAP_NPC_MARKER_NONE"); }
inline const char* getNpcMessageTagName(int32_t value) { return getTagName(TagGroup::NpcMessage, value, "FIELDMAP_NPC_MESSAGE_NONE"); }
inline const char* getNpcPeopleTagName(int32_t value) { return getTagName(TagGroup::NpcPeople, value, "FIELDMAP_NPC_PEOPLE_NONE"); }
// Values 0 to 510 have a tag of their own, the same range of ids that MissionXml::getMission
// accepts.
inline const char* getMissionTagName(int32_t value) { return getTagName(TagGroup::Mission, value, "MISSION_NONE"); }
inline const char* getTimePartTagName(int32_t value) { return getTagName(TagGroup::TimePart, value, "TIME_PART_NONE"); }
// Parts and zones of the day are easy to mix up: 4 is a valid part with its own tag in
// getTimePartTagName, but here, with zones 0 to 3, it gives "TIME_ZONE_NONE".
inline const char* getTimeZoneTagName(int32_t value) { return getTagName(TagGroup::TimeZone, value, "TIME_ZONE_NONE"); }
