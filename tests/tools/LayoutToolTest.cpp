// nerith-layout and the demo set's layout files: every layout the landed screens load is in every
// language's layout folder and loads with the panes and animation tags they look up; the tool
// writes files from XML in an old version form with a sprite sheet, lists them, and refuses bad
// descriptions with a reason; short descriptions declare groups of their own and carry the curves
// their animations play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoArt.h"
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "LayoutFromDescription.h"
#include "TempFolder.h"
#include "ToolRun.h"
#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextAttributes.h"
#include "screenlayout/TextBoxPane.h"
#include "screenlayout/TextureStage.h"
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
                EXPECT_FLOAT_EQ(loaded->getPosition().x, pane.x) << name << " " << pane.name;
                EXPECT_FLOAT_EQ(loaded->getPosition().y, pane.y) << name << " " << pane.name;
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
                             "17_tablechat_03", "17_tablechat_03_VL", "17_tablechat_03_SL",
                             "17_nurture"}) {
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
                             "section 256 (framework): 1 records of 68 bytes, 2 dictionaries", "section 1 (panes): 20 records",
                             "section 5 (layout values)", "pane 3 Txt_msg_00 (text box) parent 1",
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

// A group declared on its own is written under its own name with its panes, whether or not an
// animation plays on it; an animation names declared groups beside the group of its own panes. A
// group or an animation naming what the description lacks is refused with that name.
TEST(LayoutToolTest, ADescriptionDeclaresGroupsOfItsOwn) {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root", 0, false}, {"tmpl_00", 0, false}, {"Num_00", 2, false, 120, 40}, {"tmpl_01", 0, false}};
    d.parents = {{"Num_00", "tmpl_00"}};
    d.groups = {{"Grp_tmpl_00", {"tmpl_00", "Num_00"}}, {"Grp_tmpl_01", {"tmpl_01"}}};
    d.animationTags = {{"Tag_tmpl_00", 0, 10, {}, {"Grp_tmpl_00"}}, {"Tag_both", 0, 5, {"Root"}, {"Grp_tmpl_01"}}};
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(d), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->getPaneGroupCount(), 3u) << "the two declared groups and Tag_both's own";
    const vxgl::scl::CPaneGroup* first = layout->findPaneGroup("Grp_tmpl_00");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getPaneCount(), 2u);
    EXPECT_STREQ(first->getPane(0)->getName(), "tmpl_00");
    EXPECT_STREQ(first->getPane(1)->getName(), "Num_00");
    const vxgl::scl::CPaneGroup* second = layout->findPaneGroup("Grp_tmpl_01");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getPaneCount(), 1u);
    const auto& only = layout->findAnimationSection("Tag_tmpl_00")->getGroups();
    ASSERT_EQ(only.getCount(), 1u);
    EXPECT_EQ(only[0], first);
    const auto& both = layout->findAnimationSection("Tag_both")->getGroups();
    ASSERT_EQ(both.getCount(), 2u);
    EXPECT_STREQ(both[0]->getName(), "Tag_both");
    EXPECT_EQ(both[1], second);
    layout->release();
    EXPECT_EQ(heap.blocks, 0);

    layoutfile::LayoutDescription missingPane = d;
    missingPane.groups[1].panes.push_back("tmpl_02");
    EXPECT_TRUE(layoutfile::writeLayout(layoutfile::fromDescription(missingPane), &error).empty());
    EXPECT_NE(error.find("Grp_tmpl_01"), std::string::npos) << error;
    layoutfile::LayoutDescription missingGroup = d;
    missingGroup.animationTags[0].groups = {"Grp_tmpl_02"};
    EXPECT_TRUE(layoutfile::writeLayout(layoutfile::fromDescription(missingGroup), &error).empty());
    EXPECT_NE(error.find("Tag_tmpl_00"), std::string::npos) << error;
}

// A described curve is written with its pane, attribute, part and keys, and the loaded pane plays
// it: each key's frame, value and interpolation come back. A curve of a pane the description
// lacks is refused.
TEST(LayoutToolTest, ADescriptionCarriesTheCurvesItsAnimationsPlay) {
    using layoutfile::kCurveAlpha;
    using layoutfile::kCurveVisibility;
    using layoutfile::kKeyConstant;
    using vxgl::scl::CFunctionCurve;
    layoutfile::LayoutDescription d;
    d.panes = {{"Root", 0, false}, {"Txt_a", 2, false, 200, 40}, {"Txt_b", 2, false, 200, 40}};
    d.animationTags = {{"Tag_fade", 10, 20, {"Txt_b"}}};
    d.curves = {{"Txt_b", kCurveAlpha, 0, {{10.0f, 1.0f}, {20.0f, 0.0f, kKeyConstant}, {30.0f, 0.5f}}},
                {"Txt_b", kCurveVisibility, 0, {{0.0f, 1.0f}}}};
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(d), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    std::string text;
    ASSERT_TRUE(layoutfile::describeLayout(bytes, &text));
    EXPECT_NE(text.find("curve 0 pane 2 kind 10 component 0, 3 keys"), std::string::npos) << text;
    EXPECT_NE(text.find("curve 1 pane 2 kind 54 component 0, 1 keys"), std::string::npos) << text;

    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->findPane("Txt_a")->getBoundCurve(kCurveAlpha, 0), nullptr);
    const CFunctionCurve* alpha = layout->findPane("Txt_b")->getBoundCurve(kCurveAlpha, 0);
    ASSERT_NE(alpha, nullptr);
    ASSERT_EQ(alpha->getKeyCount(), 3u);
    const struct {
        float frame, value;
        uint8_t interpolation;
    } keys[] = {{10.0f, 1.0f, CFunctionCurve::kInterpolationLinear},
                {20.0f, 0.0f, CFunctionCurve::kInterpolationConstant},
                {30.0f, 0.5f, CFunctionCurve::kInterpolationLinear}};
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(alpha->getKey(k)->frame, keys[k].frame) << k;
        EXPECT_EQ(alpha->getKey(k)->leavingValue, keys[k].value) << k;
        EXPECT_EQ(alpha->getKey(k)->arrivingValue, keys[k].value) << k;
        EXPECT_EQ(alpha->getKey(k)->interpolation, keys[k].interpolation) << k;
    }
    EXPECT_DOUBLE_EQ(alpha->evaluate(5.0), 1.0) << "before the first key: its value";
    EXPECT_DOUBLE_EQ(alpha->evaluate(15.0), 0.5) << "linear";
    EXPECT_DOUBLE_EQ(alpha->evaluate(25.0), 0.0) << "held";
    EXPECT_DOUBLE_EQ(alpha->evaluate(40.0), 0.5) << "after the last key: its value";
    EXPECT_NE(layout->findPane("Txt_b")->getBoundCurve(kCurveVisibility, 0), nullptr);
    layout->release();
    EXPECT_EQ(heap.blocks, 0);

    layoutfile::LayoutDescription missing = d;
    missing.curves[0].pane = "Txt_c";
    EXPECT_TRUE(layoutfile::writeLayout(layoutfile::fromDescription(missing), &error).empty());
    EXPECT_NE(error.find("curve"), std::string::npos) << error;
}

