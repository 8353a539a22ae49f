// The character database read from fixture tables in a temporary ROOT:: attribute kinds, tag and
// text conversion, divisions, the once-only effect table, lookups at and past their ranges, model
// file names and the quit flag during loading.
#include "event/chara/CharaDataTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharaTables.h"
#include "MountedRootSupport.h"
#include "ambrix/core/Framework.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"

namespace {

using namespace charatables;

// Every test follows one path: rows go into a CharaTableSet, write() turns the set into table
// files under the mounted folder, and the shared CharaDataTable loads them and is queried. Because
// the table is a single instance, the fixture must drop it after each test, or rows from one test
// would still be there in the next.
class CharaDataTableTest : public testsupport::MountedRootTest {
protected:
    // The event query is static and outlives the instance, so destroying the table does not reset
    // it. Without the second call, the always-true query that the weapons test installs would stay
    // active for later tests.
    void TearDown() override {
        CharaDataTable::destroy();
        CharaDataTable::setEventPlayedQuery(nullptr);
        MountedRootTest::TearDown();
    }

    // ASSERT_TRUE needs a function returning void, so this helper cannot hand back a result. A
    // failed write marks the test as failed but returns only from here, not from the test that
    // called it.
    void write(const CharaTableSet& set) {
        // Without a language chosen the game reads the tables from "Saves/" itself.
        FolderTableSink sink(m_folder, {"Saves"});
        ASSERT_TRUE(set.writeTo(sink));
    }

