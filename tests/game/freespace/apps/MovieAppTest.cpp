// The extras phone's movie channel: deciding pushes the movie mode with the cursor's movie, the
// list neither draws nor takes input until the movie mode has gone, and the music list pauses for
// the movie and resumes after it, unless the player had paused it before (or there is none).
#include "../phone/PhoneTestSupport.h"

#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/GameModeFactory.h"
#include "data/sound/BgmRequest.h"
#include "data/sound/JukeboxDataTable.h"
#include "freespace/apps/FreeSpaceMovie.h"
#include "freespace/music/BgmListMgr.h"
#include "menu/MovieChannelList.h"

namespace {

using namespace phonetest;
using freespace::FreeSpaceMovie;

std::vector<int32_t> g_movies;
bool g_endMovie = false;

// A movie mode that records its movie and ends when told.
class FakeMovie final : public GameModeBase {
public:
    FakeMovie(GameModeManager* manager, int32_t movie) : GameModeBase(manager, GAME_MODE_TYPE_MOVIE) {
        g_movies.push_back(movie);
    }
    bool update(float) override {
        if (g_endMovie && !m_popped) {
            m_popped = true;
            popMode(0);
        }
        return true;
    }

private:
    bool m_popped = false;
};

IGameMode* createFakeMovie(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<FakeMovie>(&manager, data.m_movieId);
}

class MovieAppTest : public PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        freespace::registerMovieApp();
        registerGameModeCreator(GAME_MODE_TYPE_MOVIE, &createFakeMovie);
        g_movies.clear();
        g_endMovie = false;
        SoundUtil::resetBgmState();
    }
    void TearDown() override {
        registerGameModeCreator(GAME_MODE_TYPE_MOVIE, nullptr);
        freespace::registerMovieApp(false);
        SoundUtil::resetBgmState();
        PhoneTest::TearDown();
    }
    // The extras phone's movie channel is its second icon.
    FreeSpaceMovie* openApp() {
        loadChannels({});
        if (!open(GAME_MODE_TYPE_EXTRA))
            return nullptr;
        press({kRight});
        press({kDecide});
        return dynamic_cast<FreeSpaceMovie*>(phone()->getTop());
    }
    static void makeMusicList() {
        JukeboxRecord row;
        row.refBgmTag = getTagName(TagGroup::Bgm, 10, "");
        row.sec = 100;
        row.useTag = 1;
        JukeboxDataTable::getInstance()->setRecords({row});
        BgmListMgr::get();
    }
    // Plays the movie of the cursor and ends it; answers the pause state seen while it played.
    bool playMovie(FreeSpaceMovie* app) {
        press({kDecide});
        EXPECT_TRUE(app->isMovieRequested());
        frame();
        EXPECT_NE(manager->findMode(GAME_MODE_TYPE_MOVIE, 0), nullptr);
        const bool pausedDuring = BgmListMgr::exists() && BgmListMgr::get()->isPaused();
        press({"DOWN_ARROW"}); // ignored while the movie runs
        g_endMovie = true;
        EXPECT_TRUE(runUntil([&] { return manager->findMode(GAME_MODE_TYPE_MOVIE, 0) == nullptr; }));
        frame();
        EXPECT_FALSE(app->isMovieRequested());
        return pausedDuring;
    }
};

TEST_F(MovieAppTest, TheMusicPausesForTheMovieAndResumesAfterIt) {
    makeMusicList();
    if (BgmListMgr::get()->isPaused()) // a channel state an earlier test left
        BgmListMgr::get()->togglePause();
    ASSERT_FALSE(BgmListMgr::get()->isPaused());
    FreeSpaceMovie* app = openApp();
    ASSERT_NE(app, nullptr);
    press({"DOWN_ARROW"});
    ASSERT_EQ(app->getWindow()->getCursor(), 1);
    EXPECT_TRUE(playMovie(app));
    ASSERT_EQ(g_movies.size(), 1u);
    EXPECT_EQ(g_movies[0], app->getWindow()->getEntries()[1].movie);
    EXPECT_EQ(app->getWindow()->getCursor(), 1) << "the press during the movie was dropped";
    EXPECT_FALSE(BgmListMgr::get()->isPaused());
    press({"DOWN_ARROW"});
    EXPECT_EQ(app->getWindow()->getCursor(), 2) << "the pad is on again";
}

TEST_F(MovieAppTest, MusicPausedBeforeStaysPausedAfterTheMovie) {
    makeMusicList();
    if (!BgmListMgr::get()->isPaused())
        BgmListMgr::get()->togglePause();
    ASSERT_TRUE(BgmListMgr::get()->isPaused());
    FreeSpaceMovie* app = openApp();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(playMovie(app));
    EXPECT_TRUE(app->wasMusicPaused());
    EXPECT_TRUE(BgmListMgr::get()->isPaused()) << "paused by the player: still paused";
}

// Outside a phone (which makes the music list when it opens) a run without a music list plays
// movies and pauses nothing.
TEST_F(MovieAppTest, WithoutAMusicListMoviesPlayAndNothingPauses) {
    ASSERT_FALSE(BgmListMgr::exists());
    auto* app = createGameObject<FreeSpaceMovie>(nullptr, manager);
    ASSERT_NE(app, nullptr);
    app->init();
    const auto step = [&](std::initializer_list<const char*> keys) {
        hold(keys);
        ambrix::updateInput();
        app->animate(kFrame);
        manager->animate(kFrame);
        manager->update(kFrame);
        app->update(kFrame);
    };
    step({kDecide});
    step({});
    EXPECT_TRUE(app->isMovieRequested());
    EXPECT_NE(manager->findMode(GAME_MODE_TYPE_MOVIE, 0), nullptr);
    g_endMovie = true;
    for (int i = 0; i < 4; ++i)
        step({});
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_MOVIE, 0), nullptr);
    EXPECT_FALSE(app->isMovieRequested());
    EXPECT_FALSE(app->wasMusicPaused());
    EXPECT_FALSE(BgmListMgr::exists()) << "the app never makes the music list";
    EXPECT_EQ(g_movies.size(), 1u);
    destroyGameObject(app);
}

} // namespace
