// The general resolver's prefixes in the order they are tried. Generated with TagTables.h.
#pragma once

#include "data/tags/TagTables.h"

namespace tagresolver {

// Chooses between the tag tables and the installed item lookups. None means the group decides.
// Each other value needs its own case in forwardToItems, where a value without one falls to the
// default and resolves to -1.
enum class Forward : int32_t { None, ItemUse, ItemCategory, Item };

// One rule of the resolver. A row uses either its group or its forward, and findTagValue looks at
// the forward first, so the group of a forwarded row is never searched.
struct Prefix {
    // Compared by strncmp over its full length, case included. It must be neither null nor empty:
    // its length is measured with strlen, and an empty prefix would match every text and hide the
    // rows after it.
    const char* text;
    // The prefix is not cut off before the lookup, so the table rows have to contain it too.
    TagGroup group;   // the table the whole text is looked up in
    Forward forward;  // or, when not None, the item lookup it goes to
};

// Order matters, since the first match ends the search. A longer prefix has to stand before a
// shorter one that begins it: ITEM_USE_ before ITEM_, or FIELDMAP_COLLECT_PLACE_ before
// FIELDMAP_COLLECT_ before FIELDMAP_. With SKILL_ placed above SKILL_TARGET_, a text starting with
// SKILL_TARGET_ would be searched in the Skill table and never reach its own. Rows without a
// closing underscore, such as CHARA and FM_SKY, match any text that starts so, which is why CHARA
// stands after CHARA_BASE and the other CHARA_ rows. Prefixes that do not begin one another may
// stand in either order.
inline constexpr Prefix kPrefixes[] = {
    {"WEATHER_", TagGroup::Weather, Forward::None},
    {"TIME_PART_", TagGroup::TimePart, Forward::None},
    {"TIME_ZONE_", TagGroup::TimeZone, Forward::None},
    {"TARGET_CONDITION_", TagGroup::TargetCondition, Forward::None},
    {"SYSTEM_MESSAGE_", TagGroup::SystemMessage, Forward::None},
    {"SE_", TagGroup::Se, Forward::None},
    {"BGM_", TagGroup::Bgm, Forward::None},
    {"SIZE_", TagGroup::Size, Forward::None},
    {"SKILL_TARGET_", TagGroup::SkillTarget, Forward::None},
    {"SKILL_CATEGORY_", TagGroup::SkillCategory, Forward::None},
    {"SKILL_", TagGroup::Skill, Forward::None},
    {"SCHOOL_MAP_", TagGroup::SchoolMap, Forward::None},
    {"REVERSE_", TagGroup::Reverse, Forward::None},
    {"REACTION_", TagGroup::Reaction, Forward::None},
    {"RANGE_", TagGroup::Range, Forward::None},
    {"RACE_", TagGroup::Race, Forward::None},
    {"MISSION_", TagGroup::Mission, Forward::None},
    {"PATTERN_", TagGroup::Pattern, Forward::None},
    {"PARTY_PARAM_", TagGroup::PartyParam, Forward::None},
    {"PARTY_", TagGroup::Party, Forward::None},
    {"NAME_", TagGroup::Name, Forward::None},
    {"MOVEMENT_CONDITION_", TagGroup::MovementCondition, Forward::None},
    {"MOVEMENT_", TagGroup::Movement, Forward::None},
    {"MONSTER_DIVISION_", TagGroup::MonsterDivision, Forward::None},
    {"MONSTER_", TagGroup::Monster, Forward::None},
    {"ITEM_USE_", TagGroup::Count, Forward::ItemUse},
    {"ITEM_SUB_", TagGroup::ItemSub, Forward::None},
    {"ITEM_POTENTIAL_", TagGroup::ItemPotential, Forward::None},
    {"ITEM_KIND_", TagGroup::ItemKind, Forward::None},
    {"ITEM_EFF_", TagGroup::ItemEff, Forward::None},
    {"ITEM_CATEGORY_", TagGroup::Count, Forward::ItemCategory},
    {"ITEM_", TagGroup::Count, Forward::Item},
    {"GIFT_", TagGroup::Gift, Forward::None},
    {"GENDER_", TagGroup::Gender, Forward::None},
    {"FRIEND_", TagGroup::Friend, Forward::None},
    {"FM_NPC_PARTS_", TagGroup::FmNpcParts, Forward::None},
    {"FM_VISUAL_EFFECT_", TagGroup::FmVisualEffect, Forward::None},
    {"FM_SKY", TagGroup::FmSky, Forward::None},
    {"FM_MARQUEE_", TagGroup::FmMarquee, Forward::None},
    {"FM_CALLMENU_", TagGroup::FmCallMenu, Forward::None},
    {"FIELDMAP_NPC_MESSAGE_", TagGroup::NpcMessage, Forward::None},
    {"FIELDMAP_MAP_ANIMATION_", TagGroup::MapAnimation, Forward::None},
    {"FIELDMAP_GIMMICK_TYPE", TagGroup::GimmickType, Forward::None},
    {"FIELDMAP_GIMMICK_GROUP_", TagGroup::GimmickGroup, Forward::None},
    {"FIELDMAP_GIMMICK_FORM_", TagGroup::GimmickForm, Forward::None},
    {"FIELDMAP_GIMMICK_ENUM", TagGroup::GimmickEnum, Forward::None},
    {"FIELDMAP_GIMMICK_EFFECT", TagGroup::GimmickEffect, Forward::None},
    {"FIELDMAP_COLLECT_PLACE_", TagGroup::CollectPlace, Forward::None},
    {"FIELDMAP_COLLECT_", TagGroup::CollectGroup, Forward::None},
    {"FIELDMAP_", TagGroup::FieldMap, Forward::None},
    {"FIELDAREA_", TagGroup::FieldArea, Forward::None},
    {"FIELD_ACT_", TagGroup::FieldAct, Forward::None},
    {"EVENT_FLAG_", TagGroup::EventFlag, Forward::None},
    {"EVENT_", TagGroup::Event, Forward::None},
    {"ENCOUNT_GROUP_", TagGroup::EncountGroup, Forward::None},
    {"EMOTION_ICON_", TagGroup::EmotionIcon, Forward::None},
    {"DLC_", TagGroup::Dlc, Forward::None},
    {"CHARA_PARTS_MODEL_", TagGroup::CharaPartsModel, Forward::None},
    {"CHARA_MOTIONSET_", TagGroup::CharaMotionSet, Forward::None},
    {"CHARA_BASE", TagGroup::CharaBase, Forward::None},
    {"CHARA", TagGroup::Chara, Forward::None},
    {"BUC_", TagGroup::Buc, Forward::None},
    {"BTL_FIELD_", TagGroup::BtlField, Forward::None},
    {"BonusEntry_", TagGroup::BonusEntry, Forward::None},
    {"BONUS_", TagGroup::Bonus, Forward::None},
    {"BALLOON_MODE_", TagGroup::BalloonMode, Forward::None},
    {"ATT_", TagGroup::Att, Forward::None},
    {"ACT_HIT_CHECK_", TagGroup::ActHitCheck, Forward::None},
    {"ACT_", TagGroup::Act, Forward::None},
    {"ACHIEVEMENT_WORK_", TagGroup::AchievementWork, Forward::None},
    {"ACHIEVEMENT_", TagGroup::Achievement, Forward::None},
    {"FRAGMENT_BASE", TagGroup::FragmentBase, Forward::None},
    {"FRAGMENT_TYPE", TagGroup::FragmentType, Forward::None},
    {"BTL_LIVE_MESSAGE_", TagGroup::BtlLiveMessage, Forward::None},
    {"BTL_LIVE_ENTRY_", TagGroup::BtlLiveEntry, Forward::None},
    {"BTL_LIVE_COND_", TagGroup::BtlLiveCond, Forward::None},
    {"SUPPORT_", TagGroup::Support, Forward::None},
};

} // namespace tagresolver