// The title's prompt comes in, and on the press its enter animation takes it away: played to its
// end it leaves the prompt's alpha 0 (a text box of alpha 0 is not drawn), after the loop had
// left it shown. The menu's entries come in at alpha 1, and their cursor animations keep it.
TEST(LayoutToolTest, TheTitlePromptsEnterAnimationTakesThePromptAway) {
    const auto& layouts = demodata::demoLayoutDescriptions();
    const auto title = std::find_if(layouts.begin(), layouts.end(), [](const auto& e) { return e.first == "12_title"; });
    ASSERT_NE(title, layouts.end());
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(title->second), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
    ASSERT_NE(layout, nullptr);
    vxgl::scl::CPaneBase* prompt = layout->findPane("fnt_press_any_btn");
    vxgl::scl::CPaneBase* entry = layout->findPane("fnt_config0");
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(entry, nullptr);
    const auto playToEnd = [&](const char* tag) {
        // Each tag's own group holds the panes it drives.
        vxgl::scl::CAnimatorBase* animator = layout->createAnimatorForGroup(tag, tag);
        if (animator == nullptr)
            return false;
        animator->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
        for (int step = 0; step < 1000 && animator->isPlaying(); ++step)
            layout->update(vxgl::scl::CAnimatorBase::kFrameSeconds);
        return !animator->isPlaying();
    };
    const struct {
        const char* tag;
        vxgl::scl::CPaneBase* pane;
        uint8_t alpha;
    } steps[] = {{"Tag_press_any_btn_in", prompt, 255},  {"Tag_press_any_btn_loop", prompt, 255},
                 {"Tag_press_any_btn_enter", prompt, 0}, {"Tag_title_menu_in", entry, 255},
                 {"Tag_menu_sel_config_on", entry, 255}, {"Tag_title_menu_in_loadgame_ghost", entry, 255}};
    for (const auto& s : steps) {
        ASSERT_TRUE(playToEnd(s.tag)) << s.tag;
        EXPECT_EQ(int(s.pane->getBlendInfo(0)->alpha), int(s.alpha)) << s.tag;
    }
    EXPECT_EQ(int(prompt->getBlendInfo(0)->alpha), 0) << "the prompt stays away";
    layout->release();
    EXPECT_EQ(heap.blocks, 0);
}

// The shared tab bar shows each screen its own tabs: in its file every group is hidden, a screen's
// in animation shows its group's tab plates (each a drawn picture) and no other group's, the first
// tab is the chosen one until a tab's "on" animation frames that tab alone, and the out animation
// takes the group away again.
TEST(LayoutToolTest, TheSharedTabBarShowsEachScreenItsOwnTabsAndTheChosenOne) {
    const auto& layouts = demodata::supportEquipLayoutDescriptions();
    const auto bar =
        std::find_if(layouts.begin(), layouts.end(), [](const auto& e) { return e.first == "99_cmn_listchange"; });
    ASSERT_NE(bar, layouts.end());
    const layoutfile::LayoutDescription& d = bar->second;
    for (const layoutfile::LayoutPaneDescription& pane : d.panes) {
        if (pane.kind != 1)
            continue;
        demodata::art::Canvas canvas;
        std::string error;
        EXPECT_TRUE(demodata::art::layoutPicture(pane.texture, &canvas, &error)) << pane.name << ": " << error;
    }
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(d), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    struct Screen {
        const char* in;
        const char* out;
        std::vector<const char*> on;     // the tabs' "on" animations
        std::vector<const char*> plates; // the tab plates, in the tabs' order
    };
    const Screen screens[] = {
        {"Tag_tab_crt_in", "Tag_tab_crt_out",
         {"Tag_tab_crt_all_on", "Tag_tab_crt_use_on", "Tag_tab_crt_mat_on", "Tag_tab_crt_oth_on"},
         {"Tex_tab_crt_all", "Tex_tab_crt_use", "Tex_tab_crt_mat", "Tex_tab_crt_oth"}},
        {"Tag_tab_crt_in_b", "Tag_tab_crt_out_b",
         {"Tag_tab_crt_all_on_b", "Tag_tab_crt_use_on_b", "Tag_tab_crt_mat_on_b"},
         {"Tex_tab_crt_b_all", "Tex_tab_crt_b_use", "Tex_tab_crt_b_mat"}},
        {"Tag_tab_mmr_in", "Tag_tab_mmr_out",
         {"Tag_tab_mmr_all_on", "Tag_tab_mmr_atk_on", "Tag_tab_mmr_hel_on", "Tag_tab_mmr_cmn_on"},
         {"Tex_tab_mmr_all", "Tex_tab_mmr_atk", "Tex_tab_mmr_hel", "Tex_tab_mmr_cmn"}},
        {"Tag_tab_msn_in", "Tag_tab_msn_out", {"Tag_tab_msn_now_on", "Tag_tab_man_hst_on"},
         {"Tex_tab_msn_now", "Tex_tab_msn_hst"}},
        // The party's tabs: the member shown, whose portrait each member's "on" animation puts up.
        {"Tag_tab_pc_in", "Tag_tab_pc_out", {"Tag_tab_pc_00_on", "Tag_tab_pc_01_on", "Tag_tab_pc_02_on"}, {}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.in);
        MallocAllocator heap;
        vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
        ASSERT_NE(layout, nullptr);
        const auto play = [&](const char* tag) {
            vxgl::scl::CAnimatorBase* animator = layout->createAnimatorForGroup(tag, tag);
            ASSERT_NE(animator, nullptr) << tag;
            animator->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
            for (int step = 0; step < 1000 && animator->isPlaying(); ++step)
                layout->update(vxgl::scl::CAnimatorBase::kFrameSeconds);
        };
        const auto shown = [&](const std::string& pane) {
            const vxgl::scl::CPaneBase* p = layout->findPane(pane.c_str());
            return p != nullptr && p->isVisibleInTree();
        };
        const auto shownPictures = [&] {
            int count = 0;
            for (const layoutfile::LayoutPaneDescription& pane : d.panes)
                count += pane.kind == 1 && shown(pane.name) ? 1 : 0;
            return count;
        };
        EXPECT_EQ(shownPictures(), 0) << "a tab shows before its screen brings it in";
        play(screen.in);
        const std::vector<std::string> chosen = [&] {
            std::vector<std::string> names;
            for (size_t k = 0; k < screen.on.size(); ++k)
                names.push_back(k < screen.plates.size() ? std::string(screen.plates[k]) + "_s"
                                                         : "Tex_tab_pc_0" + std::to_string(k));
            return names;
        }();
        for (const char* plate : screen.plates)
            EXPECT_TRUE(shown(plate)) << plate;
        // The plates, the first tab's frame and, for the party, the shoulder buttons' caps.
        EXPECT_EQ(shownPictures(), int(screen.plates.size()) + (screen.plates.empty() ? 3 : 1))
            << "another screen's tabs show too";
        for (size_t k = 0; k < chosen.size(); ++k)
            EXPECT_EQ(shown(chosen[k]), k == 0) << chosen[k] << " before any tab change";
        for (size_t tab : {size_t(1), screen.on.size() - 1, size_t(0)}) {
            play(screen.on[tab]);
            for (size_t k = 0; k < chosen.size(); ++k)
                EXPECT_EQ(shown(chosen[k]), k == tab) << chosen[k] << " after " << screen.on[tab];
        }
        play(screen.out);
        EXPECT_EQ(shownPictures(), 0) << "the tabs stay after their screen took them away";
        if (screen.plates.empty()) {
            // The status screen brings its member tabs back as it steps out of a sub-screen.
            play("Tag_tab_pc_re_in");
            EXPECT_TRUE(shown("Tex_tab_pc_00")) << "the member tabs stay away";
        }
        layout->release();
        EXPECT_EQ(heap.blocks, 0);
    }
}

using Descriptions = std::vector<std::pair<std::string, layoutfile::LayoutDescription>>;

// The demo set's screen layouts, by the writers that make them.
std::vector<const Descriptions*> everyDemoLayoutList() {
    return {&demodata::demoLayoutDescriptions(),      &demodata::supportEquipLayoutDescriptions(),
            &demodata::craftLayoutDescriptions(),     &demodata::reinforceLayoutDescriptions(),
            &demodata::schoolMapLayoutDescriptions(), &demodata::costumeLayoutDescriptions(),
            &demodata::hudLayoutDescriptions(),       &demodata::optionLayoutDescriptions(),
            &demodata::mainMenuLayoutDescriptions(),  &demodata::growthLayoutDescriptions(),
            &demodata::libraryLayoutDescriptions(),   &demodata::itemScreenLayoutDescriptions(),
            &demodata::fragmentLayoutDescriptions()};
}

