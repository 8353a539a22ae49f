// The data-load pass over real files: the demo data set's shader tables load through the mounted
// language archive, more than 13 parameter records are capped to the texture table, malformed or
// missing tables fail without raising the shader table's loaded flag, and quits end the pass.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "../DataLoadTestSupport.h"
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "../GameModeTestSupport.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/curve/AXCurve.h"
#include "ambrix/curve/CurveData.h"
#include "core/dataload/DataLoadQueue.h"
#include "core/dataload/CoreDataTables.h"
#include "data/items/ItemStatusData.h"
#include "core/dataload/DataLoadTable.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "data/battle/EnemyXml.h"
#include "event/Contrast.h"
#include "event/chara/CharaDataTable.h"
#include "data/tags/TagTables.h"
#include "data/screens/LayoutList.h"
#include "data/battle/PartyData.h"
#include "data/files/DataFileEncoder.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "platform/system/Debug.h"
#include "vxgl/shader/ShaderManager.h"

namespace {

class DataLoadTableTest : public dataloadtest::DataLoadFileTest {
protected:
    void writeEncoded(const std::string& relative, const std::string& text) {
        ByteBuffer encoded;
        ASSERT_TRUE(encodeDataFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                   DataFileEncodeOptions{}, encoded));
        writeFile(relative, {encoded.data(), encoded.data() + encoded.size()});
    }
    void writeParams(int records) {
        std::string text = "<CharaShaderParam>";
        for (int i = 0; i < records; ++i)
            text += "<P Name=\"p" + std::to_string(i) + "\" TexFile=\"t" + std::to_string(i) + ".g1t\"/>";
        writeEncoded("Saves_EN/shader/chara_shader_param.xml.e", text + "</CharaShaderParam>");
    }
    void writeShaderTable(const std::string& rows) {
        writeFile("Saves_EN/shader/shader.xml", packtest::bytesOf("<ShaderTable>" + rows + "</ShaderTable>"));
    }
};

TEST_F(DataLoadTableTest, TheDemoSetsShaderTablesLoadFromTheMountedLanguageArchive) {
    mountDemoSet(false);

    EXPECT_FALSE(isShaderTableLoaded());
    ASSERT_TRUE(DataLoadTable::loadAll());
    EXPECT_TRUE(isShaderTableLoaded());
    const ShaderManager* shaders = ShaderManager::getInstance();
    ASSERT_EQ(shaders->getRows().size(), 50u);
    // Every row has its entry in the shader table, in file order, whether or not a shader was made.
    ASSERT_EQ(ambrix::shaderTableEntries().size(), 50u);
    EXPECT_EQ(ambrix::shaderTableEntries()[1].name, "LAYOUT");
    EXPECT_EQ(ambrix::shaderTableEntries()[12].position, 12);
    EXPECT_EQ(ambrix::shaderTableEntries()[12].name, "CLC");
    EXPECT_EQ(ambrix::shaderTableEntries()[13].name, "WriteDepth");
    EXPECT_EQ(ambrix::shaderTableEntries()[14].name, "PBB-Skin-demo");
    EXPECT_EQ(ambrix::shaderTableEntries()[16].name, "RLR");
    EXPECT_EQ(ambrix::shaderTableEntries()[23].name, "VOXEL");
    // The full-screen pictures take their shaders by row.
    EXPECT_EQ(ambrix::shaderTableEntries()[24].name, "Picture");
    EXPECT_EQ(ambrix::shaderTableEntries()[25].name, "PictureRate");
    // So does the screen contrast overlay of the fades: a row of another shader there (a water
    // material) placed the overlay's clip-space corners through the screen camera, a dot at the
    // screen's middle instead of the whole screen.
    EXPECT_EQ(ambrix::shaderTableEntries()[Contrast::kShaderEntry].name, "Contrast");
    EXPECT_EQ(shaders->findRow("Contrast")->file, "demo_contrast.g1s");
    EXPECT_EQ(ambrix::shaderTableEntries()[31].name, "S4");
    ASSERT_NE(shaders->findRow("CharaToon"), nullptr);
    EXPECT_EQ(shaders->findRow("CharaToon")->file, "demo_chara_toon.g1s");
    EXPECT_EQ(shaders->findRow("None")->id, -1);
    ASSERT_EQ(DataLoadTable::getShaderParams().size(), 2u);
    EXPECT_EQ(DataLoadTable::getShaderParams()[1].name, "g_RimTex");
    // The records' textures first, then the three shared character textures.
    const std::vector<std::string>& slots = DataLoadTable::getShaderTextureSlots();
    ASSERT_EQ(slots.size(), 5u);
    EXPECT_EQ(slots[0], "Shader/texture/demo_toon_ramp.g1t");
    EXPECT_EQ(slots[4], "Shader/texture/School_Chara_Highlight.g1t");
    // Each slot's file was queued in that order and the slot holds its entry.
    EXPECT_EQ(dataloadtest::queuedTextures().paths, slots);
    EXPECT_EQ(DataLoadTable::getShaderTexture(4), &dataloadtest::queuedTextures().handles[4]);
    DataLoadTable::resetShaderParams();
    EXPECT_TRUE(ambrix::shaderTableEntries().empty());
}