    CharaDataTable& table() { return *CharaDataTable::getInstance(); }
    static std::string charaName(int32_t id) { return CharaDataTable::getCharaIdName(id); }
    // Cuts the "CHARA_BASE_" prefix, because most table columns hold the short tag. The name must
    // be at least as long as the prefix, otherwise substr throws std::out_of_range.
    static std::string baseTag(int32_t id) {
        return std::string(CharaDataTable::getCharaBaseName(id)).substr(std::string("CHARA_BASE_").size());
    }
};

TEST_F(CharaDataTableTest, CharacterRowsReadKindsTagsAndTexts) {
    CharaTableSet set;
    set.chara("STR_UI_0005", baseTag(3))
        .set("isHideShadow", "0")
        .set("Size", vectorText(1.0f, 2.0f, 3.0f))
        .set("Height", "1.5")
        .set("LoadTexture", "tex_a");
    // Names that resolve to nothing must give -1 rather than fail the load. The mixed case shows
    // that "false" is matched without regard to case, while the "0" of the row before counts as
    // true.
    set.chara("STR_INVALID_ID", "NO_SUCH_BASE").set("isHideShadow", "FaLsE");
    set[CHARA].row(); // no attributes at all
    write(set);
    ASSERT_TRUE(table().load());

    const auto& rows = table().getCharaRows();
    EXPECT_EQ(rows[0].nameTextId, TextTable::findTextId("STR_UI_0005"));
    // Guards the comparison before it: if the text id were unknown, both sides would be -1 and
    // still be equal.
    EXPECT_NE(rows[0].nameTextId, -1);
    EXPECT_EQ(rows[0].baseId, 3);
    EXPECT_TRUE(rows[0].isHideShadow) << "\"0\" is not \"false\"";
    EXPECT_FLOAT_EQ(rows[0].Size.getY(), 2.0f);
    EXPECT_FLOAT_EQ(rows[0].Height, 1.5f);
    EXPECT_EQ(rows[0].LoadTexture, "tex_a");
    EXPECT_EQ(rows[1].nameTextId, -1);
    EXPECT_EQ(rows[1].baseId, -1);
    EXPECT_FALSE(rows[1].isHideShadow);
    EXPECT_EQ(rows[2].nameTextId, -1);
    EXPECT_FALSE(rows[2].isHideShadow);
    // Rows the file does not reach keep their defaults.
    EXPECT_FLOAT_EQ(rows[3].bbScale, 1.0f);
    EXPECT_FLOAT_EQ(rows[3].Color.getX(), 1.0f);
    // Covers just below the range, the first id past it and one far past it; each must answer -1
    // instead of reading outside the rows.
    for (int32_t none : {-1, kCharaIdCount, 100000})
        EXPECT_EQ(table().getNameTextId(none), -1) << none;
}

TEST_F(CharaDataTableTest, RecordsBeyondTheTablesAreIgnored) {
    CharaTableSet set;
    // Writes three records too many. Base tags repeat in steps of five, so an extra record landing
    // on the last row would be noticed: the final one carries (kCharaIdCount + 2) % 5, not the
    // (kCharaIdCount - 1) % 5 expected there.
    for (int i = 0; i < kCharaIdCount + 3; ++i)
        set.chara("", baseTag(i % 5));
    for (int i = 0; i < kCharaBaseIdCount + 2; ++i)
        set.base("dir" + std::to_string(i), "h", "m").set("FMrad", "0.5");
    for (int i = 0; i < kCharaMotionSetCount + 4; ++i)
        set.motionSet("d" + std::to_string(i), "b", 1.0f, 2.0f);
    write(set);
    ASSERT_TRUE(table().load());
    EXPECT_EQ(table().getCharaRows()[kCharaIdCount - 1].baseId, (kCharaIdCount - 1) % 5);
    // Directories are numbered by row, so "dir736" in the last row also pins kCharaBaseIdCount to
    // 737.
    EXPECT_EQ(table().getBaseRows()[kCharaBaseIdCount - 1].Directory, "dir736");
    EXPECT_FLOAT_EQ(table().getBaseRows()[0].FMrad, 50.0f) << "metres on disk, centimetres in memory";
    std::string prefix;
    // Set 42 is the last of 43. Its prefix is assembled from directory "d42" and base name "b";
    // the face prefix adds a "face" folder and a "Face_" part.
    ASSERT_TRUE(table().getModelPathPrefix(42, prefix));
    EXPECT_EQ(prefix, "Character/d42/b_");
    ASSERT_TRUE(table().getFacePathPrefix(0, prefix));
    EXPECT_EQ(prefix, "Character/d0/face/b_Face_");
    EXPECT_FALSE(table().getModelPathPrefix(43, prefix));
    // Outside the range the fallbacks are -1 for the skeleton base and 1 for the speed. The rows
    // hold 1 and 2 instead, so a fallback cannot be mistaken for a stored value.
    EXPECT_FLOAT_EQ(table().getSkeletonBase(-1), -1.0f);
    EXPECT_FLOAT_EQ(table().getMotionSpeed(43), 1.0f);
    EXPECT_FLOAT_EQ(table().getMotionSpeed(3), 2.0f);
}

TEST_F(CharaDataTableTest, BaseRowsResolveMotionSetsAndActionBase) {
    CharaTableSet set;
    // The two kinds of column take different spellings: motset0 and motset1 need the full
    // CHARA_MOTIONSET_ name, while OverrideFacial takes the short "PC00" and still resolves to the
    // full tag.
    set.base("Pc00", "pc00", "pc00_model")
        .set("motset0", "CHARA_MOTIONSET_PC01")
        .set("motset1", "PC01")
        .set("OverrideFacial", "PC00")
        .set("ActionCharaBaseTag", baseTag(5))
        .set("stageLight", 2);
    set.base("Pc01", "pc01", "pc01_model");
    write(set);
    ASSERT_TRUE(table().load());
    const CharaBaseRow& row = table().getBaseRows()[0];
    EXPECT_EQ(row.motionSets[0], findCharaMotionSetTag("CHARA_MOTIONSET_PC01"));
    EXPECT_NE(row.motionSets[0], -1);
    EXPECT_EQ(row.motionSets[1], -1) << "motset names are full names";
    EXPECT_EQ(row.motionSets[4], findCharaMotionSetTag("CHARA_MOTIONSET_PC00"));
    // Entry 5 of this array is not a motion set: it holds the character base id from
    // ActionCharaBaseTag. Entry 4 holds the OverrideFacial set.
    EXPECT_EQ(row.motionSets[5], 5);
    EXPECT_EQ(row.stageLight, 2);
    EXPECT_EQ(table().getBaseRows()[1].motionSets[4], -1);
    EXPECT_EQ(table().getBaseRows()[1].motionSets[5], -1);
}

TEST_F(CharaDataTableTest, DivisionsJoinBothFilesAndDropNegativeActions) {
    CharaTableSet set;
    // Division times are divided by 30 on loading, so 30 and 60 become 1.0 and 2.0.
    set.division(baseTag(2), 7, 30, 60, 1);
    set.division(baseTag(2), -1, 0, 30, 1);
    // Div24 packs start, end and flag into one vector: the end 6 becomes 6 / 30 = 0.2, and the
    // flag 2 counts as set because it is not zero.
    set.division(baseTag(2), 8, 0, 15, 0).set("Div24", vectorText(3.0f, 6.0f, 2.0f));
    set[SUB_CHARA_DIV].row().set("BaseTag", baseTag(4)).set("actionNo", 1);
    set[SUB_CHARA_DIV].row().set("BaseTag", baseTag(4)); // no actionNo: -1, dropped
    write(set);
    ASSERT_TRUE(table().load());

    const std::vector<CharaDivList>* lists = table().findDivList(2);
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->size(), 2u);
    EXPECT_EQ((*lists)[0].actionNo, 7);
    EXPECT_FLOAT_EQ((*lists)[0].divisions[0].start, 1.0f);
    EXPECT_FLOAT_EQ((*lists)[0].divisions[0].end, 2.0f);
    EXPECT_TRUE((*lists)[0].divisions[0].flag);
    EXPECT_FALSE((*lists)[1].divisions[0].flag);
    EXPECT_FLOAT_EQ((*lists)[1].divisions[24].end, 0.2f);
    EXPECT_TRUE((*lists)[1].divisions[24].flag);
    ASSERT_EQ(table().findDivList(4)->size(), 1u);
    // A base without divisions answers null, not an empty list, so callers have to test the
    // pointer.
    EXPECT_EQ(table().findDivList(3), nullptr);

