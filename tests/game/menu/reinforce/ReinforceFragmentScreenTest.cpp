// The fragment reinforcement screen as the making station opens it: the mode built by the game's
// factory with the installed states and windows over the demo layouts and the demo fragment
// tables, driven by key presses through list -> confirmation -> reinforcement -> list, with the
// fragment section, the item counts, the library bits and the chain-end achievement checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../core/SmallModeTestSupport.h"
#include "../../ui/UiLayoutFixtures.h"
#include "../MenuLayoutDrawing.h"
#include "DemoDataTables.h"
#include "DemoTables.h"
#include "MenuDataTables.h"
#include "PackArchiveTestSupport.h"
#include "TableFiles.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/smallmode/GameModeReinforceFragment.h"
#include "data/files/DataFileSystem.h"
#include "data/items/FragmentData.h"
#include "data/items/ItemStatusData.h"
#include "data/items/ItemTagTable.h"
#include "data/screens/LayoutList.h"
#include "data/battle/PartyData.h"
#include "data/tags/TagForwarders.h"
#include "menu/FragmentUtil.h"
#include "menu/MakingBackground.h"
#include "menu/reinforce/state/ReinforceFragmentStateConfirm.h"
#include "menu/reinforce/state/ReinforceFragmentStateList.h"
#include "menu/reinforce/state/ReinforceFragmentStates.h"
#include "menu/reinforce/window/ReinforceFragmentWinInfo.h"
#include "menu/reinforce/window/ReinforceFragmentWinList.h"
#include "menu/reinforce/window/ReinforceFragmentWinSet.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataLibrary.h"
#include "ui/widgets/CommonDialogWindow.h"

using namespace modetest;