TEST_F(DataLoadTableTest, TheDemoSetsCoreTablesLoadThroughTheirEntriesAndGoAtShutDown) {
    mountDemoSet(true);

    installCoreDataTables();
    ASSERT_TRUE(DataLoadTable::loadAll());
    DataLoadQueue::finish(); // as the loading sequence does: every queued build has run
    EXPECT_EQ(DataLoadTable::getInstalledEntryCount(), 13);
    EXPECT_EQ(DataLoadTable::getLoadedEntryCount(), 13);
    // The item tables of entry 3: every item and its status, the effects and the potentials.
    EXPECT_EQ(ItemStatusData::getInstance()->getItemCount(), kItemIdCount);
    EXPECT_EQ(ItemStatusData::getInstance()->getStatusCount(), kItemIdCount);
    EXPECT_EQ(ItemStatusData::getInstance()->getEffectCount(), kItemEffectIdCount);
    EXPECT_EQ(ItemStatusData::getInstance()->getPotentialCount(), kItemPotentialIdCount);
    // The character database of entry 1: the school NPCs have rows and bases, every base drawing
    // the one demo body.
    EXPECT_EQ(CharaDataTable::getInstance()->getCharaRows()[247].baseId, 247);
    EXPECT_EQ(CharaDataTable::getInstance()->getBaseRows()[247].Directory, "Chara000");
    EXPECT_EQ(CharaDataTable::getInstance()->getBaseRows()[247].Model, "chara000");
    // Every base id has a model, so each costume's model (bases up to the last id) draws a body
    // when the costume screen builds it; the dressing room's stand (character 604) has a base and
    // a model of its own.
    const auto& bases = CharaDataTable::getInstance()->getBaseRows();
    for (int32_t base = 0; base < kCharaBaseIdCount; ++base)
        EXPECT_FALSE(bases[size_t(base)].Model.empty()) << "base " << base;
    const int32_t stand = CharaDataTable::getInstance()->getCharaRows()[604].baseId;
    EXPECT_EQ(stand, findCharaBaseTag("CHARA_BASE_DRESSROOM_STAND"));
    ASSERT_GE(stand, 0);
    EXPECT_EQ(bases[size_t(stand)].Model, demodata::kDemoStandModel);
    // Heights and radii are field units (centimetres), as the models stand: the points a camera
    // shot aims at (height times the body share) and the framing of a battle preset (camera height
    // and radius) reach the body of the 170 tall figure and of the 67 tall beast.
    for (const auto& [row, height, camera] : {std::tuple{0, 170.0f, 40.0f}, std::tuple{100, 67.0f, 55.0f}}) {
        const auto& chara = CharaDataTable::getInstance()->getCharaRows()[row];
        EXPECT_FLOAT_EQ(chara.Height, height) << row;
        EXPECT_FLOAT_EQ(chara.CamH, height) << row;
        EXPECT_FLOAT_EQ(chara.CamR, camera) << row;
        EXPECT_GT(chara.Height * chara.Body, 0.5f * height) << row;
        EXPECT_LT(chara.Height * chara.Body, chara.Height * chara.Face) << row;
    }
    EXPECT_EQ(PartyData::getInstance()->getPartyCount(), 3);
    ASSERT_NE(EnemyXml::getInstance()->getEnemy(5), nullptr);  // built by the queued job
    EXPECT_EQ(EnemyXml::getInstance()->getEnemy(5)->modes.size(), 2u);
    EXPECT_NE(LayoutList::getInstance()->findPath("frag_owner", 0), nullptr);

    DataLoadTable::releaseAll();
    EXPECT_EQ(ItemStatusData::find(0), nullptr);  // released with its entry
    EXPECT_EQ(PartyData::getInstance()->getPartyCount(), 0);  // a fresh, empty table
    PartyData::releaseInstance();
    removeCoreDataTables();
    EXPECT_EQ(DataLoadTable::getInstalledEntryCount(), 1);
}