// The library's item page: an item's description wraps onto a second line, which the box must
// hold above the two sections under it (where the item is found and who drops it). A pane's place
// is taken from its parent's middle, so the boxes are compared on the screen.
TEST(LayoutToolTest, TheLibraryItemDescriptionHasTwoLinesAboveItsSections) {
    const auto& library = demodata::libraryLayoutDescriptions();
    const auto screen = std::find_if(library.begin(), library.end(), [](const auto& e) { return e.first == "21_database"; });
    ASSERT_NE(screen, library.end());
    const layoutfile::LayoutDescription& d = screen->second;
    struct Box {
        float top = 0.0f, bottom = 0.0f, height = 0.0f;
    };
    auto box = [&](const std::string& name) {
        const auto pane = std::find_if(d.panes.begin(), d.panes.end(), [&](const auto& p) { return p.name == name; });
        EXPECT_NE(pane, d.panes.end()) << name;
        if (pane == d.panes.end())
            return Box{};
        float y = pane->y;
        for (std::string child = name;;) {
            const auto up = std::find_if(d.parents.begin(), d.parents.end(), [&](const auto& e) { return e.first == child; });
            if (up == d.parents.end())
                break;
            const auto parent = std::find_if(d.panes.begin(), d.panes.end(), [&](const auto& p) { return p.name == up->second; });
            if (parent == d.panes.end())
                break;
            y += parent->y;
            child = up->second;
        }
        return Box{y + pane->height / 2.0f, y - pane->height / 2.0f, float(pane->height)};
    };
    const Box name = box("txt_itm_name"), description = box("txt_itm_exp");
    EXPECT_GE(description.height, 2.0f * name.height);
    for (const char* below : {"subject_06", "subject_07", "txt_name_03_01_00", "txt_name_03_02_00"})
        EXPECT_LE(box(below).top, description.bottom) << below;
}

// Every text box of the demo set's layouts has a size: a box of no size makes no text target, so
// whatever the screen writes into it would never be drawn. The damage display's templates carry
// their number panes, groups and animations.
TEST(LayoutToolTest, EveryDemoTextBoxHasASizeAndTheReactTemplatesTheirGroups) {
    const std::vector<const Descriptions*> lists = everyDemoLayoutList();
    int32_t textBoxes = 0;
    for (const Descriptions* list : lists)
        for (const auto& [name, description] : *list)
            for (const layoutfile::LayoutPaneDescription& pane : description.panes)
                if (pane.kind == 2) {
                    ++textBoxes;
                    EXPECT_GT(pane.width, 0) << name << " " << pane.name;
                    EXPECT_GT(pane.height, 0) << name << " " << pane.name;
                }
    EXPECT_GT(textBoxes, 100);

    const auto& hud = demodata::hudLayoutDescriptions();
    const auto react = std::find_if(hud.begin(), hud.end(), [](const auto& e) { return e.first == "00x_battle_react"; });
    ASSERT_NE(react, hud.end());
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(react->second), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
    ASSERT_NE(layout, nullptr);
    const struct {
        const char* templ;
        const char* shows;
    } templates[] = {{"react_str_00", "Num_dmg_hp"},     {"react_str_01", "Num_dmg_mp"},
                     {"react_str_02", "Num_dmg_critical"}, {"react_str_04", "Txt_react_str_04"},
                     {"react_str_06", "Num_buff_maxhp"}, {"react_str_07", "Num_buff_maxmp"},
                     {"react_str_47", "Txt_react_str_47"}};
    for (const auto& t : templates) {
        const vxgl::scl::CPaneBase* pane = layout->findPane(t.templ);
        ASSERT_NE(pane, nullptr) << t.templ;
        EXPECT_FALSE(pane->isVisible()) << t.templ;
        ASSERT_EQ(pane->getChildCount(), 1u) << t.templ;
        EXPECT_STREQ(pane->getChild(0)->getName(), t.shows);
        EXPECT_GT(pane->getChild(0)->getSize()[0], 0) << t.shows;
        const vxgl::scl::CPaneGroup* group = layout->findPaneGroup((std::string("Grp_") + t.templ).c_str());
        ASSERT_NE(group, nullptr) << t.templ;
        ASSERT_EQ(group->getPaneCount(), 1u);
        EXPECT_EQ(group->getPane(0), pane);
        const vxgl::scl::CAnimationSectionInfo* tag = layout->findAnimationSection((std::string("Tag_") + t.templ).c_str());
        ASSERT_NE(tag, nullptr) << t.templ;
        ASSERT_EQ(tag->getGroups().getCount(), 1u);
        EXPECT_EQ(tag->getGroups()[0], group);
    }
    EXPECT_EQ(layout->findPane("react_str_48"), nullptr) << "one template per reaction the battle raises";
    // The statuses an attack inflicts are named, not shown as one bare word for all four.
    const struct {
        const char* pane;
        const char16_t* text;
    } statusNames[] = {{"Txt_react_str_31", u"DOOM"},
                       {"Txt_react_str_32", u"CONFUSE"},
                       {"Txt_react_str_33", u"BLIND"},
                       {"Txt_react_str_34", u"PARALYSIS"}};
    for (const auto& named : statusNames) {
        const auto pane = std::find_if(react->second.panes.begin(), react->second.panes.end(),
                                       [&](const auto& p) { return p.name == named.pane; });
        ASSERT_NE(pane, react->second.panes.end()) << named.pane;
        EXPECT_TRUE(pane->text == named.text) << named.pane;
    }
    layout->release();
    EXPECT_EQ(heap.blocks, 0);
}

// The phone's chat rows: each chat's name has a line tall enough for its descenders and ends
// short of the row's "new" dot and of its panel's frame.
TEST(LayoutToolTest, TheChatNamesFitTheirRows) {
    const auto& layouts = demodata::demoLayoutDescriptions();
    const auto select =
        std::find_if(layouts.begin(), layouts.end(), [](const auto& e) { return e.first == "17_tablechat_01"; });
    ASSERT_NE(select, layouts.end());
    const auto pane = [&](const std::string& name) -> const layoutfile::LayoutPaneDescription* {
        for (const layoutfile::LayoutPaneDescription& p : select->second.panes)
            if (p.name == name)
                return &p;
        return nullptr;
    };
    for (int slot = 1; slot <= 8; ++slot) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "_%04d", slot);
        const auto* name = pane(std::string("txt_table_name") + suffix);
        const auto* dot = pane(std::string("w_icon01") + suffix);
        const auto* panel = pane(std::string("Pic_table_select_bg") + suffix);
        ASSERT_TRUE(name != nullptr && dot != nullptr && panel != nullptr) << slot;
        EXPECT_GE(name->height, demodata::kDemoTextBoxHeight) << "descenders cut off in row " << slot;
        const float nameRight = name->x + name->width / 2.0f;
        EXPECT_LT(nameRight, dot->x - dot->width / 2.0f) << "the name runs into the new dot in row " << slot;
        EXPECT_LT(nameRight, panel->x + panel->width / 2.0f - 8.0f) << "the name touches the frame in row " << slot;
    }
}

// A pane's rectangle on the screen, in layout units from the screen's middle, y up: its place
// added to its parents' (every demo pane is anchored at its middle).
struct ScreenRect {
    std::string name;
    float left, right, bottom, top;
};

ScreenRect screenRect(const layoutfile::LayoutDescription& d, const layoutfile::LayoutPaneDescription& pane) {
    float x = pane.x, y = pane.y;
    for (const std::string* parent = d.findParent(pane.name); parent != nullptr; parent = d.findParent(*parent))
        for (const layoutfile::LayoutPaneDescription& p : d.panes)
            if (p.name == *parent) {
                x += p.x;
                y += p.y;
            }
    return {pane.name, x - pane.width / 2.0f, x + pane.width / 2.0f, y - pane.height / 2.0f, y + pane.height / 2.0f};
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

const layoutfile::LayoutDescription& findDescription(
    const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& list, const std::string& name) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == name; });
    EXPECT_NE(found, list.end()) << name;
    static const layoutfile::LayoutDescription none;
    return found != list.end() ? found->second : none;
}