namespace {

constexpr float kRfScreenDt = 1.0f / 60.0f;
constexpr int32_t kRfScreenItemRows = 120;

// The library entry of a fragment effect in this test: the effect itself.
int32_t rfScreenEffectEntry(int32_t base) { return base; }

class ReinforceFragmentScreenTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        m_folder = packtest::makeTempFolder();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        ambrix::registerPathAlias(packtest::drivePath(m_folder).c_str(), ambrix::kAliasRoot);
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ASSERT_TRUE(m_drawing.open());
        uitest::addDialogLayout();
        for (const auto* set : {&demodata::reinforceLayoutDescriptions(), &demodata::craftLayoutDescriptions()})
            for (const auto& [name, description] : *set)
                ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        for (const auto& [name, description] : demodata::supportEquipLayoutDescriptions())
            if (name == "99_cmn_listchange") {
                ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description));
            }
        ItemTagTable::install();
        UserDataFragment::reset();
        UserDataItem::reset();
        UserDataLibrary::reset();
        PlatformAchievement::reset();
        FragmentUtil::setLibraryLookups({nullptr, &rfScreenEffectEntry});
        writeTables();
        startInput();
        installReinforceFragmentScreens(true);
        m_background->load();
    }
    void TearDown() override {
        if (manager->getTopMode(0) != nullptr) {
            manager->requestPop(0);
            manager->processRequests();
        }
        installReinforceFragmentScreens(false);
        m_background.reset();
        FragmentUtil::setLibraryLookups({});
        PlatformAchievement::reset();
        ItemStatusData::releaseInstance();
        FragmentData::releaseInstance();
        LayoutList::releaseInstance();
        PartyData::releaseInstance();
        UserDataFragment::reset();
        UserDataItem::reset();
        UserDataLibrary::reset();
        setItemTagLookups({});
        uninstallDataFileSystemAccess();
        ambrix::destroyPathAliasTable();
        SmallModeTest::TearDown();
        m_drawing.close();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void writeTables() {
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(writeDemoFragmentTables(sink));
        ASSERT_TRUE(FragmentData::getInstance()->loadAll());
        const std::string text = itemTableXml(std::vector<ItemTableRow>(kRfScreenItemRows)).text();
        ASSERT_TRUE(ItemStatusData::getInstance()->parseItems(text.data(), text.size()));
        m_grass = ItemTagTable::findItem("ITEM_MAT_COBALT_GRASS");
        m_common = ItemTagTable::findItem("ITEM_MAT_CMN_00");
        m_magic = ItemTagTable::findItem("ITEM_MAT_MAGIC_GRASS");
        ASSERT_TRUE(m_grass >= 0 && m_grass < kRfScreenItemRows && m_common >= 0 && m_common < kRfScreenItemRows && m_magic >= 0 &&
                    m_magic < kRfScreenItemRows);
    }
    // Owns the fragments, each on the demo base of its own number (base b has type b % 3; b + 1
    // follows it, and bases 3, 7, ... end their chains).
    static void own(const std::vector<int32_t>& fragments) {
        for (int32_t f : fragments) {
            UserDataFragment::owned().set(size_t(f));
            UserDataFragment::setEffect(f, f);
        }
    }

    GameModeReinforceFragment* open() {
        GAMEMODE_CREATE_DATA data;
        data.setReinforceFragment(0, int64_t(reinterpret_cast<intptr_t>(m_background.get())));
        manager->requestPush(0, data);
        manager->processRequests();
        m_mode = top<GameModeReinforceFragment>(0);
        EXPECT_NE(m_mode, nullptr);
        if (m_mode == nullptr)
            return nullptr;
        m_states = dynamic_cast<ReinforceFragmentStateManager*>(m_mode->getStates());
        m_windows = ReinforceFragmentWinSet::of(*m_mode);
        EXPECT_NE(m_states, nullptr);
        EXPECT_NE(m_windows, nullptr);
        settle();
        return m_mode;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame(kRfScreenDt);
    }
    // Frames until the background is idle again (it plays its transitions in a few frames).
    void settle() {
        for (int i = 0; i < 120 && m_background->isBusy(); ++i)
            frame(kRfScreenDt);
        frames(20);
    }
    // One frame with the key held, then released.
    void tap(const char* key) {
        holdKeys({key});
        frame(kRfScreenDt);
        holdKeys({});
    }
    void press(const char* key) {
        tap(key);
        settle();
    }
    ReinforceFragmentStateConfirm* confirm() const {
        return m_states != nullptr ? dynamic_cast<ReinforceFragmentStateConfirm*>(m_states->getTop()) : nullptr;
    }
    bool listOnTop() const {
        return m_states != nullptr && dynamic_cast<ReinforceFragmentStateList*>(m_states->getTop()) != nullptr;
    }
    std::vector<int32_t> held() const {
        return {UserDataItem::getCount(m_grass), UserDataItem::getCount(m_common), UserDataItem::getCount(m_magic)};
    }
    bool soundPlayed(int32_t id) const {
        const std::vector<int32_t> ids = sound.effects();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    menutest::LayoutDrawing m_drawing;
    std::filesystem::path m_folder;
    std::unique_ptr<MakingBackground> m_background = std::make_unique<MakingBackground>();
    GameModeReinforceFragment* m_mode = nullptr;
    ReinforceFragmentStateManager* m_states = nullptr;
    ReinforceFragmentWinSet* m_windows = nullptr;
    int32_t m_grass = -1, m_common = -1, m_magic = -1;
};

using RfHeld = std::vector<int32_t>;

TEST_F(ReinforceFragmentScreenTest, ListConfirmReinforceAndBackToTheList) {
    own({0, 1, 2, 6});
    UserDataItem::setCount(m_grass, 3);
    UserDataItem::setCount(m_common, 1);
    UserDataItem::setCount(m_magic, 1);
    ASSERT_NE(open(), nullptr);
    ReinforceFragmentWinList* list = m_windows->getList();
    ASSERT_TRUE(listOnTop());
    EXPECT_EQ(list->getFragments(), (std::vector<int32_t>{0, 1, 2, 6}));
    EXPECT_EQ(m_windows->getSelectedFragment(), 0);

    // Fragment 2 ends its chain at effect 3 and takes one of each material.
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    ASSERT_EQ(m_windows->getSelectedFragment(), 2);
    ASSERT_TRUE(list->isDecidable());
    tap("ENTER");
    ASSERT_NE(confirm(), nullptr) << "the confirmation follows in the frame of the decision";
    EXPECT_EQ(m_states->getDepth(), 2u);
    EXPECT_FALSE(list->isOpen()) << "the rows went at once";
    EXPECT_TRUE(soundPlayed(ReinforceFragmentStateList::kSeDecide));
    settle();

    // CROSS goes back to the list with nothing changed.
    press("ESC");
    ASSERT_TRUE(listOnTop());
    EXPECT_TRUE(list->isOpen());
    EXPECT_EQ(held(), (RfHeld{3, 1, 1}));

    // The question opens on "no"; deciding there waits again.
    press("ENTER");
    ASSERT_NE(confirm(), nullptr);
    press("ENTER");
    ASSERT_EQ(confirm()->getStep(), ReinforceFragmentStateConfirm::kStepQuestion);
    EXPECT_EQ(confirm()->getQuestion()->getCursor(), 1);
    press("ENTER");
    EXPECT_EQ(confirm()->getStep(), ReinforceFragmentStateConfirm::kStepWait);
    EXPECT_EQ(FragmentUtil::getBase(2), 2);
    EXPECT_EQ(held(), (RfHeld{3, 1, 1}));

    // "yes": the fragment takes effect 3 and pays one of each material.
    press("ENTER");
    press("UP_ARROW");
    ASSERT_EQ(confirm()->getQuestion()->getCursor(), 0);
    tap("ENTER");
    EXPECT_TRUE(soundPlayed(ReinforceFragmentStateConfirm::kSeItemMade));
    settle();
    EXPECT_EQ(FragmentUtil::getBase(2), 3);
    EXPECT_EQ(held(), (RfHeld{2, 0, 0}));
    EXPECT_TRUE(UserDataLibrary::fragmentEffNotice().test(3));
    EXPECT_TRUE(UserDataLibrary::fragmentEffNew().test(3));
    EXPECT_TRUE(PlatformAchievement::isMarked(39));
    ASSERT_EQ(confirm()->getStep(), ReinforceFragmentStateConfirm::kStepResult)
        << "no effect could be made: the result shows at once";

    // The result closes back to the list on the same fragment, now at the end of its chain.
    press("ENTER");
    ASSERT_TRUE(listOnTop());
    EXPECT_TRUE(list->isOpen());
    EXPECT_EQ(m_windows->getSelectedFragment(), 2);
    EXPECT_FALSE(list->isDecidable());
    tap("ENTER");
    EXPECT_EQ(confirm(), nullptr) << "refused";
    EXPECT_TRUE(soundPlayed(ReinforceFragmentStateList::kSeRefused));
    settle();

    // Fragment 0 still can: one grass of the two left.
    press("UP_ARROW");
    press("UP_ARROW");
    ASSERT_EQ(m_windows->getSelectedFragment(), 0);
    EXPECT_TRUE(list->isDecidable());

    // Cancel leaves: the stack empties and the mode goes at its next update.
    tap("ESC");
    EXPECT_EQ(m_states->getDepth(), 0u);
    EXPECT_TRUE(m_mode->isDone());
    EXPECT_EQ(m_background->getPending(), MakingBackground::kStepMemoryLeft) << "the top menu comes back";
    frame(kRfScreenDt);
    manager->processRequests();
    EXPECT_EQ(manager->getTopMode(0), nullptr);
    m_mode = nullptr;
}

// The list reads nothing while the background plays a transition; with no fragment held the
// pad has no rows to decide on and cancel still leaves.
TEST_F(ReinforceFragmentScreenTest, InputWaitsForTheBackgroundAndAnEmptyListOnlyLeaves) {
    own({0, 1});
    ASSERT_NE(open(), nullptr);
    m_background->enterMmr();
    ASSERT_TRUE(m_background->isBusy());
    tap("DOWN_ARROW");
    EXPECT_EQ(m_windows->getSelectedFragment(), 0) << "ignored while busy";
    settle();
    press("DOWN_ARROW");
    EXPECT_EQ(m_windows->getSelectedFragment(), 1);
    manager->requestPop(0);
    manager->processRequests();

    UserDataFragment::reset();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(m_windows->getSelectedFragment(), -1);
    tap("ENTER");
    EXPECT_TRUE(listOnTop());
    EXPECT_EQ(m_states->getDepth(), 1u);
    tap("ESC");
    EXPECT_TRUE(m_mode->isDone());
}

} // namespace
