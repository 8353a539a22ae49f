// The extras mode under a test-owned game-mode manager, with fixture scenes and test states in
// place of the galleries: the start and its fade-in, leaving through the top menu's exit
// animation and the fade-out, what the mode switches off while it lives, the music at its end,
// the state stack, and the top menu and gallery hub driven by scripted keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../core/GameModeTestSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "ExtrasSceneFixtures.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "event/Contrast.h"
#include "menu/costume/tables/CostumeData.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/core/ExtraStateCreators.h"
#include "menu/extra/menu/ExtraMenuPages.h"
#include "menu/extra/menu/ExtraStateMenu.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/systemdata/SystemData.h"
#include "ui/overlays/CaptionGp.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"
#include "sound/SoundCallRecorder.h"

namespace {

// Stands in for a gallery: records what happens to it, leaves when told to and, as the galleries
// do, hides the list page through the state below it from its destructor.
class ExtrasTestGallery final : public ExtraStateBase {
public:
    static inline std::vector<std::string>* s_log = nullptr;
    static inline ExtrasTestGallery* s_last = nullptr;

    ExtrasTestGallery(ExtraCore* core, int32_t kind, int32_t argument)
        : ExtraStateBase(core), m_name((kind == EXTRA_STATE_WALL ? "wall " : "movie ") + std::to_string(argument)) {
        s_last = this;
        write("made");
    }
    ~ExtrasTestGallery() override {
        ExtraStateBase* below = m_core->getStateStack().previous();
        write(std::string("closed above ") + (below != nullptr ? "a state" : "nothing"));
        if (below != nullptr)
            below->hideListPage();
        if (s_last == this)
            s_last = nullptr;
    }
    void onPushed() override { write("pushed"); }
    bool update(float) override {
        if (leave)
            m_core->getStateStack().pop();
        return true;
    }

    static ExtraStateBase* createWall(ExtraCore& core, int32_t argument) {
        return createGameObject<ExtrasTestGallery>(&core, int32_t(EXTRA_STATE_WALL), argument);
    }
    static ExtraStateBase* createMovie(ExtraCore& core, int32_t argument) {
        return createGameObject<ExtrasTestGallery>(&core, int32_t(EXTRA_STATE_MOVIE), argument);
    }

    bool leave = false;

private:
    void write(const std::string& what) {
        if (s_log != nullptr)
            s_log->push_back(m_name + " " + what);
    }
    std::string m_name;
};

class ExtrasCoreTest : public extrastest::ExtrasSceneTest {
protected:
    void SetUp() override {
        ExtrasSceneTest::SetUp();
        writeExtrasScenes();
        // A caption scene whose fade can be told playing forwards from backwards.
        writeText(CaptionGp::kScenePath, "<root><node name='top'><image name='caption1'/></node>"
                                         "<anim_ctrl name='fade_in'><bind_node node='top' anim='fade'/></anim_ctrl></root>");
        setGameHost(&host);
        sound.start();
        SystemData::clearAll();
        manager = createGameObject<GameModeManager>();
        ASSERT_NE(manager, nullptr);
        ExtrasTestGallery::s_log = &log;
        setExtraStateCreator(EXTRA_STATE_WALL, &ExtrasTestGallery::createWall);
        setExtraStateCreator(EXTRA_STATE_MOVIE, &ExtrasTestGallery::createMovie);
    }
    void TearDown() override {
        destroyGameObject(manager);
        setExtraStateCreator(EXTRA_STATE_WALL, nullptr);
        setExtraStateCreator(EXTRA_STATE_MOVIE, nullptr);
        ExtrasTestGallery::s_log = nullptr;
        setExtrasRunning(false);
        SystemData::clearAll();
        sound.stop();
        setGameHost(nullptr);
        ExtrasSceneTest::TearDown();
    }
    // Pushes the extras on layer 0 through a creator installed for this push only (the game's
    // factory builds no extras core).
    ExtraCore* open() {
        const GameModeCreator saved = getGameModeCreator(GAME_MODE_TYPE_EXTRA);
        registerGameModeCreator(GAME_MODE_TYPE_EXTRA, [](GameModeManager& owner, const GAMEMODE_CREATE_DATA&) {
            return static_cast<IGameMode*>(createGameObject<ExtraCore>(&owner));
        });
        manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_EXTRA));
        manager->processRequests();
        registerGameModeCreator(GAME_MODE_TYPE_EXTRA, saved);
        return ExtraCore::getInstance();
    }
    void frame() {
        manager->animate(extrastest::kFrame);
        manager->update(extrastest::kFrame);
        manager->render();
    }
    void frames(int n) {
        while (n-- > 0)
            frame();
    }
    void press(const char* key) {
        holdKeys({key});
        frame();
        holdKeys({});
        frame();
    }
    static ExtraCore* core() { return ExtraCore::getInstance(); }
    static std::string title(ExtraMenuCommon* page) {
        UIText* text = page->getScene().getRoot()->findText("MenuTitleText");
        return text != nullptr ? text->getString() : "(none)";
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    modetest::RecordingHost host;
    modetest::SoundPlayers sound;
    GameModeManager* manager = nullptr;
    std::vector<std::string> log;
};

