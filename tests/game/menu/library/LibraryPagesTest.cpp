// The library's content pages over the demo "21_database" layout and sheet and small tables: the tab strips, the fragment-episode and
// fragment-effect details, the item sections, the monster values and sub-pages, and the help and
// word pages turned with SQUARE.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "DemoTables.h"
#include "LibraryPageFixtures.h"
#include "PackArchiveTestSupport.h"
#include "SpriteSheetWriter.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/picture/IpuManager.h"
#include "data/files/DataFileSystem.h"
#include "data/items/FragmentData.h"
#include "data/screens/LayoutList.h"
#include "data/text/PadConStrID.h"
#include "data/battle/PartyData.h"
#include "data/battle/SupportMember.h"
#include "data/text/TextDataXml.h"
#include "data/tables/TextNameTable.h"
#include "menu/library/LibraryTabStrip.h"
#include "menu/library/LibraryWinFragEff.h"
#include "menu/library/LibraryWinFragEpi.h"
#include "menu/library/LibraryWinHelp.h"
#include "menu/library/LibraryWinItem.h"
#include "menu/library/LibraryWinMonster.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace library_pages_test {

using namespace library_pages;
using namespace modetest;
using layoutfile::LayoutPaneDescription;

constexpr float kDt = 1.0f / 60.0f;
constexpr int32_t kSePage = 262;
// The demo's page animations run over 8 frames; the help and word pages' first pictures.
constexpr int32_t kPageInFrames = 8;
constexpr int32_t kHelpPicture = 286;
constexpr int32_t kWordPicture = 236;