// The battle's action caption (a skill's name) stands in the top band of the screen (1080 units
// high), on it and above the timeline, which lies a third of the way down; the figures and their
// damage numbers are in the middle.
TEST(LayoutToolTest, TheBattleActionCaptionStandsAboveTheFigures) {
    const layoutfile::LayoutDescription& d = findDescription(demodata::hudLayoutDescriptions(), "00x_battle_actdisp");
    ASSERT_GE(d.panes.size(), 2u);
    const auto text = std::find_if(d.panes.begin(), d.panes.end(), [](const auto& p) { return p.name == "Txt_actdisp_00"; });
    ASSERT_NE(text, d.panes.end());
    ASSERT_EQ(d.findParent(text->name), nullptr) << "the text hangs under the root";
    const float y = d.panes[0].y + text->y;
    EXPECT_GT(y - text->height / 2.0f, 360.0f) << "the caption lies over the timeline or the figures";
    EXPECT_LE(y + text->height / 2.0f, 540.0f) << "the caption is off the screen";
}

// The battle's ether reading: the sub-information out animation (played when the ether runs out,
// the number and the gauge's fill left as they were) takes the number, its "%" and the fill away
// and leaves the panel, its caption and the track; the in animation (or its end frame, set when a
// battle starts with ether) brings them back.
TEST(LayoutToolTest, TheEtherReadingGoesWithItsOutAnimationAndComesBackWithItsIn) {
    const layoutfile::LayoutDescription& battle = findDescription(demodata::hudLayoutDescriptions(), "00x_battle_basic");
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(battle), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
    ASSERT_NE(layout, nullptr);
    vxgl::scl::CAnimatorBase* in = layout->createAnimatorForGroup("Tag_sub_info_in", "Tag_sub_info_in");
    vxgl::scl::CAnimatorBase* out = layout->createAnimatorForGroup("Tag_sub_info_out", "Tag_sub_info_out");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    const auto playToEnd = [&](vxgl::scl::CAnimatorBase* animator) {
        animator->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
        for (int step = 0; step < 1000 && animator->isPlaying(); ++step)
            layout->update(vxgl::scl::CAnimatorBase::kFrameSeconds);
    };
    const auto shown = [&](const char* name) {
        const vxgl::scl::CPaneBase* pane = layout->findPane(name);
        EXPECT_NE(pane, nullptr) << name;
        return pane != nullptr && pane->isVisibleInTree();
    };
    const char* const reading[] = {"Num_grd_per_00", "Txt_grd_percent", "Gg_grd_body_00"};
    const char* const panel[] = {"Txt_grd_label", "Pic_grd_track", "Pic_grd_base"};
    playToEnd(in);
    for (const char* name : reading)
        EXPECT_TRUE(shown(name)) << name << " after the in animation";
    in->stop();
    playToEnd(out);
    for (const char* name : reading)
        EXPECT_FALSE(shown(name)) << name << " after the out animation";
    for (const char* name : panel)
        EXPECT_TRUE(shown(name)) << name << " stays";
    playToEnd(in);
    for (const char* name : reading)
        EXPECT_TRUE(shown(name)) << name << " back with the in animation";
    // A battle that starts without ether rewinds the in animation: no reading.
    in->setFrame(in->getStartFrame());
    layout->update(vxgl::scl::CAnimatorBase::kFrameSeconds);
    EXPECT_FALSE(shown("Num_grd_per_00"));
    layout->release();
    EXPECT_EQ(heap.blocks, 0);
}

// The laid-out screens keep their texts apart and on the screen (texts that pile up at one place
// are what a layout of no places shows): the main menu's top page (the growth points' dark copy
// lies under its white one by design), a member's status page over the top page, which stays up
// under it, the item page over the top page, and the battle's party rows.
TEST(LayoutToolTest, TheLaidOutScreensKeepTheirTextsApartAndOnTheScreen) {
    const auto& menu = demodata::mainMenuLayoutDescriptions();
    const layoutfile::LayoutDescription& top = findDescription(menu, "04x_mainmenu_top");
    const layoutfile::LayoutDescription& status = findDescription(menu, "02x_statusmenu");
    const layoutfile::LayoutDescription& battle = findDescription(demodata::hudLayoutDescriptions(), "00x_battle_basic");
    auto collect = [](const layoutfile::LayoutDescription& d, auto keep) {
        std::vector<ScreenRect> rects;
        for (const layoutfile::LayoutPaneDescription& pane : d.panes)
            if (keep(pane, d.findParent(pane.name)))
                rects.push_back(screenRect(d, pane));
        return rects;
    };
    const std::vector<ScreenRect> topTexts = collect(top, [](const auto& pane, const std::string*) {
        return pane.kind == 2 && !pane.name.ends_with("_b");
    });
    const std::vector<ScreenRect> topPanels = collect(top, [](const auto& pane, const std::string*) {
        return pane.name.rfind("mm_box_false_", 0) == 0 || pane.name.rfind("Tex_img_pc", 0) == 0;
    });
    const std::vector<ScreenRect> statusTexts = collect(status, [](const auto& pane, const std::string* parent) {
        return pane.kind == 2 && parent != nullptr && *parent == "Root_status_pc_00";
    });
    const std::vector<ScreenRect> partyTexts = collect(battle, [](const auto& pane, const std::string* parent) {
        return pane.kind == 2 && parent != nullptr && parent->rfind("Root_stt_pc_", 0) == 0;
    });
    const std::vector<ScreenRect> targetTexts =
        collect(findDescription(demodata::hudLayoutDescriptions(), "00x_battle_3rd_menu"),
                [](const auto& pane, const std::string* parent) {
                    return pane.kind == 2 && parent != nullptr && *parent == "Null_target_data_00";
                });
    // A member's two sets of numbers on the item page share their place.
    const std::vector<ScreenRect> itemTexts =
        collect(findDescription(demodata::itemScreenLayoutDescriptions(), "03_itemmenu"),
                [](const auto& pane, const std::string*) { return pane.kind == 2 && !pane.name.ends_with("_1"); });
    EXPECT_EQ(topTexts.size(), 38u);
    EXPECT_EQ(itemTexts.size(), 33u);
    EXPECT_EQ(topPanels.size(), 9u);
    EXPECT_EQ(statusTexts.size(), 28u);
    EXPECT_EQ(partyTexts.size(), 32u);
    EXPECT_EQ(targetTexts.size(), 3u);
    const struct {
        const char* screen;
        const std::vector<ScreenRect>* rects;
        const std::vector<ScreenRect>* others;
    } cases[] = {{"top", &topTexts, &topTexts},
                 {"top panels", &topPanels, &topPanels},
                 {"status", &statusTexts, &statusTexts},
                 {"status over the top", &statusTexts, &topTexts},
                 {"status over the top's panels", &statusTexts, &topPanels},
                 {"items", &itemTexts, &itemTexts},
                 {"items over the top", &itemTexts, &topTexts},
                 {"items over the top's panels", &itemTexts, &topPanels},
                 {"battle party", &partyTexts, &partyTexts},
                 {"battle target", &targetTexts, &targetTexts}};
    for (const auto& c : cases) {
        for (const ScreenRect& a : *c.rects) {
            EXPECT_TRUE(a.left >= -960.0f && a.right <= 960.0f && a.bottom >= -540.0f && a.top <= 540.0f)
                << c.screen << " " << a.name;
            for (const ScreenRect& b : *c.others) {
                if (a.name != b.name) {
                    EXPECT_FALSE(overlap(a, b)) << c.screen << ": " << a.name << " and " << b.name;
                }
            }
        }
    }
    // The top page's items stand in a column, evenly spaced.
    std::vector<float> items;
    for (const ScreenRect& panel : topPanels)
        if (panel.name.rfind("mm_box_false_", 0) == 0) {
            EXPECT_FLOAT_EQ(panel.left, topPanels[0].left) << panel.name;
            items.push_back(panel.top);
        }
    ASSERT_EQ(items.size(), 6u);
    for (size_t i = 2; i < items.size(); ++i)
        EXPECT_FLOAT_EQ(items[i - 1] - items[i], items[0] - items[1]) << i;
}

