// The layout file lists from plain files in the archives and on disk.
#include <gtest/gtest.h>

#include "DemoDataTables.h"
#include "../TableTestSupport.h"
#include "ambrix/file/PackArchive.h"

using namespace tabletest;

namespace {

using LayoutListTest = TableFileTest;

std::string listFile(std::initializer_list<const char*> files) {
    TableXml xml;
    for (const char* file : files)
        xml.row().set("filename", file);
    return xml.text();
}

TEST_F(LayoutListTest, DiskListsAreFoundByNameInEitherCase) {
    ASSERT_TRUE(writeDemoLayoutLists(demoSink()));
    writePlain("Saves/Layout/Shop_Icons.xml", listFile({"tex_shop_00", "tex_shop_01"}));
    writePlain("Saves/Layout/twice.xml.xml", listFile({"tex_twice"}));
    writePlain("Saves/Layout/notes.txt", "not a list");

    LayoutList* lists = LayoutList::getInstance();
    ASSERT_TRUE(lists->loadAll());
    EXPECT_EQ(lists->getListCount(), 19u);
    EXPECT_STREQ(lists->findPath("frag_owner", 11), "tex_frag_owner_11");
    EXPECT_STREQ(lists->findPath("FRAG_OWNER", 0), "tex_frag_owner_00");
    EXPECT_STREQ(lists->findPath("battle_number_m", 9), "tex_btl_num_m_09");
    EXPECT_STREQ(lists->findPath("battle_eval_icon", 4), "tex_btl_eval_icon_04");
    EXPECT_STREQ(lists->findPath("freepsace_app_icon", 7), "17_freespe_app_icon_07");
    EXPECT_STREQ(lists->findPath("freespace_table_member_icon", 18), "17_tc_char_icon18");
    // An open chat's faces beside its lines come from a list of their own.
    EXPECT_STREQ(lists->findPath("freespace_table_chat_chara_icon", 3), "17_tc_char_icon03");
    EXPECT_STREQ(lists->findPath("freespace_ikusei_monster", 34), "17_nurture_tex_34");
    EXPECT_STREQ(lists->findPath("extra_mob_icon", 11), "tex_extra_mob_icon_11");
    EXPECT_STREQ(lists->findPath("mission_chara_icon", 15), "tex_msn_chara_icon_15");
    // A list whose file name has capitals is still found, in any case.
    EXPECT_STREQ(lists->findPath("Shop_Icons", 1), "tex_shop_01");
    EXPECT_STREQ(lists->findPath("shop_icons", 0), "tex_shop_00");
    // Only the first ".xml" leaves the name.
    EXPECT_STREQ(lists->findPath("twice.xml", 0), "tex_twice");
    EXPECT_EQ(lists->findPath("twice", 0), nullptr);
    for (const int outside : {-1, 12})
        EXPECT_EQ(lists->findPath("frag_owner", outside), nullptr) << outside;
    EXPECT_EQ(lists->findPath("no_such_list", 0), nullptr);
    EXPECT_EQ(lists->findPath(nullptr, 0), nullptr);
    // A query of the lookup buffer's size or longer answers null.
    EXPECT_EQ(lists->findPath((std::string("frag_owner") + std::string(1024, ' ')).c_str(), 0), nullptr);

    // Loading again registers the lists once.
    ASSERT_TRUE(lists->loadAll());
    EXPECT_EQ(lists->getListCount(), 19u);
}

TEST_F(LayoutListTest, ArchiveListsComeFirst) {
    const std::string archived = listFile({"tex_from_archive"});
    const std::string archive = writeArchive(
        "pack.pak",
        {{"\\saves_en\\layout\\frag_owner.xml", std::vector<uint8_t>(archived.begin(), archived.end()),
          nerithpack::makeEntryKey("\\saves_en\\layout\\frag_owner.xml", 5)}},
        true);
    ASSERT_TRUE(ambrix::mountArchive(0, archive.c_str()));
    writePlain("Saves/Layout/frag_owner.xml", listFile({"tex_from_disk", "tex_second"}));

    LayoutList* lists = LayoutList::getInstance();
    ASSERT_TRUE(lists->loadAll());
    EXPECT_EQ(lists->getListCount(), 2u);
    EXPECT_STREQ(lists->findPath("frag_owner", 0), "tex_from_archive");
    EXPECT_EQ(lists->findPath("frag_owner", 1), nullptr);  // the first list answers alone
}

TEST_F(LayoutListTest, ABrokenListFileFailsTheLoad) {
    writePlain("Saves/Layout/broken.xml", "<root><row filename=\"x\"></root>");
    EXPECT_FALSE(LayoutList::getInstance()->loadAll());
}

} // namespace