std::string name(const char* format, int32_t a, int32_t b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string textOf(const vxgl::scl::CPaneBase* pane) {
    std::string out;
    const char16_t* text = pane != nullptr ? pane->getText() : nullptr;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(char(*text));
    return out;
}

// The demo sheet of the screen, with the owner pictures, item icons and monster pictures the
// pages find through the layout lists.
std::vector<std::string> databaseTextures() {
    std::vector<std::string> textures;
    for (const auto& [sheet, names] : demodata::librarySheets())
        if (sheet == "21_database")
            textures = names;
    for (int32_t i = 0; i < 12; ++i)
        textures.push_back(name("tex_frag_owner_%02d", i));
    for (int32_t i = 0; i < 16; ++i)
        textures.push_back(name("tex_cmn_item_icon_%02d", i));
    for (int32_t i = 0; i < 30; ++i)
        textures.push_back(name("tex_mob_icon_%02d", i));
    return textures;
}

std::string str(const char* text) { return text != nullptr ? text : ""; }

// A text for every name of the groups the pages show: "T" and the id in hexadecimal.
std::string textFile() {
    std::string xml = "<root>";
    const TextNameGroup* groups = getTextNameGroups();
    for (int g = 0; g < kTextNameGroupCount; ++g) {
        const std::string prefix = groups[g].prefix;
        if (prefix.rfind("STR_LIBRARY", 0) != 0 && prefix != "STR_FM_INFO_AREA" && prefix != "STR_MONSTER_NAME" &&
            prefix != "STR_ITEM_NAME")
            continue;
        for (int32_t i = 0; i < groups[g].count && i < 40; ++i)
            xml += name("<t String_No='%d' Text='T%x'/>", groups[g].entries[i].id, groups[g].entries[i].id);
    }
    return xml + "</root>";
}

class LibraryPagesTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        // Pictures are textures read from sprite sheets, which need a graphics device.
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_folder = packtest::makeTempFolder();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        ambrix::registerPathAlias(packtest::drivePath(m_folder).c_str(), ambrix::kAliasRoot);
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName,
                            ambrix::AXLayoutSystem::kFontSetName);
        ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
        UserDataKnowledge::reset();
        UserDataLibrary::reset();
        SystemDataOption::resetToDefaults();
        writeTables();
        writeLayout();
        installFieldStandIns(true);
        startInput();
    }
    void TearDown() override {
        m_pages.clear();
        ambrix::deleteLayout(m_layout);
        installFieldStandIns(false);
        releasePageTables();
        FragmentData::releaseInstance();
        // The support members' names come from the party data.
        PartyData::releaseInstance();
        LayoutList::releaseInstance();
        UserDataKnowledge::reset();
        UserDataLibrary::reset();
        SystemDataOption::resetToDefaults();
        uninstallDataFileSystemAccess();
        ambrix::destroyPathAliasTable();
        SmallModeTest::TearDown();
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void writeTables() {
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable(TextDataXml::kTextFile, textFile(), false));
        ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
        writePageTables(sink);
        ASSERT_TRUE(writeDemoFragmentTables(sink));
        ASSERT_TRUE(FragmentData::getInstance()->loadAll());
        ASSERT_TRUE(writeDemoLayoutLists(sink));
        TableXml mobIcons;
        for (int32_t i = 0; i < 30; ++i)
            mobIcons.row().set("filename", name("tex_mob_icon_%02d", i));
        ASSERT_TRUE(sink.addTable("Saves/Layout/extra_mob_icon.xml", mobIcons.text(), false));
        ASSERT_TRUE(LayoutList::getInstance()->load());
        // Fragment episodes 0..2 name fragments 0..2 (entry 0 not permitted); fragment effects
        // 0..2 name bases 1, 4 and 2; items 0..20 name items 0..20; help topic 0 has pages 0 to
        // 2, help topic 1 pages 0 and 2 (its page 1 is empty), word 0 one page.
        std::vector<LibraryFileRow> episodes(LibraryData::kFragEpiCount), effects(LibraryData::kFragEffCount),
            items(LibraryData::kItemCount), words(LibraryData::kWordCount), help(LibraryData::kHelpCount);
        const auto row = [](const std::string& tag, const std::string& note, bool permit) {
            LibraryFileRow r;
            r.tag = tag;
            r.noteId = note;
            r.permit = permit;
            return r;
        };
        constexpr int32_t kEffectBases[3] = {1, 4, 2};
        for (int32_t i = 0; i < 3; ++i) {
            episodes[size_t(i)] = row(library_pages::tag(TagGroup::Fragment, i), textName("STR_LIBRARY_FRAGEPI", i), i != 0);
            effects[size_t(i)] = row(library_pages::tag(TagGroup::FragmentBase, kEffectBases[i]), "", true);
        }
        for (int32_t i = 0; i <= 20; ++i)
            items[size_t(i)] = row(library_pages::itemTag(i), "", true);
        const auto helpText = [](int32_t n) { return textName("STR_LIBRARY_HELP", n); };
        help[0].permit = true;
        help[0].pageTexts = {helpText(0), helpText(1), helpText(2), "", ""};
        help[0].images = {library_pages::tag(TagGroup::Ipu, kHelpPicture),
                          library_pages::tag(TagGroup::Ipu, kHelpPicture + 1), "", "", ""};
        words[0].images = {library_pages::tag(TagGroup::Ipu, kWordPicture), "", "", "", ""};
        help[1].permit = true;
        help[1].pageTexts = {helpText(3), "", helpText(4), "", ""};
        words[0].permit = true;
        words[0].pageTexts = {textName("STR_LIBRARY_WORD", 0), "", "", "", ""};
        for (const auto& [kind, rows] : {std::pair{kLibraryFragEpi, &episodes}, std::pair{kLibraryFragEff, &effects},
                                         std::pair{kLibraryItem, &items}, std::pair{kLibraryWord, &words},
                                         std::pair{kLibraryHelp, &help}}) {
            ASSERT_TRUE(writeLibraryTable(sink, kind, *rows));
            ASSERT_TRUE(LibraryData::getInstance()->loadTable(kind));
        }
    }
    // The demo screen, its word and help tabs hidden; with slideBy, the help page's in animation
    // also slides its body (and the picture frame under it) in from that far right of its place.
    void writeLayout(float slideBy = 0.0f) {
        layoutfile::LayoutDescription description;
        for (const auto& [layout, d] : demodata::libraryLayoutDescriptions())
            if (layout == "21_database")
                description = d;
        if (slideBy != 0.0f)
            for (const LayoutPaneDescription& pane : description.panes)
                if (pane.name == "detail_05")
                    description.curves.push_back({pane.name, layoutfile::kCurveTranslateX, 0,
                                                  {{0.0f, pane.x + slideBy, layoutfile::kKeyLinear},
                                                   {float(kPageInFrames), pane.x, layoutfile::kKeyLinear}}});
        for (LayoutPaneDescription& pane : description.panes)
            for (int32_t page : {4, 5})
                if (pane.name.rfind(name("listchange_%02d_", page), 0) == 0 && pane.name.back() != 's')
                    pane.hidden = true;
        ASSERT_TRUE(layoutfile::cacheLayoutDescription("21_database", description));
        spritesheet::Sheet sheet;
        for (const std::string& texture : databaseTextures())
            sheet.entries.push_back(spritesheet::solidEntry(texture, 4, 4, 0xFF336699u));
        std::string error;
        const std::vector<uint8_t> bytes = spritesheet::writeSheet(sheet, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        const std::filesystem::path path = m_folder / "layout" / "External" / "21_database.vslt";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        m_layout = ambrix::AXLayout::create();
        ASSERT_NE(m_layout, nullptr);
        m_layout->load("21_database");
        ASSERT_TRUE(m_layout->loadExternal("21_database"));
    }

    // A page made as the window manager makes it.
    template <class Page, class... Args>
    Page* make(Args... args) {
        m_pages.push_back(std::make_unique<Page>(m_layout, args...));
        Page* page = static_cast<Page*>(m_pages.back().get());
        EXPECT_EQ(page->initialize(), 0);
        return page;
    }
    // One frame of the pages: input, their update, then the shared layout (as the background
    // window updates it).
    void frame(LibraryWinBase* page, std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        page->updateInput(kDt);
        holdKeys({});
        page->update(kDt);
        m_layout->update(kDt);
        SoundUtil::getSePlayer()->update(kDt);
    }
    void settle(LibraryWinBase* page) {
        for (int i = 0; i < 30; ++i)
            frame(page);
    }

    vxgl::scl::CPaneBase* pane(const std::string& p) const { return m_layout->findPane(p.c_str()); }
    bool visible(const std::string& p) const { return pane(p) != nullptr && pane(p)->isVisible(); }
    std::string text(const std::string& p) const { return textOf(pane(p)); }
    bool playing(const char* animation) const {
        const vxgl::scl::CAnimatorBase* a = m_layout->findAnimator(animation);
        return a != nullptr && a->isPlaying();
    }
    bool shows(const std::string& p, const std::string& texture) const {
        const vxgl::scl::S_TEXTURE_STAGE* stage = pane(p) != nullptr ? pane(p)->getTextureStage(0, 0) : nullptr;
        const auto* wanted = m_layout->findTexture(texture.c_str());
        return wanted != nullptr && stage != nullptr && stage->property != nullptr &&
               stage->property->getTextureHandle() == wanted;
    }
    int32_t pageSounds() const {
        int32_t n = 0;
        for (int32_t effect : sound.effects())
            n += effect == kSePage ? 1 : 0;
        return n;
    }
    static std::string textOfId(int32_t id) { return id != -1 ? TextTable::getText(id) : ""; }
    static std::string partly() { return TextTable::getText(TextTable::nameToId("STR_LIBRARY_DEFINE_063")); }
    static std::string none() { return TextTable::getText(TextTable::nameToId("STR_LIBRARY_DEFINE_061")); }

    dx11test::CountingAllocator m_gpuAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::filesystem::path m_folder;
    ambrix::AXLayout* m_layout = nullptr;
    std::vector<std::unique_ptr<LibraryWinBase>> m_pages;
};