// The fragment screen's texts stand apart and on the screen: the two details (the slot's fragment
// and the list's), the slots' effect names and the skill panel's (the details and the effect rows
// had no place and drew at the screen's middle, the explanation over the effect's name); and in a
// skill row the slots' kind marks stand clear of the skill's icon and name (they covered the icon).
// A picture's later texture stages carry what the screens set on them (an icon over a plate):
// in the file they draw their texture over the first stage by its alpha, where a stage left at
// the file's default blend adds nothing to the picture.
TEST(LayoutToolTest, EveryPicturesLaterStagesDrawOverItsFirst) {
    int32_t later = 0;
    bool typePane = false;
    for (const Descriptions* list : everyDemoLayoutList())
        for (const auto& [name, description] : *list) {
            const layoutfile::Layout file = layoutfile::fromDescription(description);
            for (const layoutfile::Pane& pane : file.panes) {
                if (pane.kind != layoutfile::kPicture)
                    continue;
                for (size_t stage = 1; stage < pane.stages[0].size(); ++stage) {
                    ++later;
                    EXPECT_EQ(int(pane.stages[0][stage].mode0), 5) << name << " " << pane.name << " stage " << stage;
                    EXPECT_EQ(int(pane.stages[0][stage].mode1), 0) << name << " " << pane.name << " stage " << stage;
                }
                typePane |= name == "15_memories" && pane.name == "Tex_mmr_dtl_type" && pane.stages[0].size() == 2;
            }
        }
    EXPECT_TRUE(typePane) << "the reinforcement detail's type picture shows its type on its second stage";
    EXPECT_GT(later, 2);
}

TEST(LayoutToolTest, TheFragmentScreensTextsAndMarksStandApart) {
    const auto& layouts = demodata::fragmentLayoutDescriptions();
    const layoutfile::LayoutDescription& screen = findDescription(layouts, "13_fragment");
    const layoutfile::LayoutDescription& skillRow = findDescription(layouts, "13_fragment_SL_00");
    auto rects = [](const layoutfile::LayoutDescription& d, auto keep) {
        std::vector<ScreenRect> out;
        for (const layoutfile::LayoutPaneDescription& pane : d.panes)
            if (keep(pane.name, pane.kind))
                out.push_back(screenRect(d, pane));
        return out;
    };
    const std::vector<ScreenRect> texts = rects(screen, [](const std::string&, uint8_t kind) { return kind == 2; });
    const std::vector<ScreenRect> details = rects(screen, [](const std::string& name, uint8_t) {
        return name.rfind("Txt_add_eff_", 0) == 0 || name.rfind("Txt_frag_owner_name_", 0) == 0;
    });
    ASSERT_EQ(details.size(), 11u);
    const std::vector<ScreenRect> marks = rects(skillRow, [](const std::string& name, uint8_t) {
        return name.rfind("Tex_fragment_", 0) == 0 && name.rfind("Tex_fragment_set_", 0) != 0;
    });
    const std::vector<ScreenRect> rowHead = rects(skillRow, [](const std::string& name, uint8_t) {
        return name == "Tex_skill_icon_00" || name.rfind("Txt_skill_name_", 0) == 0;
    });
    ASSERT_EQ(marks.size(), 10u);
    ASSERT_EQ(rowHead.size(), 3u);
    for (const ScreenRect& a : details) {
        EXPECT_TRUE(a.left >= -960.0f && a.right <= 960.0f && a.bottom >= -540.0f && a.top <= 540.0f) << a.name;
        for (const ScreenRect& b : texts)
            if (a.name != b.name) {
                EXPECT_FALSE(overlap(a, b)) << a.name << " and " << b.name;
            }
    }
    for (const ScreenRect& a : marks)
        for (const ScreenRect& b : rowHead)
            EXPECT_FALSE(overlap(a, b)) << a.name << " and " << b.name;
}

// The battle's first command menu and its target rows are laid out: each command slot holds a
// drawn panel (a picture), the box the battle hides under its cursor and a caption under its null
// pane, the slots stand apart on the screen, and a target row's panes hang under the row's null pane, so the
// rows the game hides for absent targets take their texts along.
TEST(LayoutToolTest, TheBattlesCommandSlotsAndTargetRowsHangUnderTheirNullPanes) {
    const auto& hud = demodata::hudLayoutDescriptions();
    const layoutfile::LayoutDescription& menu = findDescription(hud, "00x_battle_1st_menu");
    const auto pane = [](const layoutfile::LayoutDescription& d, const std::string& name) {
        const auto found = std::find_if(d.panes.begin(), d.panes.end(), [&](const auto& p) { return p.name == name; });
        EXPECT_NE(found, d.panes.end()) << name;
        return found != d.panes.end() ? *found : layoutfile::LayoutPaneDescription{};
    };
    const auto parentOf = [](const layoutfile::LayoutDescription& d, const std::string& name) {
        const std::string* parent = d.findParent(name);
        return parent != nullptr ? *parent : std::string();
    };
    const struct {
        const char* slot;
        const char* box;
        const char* panel;
    } slots[] = {{"Null_mm_atk", "btl_1st_box_11", "Pic_mm_panel_atk"},
                 {"Null_mm_sup", "btl_1st_box_13", "Pic_mm_panel_sup"},
                 {"Null_mm_ech", "btl_1st_box_12", "Pic_mm_panel_ech"},
                 {"Null_mm_ovd", "btl_1st_box_14", "Pic_mm_panel_ovd"},
                 {"Null_mm_esc", "btl_1st_box_15", "Pic_mm_panel_esc"}};
    std::vector<ScreenRect> placed;
    for (const auto& s : slots) {
        const layoutfile::LayoutPaneDescription box = pane(menu, s.box);
        EXPECT_EQ(parentOf(menu, s.box), s.slot);
        const layoutfile::LayoutPaneDescription panel = pane(menu, s.panel);
        EXPECT_EQ(panel.kind, 1) << s.panel;
        EXPECT_FALSE(panel.texture.empty()) << s.panel;
        EXPECT_EQ(parentOf(menu, s.panel), s.slot);
        const layoutfile::LayoutPaneDescription caption = pane(menu, std::string("Txt_") + s.box);
        EXPECT_EQ(caption.kind, 2) << s.box;
        EXPECT_FALSE(caption.text.empty()) << s.box;
        EXPECT_EQ(parentOf(menu, caption.name), s.slot);
        placed.push_back(screenRect(menu, box));
    }
    for (const ScreenRect& a : placed) {
        EXPECT_TRUE(a.left >= -960.0f && a.right <= 960.0f && a.bottom >= -540.0f && a.top <= 540.0f) << a.name;
        for (const ScreenRect& b : placed)
            if (a.name != b.name) {
                EXPECT_FALSE(overlap(a, b)) << a.name << " and " << b.name;
            }
    }
    const layoutfile::LayoutDescription& targets = findDescription(hud, "00x_battle_3rd_menu");
    for (const char* format : {"Txt_target_name_%02d", "Num_target_hp_%02d", "Gg_target_hp_%02d"})
        for (int row = 0; row < 2; ++row) {
            char name[32], root[32];
            std::snprintf(name, sizeof name, format, row);
            std::snprintf(root, sizeof root, "Null_target_data_%02d", row);
            EXPECT_EQ(parentOf(targets, name), root);
        }
}