// Whichever core table fails, the others load without it: no loader after it relies on its data.
TEST_F(DataLoadTableTest, EachCoreTableThatFailsLeavesTheOthersLoading) {
    mountDemoSet(true);
    installCoreDataTables();
    std::vector<int32_t> installed;
    for (int32_t index = 1; index < DataLoadTable::kEntryCount; ++index)
        if (DataLoadTable::isEntryInstalled(index))
            installed.push_back(index);
    ASSERT_EQ(installed.size(), 12u);
    for (const int32_t failing : installed) {
        SCOPED_TRACE(DataLoadTable::getEntryName(failing));
        installCoreDataTables();
        DataLoadTable::setEntry(failing, [] { return false; });
        platform::DebugOutputCapture log;
        EXPECT_FALSE(DataLoadTable::loadAll());
        DataLoadQueue::finish();
        EXPECT_EQ(DataLoadTable::getLoadedEntryCount(), 12);
        EXPECT_EQ(DataLoadTable::getFailedEntryCount(), 1);
        EXPECT_TRUE(DataLoadTable::isEntryFailed(failing));
        EXPECT_NE(log.text().find("data-load entry " + std::to_string(failing) + " (" +
                                  DataLoadTable::getEntryName(failing) + ") failed: "),
                  std::string::npos)
            << log.text();
        DataLoadTable::releaseAll();
    }
    removeCoreDataTables();
}

TEST_F(DataLoadTableTest, TheCurveDataLoadsThroughItsEntryAndGoesAtShutDown) {
    demodata::DemoDataSet set;
    demodata::writeShaderTables(set);
    demodata::writeCurveTables(set);
    std::string error;
    ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
    ASSERT_TRUE(ambrix::mountArchive(5, "ROOT:/Data/PACK02_1.PAK"));

    DataLoadTable::installEntries();
    DataLoadTable::setEntry(17, nullptr); // the demo set written here has no text table
    ASSERT_TRUE(DataLoadTable::loadAll());
    DataLoadQueue::finish();
    ASSERT_NE(getCurveDataTable(), nullptr);
    EXPECT_EQ(getCurveDataTable()->size(), kGameCurveDataCount);
    const CurveDataEntry* pulse = getCurveDataTable()->entry(4);
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(curveDataKeyCount(*pulse), 3);
    EXPECT_EQ(pulse->bLoop, 1);
    EXPECT_EQ(pulse->keys[1].frame, 30);
    EXPECT_EQ(curveDataKeyCount(*getCurveDataTable()->entry(5)), 0); // not written: no keys
    // A fallen monster's first colour move names curve 3 over 0.3 s and its list waits for the
    // move's end before the fade and the hiding: the move ends, at its target. (Entry 3 once was
    // the looping pulse, and the fallen monster stood until the battle ended.)
    ambrix::AXCurve<Vector4> fall;
    const Vector4 lit(2.0f, 0.6f, 0.6f, 0.6f);
    fall.setCurveData(3, Vector4(1.0f, 1.0f, 1.0f, 1.0f), lit, 0.3f);
    ASSERT_TRUE(fall.isPlaying());
    int frames = 0;
    for (; frames < 120 && fall.isPlaying(); ++frames)
        fall.update(1.0f / 60.0f);
    EXPECT_LE(frames, 20) << "the move ends about 0.3 s in";
    EXPECT_NEAR(fall.getValue()[3], 0.6f, 1e-4f);

    DataLoadTable::releaseAll();
    EXPECT_EQ(getCurveDataTable(), nullptr);
    DataLoadTable::removeEntries();
}

TEST_F(DataLoadTableTest, RecordsBeyondThirteenAreLeftOutSoTheTextureSlotsStayWithinSixteen) {
    writeParams(15);
    writeShaderTable("<S Type=\"7\" Id=\"3\" String=\"a\" OutlineFlg=\"0\" File=\"a.g1s\"/>");
    ASSERT_TRUE(DataLoadTable::loadShaderParams());
    EXPECT_EQ(DataLoadTable::getShaderParams().size(), size_t(DataLoadTable::kMaxShaderParamRecords));
    EXPECT_EQ(DataLoadTable::getShaderParams().back().name, "p12");
    EXPECT_EQ(DataLoadTable::getShaderTextureSlots().size(), size_t(DataLoadTable::kShaderTextureSlots));

    // Exactly 13 records fill the table.
    DataLoadTable::resetShaderParams();
    writeParams(13);
    ASSERT_TRUE(DataLoadTable::loadShaderParams());
    EXPECT_EQ(DataLoadTable::getShaderTextureSlots().size(), 16u);
}

