// The marquee table read from an encoded fixture, the news queue's rules and its round trip
// through the field map's save section.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MountedRootSupport.h"
#include "TableFiles.h"
#include "data/files/ByteBuffer.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/tags/TagTables.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/data/FMDataMarqueeXml.h"
#include "field/notices/FMMarquee.h"
#include "field/notices/FMMarqueeManager.h"
#include "save/archive/SaveArchive.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"

namespace {

std::string marqueeEventName(int32_t event) {
    return std::string(getTagName(TagGroup::Event, event, "")).substr(6);  // without "EVENT_"
}

class FMMarqueeTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        UserDataEvent::reset();
        UserDataFMap::reset();
    }
    void TearDown() override {
        installMarqueeSaveService(false);
        uninstallDataFileSystemAccess();
        FMDataMarqueeXml::destroyInstance();
        UserDataEvent::reset();
        UserDataFMap::reset();
        MountedRootTest::TearDown();
    }
    void writeMarquee(const std::string& rows) {
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable(FMDataMarqueeXml::kFile, "<?xml version=\"1.0\"?>\n<root>\n" + rows + "</root>\n", true));
    }
    // Every kind open from event 10 until event 11 runs, with the given priorities.
    void writeOpenKinds(const std::vector<int32_t>& priorities) {
        const char* names[] = {"CHAT_UPDATE",       "JUKEBOX_UPDATE",         "TALVO_NEWS_UPDATE",
                               "TRAIN_GAME_UPDATE", "TODAYS_PREMBO_UPDATE", "TALK_MATTER_GET"};
        std::string rows;
        for (size_t k = 0; k < priorities.size(); ++k)
            rows += std::string("<m FM_MARQUEE_TAG=\"") + names[k] + "\" sEventTag=\"" + marqueeEventName(10) +
                    "\" fEventTag=\"" + marqueeEventName(11) + "\" STRING_ID=\"" + std::to_string(500 + k) +
                    "\" Num=\"" + std::to_string(priorities[k]) + "\"/>\n";
        writeMarquee(rows);
        ASSERT_TRUE(FMDataMarqueeXml::getInstance()->reloadAllXml());
        UserDataEvent::setExecuted(10, true, 0);
    }
    static std::vector<std::pair<int32_t, int32_t>> queueOf(const FMMarqueeManager& m) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const FMMarqueeEntry& e : m.entries())
            out.emplace_back(e.kind, e.value);
        return out;
    }
};

TEST_F(FMMarqueeTest, TableReadsKindsWindowsAndTexts) {
    writeMarquee("<m FM_MARQUEE_TAG=\"JUKEBOX_UPDATE\" sEventTag=\"" + marqueeEventName(36) + "\" fEventTag=\"" +
                 marqueeEventName(1097) + "\" STRING_ID=\"812\" Num=\"4\"/>\n"
                 "<m FM_MARQUEE_TAG=\"TALK_MATTER_GET\" sEventTag=\"\" fEventTag=\"NO_SUCH_EVENT\" STRING_ID=\"0\"/>\n"
                 "<m FM_MARQUEE_TAG=\"NOT_A_KIND\" STRING_ID=\"9\"/>\n");
    FMDataMarqueeXml* table = FMDataMarqueeXml::getInstance();
    ASSERT_TRUE(table->reloadAllXml());
    const FMMarqueeRecord jukebox = table->getRecord(1);
    EXPECT_EQ(jukebox.startEvent, 36);
    EXPECT_EQ(jukebox.endEvent, 1097);
    EXPECT_EQ(jukebox.textId, 812);
    EXPECT_EQ(jukebox.priority, 4);
    const FMMarqueeRecord talk = table->getRecord(5);
    EXPECT_EQ(talk.startEvent, -1);
    EXPECT_EQ(talk.endEvent, -1);
    EXPECT_EQ(talk.textId, -1);  // 0 means no text
    EXPECT_EQ(talk.priority, 0);
    EXPECT_EQ(table->getRecord(-1).textId, 9);  // an unknown tag is kept under -1
    // A kind without a record answers a zero record.
    EXPECT_EQ(table->getRecord(2).startEvent, 0);
    EXPECT_EQ(table->getRecord(2).endEvent, 0);

    FMDataMarqueeXml::destroyInstance();
    std::filesystem::remove_all(m_folder / "Saves_EN");
    EXPECT_FALSE(FMDataMarqueeXml::getInstance()->reloadAllXml());
}

