// Writers of the peripheral data tables: event shadow sets, friend data, bonuses, day events,
// effect packs and the per-character skin-string and skin-cloth folders. Each takes the game's
// own records (tag values are written as the tags' names) and hands the files to a sink by the
// paths the game reads them under. False when the sink cannot store a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TableFiles.h"
#include "data/items/BonusData.h"
#include "data/story/DayEventData.h"
#include "data/character/DynamicsValidityXml.h"
#include "data/character/EffectPackData.h"
#include "data/story/EventShadowParamTable.h"
#include "data/story/FriendData.h"
#include "data/character/SkinClothExtensionCore.h"
#include "data/character/SkinStringXml.h"
#include "data/text/SystemMessageXml.h"

// Values equal to kXmlFloatUnset are left out of their record.
bool writeEventShadowParamTable(TableSink& sink, const std::vector<EventShadowParam>& sets);
bool writeDayEventTable(TableSink& sink, const std::vector<DayEventRecord>& records);
bool writeBonusTable(TableSink& sink, const std::vector<BonusRecord>& records);
// The system message file; text ids are written as numbers.
bool writeSystemMessageTable(TableSink& sink, const std::vector<SystemMessageRow>& rows);

struct EffectPackRow {
    int32_t pack = 0;
    int32_t tagType = 0;  // 0 a CHARA_ index, 1 an EVENT_ index
    int32_t tag = -1;
};
bool writeEffectPackTable(TableSink& sink, const std::vector<EffectPackRow>& rows);

// The friend files, each by friend (FRIEND_ index) or by row.
struct FriendTables {
    std::vector<std::pair<int32_t, FriendPointRecord>> points;
    std::vector<std::pair<int32_t, PresentBaseRecord>> presentBase;
    struct SpecialPresent {
        int32_t friendId = -1;
        std::string itemTag;  // items are named, not numbered, outside the item table
        float points = 0.0f;
    };
    std::vector<SpecialPresent> specialPresents;
    std::vector<std::pair<int32_t, std::vector<ReturnEntry>>> returns;  // five entries each
    std::vector<FluctuationRow> levels;
    std::vector<FriendMessageRow> messages;
};
bool writeFriendTables(TableSink& sink, const FriendTables& tables);

// "Saves/chara/SkinString/" + folder: "collision.xml" (rotations given in radians, written in
// degrees) and "param.xml".
bool writeSkinStringFolder(TableSink& sink, const std::string& folder, const std::vector<SkinStringShape>& shapes,
                           const std::vector<SkinStringParam>& params);

struct SkinClothParamRow {
    int32_t clothNumber = -1;
    float resetPower = 0.0f;
    std::vector<int32_t> cvs;  // at most ten
};
struct SkinClothParamFile {
    std::string file;  // "skirt.xml"
    std::vector<SkinClothParamRow> rows;
};
struct SkinClothAssignRow {
    std::string motionTag;  // without "MOTION_"
    std::string paramSet;
};
// "Saves/chara/SkinClothExtension/" + folder: the parameter files and "assign.xml".
bool writeSkinClothFolder(TableSink& sink, const std::string& folder, const std::vector<SkinClothParamFile>& files,
                          const std::vector<SkinClothAssignRow>& assign);

// One record of a dynamics validity file: the motion tag without "MOTION_" and up to ten numbers
// in each list (slots left out read as unset).
struct DynamicsValidityRow {
    std::string motionTag;
    std::vector<int32_t> enableCloth, disableCloth, enableSwing, disableSwing;
};
// "Saves/chara/dynamics_validity/" + baseName + ".xml", plain. False for a list of more than ten.
bool writeDynamicsValidityFile(TableSink& sink, const std::string& baseName,
                               const std::vector<DynamicsValidityRow>& rows);
// The demo file of the base model: the cloth and swing switches of its wait and run motions.
bool writeDemoDynamicsValidity(TableSink& sink, const std::string& baseName);

// The demo data set's content for the event shadow, day-event, bonus, effect-pack and friend
// tables.
bool writeDemoPeripheralTables(TableSink& sink);
// Demo skin-string and skin-cloth folders for one character base model. The game finds these
// folders by listing the disk, so they belong in a game folder, not in an archive.
bool writeDemoSkinFolders(TableSink& sink);
