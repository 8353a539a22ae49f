// nerith-layout and the demo set's layout files: every layout the landed screens load is in every
// language's layout folder and loads with the panes and animation tags they look up; the tool
// writes files from XML in an old version form with a sprite sheet, lists them, and refuses bad
// descriptions with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "LayoutFromDescription.h"
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "TempFolder.h"
#include "ToolRun.h"
#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

using tooltest::runTool;

class MallocAllocator final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        ++blocks;
        return std::aligned_alloc(16, (size + 15) & ~uint64_t(15));
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
        return alignment <= 16 ? allocate(size, tag) : nullptr;
    }
    void free(void* pointer) override {
        if (pointer != nullptr)
            --blocks;
        std::free(pointer);
    }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 40; }
    int64_t blocks = 0;
};

vxgl::scl::CLayout* loadLayout(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* heap) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::scl::CVSCLFileLoader loader(nullptr, nullptr, heap, heap);
    vxgl::scl::CLayout* layout = nullptr;
    if (loader.open(&stream, nullptr, bytes.size()))
        layout = loader.load(0, 0, 0, 0, 0, 0, 1);
    loader.reset();
    return layout;
}

TEST(LayoutToolTest, TheDemoSetHasEveryScreensLayoutInEveryLanguage) {
    demodata::DemoDataSet set;
    demodata::writeDemoLayouts(set);
    ASSERT_EQ(set.entries().size(), 3 * demodata::demoLayoutDescriptions().size());
    MallocAllocator heap;
    size_t at = 0;
    for (const auto& [name, description] : demodata::demoLayoutDescriptions()) {
        for (const char* language : {"res_en", "res_ch", "res_jp"}) {
            const demodata::DemoDataSet::Entry& entry = set.entries()[at++];
            // Archive entry names are kept in lower case.
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            EXPECT_EQ(entry.input.name, std::string("\\data\\x64\\") + language + "\\layout\\" + lower + ".vscl");
            vxgl::scl::CLayout* layout = loadLayout(entry.input.data, &heap);
            ASSERT_NE(layout, nullptr) << name;
            for (const layoutfile::LayoutPaneDescription& pane : description.panes) {
                const vxgl::scl::CPaneBase* loaded = layout->findPane(pane.name.c_str());
                ASSERT_NE(loaded, nullptr) << name << " " << pane.name;
                EXPECT_EQ(loaded->getSize()[0], pane.width) << name << " " << pane.name;
                EXPECT_EQ(loaded->getSize()[1], pane.height) << name << " " << pane.name;
                EXPECT_EQ(loaded->getOrigin(), pane.origin) << name << " " << pane.name;
            }
            for (const layoutfile::LayoutAnimationDescription& tag : description.animationTags)
                EXPECT_NE(layout->findAnimationSection(tag.name.c_str()), nullptr) << name << " " << tag.name;
            layout->release();
        }
    }
    EXPECT_EQ(heap.blocks, 0);
    for (const char* name : {"12_title", "99_cmn_dialog_a", "99_cmn_btn_help", "99_cmn_btn_help_ivent",
                             "99_cmn_short_loading", "00x_battle_2nd_menu_VL", "00x_battle_2nd_menu_SL",
                             "17_freespe_intro", "17_freespe_top_00", "17_freespe_top_channel00",
                             "17_freespe_top_music_00", "17_tablechat_top", "17_tablechat_01", "17_tablechat_02",
                             "17_tablechat_03", "17_tablechat_03_VL", "17_tablechat_03_SL"}) {
        bool found = false;
        for (const auto& layout : demodata::demoLayoutDescriptions())
            found = found || layout.first == name;
        EXPECT_TRUE(found) << name;
    }

    // The tool lists one: sections 0 to 5, the framework section with its sprite sheet, its panes
    // and its tags.
    nerith_test::TempFolder folder;
    const std::vector<uint8_t>& dialog = set.entries()[3].input.data;
    nerith_test::writeWholeFile(folder.file("dialog.vscl"), std::string(dialog.begin(), dialog.end()));
    const auto listed = runTool(std::string(NERITH_LAYOUT_TOOL) + " info " + folder.file("dialog.vscl"));
    ASSERT_EQ(listed.status, 0) << listed.output;
    for (const char* line : {"version 8300, header 76 bytes, 7 sections", "section 0 (textures)",
                             "section 256 (framework): 1 records of 68 bytes, 2 dictionaries", "section 1 (panes): 12 records",
                             "section 5 (layout values)", "pane 2 Txt_msg_00 (text box) parent 1",
                             "tag 0 Tag_cmn_dialog_a_00_in frames 0-5: groups 0"})
        EXPECT_NE(listed.output.find(line), std::string::npos) << line << "\n" << listed.output;
}