TEST_F(FMMarqueeTest, QueueRefusesDuplicatesBadKindsAndClosedWindows) {
    writeOpenKinds({1, 1, 1, 1, 1, 1});
    FMMarqueeManager manager;
    EXPECT_TRUE(manager.addEntry(1, -1));
    EXPECT_FALSE(manager.addEntry(1, -1));
    EXPECT_FALSE(manager.addEntry(6, -1));
    EXPECT_FALSE(manager.addEntry(-1, -1));
    EXPECT_EQ(manager.entries().size(), 1u);

    UserDataEvent::setExecuted(11, true, 0);  // the window closes
    EXPECT_FALSE(manager.addEntry(2, -1));
    UserDataEvent::setExecuted(10, false, 0);
    UserDataEvent::setExecuted(11, false, 0);
    EXPECT_FALSE(manager.addEntry(2, -1));  // not yet open

    EXPECT_TRUE(manager.remove(1, -1));
    EXPECT_FALSE(manager.remove(1, -1));
    EXPECT_EQ(manager.front(), nullptr);
}

TEST_F(FMMarqueeTest, HigherPriorityFirstAndNewestFirstAmongEquals) {
    writeOpenKinds({5, 3, 3, 1});
    FMMarqueeManager manager;
    ASSERT_TRUE(manager.addEntry(0, -1));  // A, priority 5
    ASSERT_TRUE(manager.addEntry(1, -1));  // B, priority 3
    ASSERT_TRUE(manager.addEntry(3, -1));  // priority 1, last
    ASSERT_TRUE(manager.addEntry(2, -1));  // new, priority 3: before B
    using Q = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(queueOf(manager), (Q{{0, -1}, {2, -1}, {1, -1}, {3, -1}}));
    manager.popFront();
    ASSERT_NE(manager.front(), nullptr);
    EXPECT_EQ(manager.front()->kind, 2);
}

TEST_F(FMMarqueeTest, SaveKeepsTheFirstTenInOrder) {
    writeOpenKinds({0, 0, 0, 0, 0, 0});
    installMarqueeSaveService(true);
    std::vector<std::pair<int32_t, int32_t>> expected;
    {
        FMMarqueeManager manager;
        for (int32_t i = 0; i < 12; ++i)
            ASSERT_TRUE(manager.addEntry(i % 6, i));
        expected = queueOf(manager);
        expected.resize(10);

        ByteBuffer buffer;
        buffer.reserve(kGameArchiveBytes);
        UserDataFMap section;
        section.attachAppend(&buffer);
        section.beginRecord(section.getRecordName());
        section.write();
        section.endRecord();

        UserDataFMap::reset();
        UserDataFMap reader;
        reader.resetCursor();
        reader.attach(&buffer, 0);
        ASSERT_TRUE(reader.findRecord(reader.getRecordName()));
        ASSERT_TRUE(reader.read());
    }
    EXPECT_EQ(FMMarqueeManager::getInstance(), nullptr);
    FMMarqueeManager restored;
    EXPECT_EQ(queueOf(restored), expected);
}

class MarqueeField : public FMMarqueeHost {
public:
    bool normal = true;
    int32_t areaKind = 0;
    bool unlocked[5] = {true, false, true, true, true};
    bool news[5] = {false, false, true, false, false};
    std::vector<int32_t> sounds;
    bool isNormalFieldState() const override { return normal; }
    int32_t getCurrentAreaKind() const override { return areaKind; }
    bool isAppUnlocked(int32_t app) const override { return unlocked[app]; }
    bool appHasNews(int32_t app) const override { return news[app]; }
    bool hasNewMission() const override { return true; }
    void playSe(int32_t id) override { sounds.push_back(id); }
};