    const CharaBaseRow& base = table().getBaseRows()[2];
    ASSERT_EQ(base.divisions.size(), 2u);
    EXPECT_EQ(base.divisions[1].actionNo, 8);
    // Compares addresses: the base row points into the list element instead of holding a copy. The
    // list must therefore not grow or move once the rows are linked, or these pointers would
    // dangle.
    EXPECT_EQ(base.divisions[1].divisions, &(*lists)[1].divisions);

    // A missing second file fails the step and the load.
    std::filesystem::remove_all(m_folder);
    // A set without rows still writes its table files, so the file removed next is the only one
    // absent.
    CharaTableSet broken;
    write(broken);
    std::filesystem::remove(hostPath("Saves/chara/SubCharaDiv.xml"));
    EXPECT_FALSE(table().loadAll());
}

TEST_F(CharaDataTableTest, EffectsAreReadOnceAndPartsChangesAppend) {
    CharaTableSet set;
    const std::string who = charaName(10);
    // Conversions checked on these records: FollowAlpha 2 reads as true, Pos goes from metres to
    // centimetres (0.5 to 50), and Scale is a percentage (200 to 2.0).
    set[CHARA_EFFECT]
        .row()
        .set("CharaTag", who)
        .set("Node", "n_a")
        .set("FollowAlpha", 2)
        .set("Pos", vectorText(0.5f, 1.0f, 0.0f));
    set[CHARA_EFFECT]
        .row()
        .set("CharaTag", charaName(11))
        .set("Node", "n_b")
        .set("Scale", vectorText(50.0f, 100.0f, 200.0f));
    set[CHARA_EFFECT].row().set("CharaTag", who); // empty node: the usable part ends here
    set[CHARA_EFFECT].row().set("CharaTag", who).set("Node", "n_c");
    set[CHARA_PARTS_CHANGE].row().set("BaseTag", baseTag(6)).set("GroupNo", 3).set("Node2", "arm");
    set[CHARA_PAKAPAKA].row().set("BaseTag", baseTag(6)).set("GroupNo", 1);
    write(set);
    ASSERT_TRUE(table().load());
    // The second load is deliberate: effects stay at four records, while the two parts rows are
    // added again, making four.
    ASSERT_TRUE(table().load());

    EXPECT_EQ(table().getEffectRecords().size(), 4u) << "one copy after two loads";
    const CharaEffectRecord& first = table().getEffectRecords()[0];
    EXPECT_TRUE(first.followAlpha);
    EXPECT_FALSE(first.addEffect);
    EXPECT_FLOAT_EQ(first.position.getX(), 50.0f);
    EXPECT_FLOAT_EQ(table().getEffectRecords()[1].scale.getZ(), 2.0f);
    std::vector<const CharaEffectRecord*> effects;
    // All four records are stored, but the search stops at the one with an empty node, so "n_c" is
    // not found although it names the same character.
    table().collectCharaEffects(10, effects);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->node, "n_a");
    effects.clear();
    table().collectCharaEffects(-1, effects);
    EXPECT_TRUE(effects.empty());

    const auto* parts = table().findPartsChangeList(6);
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->size(), 4u) << "each load appends";
    EXPECT_FALSE((*parts)[0].pakaPaka);
    // Node columns count from 1 and the array from 0, so Node2 lands in nodes[1].
    EXPECT_EQ((*parts)[0].nodes[1], "arm");
    EXPECT_TRUE((*parts)[1].pakaPaka);
}