TEST_F(ExtrasCoreTest, StartsFadingInAndRunsFromItsFirstUpdate) {
    ExtraCore* extras = open();
    ASSERT_EQ(core(), extras);
    EXPECT_EQ(extras->getType(), GAME_MODE_TYPE_EXTRA);
    EXPECT_TRUE(isExtrasRunning());
    EXPECT_TRUE(PlatformAchievement::isSuppressed());
    EXPECT_TRUE(costume::isCostumeSuppressed());
    ASSERT_EQ(extras->getStateStack().size(), 1u);
    EXPECT_NE(dynamic_cast<ExtraStateMenu*>(extras->getStateStack().top()), nullptr);
    EXPECT_EQ(extras->getCatalog().getCategorySize(3), 26) << "the categories are counted at the start";

    // The top page is filled, entered and shows no title image; the other pages stay closed.
    ExtraMenuTop* top = extras->getTopPage();
    ASSERT_NE(top->getMenu(), nullptr);
    EXPECT_EQ(top->getMenu()->getItemCount(), 2);
    EXPECT_EQ(top->getEntryText(0)->getString(), "Galleries");
    EXPECT_TRUE(top->findController("menu_enter")->isPlaying());
    EXPECT_FALSE(UINode::findNode(top->getScene().getRoot(), "MenuTitleImage")->isVisible());
    EXPECT_NE(extras->getArtPage()->getMenu(), nullptr);
    EXPECT_FALSE(extras->getArtPage()->findController("menu_enter")->isPlaying());
    EXPECT_NE(extras->getMusicPage()->getInfo(), nullptr);

    // The fade-in mode hands over to the running mode in the same update: no frame is drawn
    // between them.
    manager->animate(extrastest::kFrame);
    manager->update(extrastest::kFrame);
    EXPECT_EQ(extras->getLastUpdatedMode(), ExtraCore::kModeRun) << "the running mode was updated already";
    EXPECT_EQ(extras->getContrast()->getMode(), CONTRAST_MODE_BLACK_IN);
    EXPECT_TRUE(extras->getContrast()->isActive());
    manager->render();
    frames(30);
    EXPECT_EQ(extras->getMode(), ExtraCore::kModeRun);
    EXPECT_EQ(core(), extras);
}