TEST_F(DataLoadTableTest, BrokenTablesFailTheirEntryAndTheOthersStillLoad) {
    const std::string goodRow = "<S Type=\"7\" Id=\"3\" String=\"a\" OutlineFlg=\"0\" File=\"a.g1s\"/>";
    struct Case {
        const char* label;
        int params; // 0: no file, 1: two records, 2: bytes that are not an encoded file
        std::string table; // empty: no table file
        const char* reason;
    };
    const Case cases[] = {
        {"no parameter file", 0, goodRow, "chara_shader_param.xml.e: missing or empty"},
        {"parameter file not encoded", 2, goodRow, "chara_shader_param.xml.e: does not decode"},
        {"no shader table", 1, "", "shader.xml: the file is missing or cannot be read"},
        {"XML error", 1, goodRow + "\n<S Type=\"1\">\n", "shader.xml: XML error at line 2: XML_ERROR_MISMATCHED_ELEMENT (XMLElement name=S)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(m_folder / "Saves_EN");
        if (c.params == 1)
            writeParams(2);
        else if (c.params == 2)
            writeFile("Saves_EN/shader/chara_shader_param.xml.e", packtest::bytesOf("<plain text, not encoded>"));
        if (!c.table.empty())
            writeShaderTable(c.table);
        int laterEntries = 0;
        static int* counter = nullptr;
        counter = &laterEntries;
        DataLoadTable::setEntry(1, [] { return ++*counter > 0; });
        DataLoadTable::setEntry(20, [] { return ++*counter > 0; });
        platform::DebugOutputCapture log;
        EXPECT_FALSE(DataLoadTable::loadAll());
        EXPECT_FALSE(isShaderTableLoaded());
        EXPECT_EQ(laterEntries, 2) << "the tables after the broken one load";
        EXPECT_EQ(DataLoadTable::getLoadedEntryCount(), 2);
        EXPECT_EQ(DataLoadTable::getFailedEntryCount(), 1);
        EXPECT_TRUE(DataLoadTable::isEntryFailed(0));
        EXPECT_FALSE(DataLoadTable::isEntryFailed(1));
        EXPECT_GE(DataLoadTable::getLoadMilliseconds(), 0) << "the pass ran through";
        // The report names the entry, the file and the reason.
        const std::string text = log.text();
        EXPECT_NE(text.find("data-load entry 0 (shader parameters and shader table) failed: "), std::string::npos)
            << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("; the other tables still load"), std::string::npos) << text;
    }
    DataLoadTable::setEntry(20, nullptr);
}

