// The message-log viewer: the caller keeps updating and drawing under it but is not animated by
// it; how it removes itself depends on the caller; the opening press is swallowed.
#include <algorithm>

#include "../SmallModeTestSupport.h"
#include "core/smallmode/GameModeEventMessageLogViewer.h"
#include "event/EventMessageLogManager.h"

using namespace modetest;

namespace {

constexpr float kLogViewerDt = 1.0f / 60.0f;

class MessageLogViewerTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        EventMessageLogManager::create();
        EventMessageLogManager::getInstance()->addMessage(-1, 3, "hello", -1);
    }
    void TearDown() override {
        EventMessageLogManager::destroy();
        SmallModeTest::TearDown();
    }
    // A caller of a type on layer 0, and the viewer over it on layer 2 (viewer's own layer).
    // The world map has no mode class of its own here: a fake reports its type.
    RecordingMode* openOver(int32_t callerType) {
        FakeSpec& caller = spec("caller");
        caller.ownType = callerType;
        manager->requestPush(0, data(GAME_MODE_TYPE_FIELDMAP, caller));
        manager->processRequests();
        RecordingMode* made = mode(0, manager->getGroupCount(0) - 1, 0);
        GAMEMODE_CREATE_DATA viewer(GAME_MODE_TYPE_MESSAGE_LOG, int64_t(reinterpret_cast<intptr_t>(made)));
        manager->requestPush(2, viewer);
        manager->processRequests();
        return made;
    }
    void closeWithStart() {
        holdKeys({"F1"});
        frame(kLogViewerDt);
        holdKeys({});
        frame(kLogViewerDt);
    }
};

} // namespace

TEST_F(MessageLogViewerTest, OpensOverTheCallerWhichKeepsUpdatingAndDrawing) {
    RecordingMode* caller = openOver(GAME_MODE_TYPE_FIELDMAP);
    auto* viewer = top<GameModeEventMessageLogViewer>(2);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->getView().isOpen());
    EXPECT_EQ(sound.effects(), (std::vector<int32_t>{260}));
    take();
    viewer->update(kLogViewerDt);
    viewer->render();
    viewer->animate(kLogViewerDt);
    EXPECT_EQ(take(), (std::vector<std::string>{"caller update", "caller render"}));
    EXPECT_EQ(caller->updates, 1);
}

TEST_F(MessageLogViewerTest, TheOpeningPressIsSwallowedUntilReleasedAndTheUpdateReadsTheInput) {
    openOver(GAME_MODE_TYPE_FIELDMAP);
    auto* viewer = top<GameModeEventMessageLogViewer>(2);
    holdKeys({"F1"});
    viewer->update(kLogViewerDt);
    EXPECT_TRUE(viewer->getView().isOpen());
    holdKeys({});
    viewer->update(kLogViewerDt);
    holdKeys({"F1"});
    viewer->animate(kLogViewerDt);
    EXPECT_TRUE(viewer->getView().isOpen()) << "the animate pass reads no input";
    viewer->update(kLogViewerDt);
    EXPECT_FALSE(viewer->getView().isOpen());
}

TEST_F(MessageLogViewerTest, OverAnyOtherModeOnlyTheViewerIsRemoved) {
    openOver(GAME_MODE_TYPE_FIELDMAP);
    frame(kLogViewerDt);
    holdKeys({});
    frame(kLogViewerDt);
    closeWithStart();
    frame(kLogViewerDt);
    EXPECT_EQ(manager->findModeAnyLayer(GAME_MODE_TYPE_MESSAGE_LOG, kGameModeAllLayers), nullptr);
    EXPECT_NE(manager->getTopMode(0), nullptr);
    ASSERT_FALSE(sound.effects().empty());
    EXPECT_EQ(sound.effects().back(), 257);
}

TEST_F(MessageLogViewerTest, OverTheWorldMapTheViewerPopsItsLayer) {
    openOver(GAME_MODE_TYPE_WORLDMAP);
    const int32_t groups = manager->getGroupCount(2);
    frame(kLogViewerDt);
    holdKeys({});
    frame(kLogViewerDt);
    closeWithStart();
    frame(kLogViewerDt);
    EXPECT_EQ(manager->getGroupCount(2), groups - 1);
}

// Added beside its caller (the field's way), the viewer shares the caller's group: the manager
// runs the caller once a frame and the viewer adds no second update or draw. Pushed over its
// caller on the same layer, the caller is hidden from the manager and the viewer runs it.
TEST_F(MessageLogViewerTest, TheCallerIsRunOnceAFrameWhetherBesideOrUnderTheViewer) {
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "added beside" : "pushed over");
        manager->requestClear(0);
        manager->processRequests();
        manager->requestPush(0, data(GAME_MODE_TYPE_FIELDMAP, spec("caller")));
        manager->processRequests();
        RecordingMode* caller = mode(0, manager->getGroupCount(0) - 1, 0);
        GAMEMODE_CREATE_DATA viewer(GAME_MODE_TYPE_MESSAGE_LOG, int64_t(reinterpret_cast<intptr_t>(caller)));
        if (beside)
            manager->requestAdd(0, viewer);
        else
            manager->requestPush(0, viewer);
        manager->processRequests();
        auto* made = dynamic_cast<GameModeEventMessageLogViewer*>(manager->getTopMode(0));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getCaller(), caller);
        take();
        frame(kLogViewerDt);
        const std::vector<std::string> log = take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "caller update"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "caller render"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "caller animate"), beside ? 1 : 0);
    }
}