// What the battle hides when its target is chosen and when it is won: the item row the result
// lists its items in has "Null_itemmenu_SL" for its root, the pane the result hides in the row's
// template (which it draws too) and shows in the rows it fills (a pane given no parent hangs under
// the first); the result's captions start hidden (it shows the one for its count of items); and the
// target list's root and rows start hidden, shown by its in animation and hidden by its decide
// and cancel animations.
TEST(LayoutToolTest, TheResultsRowsAndTheTargetListAreHiddenByThePanesTheBattleSwitches) {
    const layoutfile::LayoutDescription& row =
        findDescription(demodata::itemScreenLayoutDescriptions(), "03_itemmenu_SL");
    ASSERT_FALSE(row.panes.empty());
    EXPECT_EQ(row.panes[0].name, "Null_itemmenu_SL");
    const auto& hud = demodata::hudLayoutDescriptions();
    const layoutfile::LayoutDescription& result = findDescription(hud, "00x_battle_result");
    for (int n = 0; n < 9; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ctrl_sub_title_%02d", n);
        const auto caption = std::find_if(result.panes.begin(), result.panes.end(), [&](const auto& p) { return p.name == name; });
        ASSERT_NE(caption, result.panes.end()) << name;
        EXPECT_TRUE(caption->hidden) << name;
    }
    // The screen opens before the items are listed: what shows then is the title on its plate, and
    // the panel that holds the rows comes in with the sub-title animations (and the plate goes),
    // so no empty panel stands under the title until the decide.
    const auto pane = [&](const char* name) {
        const auto found = std::find_if(result.panes.begin(), result.panes.end(), [&](const auto& p) { return p.name == name; });
        EXPECT_NE(found, result.panes.end()) << name;
        return found;
    };
    const auto panel = pane("Pic_result_base");
    const auto plate = pane("Pic_result_title_plate");
    const auto title = pane("Txt_result_title");
    ASSERT_TRUE(panel != result.panes.end() && plate != result.panes.end() && title != result.panes.end());
    EXPECT_TRUE(panel->hidden);
    EXPECT_FALSE(plate->hidden);
    EXPECT_FALSE(title->hidden);
    EXPECT_LT(panel - result.panes.begin(), title - result.panes.begin()) << "the panel draws over the title";
    EXPECT_LE(plate->height, 80) << "the opening plate is sized for the title, not for the rows";
    const auto visibleAfter = [&](const std::string& tag, const char* name) -> int {
        const auto anim = std::find_if(result.animationTags.begin(), result.animationTags.end(),
                                       [&](const auto& t) { return t.name == tag; });
        EXPECT_NE(anim, result.animationTags.end()) << tag;
        if (anim == result.animationTags.end() || anim->panes.empty() ||
            std::find(anim->panes.begin(), anim->panes.end(), name) == anim->panes.end())
            return -1; // not driven (an animation with no panes does not reach a single pane)
        for (const auto& curve : result.curves)
            if (curve.pane == name && curve.attribute == layoutfile::kCurveVisibility && !curve.keys.empty())
                return curve.keys.back().value != 0.0f ? 1 : 0;
        return -1;
    };
    EXPECT_EQ(visibleAfter("Tag_battle_result_in", "Pic_result_base"), -1) << "the opening shows the empty panel";
    // The layout stands at frame 0 until an animation plays, and a curve holds there too.
    for (const auto& curve : result.curves)
        if (curve.pane == "Pic_result_base" && curve.attribute == layoutfile::kCurveVisibility)
            EXPECT_EQ(curve.keys.front().value, 0.0f) << "the panel shows at frame 0";
    for (int n = 0; n < 9; ++n) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "Tag_sub_title_%02d_in", n);
        EXPECT_EQ(visibleAfter(tag, "Pic_result_base"), 1) << tag;
        EXPECT_EQ(visibleAfter(tag, "Pic_result_title_plate"), 0) << tag;
    }
    const layoutfile::LayoutDescription& targets = findDescription(hud, "00x_battle_3rd_menu");
    const struct {
        const char* pane;
        const char* out;
    } switched[] = {{"Root_btl_3rd_menu", "Tag_3rd_menu_enter"}, {"Null_btl_3rd_rows", "Tag_3rd_menu_cancel_out"}};
    for (const auto& sw : switched) {
        const auto pane = std::find_if(targets.panes.begin(), targets.panes.end(), [&](const auto& p) { return p.name == sw.pane; });
        ASSERT_NE(pane, targets.panes.end()) << sw.pane;
        EXPECT_TRUE(pane->hidden) << sw.pane;
        for (const char* tag : {"Tag_3rd_menu_in", sw.out}) {
            const auto found = std::find_if(targets.animationTags.begin(), targets.animationTags.end(),
                                            [&](const auto& t) { return t.name == tag; });
            ASSERT_NE(found, targets.animationTags.end()) << tag;
            EXPECT_NE(std::find(found->panes.begin(), found->panes.end(), sw.pane), found->panes.end())
                << tag << " does not switch " << sw.pane;
        }
    }
    EXPECT_EQ(*targets.findParent("Null_target_data_00"), "Null_btl_3rd_rows");
    EXPECT_EQ(*targets.findParent("Null_btl_3rd_rows"), "Root_btl_3rd_menu");
}

// The shared dialog's choices belong to their frames: each choice's text and highlight bar hang
// under its frame's null pane (so the frame not shown hides its choices), and each highlight
// animation fades its own bar in from nothing, so only the cursor's choice shows a bar.
TEST(LayoutToolTest, TheSharedDialogsChoicesHangUnderTheirFramesEachWithAHighlightBar) {
    const layoutfile::LayoutDescription& dialog = findDescription(demodata::demoLayoutDescriptions(), "99_cmn_dialog_a");
    const struct {
        const char* frame;
        const char* text;
        const char* bar;
        const char* highlight;
    } choices[] = {
        {"Null_cmn_dialog_a_01", "Txt_yes_01", "cmn_cursor_00_01", "Tag_cmn_dialog_a_01_yes_in"},
        {"Null_cmn_dialog_a_01", "Txt_no_01", "cmn_cursor_01_01", "Tag_cmn_dialog_a_01_no_in"},
        {"Null_cmn_dialog_a_02", "Txt_sel_00_02", "cmn_cursor_00_02", "Tag_cmn_dialog_a_02_sel0_in"},
        {"Null_cmn_dialog_a_02", "Txt_sel_01_02", "cmn_cursor_01_02", "Tag_cmn_dialog_a_02_sel1_in"},
        {"Null_cmn_dialog_a_02", "Txt_sel_02_02", "cmn_cursor_02_02", "Tag_cmn_dialog_a_02_sel2_in"},
    };
    std::vector<ScreenRect> texts;
    for (const auto& c : choices) {
        for (const char* name : {c.text, c.bar}) {
            const std::string* parent = dialog.findParent(name);
            EXPECT_TRUE(parent != nullptr && *parent == c.frame) << name;
        }
        const auto text = std::find_if(dialog.panes.begin(), dialog.panes.end(), [&](const auto& p) { return p.name == c.text; });
        const auto bar = std::find_if(dialog.panes.begin(), dialog.panes.end(), [&](const auto& p) { return p.name == c.bar; });
        ASSERT_TRUE(text != dialog.panes.end() && bar != dialog.panes.end()) << c.text;
        EXPECT_LT(bar - dialog.panes.begin(), text - dialog.panes.begin()) << c.bar << " draws under its text";
        EXPECT_EQ(bar->kind, 1);
        EXPECT_FALSE(bar->texture.empty()) << c.bar;
        EXPECT_GE(bar->width, text->width) << c.bar;
        texts.push_back(screenRect(dialog, *text));
        const auto tag = std::find_if(dialog.animationTags.begin(), dialog.animationTags.end(),
                                      [&](const auto& t) { return t.name == c.highlight; });
        ASSERT_NE(tag, dialog.animationTags.end()) << c.highlight;
        EXPECT_EQ(tag->panes, std::vector<std::string>{c.bar});
        const auto curve = std::find_if(dialog.curves.begin(), dialog.curves.end(), [&](const auto& k) {
            return k.pane == c.bar && k.attribute == layoutfile::kCurveAlpha;
        });
        ASSERT_NE(curve, dialog.curves.end()) << c.bar;
        ASSERT_FALSE(curve->keys.empty());
        EXPECT_EQ(curve->keys.front().frame, float(tag->startFrame));
        EXPECT_EQ(curve->keys.front().value, 0.0f) << c.bar;
        EXPECT_EQ(curve->keys.back().frame, float(tag->endFrame));
        EXPECT_EQ(curve->keys.back().value, 1.0f) << c.bar;
    }
    for (const ScreenRect& a : texts)
        for (const ScreenRect& b : texts)
            if (a.name != b.name && dialog.findParent(a.name) != nullptr && dialog.findParent(b.name) != nullptr &&
                *dialog.findParent(a.name) == *dialog.findParent(b.name)) {
                EXPECT_FALSE(overlap(a, b)) << a.name << " and " << b.name;
            }
}