TEST_F(ExtrasCoreTest, LeavingWaitsForTheExitAnimationAndTheFadeAndTheCoreGoesOnTheNextFrame) {
    ExtraCore* extras = open();
    frames(40);
    ASSERT_NE(extras->getCaption()->getFadeIn(), nullptr);
    EXPECT_FALSE(extras->getCaption()->getFadeIn()->isReverse()) << "shown while the menu runs";
    press("ESC");
    // The top page plays its exit (half a second); the extras run on meanwhile.
    int exitFrames = 2;
    while (isExtrasRunning() && exitFrames < 200) {
        EXPECT_EQ(extras->getMode(), ExtraCore::kModeRun);
        frame();
        ++exitFrames;
    }
    EXPECT_GE(exitFrames, 29);
    EXPECT_LE(exitFrames, 33);
    // Then 0.3 s of fade to black (at a sixtieth of a second per drawn frame) before the menu
    // goes, and with it the core.
    frame();
    ASSERT_EQ(extras->getMode(), ExtraCore::kModeFadeOut);
    EXPECT_TRUE(extras->getCaption()->getFadeIn()->isReverse()) << "the caption fades out with the screen";
    EXPECT_TRUE(extras->getCaption()->isFading());
    EXPECT_EQ(extras->getContrast()->getMode(), CONTRAST_MODE_BLACK_OUT);
    EXPECT_EQ(extras->getStateStack().size(), 1u);
    EXPECT_TRUE(PlatformAchievement::isSuppressed());
    int fadeFrames = 1;
    while (core() != nullptr && fadeFrames < 200) {
        frame();
        ++fadeFrames;
    }
    EXPECT_GE(fadeFrames, 17);
    EXPECT_LE(fadeFrames, 22);
    EXPECT_EQ(core(), nullptr);
    EXPECT_TRUE(manager->isLayerEmpty(0));
    EXPECT_FALSE(PlatformAchievement::isSuppressed());
    EXPECT_FALSE(costume::isCostumeSuppressed());
}

TEST_F(ExtrasCoreTest, ThePagesAndTheCaptionAreDrawnOnlyWhileTheirFlagsAreSet) {
    ExtraCore* extras = open();
    frame();
    struct Case {
        bool pages;
        bool caption;
    };
    for (const Case& c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        extras->setPagesVisible(c.pages);
        extras->setCaptionVisible(c.caption);
        const uint32_t page = extras->getVoicePage()->getScene().getRenderCount();
        const uint32_t caption = extras->getCaption()->getScene().getRenderCount();
        const uint32_t background = extras->getBackground()->getScene()->getRenderCount();
        manager->render();
        EXPECT_EQ(extras->getVoicePage()->getScene().getRenderCount(), page + (c.pages ? 1u : 0u)) << c.pages;
        EXPECT_EQ(extras->getCaption()->getScene().getRenderCount(), caption + (c.caption ? 1u : 0u)) << c.caption;
        EXPECT_EQ(extras->getBackground()->getScene()->getRenderCount(), background + 1u);
    }
}

TEST_F(ExtrasCoreTest, APlayingBgmFadesOutWhenTheCoreGoes) {
    for (bool playing : {true, false}) {
        SoundUtil::resetBgmState();
        if (playing)
            sound.startMusic(0);
        vxsl::clearSoundCalls();
        open();
        frames(2);
        manager->requestPop(0);
        manager->processRequests();
        ASSERT_EQ(core(), nullptr);
        EXPECT_EQ(sound.stopFades(0), playing ? std::vector<int32_t>{500} : std::vector<int32_t>{}) << playing;
    }
}

TEST_F(ExtrasCoreTest, TheStackDestroysTheTopWhileItIsStillOnTop) {
    ExtraCore* extras = open();
    ExtraStateStack& stack = extras->getStateStack();
    ExtraStateBase* menu = stack.top();
    EXPECT_EQ(stack.previous(), nullptr) << "fewer than two states";
    stack.push(ExtrasTestGallery::createWall(*extras, 2));
    EXPECT_EQ(stack.previous(), menu);
    stack.push(nullptr);
    EXPECT_EQ(stack.size(), 2u) << "null is not pushed";
    stack.pop();
    EXPECT_EQ(take(), (std::vector<std::string>{"wall 2 made", "wall 2 closed above a state"}));
    stack.popAll();
    stack.pop();
    EXPECT_TRUE(stack.isEmpty());
}