TEST_F(DataLoadTableTest, ShaderTableRowsLackingAttributesOrWithOverlongPathsAreSkippedAndTheRestLoad) {
    const std::string longFile(252, 'f');  // "Shader/" + 252 characters: exactly the 259 allowed
    const std::string text =
        "<ShaderTable>\n"
        "<!-- a comment -->\n"
        "<S Type=\"7\" Id=\"3\" String=\"first\" OutlineFlg=\"0\" File=\"a.g1s\"/>\n"
        "<S Id=\"3\" String=\"noType\" OutlineFlg=\"0\" File=\"a.g1s\"/>\n"
        "<S Type=\"7\" String=\"noId\" OutlineFlg=\"0\" File=\"a.g1s\"/>\n"
        "<S Type=\"7\" Id=\"3\" OutlineFlg=\"0\" File=\"a.g1s\"/>\n"
        "<S Type=\"7\" Id=\"3\" String=\"noOutline\" File=\"a.g1s\"/>\n"
        "<S Type=\"7\" Id=\"3\" String=\"noFile\" OutlineFlg=\"0\"/>\n"
        "<S Type=\"x\" Id=\"4294967297\" String=\"longest\" OutlineFlg=\"-1\" File=\"" + longFile + "\"/>\n"
        "<S Type=\"1\" Id=\"1\" String=\"tooLong\" OutlineFlg=\"0\" File=\"" + longFile + "g\"/>\n"
        "<S Type=\"8\" Id=\"-5\" String=\"last\" OutlineFlg=\"2\" Autoload=\"1\" Scm=\"3\" GbString=\"g\" "
        "RsmString=\"r\" File=\"b.g1s\"/>\n"
        "</ShaderTable>";
    ambrix::AXXMLDocument document;
    ASSERT_EQ(document.parseMemory(text.data(), text.size()), ambrix::AX_XML_SUCCESS);
    std::vector<ShaderManager::TableRow> rows;
    platform::DebugOutputCapture log;
    EXPECT_TRUE(DataLoadTable::readShaderTableRows(document.RootElement(), rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "first");
    EXPECT_EQ(rows[1].name, "longest");
    EXPECT_EQ(rows[1].type, 0) << "no leading digits";
    EXPECT_EQ(rows[1].id, INT32_MAX) << "held to the int32 range, not wrapped to slot 1";
    EXPECT_EQ(rows[1].outline, -1);
    EXPECT_EQ(rows[1].autoload, 0);
    const ShaderManager::TableRow& last = rows[2];
    EXPECT_EQ(std::make_tuple(last.type, last.id, last.outline, last.autoload, last.shadowExcluded, last.gbufferName,
                              last.rsmName, last.file),
              std::make_tuple(8, -5, 2, 1, 3, std::string("g"), std::string("r"), std::string("b.g1s")));
    const std::string logged = log.text();
    for (const char* line : {"shader.xml: row 0 (line 2) is not an element; skipped",
                             "row 2 (line 4) has no \"Type\"", "row 3 (line 5) has no \"Id\"",
                             "row 4 (line 6) has no \"String\"", "row 5 (line 7) has no \"OutlineFlg\"",
                             "row 6 (line 8) has no \"File\"",
                             "row 8 (line 10) names a shader path of 260 characters, over the 259 allowed"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
}

TEST_F(DataLoadTableTest, EntriesRunInOrderPastFailuresUntilAQuitArrives) {
    writeParams(1);
    writeShaderTable("<S Type=\"7\" Id=\"3\" String=\"a\" OutlineFlg=\"0\" File=\"a.g1s\"/>");
    static std::vector<int> ran;
    ran.clear();
    DataLoadTable::setEntry(2, [] { return ran.push_back(2), true; });
    DataLoadTable::setEntry(7, [] { return ran.push_back(7), false; });
    DataLoadTable::setEntry(8, [] { return ran.push_back(8), false; });
    DataLoadTable::setEntry(9, [] { return ran.push_back(9), true; });
    {
        platform::DebugOutputCapture log;
        EXPECT_FALSE(DataLoadTable::loadAll());
        EXPECT_EQ(ran, (std::vector<int>{2, 7, 8, 9}));
        // Each failed entry is named once; the counts are those of the whole pass.
        for (const char* named : {"data-load entry 7 (", "data-load entry 8 ("})
            EXPECT_NE(log.text().find(named), std::string::npos) << log.text();
        EXPECT_EQ(DataLoadTable::getLoadedEntryCount(), 3);
        EXPECT_EQ(DataLoadTable::getFailedEntryCount(), 2);
        EXPECT_TRUE(DataLoadTable::isEntryFailed(7) && DataLoadTable::isEntryFailed(8));
    }
    // A pass where every entry loads answers true and forgets the earlier failures.
    DataLoadTable::setEntry(7, [] { return ran.push_back(7), true; });
    DataLoadTable::setEntry(8, nullptr);
    ran.clear();
    EXPECT_TRUE(DataLoadTable::loadAll());
    EXPECT_EQ(ran, (std::vector<int>{2, 7, 9}));
    EXPECT_EQ(DataLoadTable::getFailedEntryCount(), 0);

    // A quit ends the pass before the next entry (entry 0 has loaded and answers at once).
    DataLoadTable::setEntry(7, nullptr);
    ran.clear();
    host.quitAfterChecks = 2; // before entries 0 and 1
    host.quitChecks = 0;
    EXPECT_FALSE(DataLoadTable::loadAll());
    EXPECT_TRUE(ran.empty());

    // An entry that stops because the quit arrived while it loaded is no failure to report.
    host.quitAfterChecks = -1;
    static bool* quitFlag = nullptr;
    quitFlag = &host.quit;
    DataLoadTable::setEntry(7, [] { return ran.push_back(7), *quitFlag = true, false; });
    ran.clear();
    platform::DebugOutputCapture log;
    EXPECT_FALSE(DataLoadTable::loadAll());
    EXPECT_EQ(ran, (std::vector<int>{2, 7}));
    EXPECT_EQ(log.text().find("failed"), std::string::npos) << log.text();
    EXPECT_EQ(DataLoadTable::getFailedEntryCount(), 0);
    EXPECT_EQ(DataLoadTable::getLoadMilliseconds(), -1) << "a pass a quit stopped has no time";
    DataLoadTable::setEntry(7, nullptr);
}

} // namespace