// The shared dialog's cursor moves over its choices in one column, up and down, so each frame
// draws its choices as that column: every choice wholly below the one before it and in its column
// (a DOWN moves the bar to the choice drawn under it; yes and no side by side wait for a left or
// right that moves nothing), the message above the first choice and clear of it, all on the window.
TEST(LayoutToolTest, TheSharedDialogsChoicesStandOneUnderTheOtherBelowItsMessage) {
    const layoutfile::LayoutDescription& dialog =
        findDescription(demodata::demoLayoutDescriptions(), "99_cmn_dialog_a");
    const auto rect = [&](const std::string& name) {
        const auto pane = std::find_if(dialog.panes.begin(), dialog.panes.end(),
                                       [&](const auto& p) { return p.name == name; });
        EXPECT_NE(pane, dialog.panes.end()) << name;
        return pane != dialog.panes.end() ? screenRect(dialog, *pane) : ScreenRect{name, 0, 0, 0, 0};
    };
    const auto inside = [](const ScreenRect& inner, const ScreenRect& outer) {
        return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
               inner.top <= outer.top;
    };
    const struct {
        const char* frame;
        std::vector<std::pair<std::string, std::string>> choices;  // text, highlight bar
    } frames[] = {
        {"01", {{"Txt_yes_01", "cmn_cursor_00_01"}, {"Txt_no_01", "cmn_cursor_01_01"}}},
        {"02",
         {{"Txt_sel_00_02", "cmn_cursor_00_02"}, {"Txt_sel_01_02", "cmn_cursor_01_02"},
          {"Txt_sel_02_02", "cmn_cursor_02_02"}}},
    };
    for (const auto& f : frames) {
        const ScreenRect window = rect(std::string("Pic_dialog_window_") + f.frame);
        const ScreenRect message = rect(std::string("Txt_msg_") + f.frame);
        EXPECT_TRUE(inside(message, window)) << message.name;
        for (size_t i = 0; i < f.choices.size(); ++i) {
            const ScreenRect text = rect(f.choices[i].first), bar = rect(f.choices[i].second);
            EXPECT_TRUE(inside(text, bar)) << text.name << " lies outside its bar";
            EXPECT_TRUE(inside(bar, window)) << bar.name;
            EXPECT_FALSE(overlap(bar, message)) << bar.name << " lies over the message";
            EXPECT_LE(bar.top, message.bottom) << bar.name << " stands beside or above the message";
            if (i == 0)
                continue;
            const ScreenRect above = rect(f.choices[i - 1].second);
            EXPECT_LE(bar.top, above.bottom) << bar.name << " is not below " << above.name;
            EXPECT_TRUE(bar.left < above.right && above.left < bar.right)
                << bar.name << " is not in the column of " << above.name;
        }
    }
}

// The battle's skill list stands beside the first menu, on the screen, and each row's icon, name
// and cost lie inside the row (from its top-left corner), so no cost is drawn half outside the list.
TEST(LayoutToolTest, TheBattlesSkillListStandsBesideTheFirstMenuWithItsRowsInside) {
    const auto& hud = demodata::hudLayoutDescriptions();
    const layoutfile::LayoutDescription& area = findDescription(hud, "00x_battle_2nd_menu_VL");
    const layoutfile::LayoutDescription& row = findDescription(hud, "00x_battle_2nd_menu_SL");
    const layoutfile::LayoutDescription& menu = findDescription(hud, "00x_battle_1st_menu");
    ASSERT_FALSE(area.panes.empty());
    ASSERT_FALSE(row.panes.empty());
    const layoutfile::LayoutPaneDescription& list = area.panes[0];
    ASSERT_EQ(list.origin, 0) << "the list shows its rows from its top-left corner";
    const ScreenRect listRect{list.name, list.x, list.x + list.width, list.y - list.height, list.y};
    EXPECT_TRUE(listRect.left >= -960.0f && listRect.right <= 960.0f && listRect.bottom >= -540.0f &&
                listRect.top <= 540.0f);
    for (const layoutfile::LayoutPaneDescription& pane : menu.panes)
        if (pane.name.rfind("btl_1st_box_", 0) == 0 && pane.name.find("_on") == std::string::npos) {
            EXPECT_FALSE(overlap(listRect, screenRect(menu, pane))) << pane.name;
        }
    const layoutfile::LayoutPaneDescription& root = row.panes[0];
    for (const char* name : {"Tex_btl_menu_icn", "Txt_skill_name", "Num_skill_usemp"}) {
        const auto pane = std::find_if(row.panes.begin(), row.panes.end(), [&](const auto& p) { return p.name == name; });
        ASSERT_NE(pane, row.panes.end()) << name;
        const ScreenRect r = screenRect(row, *pane);
        EXPECT_TRUE(r.left >= 0.0f && r.right <= float(root.width) && r.top <= 0.0f && r.bottom >= -float(root.height))
            << name << " " << r.left << ".." << r.right << ", " << r.bottom << ".." << r.top;
    }
    EXPECT_TRUE(root.hidden) << "the rows stay out of sight until the battle's list fills them";
}

// The field's item log copies the item row: the row holds the log's two looks with the item's
// panes under them and the log's animations, the log's own layout is only the list area the rows
// show through, and the gimmick prompts' texts are in the gimmick layout under their prompts.
TEST(LayoutToolTest, TheFieldsItemLogAndPromptsFindTheirPanesInTheLayoutsTheyLoad) {
    const layoutfile::LayoutDescription& row = findDescription(demodata::itemScreenLayoutDescriptions(), "03_itemmenu_SL");
    const auto hasPane = [](const layoutfile::LayoutDescription& d, const std::string& name) {
        return std::any_of(d.panes.begin(), d.panes.end(), [&](const auto& p) { return p.name == name; });
    };
    const auto parentOf = [](const layoutfile::LayoutDescription& d, const std::string& name) {
        const std::string* parent = d.findParent(name);
        return parent != nullptr ? *parent : std::string();
    };
    for (const char* look : {"itm_slot_off", "itm_slot_on"})
        EXPECT_TRUE(hasPane(row, look)) << look;
    for (const char* name : {"Txt_itemname0", "Num_itemstock0", "Tex_item_icon0"})
        EXPECT_EQ(parentOf(row, name), "itm_slot_off") << name;
    for (const char* name : {"Txt_itemname1", "Num_itemstock1", "Tex_item_icon1"})
        EXPECT_EQ(parentOf(row, name), "itm_slot_on") << name;
    for (const char* tag : {"Tag_itemget_slot_in", "Tag_itemget_slot_out"}) {
        const auto found = std::find_if(row.animationTags.begin(), row.animationTags.end(),
                                        [&](const auto& t) { return t.name == tag; });
        ASSERT_NE(found, row.animationTags.end()) << tag;
        EXPECT_EQ(found->panes, std::vector<std::string>{"itm_slot_off"});
    }
    const auto& hud = demodata::hudLayoutDescriptions();
    const layoutfile::LayoutDescription& area = findDescription(hud, "05_field_getitem_VL");
    ASSERT_EQ(area.panes.size(), 1u);
    EXPECT_EQ(area.panes[0].origin, 0);
    EXPECT_GE(area.panes[0].height, 5 * row.panes[0].height) << "five rows show through it";
    EXPECT_TRUE(area.panes[0].x >= -960.0f && area.panes[0].x + area.panes[0].width <= 960.0f &&
                area.panes[0].y <= 540.0f && area.panes[0].y - area.panes[0].height >= -540.0f);
    const layoutfile::LayoutDescription& gimmick = findDescription(hud, "05_field_gimmick");
    EXPECT_EQ(parentOf(gimmick, "Txt_field_name_00"), "Null_gim_10b");
    EXPECT_EQ(parentOf(gimmick, "Txt_field_name_01"), "Null_gim_11b");
    const layoutfile::LayoutDescription& field = findDescription(hud, "05_field");
    EXPECT_EQ(parentOf(field, "Txt_field_name"), "Null_field_name");
}

