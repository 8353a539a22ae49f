// Writes the fifteen character tables under "Saves/chara/": one TableXml per file, filled by the
// caller row by row with the attributes the game reads, and handed to a sink together (the game's
// character load needs every one of them, empty or not).
#pragma once

#include <array>
#include <string>

#include "TableFiles.h"
#include "TableXml.h"

namespace charatables {

enum CharaTableFile {
    CHARA,
    CHARA_BASE,
    CHARA_DIV,
    SUB_CHARA_DIV,
    CHARA_EFFECT,
    CHARA_PARTS_CHANGE,
    CHARA_PAKAPAKA,
    CHARA_WEAPON,
    CHARA_SOUND_EFFECT,
    BASE_MOTION,
    CHARA_MOTIONSET,
    WEAPON,
    CHARA_PARTS_MODEL,
    EMISSIVE_GROUP,
    RESIDENT_EFFECT,
    CHARA_TABLE_FILE_COUNT
};

// "Saves/chara/" + the file's name.
const char* charaTablePath(CharaTableFile file);

struct CharaTableSet {
    std::array<TableXml, CHARA_TABLE_FILE_COUNT> tables;

    TableXml& operator[](CharaTableFile file) { return tables[file]; }
    // A "Chara.xml" row: display name text, base tag (without its "CHARA_BASE_" prefix).
    TableXml& chara(const std::string& stringId, const std::string& baseTag);
    // A "CharaBase.xml" row: folder, file head and model name.
    TableXml& base(const std::string& directory, const std::string& fileHead, const std::string& model);
    // A "CharaDiv.xml" row whose division 0 runs from startFrame to endFrame (30 per second).
    TableXml& division(const std::string& baseTag, int actionNo, int startFrame, int endFrame, int flag);
    // A "CharaMotionset.xml" row.
    TableXml& motionSet(const std::string& directory, const std::string& baseName, float skeletonBase,
                        float motionSpeed);

    // Hands every file to the sink; false when one cannot be stored.
    bool writeTo(TableSink& sink) const;
};

// "x,y,z" as the tables write vectors.
std::string vectorText(float x, float y, float z);

} // namespace charatables