TEST_F(LibraryPagesTest, TabStripsHighlightOneTabAndReplayOnlyOnAChange) {
    for (int32_t page : {0, 1, 3, 4, 5}) {
        LibraryTabStrip strip(m_layout, page);
        ASSERT_EQ(strip.getTabCount(), LibraryTabStrip::tabCountOf(page));
        for (int32_t t = 0; t < strip.getTabCount(); ++t) {
            EXPECT_EQ(visible(name("listchange_%02d_%02d_s", page, t)), t == 0) << page << " " << t;
            // The help strip shows its tabs; the word strip leaves them as the layout has them.
            EXPECT_EQ(visible(name("listchange_%02d_%02d", page, t)), page != 4) << page << " " << t;
        }
    }
    // The fragment pages' tabs, which the screen gives no icon, show what they list from the layout
    // file: all, then the three fragment types with the marks their entries carry, under names of
    // their own (a layout's own picture would hide the shared sheet's of the same name).
    const auto& layouts = demodata::libraryLayoutDescriptions();
    const auto database = std::find_if(layouts.begin(), layouts.end(), [](const auto& l) { return l.first == "21_database"; });
    ASSERT_NE(database, layouts.end());
    const auto fileTexture = [&](const std::string& pane) {
        for (const layoutfile::LayoutPaneDescription& p : database->second.panes)
            if (p.name == pane)
                return p.texture;
        return std::string("(no pane)");
    };
    for (int32_t page : {0, 1})
        for (int32_t t = 0; t < 4; ++t) {
            EXPECT_EQ(fileTexture(name("listchange_%02d_%02d", page, t)), name("lib_tab_frag_%02d", t)) << page;
            EXPECT_EQ(fileTexture(name("listchange_%02d_%02d_s", page, t)), name("lib_tab_frag_%02d_s", t)) << page;
        }
    LibraryTabStrip help(m_layout, LibraryTabStrip::kPageHelp);
    EXPECT_TRUE(shows("listchange_05_01", "listchange_13"));
    EXPECT_TRUE(shows("listchange_05_05_s", "listchange_17_s"));

    LibraryTabStrip strip(m_layout, LibraryTabStrip::kPageItem);
    strip.update(kDt);
    EXPECT_FALSE(playing("LRchange_page_03"));  // the cursor still on tab 0
    holdKeys({"E"});  // R1
    EXPECT_EQ(strip.updateInput(kDt), ambrix::AXPadController::kResultMoved);
    holdKeys({});
    EXPECT_EQ(strip.getTab(), 0) << "the move counts once update has shown it";
    strip.update(kDt);
    EXPECT_EQ(strip.getTab(), 1);
    EXPECT_FALSE(visible("listchange_03_00_s"));
    EXPECT_TRUE(visible("listchange_03_01_s"));
    EXPECT_TRUE(playing("LRchange_page_03"));
    for (int i = 0; i < 20; ++i)
        m_layout->update(kDt);
    ASSERT_FALSE(playing("LRchange_page_03"));
    strip.update(kDt);
    EXPECT_FALSE(playing("LRchange_page_03"));  // no replay for the unchanged tab
}