TEST(LayoutToolTest, BuildsFromXmlInAnOldFormWithASpriteSheet) {
    nerith_test::TempFolder folder;
    nerith_test::writeWholeFile(folder.file("title.xml"), R"(<layout version="8300">
  <texture name="title_bg.tga"/>
  <pane name="Root_title" width="1920" height="1080">
    <pane name="Pic_bg" kind="picture" width="64" height="64"><stage texture="title_bg.tga"/></pane>
    <pane name="Txt_ver" kind="text" width="200" height="40"><text>Ver 1.00 é</text></pane>
  </pane>
  <curve pane="Pic_bg" kind="0"><key frame="0" value="3"/><key frame="10" value="5"/></curve>
  <group name="G_title" panes="Pic_bg Txt_ver"/>
  <tag name="Tag_title_in" start="0" end="30" groups="G_title"/>
  <tag name="Tag_title_out" start="0" end="10"/>
</layout>
)");
    nerith_test::writeWholeFile(folder.file("sheet.vslt"), std::string(40, 'S'));
    const std::string tool = NERITH_LAYOUT_TOOL;
    const auto built = runTool(tool + " build " + folder.file("title.xml") + " " + folder.file("title.vscl") +
                               " --version 6200 --sheet " + folder.file("sheet.vslt"));
    ASSERT_EQ(built.status, 0) << built.output;
    const auto listed = runTool(tool + " info " + folder.file("title.vscl"));
    ASSERT_EQ(listed.status, 0) << listed.output;
    for (const char* line : {"version 6200, header 100 bytes, 7 sections", "section 1 (panes): 3 records",
                             "pane 1 Pic_bg (picture) parent 0", "curve 0 pane 1 kind 0 component 0, 2 keys",
                             "group 0 G_title: panes 1 2", "tag 1 Tag_title_out frames 0-10\n",
                             "section 256 (framework)", "sprite sheet of 40 bytes"})
        EXPECT_NE(listed.output.find(line), std::string::npos) << line << "\n" << listed.output;
    const std::string written = nerith_test::readWholeFile(folder.file("title.vscl"));
    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(std::vector<uint8_t>(written.begin(), written.end()), &heap);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(std::u16string(layout->findPane("Txt_ver")->getText()), u"Ver 1.00 \u00E9");
    EXPECT_EQ(layout->findAnimationSection("Tag_title_in")->getGroups().getCount(), 1u);
    layout->release();
    EXPECT_EQ(heap.blocks, 0);

    nerith_test::writeWholeFile(folder.file("bad.xml"), "<layout><tag name=\"Tag\" groups=\"G_missing\"/></layout>");
    const auto bad = runTool(tool + " build " + folder.file("bad.xml") + " " + folder.file("bad.vscl"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("no group \"G_missing\""), std::string::npos) << bad.output;
    const auto version = runTool(tool + " build " + folder.file("title.xml") + " " + folder.file("v.vscl") + " --version 3200");
    EXPECT_EQ(version.status, 1);
    EXPECT_NE(version.output.find("3200"), std::string::npos) << version.output;
    const auto notLayout = runTool(tool + " info " + folder.file("sheet.vslt"));
    EXPECT_EQ(notLayout.status, 1);
    EXPECT_NE(notLayout.output.find("not a layout file"), std::string::npos) << notLayout.output;
}

} // namespace