// A description's text alignment reaches the loaded text box (the font renderer sets its lines
// by it), and a text box left alone keeps the middle.
// A text box keeps the alignment, font, text scale and line spacing its description gives (by
// default the middle, font 0, scale 1 and no spacing).
TEST(LayoutToolTest, ATextBoxKeepsTheAlignmentItsDescriptionGives) {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root", 0, false},
               {"Num_right", 2, false, 128, 40, 0x11, 1, u"107"},
               {"Txt_left", 2, false, 128, 40, 0x11, 1, u"Lv"},
               {"Txt_middle", 2, false, 128, 40, 0x11, 1, u"HP"}};
    d.panes[1].textAlignment = 0x21;
    d.panes[2].textAlignment = 0x01;
    d.panes[2].fontIndex = 2;
    d.panes[2].textScale = 0.4f;
    d.panes[2].lineSpacing = 13;
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(d), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
    ASSERT_NE(layout, nullptr);
    const struct {
        const char* pane;
        uint8_t alignment;
    } cases[] = {{"Num_right", 0x21}, {"Txt_left", 0x01}, {"Txt_middle", 0x11}};
    for (const auto& c : cases) {
        const vxgl::scl::CPaneBase* pane = layout->findPane(c.pane);
        ASSERT_NE(pane, nullptr) << c.pane;
        vxgl::scl::S_TEXT_ATTRIBUTES attributes;
        pane->getTextAttributes(&attributes);
        EXPECT_EQ(attributes.alignment, c.alignment) << c.pane;
        const bool set = std::string(c.pane) == "Txt_left";
        EXPECT_EQ(attributes.fontIndex, set ? 2 : 0) << c.pane;
        EXPECT_FLOAT_EQ(attributes.scaleX, set ? 0.4f : 1.0f) << c.pane;
        EXPECT_FLOAT_EQ(attributes.scaleY, set ? 0.4f : 1.0f) << c.pane;
        EXPECT_EQ(attributes.lineSpacing, set ? 13 : 0) << c.pane;
    }
    layout->release();
    EXPECT_EQ(heap.blocks, 0);
}

// A picture whose later stages overlay its first loads with those stages drawing their colour over
// the first by their alpha (colour mode 5); its first stage, and every stage of a plain picture,
// keep the mode that leaves the colour as it is.
TEST(LayoutToolTest, APictureThatOverlaysItsStagesLoadsWithItsLaterStagesDrawnOverTheFirst) {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root", 0, false},
               {"Tex_overlaid", 1, false, 64, 64, 0x11, 2},
               {"Tex_plain", 1, false, 64, 64, 0x11, 2}};
    d.panes[1].overlaysStages = true;
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(d), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
    ASSERT_NE(layout, nullptr);
    const struct {
        const char* pane;
        uint32_t stage;
        uint8_t mode;
    } cases[] = {{"Tex_overlaid", 0, 4}, {"Tex_overlaid", 1, 5}, {"Tex_plain", 0, 4}, {"Tex_plain", 1, 4}};
    for (const auto& c : cases) {
        const vxgl::scl::CPaneBase* pane = layout->findPane(c.pane);
        ASSERT_NE(pane, nullptr) << c.pane;
        const vxgl::scl::CTextureStageMinConfigProperty* stage = pane->getTextureStageProperty(c.stage, 0);
        ASSERT_NE(stage, nullptr) << c.pane << " " << c.stage;
        EXPECT_EQ(stage->colourBlendMode, c.mode) << c.pane << " " << c.stage;
    }
    layout->release();
    EXPECT_EQ(heap.blocks, 0);
}

// A text box described as scrolling when long loads with a looping left-moving marquee and the
// overflow policy that starts it; a plain one carries neither.
TEST(LayoutToolTest, ATextBoxThatScrollsWhenLongLoadsWithItsMarqueeAndPolicy) {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root", 0, false},
               {"Txt_long", 2, false, 200, 40, 0x11, 1, u"An explanation"},
               {"Txt_plain", 2, false, 200, 40, 0x11, 1, u"Lv"}};
    d.panes[1].scrollsWhenLong = true;
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(d), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
    ASSERT_NE(layout, nullptr);
    auto* scrolling = vxgl::scl::CTextBoxPane::asTextBoxPane(layout->findPane("Txt_long"));
    auto* plain = vxgl::scl::CTextBoxPane::asTextBoxPane(layout->findPane("Txt_plain"));
    ASSERT_NE(scrolling, nullptr);
    ASSERT_NE(plain, nullptr);
    const vxgl::scl::S_TEXT_MARQUEE* marquee = scrolling->getMarquee();
    ASSERT_NE(marquee, nullptr);
    EXPECT_EQ(marquee->direction, 0);
    EXPECT_EQ(marquee->loopMode, 1);
    EXPECT_EQ(marquee->gap, 80);
    EXPECT_GT(marquee->speed, 0.0f);
    const auto* policy = static_cast<const vxgl::scl::S_TEXT_OVERFLOW_POLICY*>(
        scrolling->getTextAddon(vxgl::scl::CTextBoxPane::kAddonOverflowPolicy));
    ASSERT_NE(policy, nullptr);
    EXPECT_EQ(policy->tolerance, 10);
    EXPECT_TRUE(scrolling->testFlag(vxgl::scl::CTextBoxPane::kFlagOverflowPending))
        << "the policy decides at the next update";
    EXPECT_EQ(plain->getMarquee(), nullptr);
    EXPECT_FALSE(plain->hasTextAddon(vxgl::scl::CTextBoxPane::kAddonOverflowPolicy));
    layout->release();
    EXPECT_EQ(heap.blocks, 0);
}

// An outlined text box loads with its edge and drop shadow on, a shrinking one with fit mode 1; a
// plain one keeps both off and fit mode 0.
TEST(LayoutToolTest, OutlinedAndShrinkingTextBoxesLoadWithTheirTextSettings) {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root", 0, false},
               {"Txt_banner", 2, false, 200, 40, 0x11, 1, u"Harbour"},
               {"Txt_name", 2, false, 200, 40, 0x11, 1, u"Long name"},
               {"Txt_plain", 2, false, 200, 40, 0x11, 1, u"Lv"}};
    d.panes[1].outlined = true;
    d.panes[2].shrinksToFit = true;
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(d), &error);
    ASSERT_FALSE(bytes.empty()) << error;
    MallocAllocator heap;
    vxgl::scl::CLayout* layout = loadLayout(bytes, &heap);
    ASSERT_NE(layout, nullptr);
    const struct {
        const char* pane;
        uint8_t edge, shadow;
        int32_t fitMode;
    } cases[] = {{"Txt_banner", 1, 1, 0}, {"Txt_name", 0, 0, 1}, {"Txt_plain", 0, 0, 0}};
    for (const auto& c : cases) {
        const vxgl::scl::CPaneBase* pane = layout->findPane(c.pane);
        ASSERT_NE(pane, nullptr) << c.pane;
        vxgl::scl::S_TEXT_ATTRIBUTES attributes;
        pane->getTextAttributes(&attributes);
        EXPECT_EQ(attributes.edgeEnabled, c.edge) << c.pane;
        EXPECT_EQ(attributes.shadowEnabled, c.shadow) << c.pane;
        EXPECT_EQ(attributes.fitMode, c.fitMode) << c.pane;
    }
    vxgl::scl::S_TEXT_ATTRIBUTES banner;
    layout->findPane("Txt_banner")->getTextAttributes(&banner);
    EXPECT_EQ(banner.edgeWidth, 2.0f);
    EXPECT_EQ(banner.shadowOffsetX, 3.0f);
    EXPECT_EQ(banner.shadowOffsetY, 3.0f);
    EXPECT_EQ(banner.shadowColours[0], 0xA0000000u);
    layout->release();
    EXPECT_EQ(heap.blocks, 0);
}

} // namespace