TEST_F(LibraryPagesTest, FragmentPagesShowTypeNumberAndOwner) {
    LibraryWinFragEpi* episodes = make<LibraryWinFragEpi>();
    // Entry 2 is the second permitted entry; its fragment's base has type 2, its owner is
    // support member 2.
    episodes->showEntry(2);
    EXPECT_EQ(text("txt_frag_num_00"), "#002");
    EXPECT_TRUE(shows("icn_fragment_type_00", "listchange_03"));
    EXPECT_TRUE(shows("fragment_00", "fragment_02"));
    EXPECT_TRUE(shows("dammy_f", "tex_frag_owner_02"));
    EXPECT_EQ(text("txt_frag_owner_name"), SupportMember::getFullName(2));
    EXPECT_EQ(text("txt_frag_episode"), str(library::getFragEpiName(2)));
    EXPECT_FALSE(text("txt_frag_episode").empty());
    for (const char* p : {"detail_00", "txt_frag_num_00", "txt_frag_name", "txt_frag_owner_name", "dammy_f",
                          "txt_frag_episode"})
        EXPECT_TRUE(visible(p)) << p;
    // An empty list hides the detail and keeps the pictures.
    episodes->showEntry(-1);
    for (const char* p : {"detail_00", "txt_frag_num_00", "txt_frag_name", "txt_frag_owner_name", "dammy_f",
                          "txt_frag_episode"})
        EXPECT_FALSE(visible(p)) << p;
    EXPECT_TRUE(shows("icn_fragment_type_00", "listchange_03"));
    EXPECT_TRUE(shows("fragment_00", "fragment_02"));

    LibraryWinFragEff* effects = make<LibraryWinFragEff>();
    effects->showEntry(1);  // base 4: type 1
    EXPECT_EQ(text("txt_frag_num_01"), "#002");
    EXPECT_TRUE(shows("icn_fragment_type_01", "listchange_02"));
    EXPECT_TRUE(shows("fragment_01", "fragment_01"));
    EXPECT_TRUE(visible("detail_01"));
    // Without the fragment tables the record is missing: shown as no effect.
    FragmentData::releaseInstance();
    effects->showEntry(1);
    for (const char* p : {"detail_01", "txt_frag_num_01", "txt_frag_eff_name", "txt_frag_exp"})
        EXPECT_FALSE(visible(p)) << p;
    EXPECT_TRUE(shows("fragment_01", "fragment_01"));
    episodes->showEntry(2);
    EXPECT_FALSE(visible("detail_00"));
}