TEST_F(ExtrasCoreTest, TheTopMenuOpensTheHubAndTheHubOpensTheChosenCategory) {
    ExtraCore* extras = open();
    frames(2);
    ExtraMenuTop* top = extras->getTopPage();
    ExtraMenuArt* categories = extras->getArtPage();
    ExtraMenuArtSelect* list = extras->getListPage();

    press("ENTER");
    ASSERT_EQ(extras->getStateStack().size(), 2u);
    auto* hub = dynamic_cast<ExtraStateCorvane*>(extras->getStateStack().top());
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(categories->getMenu()->getItemCount(), 5);
    EXPECT_EQ(categories->getEntryText(0)->getTextId(), 0x200007);
    EXPECT_EQ(categories->getEntryText(4)->getTextId(), 0x20000B);
    EXPECT_EQ(title(categories), "Galleries") << "the chosen entry names the next page";
    EXPECT_TRUE(categories->findController("menu_enter")->isPlaying());
    EXPECT_FALSE(top->getMenu()->isDecideEnabled()) << "the top menu stays frozen behind the hub";

    // Category 2: the gallery is made, pushed and told so; the list page takes the category's name.
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    press("ENTER");
    EXPECT_EQ(take(), (std::vector<std::string>{"wall 2 made", "wall 2 pushed"}));
    EXPECT_EQ(title(list), "Common");
    ASSERT_NE(ExtrasTestGallery::s_last, nullptr);
    // The gallery leaves and hides the list through the hub, which arms the category menu again.
    ExtrasTestGallery::s_last->leave = true;
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"wall 2 closed above a state"}));
    EXPECT_TRUE(categories->getMenu()->isDecideEnabled());
    EXPECT_FALSE(list->getMenu()->isDecideEnabled());
    EXPECT_TRUE(list->findController("menu_exit")->isPlaying());

    // Cancelling the hub takes the newest picture away, fades the one in front out and closes
    // the page; the hub is gone one frame later and the top menu is armed again.
    IpuManager* pictures = extras->getIpuManager();
    pictures->show(IPU_CAPTURE, false);
    pictures->crossFade(IPU_CAPTURE, 0.4f);
    ASSERT_EQ(pictures->getPictureCount(), 2u);
    holdKeys({"ESC"});
    frame();
    holdKeys({});
    EXPECT_EQ(pictures->getPictureCount(), 1u);
    ASSERT_NE(pictures->getFront(), nullptr);
    EXPECT_TRUE(pictures->getFront()->isFading());
    EXPECT_EQ(extras->getStateStack().size(), 2u);
    EXPECT_TRUE(categories->findController("menu_exit")->isPlaying());
    frame();
    EXPECT_EQ(extras->getStateStack().size(), 1u);
    frame();
    EXPECT_TRUE(top->getMenu()->isDecideEnabled());

    // The same entry again opens a fresh hub.
    press("ENTER");
    hub = dynamic_cast<ExtraStateCorvane*>(extras->getStateStack().top());
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->isActive());
    EXPECT_EQ(extras->getStateStack().size(), 2u);
}

TEST_F(ExtrasCoreTest, TheMovieEntryOpensTheMovieGalleryWhenOneIsInstalled) {
    ExtraCore* extras = open();
    frames(2);
    press("DOWN_ARROW");
    press("ENTER");
    EXPECT_EQ(take(), (std::vector<std::string>{"movie 0 made"})) << "the movie gallery is not told it was pushed";
    EXPECT_EQ(title(extras->getListPage()), "Movies");
    ASSERT_EQ(extras->getStateStack().size(), 2u);
    ExtrasTestGallery::s_last->leave = true;
    frames(2);
    EXPECT_EQ(extras->getStateStack().size(), 1u);
    EXPECT_TRUE(extras->getTopPage()->getMenu()->isDecideEnabled());

    // Without a movie gallery the entry opens nothing and the menu stays usable.
    setExtraStateCreator(EXTRA_STATE_MOVIE, nullptr);
    press("ENTER");
    EXPECT_EQ(extras->getStateStack().size(), 1u);
    frame();
    EXPECT_TRUE(extras->getTopPage()->getMenu()->isDecideEnabled());
    press("UP_ARROW");
    press("ENTER");
    EXPECT_NE(dynamic_cast<ExtraStateCorvane*>(extras->getStateStack().top()), nullptr);
}

} // namespace