TEST_F(CharaDataTableTest, WeaponsSoundsAndLists) {
    CharaTableSet set;
    set[CHARA_WEAPON].row().set("BaseTag", baseTag(1)).set("WeaponNo", 2).set("Node8", "hand");
    set[WEAPON].row().set("equipChara", charaName(0)).set("weaponChara", charaName(50)).set("attach", "r");
    set[WEAPON]
        .row()
        .set("equipChara", charaName(0))
        .set("weaponChara", charaName(50))
        .set("attach", "second");
    // Names a different weapon but shares the data of weapon 50, so it counts as the same one when
    // equipped weapons are collected.
    set[WEAPON]
        .row()
        .set("equipChara", charaName(0))
        .set("weaponChara", charaName(51))
        .set("sameData", charaName(50));
    set[WEAPON]
        .row()
        .set("equipChara", charaName(1))
        .set("weaponChara", charaName(52))
        .set("stEv", "EVENT_CE01_010");
    // This column takes the full base name with its prefix, unlike the BaseTag columns elsewhere.
    set[CHARA_SOUND_EFFECT]
        .row()
        .set("baseTag", CharaDataTable::getCharaBaseName(1))
        .set("motionTag", "MOTION_WAIT")
        .set("seTag", "SE_AURA01")
        .set("frame", "30");
    set[CHARA_SOUND_EFFECT].row().set("charaTag", charaName(0)).set("motionTag", "MOTION_WAIT");
    set[CHARA_SOUND_EFFECT].row().set("charaTag", charaName(0)).set("motionTag", "MOTION_PINCH");
    set[BASE_MOTION].row().set("motionNo", 101);
    set[CHARA_PARTS_MODEL].row().set("PartsModelName", "hat");
    set[EMISSIVE_GROUP].row().set("material_group_id", 7);
    set[RESIDENT_EFFECT].row().set("tag", "RE_MOB02A").set("charaTag", charaName(9));
    write(set);
    ASSERT_TRUE(table().load());

    const CharaWeaponSets* weapons = table().findWeaponSets(1);
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->sets.at(0).weaponNo, 2);
    EXPECT_EQ(weapons->sets.at(0).nodes[7], "hand");

    std::vector<const WeaponEquipRecord*> equipped;
    table().collectEquippedWeapons(0, equipped);
    ASSERT_EQ(equipped.size(), 1u) << "the first record of a weapon wins, same data included";
    EXPECT_EQ(equipped[0]->attach, "r");
    // The vector still holds the previous result here, so an empty outcome also shows that the
    // call clears it first.
    table().collectEquippedWeapons(1, equipped);
    EXPECT_TRUE(equipped.empty()) << "its start event has not been played";
    CharaDataTable::setEventPlayedQuery([](int32_t) { return true; });
    table().collectEquippedWeapons(1, equipped);
    EXPECT_EQ(equipped.size(), 1u);
    // Answers with the weapon whose sameData names 50, which is 51. Nothing refers to 49, hence
    // -1.
    EXPECT_EQ(table().findWeaponChara(0, 50), 51);
    EXPECT_EQ(table().findWeaponChara(0, 49), -1);

    const int32_t wait = findCharaMotionTag("MOTION_WAIT");
    std::vector<const CharaSoundEffectRecord*> sounds;
    // A record matches through its character or its base, provided the motion agrees: one row
    // names base 1, one names character 0, and the MOTION_PINCH row is left out.
    table().collectSoundEffects(0, 1, wait, sounds);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]->seId, findSeTag("SE_AURA01"));
    EXPECT_FLOAT_EQ(sounds[0]->frame, 30.0f);
    table().collectSoundEffects(5, 2, wait, sounds);
    EXPECT_TRUE(sounds.empty());

    EXPECT_EQ(table().getBaseMotionSet().count(101), 1u);
    EXPECT_EQ(table().getPartsModelName(0), "hat");
    EXPECT_EQ(table().getEmissiveGroupId(0), 7);
    // One row was written to each table, so index 1 is already past the data and gives the same
    // empty name and zero id as -1.
    for (int32_t outside : {-1, 1, 655}) {
        EXPECT_EQ(table().getPartsModelName(outside), "");
        EXPECT_EQ(table().getEmissiveGroupId(outside), 0);
    }
    const int32_t tag = findResidentTag("RE_MOB02A");
    EXPECT_EQ(table().getResidentEffectChara(tag), 9);
    EXPECT_EQ(table().getResidentEffectTag(9), tag);
    EXPECT_EQ(table().getResidentEffectChara(32), -1);
    EXPECT_EQ(table().getResidentEffectTag(655), -1);
    EXPECT_EQ(table().getResidentEffectTag(8), -1);
}