TEST_F(LibraryPagesTest, ItemPageShowsTwoSectionsFourRowsAndTheMoreMark) {
    LibraryWinItem* page = make<LibraryWinItem>();
    // Item 2: gathered in six areas, dropped by monster 0 and crafted into nothing.
    g_gatherMaps[2] = {30, 31, 32, 33, 34, 10};
    UserDataKnowledge::setMonsterLevel(0, 1, true);
    page->showEntry(2);
    EXPECT_TRUE(visible("detail_03_00"));
    EXPECT_EQ(text("txt_itm_num"), "#003");
    EXPECT_TRUE(shows("icn_itm_type_00", "listchange_05"));
    EXPECT_TRUE(visible("detail_03_01"));
    EXPECT_TRUE(shows("subject_06", "subject_06"));
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_TRUE(visible(name("txt_name_03_01_%02d", r))) << r;
    EXPECT_EQ(text("txt_name_03_01_00"), textOfId(areaName(1)) + partly());  // map 10 comes first
    EXPECT_TRUE(visible("txt_other_03_01"));
    EXPECT_TRUE(visible("detail_03_02"));
    EXPECT_TRUE(shows("subject_07", "subject_07"));
    EXPECT_EQ(text("txt_name_03_02_00"), textOfId(monsterName(0)));
    EXPECT_FALSE(visible("txt_name_03_02_01"));
    EXPECT_FALSE(visible("txt_other_03_02"));

    // Item 13, only crafted: its material heads the first section.
    page->showEntry(13);
    EXPECT_TRUE(visible("detail_03_01"));
    EXPECT_TRUE(shows("subject_06", "subject_08"));
    EXPECT_EQ(text("txt_name_03_01_00"), textOfId(itemName(4)) + partly());
    EXPECT_FALSE(visible("txt_name_03_01_01"));
    EXPECT_FALSE(visible("detail_03_02"));

    page->showEntry(-1);
    EXPECT_FALSE(visible("detail_03_00"));
    EXPECT_FALSE(visible("detail_03_01"));
    EXPECT_FALSE(visible("detail_03_02"));
}

TEST_F(LibraryPagesTest, MonsterPageValuesListsAndSubPages) {
    LibraryWinMonster* page = make<LibraryWinMonster>();
    SystemDataOption::setGameOptionLevel(4);
    page->showEntry(1);  // division 1: 100 base hit points at level 1
    EXPECT_TRUE(visible("right_02"));
    EXPECT_EQ(text("txt_enemy_hp"), "500");
    EXPECT_EQ(text("txt_enemy_atk"), "21");
    EXPECT_EQ(text("txt_enemy_num"), "#005");  // entry 1 is not permitted: the count of those that are
    EXPECT_TRUE(shows("enemy_data_att_00", "stt_eval_01"));
    EXPECT_TRUE(shows("enemy_data_att_03", "stt_eval_04"));
    EXPECT_TRUE(shows("extra_mob_00_0", "tex_mob_icon_21"));
    page->showEntry(0);
    EXPECT_EQ(text("txt_enemy_hp"), "600");
    // Monster 0 is met nowhere: one area row saying so; its drops fill two rows.
    EXPECT_TRUE(visible("txt_name_02_02_00"));
    EXPECT_EQ(text("txt_name_02_02_00"), none());
    EXPECT_FALSE(visible("txt_name_02_02_01"));
    EXPECT_EQ(text("txt_name_02_03_00"), textOfId(itemName(1)) + partly());
    EXPECT_TRUE(visible("txt_name_02_03_01"));
    EXPECT_FALSE(visible("txt_name_02_03_02"));
    EXPECT_FALSE(visible("txt_name_02_03_03"));
    EXPECT_FALSE(visible("txt_other_02_03"));
    // Monster 4 drops nothing: one drop row saying so.
    page->showEntry(4);
    EXPECT_EQ(text("txt_name_02_03_00"), none());
    EXPECT_TRUE(visible("txt_name_02_03_00"));
    EXPECT_FALSE(visible("txt_name_02_03_01"));
    // Monster 2 is met in area 1 only, through two maps.
    page->showEntry(2);
    EXPECT_EQ(text("txt_name_02_02_00"), textOfId(areaName(1)) + partly());
    EXPECT_FALSE(visible("txt_name_02_02_01"));

    // SQUARE turns to the second sub-page, not again while the change plays, then back.
    EXPECT_TRUE(visible("detail_02_01"));
    EXPECT_FALSE(visible("detail_02_02"));
    const int32_t sounds = pageSounds();
    frame(page, {"SPACE"});
    EXPECT_EQ(page->getSubPage(), 1);
    EXPECT_FALSE(visible("detail_02_01"));
    EXPECT_TRUE(visible("detail_02_02"));
    EXPECT_TRUE(visible("detail_02_03"));
    EXPECT_EQ(text("page_num_02"), "2");
    EXPECT_EQ(pageSounds(), sounds + 1);
    frame(page);
    frame(page, {"SPACE"});
    EXPECT_EQ(page->getSubPage(), 1);
    settle(page);
    // Another monster keeps the sub-page.
    page->showEntry(0);
    EXPECT_EQ(page->getSubPage(), 1);
    EXPECT_TRUE(visible("detail_02_02"));
    frame(page, {"SPACE"});
    EXPECT_EQ(page->getSubPage(), 0);
    EXPECT_TRUE(visible("detail_02_01"));

    // No stat set: no body; a stored difficulty without factors shows the plain values.
    page->showEntry(kMonsterRows);
    EXPECT_FALSE(visible("right_02"));
    SystemDataOption::setGameOptionLevel(7);
    page->showEntry(0);
    EXPECT_TRUE(visible("right_02"));
    EXPECT_EQ(text("txt_enemy_hp"), "100");
}

