// The music selection screen's information panel over a fixture of the screen's main scene: the
// two views, the list lines with their icons, the line shown when nothing is assigned, and the
// window, frame and line column growing with the lines.
#include <gtest/gtest.h>

#include <string>

#include "../../ui/UiSceneFixtures.h"
#include "data/text/TextTable.h"
#include "menu/music/DLCBgmInfoPanel.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

namespace {

// The tests build a panel over m_scene, call its show methods or setView, and read the outcome
// back from the scene's nodes, since that is where the panel writes it. SetUp writes and loads a
// fresh copy of the scene before each test, so nothing carries over from one test to the next. The
// value helpers take paths below Info and give a fixed result for a missing node instead of
// dereferencing null.
constexpr const char* kScenePath = "Saves/ui/q26_system/uil_q26_system_bgmselect.xml";

// The panel part of the screen's main scene.
std::string infoScene() {
    // Ten lines, clone_name_0 to clone_name_9, each with its own text and icon pair. They are
    // separate from list/icon, which belongs to the default tune.
    std::string lines;
    for (int j = 0; j < 10; ++j)
        lines += "<node name='clone_name_" + std::to_string(j) +
                 "'><text name='text'/><node name='icon'><image name='playicon'/><image name='repeaticon'/></node></node>";
    // The win image starts 100 high, a height no test expects, so a match shows that showList has
    // set it.
    return "<root><node name='Info'>"
           "<node name='pack'><image name='package_image'/><node name='name'><text name='pack_text'/></node></node>"
           "<node name='list'><text name='default_text'/><node name='icon'><image name='playicon'/>"
           "<image name='repeaticon'/></node><image name='win' size='300,100'/></node>"
           "<node name='random'><image name='frame'/><image name='line_1'/><node name='music_name'>" +
           lines + "</node></node></node></root>";
}

class DlcBgmInfoPanelTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        writeText(kScenePath, infoScene());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on a
        // loaded scene.
        ASSERT_TRUE(m_scene.load(kScenePath));
    }
    UINode* node(const std::string& path) { return UINode::findNode(m_scene.getRoot(), ("Info/" + path).c_str()); }
    // A missing node counts as hidden, so a false result does not prove that the node exists.
    bool visible(const std::string& path) {
        UINode* n = node(path);
        return n != nullptr && n->isVisible();
    }
    float height(const std::string& path) {
        UIImage* image = node(path) != nullptr ? node(path)->asImage() : nullptr;
        return image != nullptr ? image->getHeight() : -1.0f;
    }
    // -2 keeps a missing text node apart from -1, which marks an empty slot in the titles.
    int32_t textIdOf(const std::string& path) {
        UIText* text = node(path) != nullptr ? node(path)->asText() : nullptr;
        return text != nullptr ? text->getTextId() : -2;
    }
    static std::string line(int j) { return "random/music_name/clone_name_" + std::to_string(j); }

    UIDataBase m_scene;
};

TEST_F(DlcBgmInfoPanelTest, WithoutAssignmentsOneLineSaysSoAndTheWindowIsOneLineHigh) {
    DLCBgmInfoPanel panel(&m_scene);
    ASSERT_NE(panel.getInfo(), nullptr);
    DLCBgmInfoPanel::Titles titles;
    DLCBgmInfoPanel::Titles loops;
    titles.fill(-1);
    loops.fill(0);
    // The second argument is the default tune's loop flag: 1 shows the repeat icon, 0 the play
    // icon.
    panel.showList(700, 1, titles, loops);
    EXPECT_EQ(textIdOf("list/default_text"), 700);
    EXPECT_TRUE(visible("list/icon/repeaticon"));
    EXPECT_FALSE(visible("list/icon/playicon"));
    EXPECT_TRUE(visible(line(0)));
    EXPECT_EQ(textIdOf(line(0) + "/text"), TextTable::nameToId("STR_EXTRA_DEFINE_028"));
    for (int j = 1; j < 10; ++j)
        EXPECT_FALSE(visible(line(j))) << j;
    // The message counts as one line. With n lines the heights fit 158 + 42n, 31 + 42n and 42n, so
    // n = 1 gives 200, 73 and 42.
    EXPECT_FLOAT_EQ(height("list/win"), 200.0f);
    EXPECT_FLOAT_EQ(height("random/frame"), 73.0f);
    EXPECT_FLOAT_EQ(height("random/line_1"), 42.0f);
}

TEST_F(DlcBgmInfoPanelTest, AssignedTracksShowTheirLinesAndIconsAndGrowTheWindow) {
    DLCBgmInfoPanel panel(&m_scene);
    DLCBgmInfoPanel::Titles titles;
    DLCBgmInfoPanel::Titles loops;
    titles.fill(-1);
    loops.fill(0);
    titles[0] = 801;
    titles[1] = 802;
    titles[2] = 803;
    loops[1] = 1;
    panel.showList(700, 0, titles, loops);
    EXPECT_TRUE(visible("list/icon/playicon"));
    EXPECT_FALSE(visible("list/icon/repeaticon"));
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(visible(line(j))) << j;
        EXPECT_EQ(textIdOf(line(j) + "/text"), 801 + j);
        EXPECT_TRUE(visible(line(j) + "/icon"));
        EXPECT_EQ(visible(line(j) + "/icon/repeaticon"), j == 1) << j;
        EXPECT_EQ(visible(line(j) + "/icon/playicon"), j != 1) << j;
    }
    EXPECT_FALSE(visible(line(3)));
    EXPECT_FALSE(visible(line(3) + "/icon"));
    // Three lines add 2 * 42 = 84 to each of the one-line heights: 200 to 284, 73 to 157 and 42 to
    // 126.
    EXPECT_FLOAT_EQ(height("list/win"), 284.0f);
    EXPECT_FLOAT_EQ(height("random/frame"), 157.0f);
    EXPECT_FLOAT_EQ(height("random/line_1"), 126.0f);
    EXPECT_FLOAT_EQ(node("list/win")->asImage()->getWidth(), 300.0f) << "only the height changes";

    // Back to none: the old lines are hidden and their texts cleared.
    titles.fill(-1);
    panel.showList(700, 0, titles, loops);
    EXPECT_FALSE(visible(line(1)));
    EXPECT_FLOAT_EQ(height("list/win"), 200.0f);
}

TEST_F(DlcBgmInfoPanelTest, TheViewsShowOneOfListAndPack) {
    DLCBgmInfoPanel panel(&m_scene);
    panel.setView(DLCBgmInfoPanel::kViewPack);
    EXPECT_TRUE(visible("pack"));
    EXPECT_FALSE(visible("list"));
    panel.showPack(2, 900);
    EXPECT_EQ(textIdOf("pack/name/pack_text"), 900);
    EXPECT_EQ(node("pack/package_image")->asImage()->getImageIndex(), 2);
    // The value 2 is handled like kViewList. Going to the pack view first makes sure that each
    // kind has to switch the nodes back itself.
    for (int32_t kind : {DLCBgmInfoPanel::kViewList, 2}) {
        panel.setView(DLCBgmInfoPanel::kViewPack);
        panel.setView(kind);
        EXPECT_FALSE(visible("pack")) << kind;
        EXPECT_TRUE(visible("list")) << kind;
    }
    // A scene without the panel leaves every call harmless.
    UIDataBase empty;
    DLCBgmInfoPanel none(&empty);
    EXPECT_EQ(none.getInfo(), nullptr);
    none.setView(1);
    none.showPack(0, 1);
}

} // namespace