TEST_F(CharaDataTableTest, ModelFileNamesCarryMotionNumbers) {
    struct Case {
        const char* name;
        int32_t motion;
    };
    // The number is what follows the last underscore of the file name. "0101" is read as decimal
    // 101 despite its leading zero, the "_9" in a folder name is ignored, and missing digits or a
    // value too big for int32_t give -1.
    const Case cases[] = {
        {"RES:\\Character/Pc00/pc00_0101.ambrix.gz", 101},
        {"pc00_walk.ambrix.gz", -1},
        {"pc00_.ambrix.gz", -1},
        {"dir_9/pc00_12", 12},
        {"pc00_99999999999.ambrix.gz", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharaDataTable::motionNumberOfFileName(c.name), c.motion) << c.name;
}

TEST_F(CharaDataTableTest, ModelFilesAndExpressionsAreFoundOnDisk) {
    CharaTableSet set;
    set.motionSet("Pc00", "pc00", 1.25f, 1.0f);
    set.motionSet("Pc01", "pc01", 1.0f, 1.0f);
    set[BASE_MOTION].row().set("motionNo", 101);
    write(set);
    // The resource alias names the same folder as ROOT: here.
    std::string res = "Z:" + m_folder.string();
    std::replace(res.begin(), res.end(), '/', '\\');
    ASSERT_EQ(m_system->getFileDevice()->registerAlias(res.c_str(), "RES:", 0), vxgl::kFileOk);
    for (const char* file : {"pc00_0101.ambrix.gz", "pc00_0205.ambrix.gz", "pc00_MODEL.ambrix.gz"})
        writeHostFile(std::string("Character/Pc00/") + file, "x");
    for (const char* file :
         {"pc00_Face_Expression_default_Eye.ambrix.gz", "pc00_Face_Expression_smile_Mouth.ambrix.gz",
          "pc00_Face_Eye_left.ambrix.gz", "pc00_Face_Rig.ambrix.gz"})
        writeHostFile(std::string("Character/Pc00/face/") + file, "x");
    ASSERT_TRUE(table().load());

    const CharaModelFileList* list = table().getModelFileList(0);
    ASSERT_NE(list, nullptr);
    EXPECT_FLOAT_EQ(list->skeletonBase, 1.25f);
    ASSERT_EQ(list->files.size(), 2u) << "the model file itself is not listed";
    // Checks each entry by its own content, not its position, since a folder scan promises no
    // order.
    for (const CharaModelFile& file : list->files) {
        EXPECT_EQ(file.fileName.find("Character/Pc00/pc00_0"), 0u) << file.fileName;
        EXPECT_EQ(file.isBaseMotion, file.motionNo == 101) << file.fileName;
    }
    EXPECT_EQ(table().getModelFileList(1), nullptr) << "no files: nothing cached";
    EXPECT_EQ(table().getModelFileList(43), nullptr);

    const CharaExpressionSet* faces = table().getExpressionSet(0);
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->groups[0].size(), 1u);
    EXPECT_EQ(faces->groups[0][0].path, "Character/Pc00/face/pc00_Face_Expression_default_Eye.ambrix.gz");
    ASSERT_EQ(faces->groups[1].size(), 1u);
    EXPECT_EQ(faces->groups[1][0].slot, 4);
    ASSERT_EQ(faces->groups[3].size(), 1u);
    EXPECT_EQ(faces->groups[3][0].slot, 1);
    EXPECT_TRUE(faces->groups[4].empty());
    EXPECT_EQ(faces->rigFile, "Character/Pc00/face/pc00_Face_Rig.ambrix.gz");
    EXPECT_EQ(table().getExpressionSet(-1), nullptr);
    // Unlike the model file list, which is null when no files exist, a valid motion set without
    // face files gives an empty expression set.
    ASSERT_NE(table().getExpressionSet(1), nullptr);
    EXPECT_TRUE(table().getExpressionSet(1)->rigFile.empty());
}

TEST_F(CharaDataTableTest, QuitWhileLoadingAnswersTrueAndSkipsTheRest) {
    CharaTableSet set;
    set.chara("STR_UI_0005", baseTag(1));
    write(set);
    ambrix::AXFramework framework;
    framework.requestQuit();
    // True here does not mean that tables were read: a requested quit ends the load early without
    // counting as a failure. The framework object must stay alive during the call for its flag to
    // be seen.
    EXPECT_TRUE(table().load());
    EXPECT_EQ(table().getCharaRows()[0].baseId, -1) << "no step ran";
}

TEST_F(CharaDataTableTest, AMissingTableFailsTheLoadAndKeepsEarlierSteps) {
    CharaTableSet set;
    set.chara("", baseTag(1));
    write(set);
    std::filesystem::remove(hostPath("Saves/chara/Weapon.xml"));
    EXPECT_FALSE(table().load());
    // Nothing is rolled back: the character rows were read before the weapon step failed, and they
    // remain after load() has answered false.
    EXPECT_EQ(table().getCharaRows()[0].baseId, 1);
}

} // namespace