TEST_F(LibraryPagesTest, HelpPagesTurnWithSquare) {
    IpuManager pictures;
    LibraryWinHelp* page = make<LibraryWinHelp>(&pictures);
    page->showEntry(0);
    EXPECT_EQ(page->getPageCount(), 3);
    EXPECT_TRUE(visible("page_change_05"));
    EXPECT_EQ(text("page_all_num_05"), "3");
    EXPECT_EQ(text("txt_help_num"), "#001");
    page->open();
    settle(page);
    std::vector<int32_t> shown;
    for (int i = 0; i < 4; ++i) {
        const int32_t sounds = pageSounds();
        frame(page, {"SPACE"});
        shown.push_back(page->getPage());
        EXPECT_EQ(text("page_num_05"), std::to_string(page->getPage() + 1));
        EXPECT_EQ(text("txt_help_exp"), str(library::getHelpPageText(0, page->getPage())));
        EXPECT_TRUE(playing("PAGEchange_page_05"));
        EXPECT_EQ(pageSounds(), sounds + 1);
        // Pressed again while the turn plays: nothing, and the tabs get no input.
        holdKeys({"SPACE", "E"});
        page->updateInput(kDt);
        holdKeys({});
        EXPECT_EQ(page->getPage(), shown.back());
        page->update(kDt);
        EXPECT_EQ(page->getTab(), 0);
        settle(page);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 0, 1}));

    // Pages stop at the first empty text; one page hides the mark and ignores SQUARE.
    page->showEntry(1);
    EXPECT_EQ(page->getPageCount(), 1);
    EXPECT_FALSE(visible("page_change_05"));
    frame(page, {"SPACE"});
    EXPECT_EQ(page->getPage(), 0);
    EXPECT_FALSE(playing("PAGEchange_page_05"));

    page->showEntry(-1);
    EXPECT_FALSE(visible("detail_05"));
    EXPECT_FALSE(visible("page_change_05"));
    EXPECT_EQ(pictures.getPictureCount(), 0u);
}

TEST_F(LibraryPagesTest, PictureSlidesOnlyWhenThePageAnimationMovesTheFrame) {
    IpuManager pictures;
    LibraryWinWord* word = make<LibraryWinWord>(&pictures);
    word->showEntry(0);
    EXPECT_EQ(word->getPageCount(), 1);
    EXPECT_EQ(text("txt_glossary_num"), "#001");
    word->open();
    settle(word);
    // The fixture's animation moves no pane: no slide, no picture, the texts still shown.
    EXPECT_FALSE(word->isSlideInDone());
    EXPECT_EQ(pictures.getPictureCount(), 0u);
    EXPECT_EQ(text("txt_glossary_exp"), str(library::getWordPageText(0, 0)));
    EXPECT_FALSE(text("txt_glossary_exp").empty());
    const Vector3 offset = word->getSlideOffset();
    EXPECT_EQ(offset.getX(), 0.0f);
    EXPECT_EQ(offset.getY(), 0.0f);
    word->close();
    EXPECT_TRUE(word->isCloseRequested());
    settle(word);
    EXPECT_TRUE(word->isClosed());
}