TEST_F(FMMarqueeTest, HeaderShowsEachLineForTwoSecondsInTheNormalState) {
    writeOpenKinds({1, 1, 1, 1, 1, 1});
    MarqueeField field;
    FMMarqueeManager manager;
    FMMarquee header(&field, &manager);
    ASSERT_TRUE(manager.addEntry(0, -1));

    // Kind 0 waits for its story stretch (events 36 and 1098 run, 1097 not yet).
    header.update(0.5f);
    EXPECT_FALSE(header.isShown());
    UserDataEvent::setExecuted(36, true, 0);
    UserDataEvent::setExecuted(1098, true, 0);

    field.areaKind = 2;
    header.update(0.5f);
    EXPECT_FALSE(header.isShown());
    field.areaKind = 0;
    header.update(0.5f);
    ASSERT_TRUE(header.isShown());
    // The icons leave no gap for the locked app 1.
    EXPECT_TRUE(header.getMissionIcon().badge);
    const auto& apps = header.getAppIcons();
    EXPECT_EQ(apps[0].icon, 0);
    EXPECT_EQ(apps[1].icon, 2);
    EXPECT_TRUE(apps[1].badge);
    EXPECT_EQ(apps[2].icon, 3);
    EXPECT_EQ(apps[3].icon, 4);
    EXPECT_FALSE(apps[4].visible);

    header.update(0.5f);  // the header is in: the line starts
    EXPECT_TRUE(header.getLog().isShown());
    EXPECT_EQ(field.sounds, std::vector<int32_t>{266});
    EXPECT_EQ(manager.front(), nullptr);
    header.update(0.5f);  // the line's in animation ends: its two seconds start
    for (int i = 0; i < 3; ++i) {
        header.update(0.5f);
        EXPECT_TRUE(header.getLog().isShown()) << i;
    }
    header.update(0.5f);
    EXPECT_TRUE(header.getLog().isOutPlaying());
    header.update(0.5f);
    header.update(0.5f);
    EXPECT_FALSE(header.isShown());  // nothing more queued

    // A talk topic shows in any stretch, but only in the normal state.
    UserDataEvent::setExecuted(1097, true, 0);
    ASSERT_TRUE(manager.addEntry(5, -1));
    field.normal = false;
    header.update(0.5f);
    EXPECT_FALSE(header.isShown());
    field.normal = true;
    header.update(0.5f);
    EXPECT_TRUE(header.isShown());
}

// A field where nothing else is on screen: only the event flag matters.
class QuietNoticeField : public FMAdvertiseHost {
public:
    bool eventRunning = false;
    bool isNumberedEventRunning() const override { return eventRunning; }
    int32_t getFrontStateId() const override { return 0; }
    int32_t getCurrentAreaKind() const override { return 0; }
    bool hasPlayer() const override { return true; }
    int32_t getPlayerBrainState() const override { return 0; }
    const char* getAreaNameText(int32_t) const override { return nullptr; }
    bool projectCharacterByKey(int32_t, Vector3&) const override { return false; }
    bool projectCharacterByCharaId(int32_t, Vector3&) const override { return false; }
    bool projectLeadCharacter(Vector3&) const override { return false; }
    bool projectGimmick(int32_t, Vector3&, bool&) const override { return false; }
    float getScreenWidth() const override { return 1280.0f; }
    float getScreenHeight() const override { return 720.0f; }
};

TEST_F(FMMarqueeTest, TheNoticesStepTheHeaderUnlessSuppressedOrBusy) {
    writeOpenKinds({1, 1, 1, 1, 1, 1});
    MarqueeField news;
    QuietNoticeField field;
    FMMarqueeManager manager;
    ASSERT_TRUE(manager.addEntry(5, -1));
    FMAdvertiseCore notices(&field, &news);
    notices.load();
    ASSERT_NE(notices.getMarquee(), nullptr);

    notices.setSuppressed(true);
    notices.update(0.1f);
    EXPECT_FALSE(notices.getMarquee()->isShown());
    notices.setSuppressed(false);
    field.eventRunning = true;
    notices.update(0.1f);
    EXPECT_FALSE(notices.getMarquee()->isShown());
    field.eventRunning = false;
    notices.update(0.1f);
    EXPECT_TRUE(notices.getMarquee()->isShown());
}

} // namespace
