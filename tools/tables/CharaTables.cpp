// The character table files and the row helpers the demo set and the tests use.
#include "CharaTables.h"

#include <cstdio>

namespace charatables {

namespace {

// Collects rows for the character tables and passes each table to a sink under its file path. The
// row helpers start a row in one table, fill its first attributes and return a reference so that a
// caller can chain more; writeTo then hands the tables over. The CharaTableFile value indexes both
// this list and the tables array, so a path moved here without its enumerator sends a table to the
// wrong file.
const char* const kPaths[CHARA_TABLE_FILE_COUNT] = {
    "Saves/chara/Chara.xml",           "Saves/chara/CharaBase.xml",      "Saves/chara/CharaDiv.xml",
    "Saves/chara/SubCharaDiv.xml",     "Saves/chara/CharaEffect.xml",    "Saves/chara/CharaPartsChange.xml",
    "Saves/chara/CharaPakaPaka.xml",   "Saves/chara/CharaWeapon.xml",    "Saves/chara/CharaSoundEffect.xml",
    "Saves/chara/BaseMotion.xml",      "Saves/chara/CharaMotionset.xml", "Saves/chara/Weapon.xml",
    "Saves/chara/CharaPartsModel.xml", "Saves/chara/EmissiveGroup.xml",  "Saves/chara/ResidentEffect.xml",
};

std::string floatText(float value) {
    char text[32];
    // Six significant digits are kept and trailing zeros dropped: 1.0 gives 1, 0.25 gives 0.25,
    // and 1234567 gives 1.23457e+06.
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

} // namespace

const char* charaTablePath(CharaTableFile file) {
    return file >= 0 && file < CHARA_TABLE_FILE_COUNT ? kPaths[file] : nullptr;
}

std::string vectorText(float x, float y, float z) {
    return floatText(x) + "," + floatText(y) + "," + floatText(z);
}

TableXml& CharaTableSet::chara(const std::string& stringId, const std::string& baseTag) {
    return tables[CHARA].row().set("STRING_ID", stringId).set("BaseTag", baseTag);
}

TableXml& CharaTableSet::base(const std::string& directory, const std::string& fileHead,
                              const std::string& model) {
    return tables[CHARA_BASE].row().set("Directory", directory).set("FileHead", fileHead).set("Model", model);
}

TableXml& CharaTableSet::division(const std::string& baseTag, int actionNo, int startFrame, int endFrame,
                                  int flag) {
    // Div0 packs start, end and flag into one value, such as 0,30,1. The float text keeps whole
    // numbers in plain digits up to 999999.
    return tables[CHARA_DIV]
        .row()
        .set("BaseTag", baseTag)
        .set("actionNo", actionNo)
        .set("Div0", vectorText(float(startFrame), float(endFrame), float(flag)));
}

TableXml& CharaTableSet::motionSet(const std::string& directory, const std::string& baseName,
                                   float skeletonBase, float motionSpeed) {
    return tables[CHARA_MOTIONSET]
        .row()
        .set("Directory", directory)
        .set("BaseName", baseName)
        .set("SkeletonBase", floatText(skeletonBase))
        .set("MotionSpeed", floatText(motionSpeed));
}

bool CharaTableSet::writeTo(TableSink& sink) const {
    // Tables without rows are passed on too. A refusal ends the loop with the earlier tables
    // already added.
    for (int file = 0; file < CHARA_TABLE_FILE_COUNT; ++file)
        if (!sink.addTable(kPaths[file], tables[file].text(), false))
            return false;
    return true;
}

} // namespace charatables