TEST_F(LibraryPagesTest, PictureFadesAndSlidesInAndOutWithThePage) {
    ambrix::deleteLayout(m_layout);
    writeLayout(480.0f);
    IpuManager pictures;
    LibraryWinHelp* help = make<LibraryWinHelp>(&pictures);
    const Vector3 offset = help->getSlideOffset();
    // The frame travels 480 units left on a layout 1920 wide.
    EXPECT_FLOAT_EQ(offset.getX(), -480.0f * float(ambrix::getScreenWidth()) / 1920.0f);
    EXPECT_EQ(offset.getY(), 0.0f);
    const auto step = [&] {
        frame(help);
        pictures.update(kDt);
    };
    help->showEntry(0);
    EXPECT_EQ(pictures.getPictureCount(), 0u) << "nothing before the slide";
    help->open();
    int32_t frames = 0;
    while (!help->isSlideInDone() && frames < 10) {
        frame(help);
        ++frames;
    }
    ASSERT_TRUE(help->isSlideInDone());
    ASSERT_EQ(pictures.getPictureCount(), 1u);
    Ipu* picture = pictures.getBack();
    EXPECT_EQ(picture->getPictureId(), kHelpPicture);
    EXPECT_TRUE(picture->isFading());
    EXPECT_TRUE(picture->isMoving());
    EXPECT_FLOAT_EQ(picture->getPosition().getX(), offset.getX()) << "it starts as far out as the frame was";
    // It arrives, opaque, while the page still moves: the slide's seconds count the page's
    // remaining frames at 120 a second, and layout animations run at 60, so the picture is in
    // when the page is halfway.
    int32_t pageFrames = 0, pictureFrames = 0;
    for (int i = 0; i < 60 && (help->isAnimating() || pictures.getBack()->isMoving()); ++i) {
        pageFrames += help->isAnimating() ? 1 : 0;
        pictureFrames += pictures.getBack()->isMoving() ? 1 : 0;
        step();
    }
    EXPECT_GT(pageFrames, 1);
    EXPECT_NEAR(2 * pictureFrames, pageFrames, 1);
    picture = pictures.getBack();
    EXPECT_FALSE(picture->isMoving());
    EXPECT_FALSE(picture->isFading());
    EXPECT_EQ(picture->getAlpha(), 1.0f);
    EXPECT_EQ(picture->getPosition().getX(), 0.0f);

    // Once in, a page turn changes the picture at once; a page without a picture keeps it.
    frame(help, {"SPACE"});
    EXPECT_EQ(pictures.getNewestId(), kHelpPicture + 1);
    EXPECT_EQ(pictures.getPictureCount(), 1u);
    EXPECT_FALSE(pictures.getBack()->isFading());
    settle(help);
    frame(help, {"SPACE"});
    EXPECT_EQ(help->getPage(), 2);
    EXPECT_EQ(pictures.getNewestId(), kHelpPicture + 1);

    // Closing: once the page moves out, the picture fades and slides out to where it came from.
    settle(help);
    help->close();
    frames = 0;
    while (!help->isSlideOutDone() && frames < 10) {
        step();
        ++frames;
    }
    ASSERT_TRUE(help->isSlideOutDone());
    picture = pictures.getBack();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isFading());
    EXPECT_TRUE(picture->isMoving());
    while (help->isAnimating())
        step();
    step();
    picture = pictures.getBack();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(picture->getPosition().getX(), offset.getX());

    // The word page, shown before its slide has begun, removes the newest picture; the help page
    // leaves it.
    LibraryWinHelp* again = make<LibraryWinHelp>(&pictures);
    again->showEntry(0);
    EXPECT_EQ(pictures.getNewestId(), kHelpPicture + 1);
    LibraryWinWord* word = make<LibraryWinWord>(&pictures);
    word->showEntry(0);
    EXPECT_EQ(pictures.getNewestId(), -1);
}

} // namespace library_pages_test
