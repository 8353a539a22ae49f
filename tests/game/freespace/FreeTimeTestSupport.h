// The free-time fixture: the framework's file system over a fresh ROOT: folder with the encoded
// data readers for English, the chat id tables installed (the save section laid out by them), the
// marquee messages the services queue recorded, and every free-time table and state released
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FreeTimeTables.h"
#include "PackArchiveTestSupport.h"
#include "TableFiles.h"
#include "data/files/DataFileSystem.h"
#include "data/sound/JukeboxDataTable.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/tags/TagTables.h"
#include "event/chara/CharaDataTable.h"
#include "freespace/FreeTimeServices.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/tables/ChatIdTables.h"
#include "freespace/tables/FreeSpaceXml.h"
#include "freespace/tables/StorySummary.h"
#include "freespace/talktopic/TalkMatterTable.h"
#include "save/achievement/PlatformAchievement.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataSNS.h"

namespace freetimetest {

inline std::vector<std::pair<int32_t, int32_t>>& marquee() {
    static std::vector<std::pair<int32_t, int32_t>> queued;
    return queued;
}

inline std::string event(int32_t id) { return getTagName(TagGroup::Event, id, ""); }

// A table chat record with its tag alone.
inline TableChatGroupSpec tableChatGroup(const std::string& tag) {
    TableChatGroupSpec spec;
    spec.tag = tag;
    return spec;
}

class FreeTimeTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        installChatIdTables(true);
        resetSaveState();
        marquee().clear();
        FreeTimeServices services;
        services.addMarqueeEntry = [](int32_t kind, int32_t value) {
            marquee().emplace_back(kind, value);
            return true;
        };
        setFreeTimeServices(services);
        PlatformAchievement::bindServiceForTest(nullptr);
    }
    void TearDown() override {
        setFreeTimeServices({});
        BgmListMgr::release();
        BgmListMgr::setStatusSource(nullptr);
        JukeboxDataTable::releaseInstance();
        freespace::FreeSpaceXml::release();
        TalkMatterTable::destroyInstance();
        StorySummary::release();
        // Made on this test's heaps when a screen first asks a character's name.
        CharaDataTable::destroy();
        resetSaveState();
        installChatIdTables(false);
        PlatformAchievement::reset();
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }
    static void resetSaveState() {
        UserDataEvent::reset();
        UserDataSNS::reset();
        UserDataSNS::setSkin(0);
        SystemData::clearAll();
        UserDataSNS::takeNewChatFlag();
        for (int32_t k = 0; k < UserDataSNS::kJukeBoxCount; ++k)
            UserDataSNS::setJukeBoxState(k, 0);
        for (int32_t t = 0; t < UserDataSNS::kTalkMatterCount; ++t)
            UserDataSNS::setTalkMatterStatus(t, 0);
        for (int32_t j = 0; j < UserDataSNS::kJournalBytes; ++j)
            UserDataSNS::journal()[j] = 0;
        for (int32_t s = 0; s < UserDataSNS::kStuffedBytes; ++s)
            UserDataSNS::stuffed()[s] = 0;
    }
    void write(const std::string& path, const std::string& text) {
        ASSERT_TRUE(writeTableFor(m_folder, "Saves_EN", path, text, true)) << path;
    }
    void writePlainText(const std::string& path, const std::string& text) {
        ASSERT_TRUE(writeTableFor(m_folder, "Saves_EN", path, text, false)) << path;
    }
    // Writes the set (and an empty channel list).
    void writeFreeSpace(const FreeSpaceTableSet& set) {
        FolderTableSink sink(m_folder, {"Saves_EN"});
        EXPECT_TRUE(sink.addTable("Saves/channel/channel.xml", "<root/>", true));
        EXPECT_TRUE(writeFreeSpaceTables(sink, set));
    }
    // Writes the set and loads it.
    bool loadFreeSpace(const FreeSpaceTableSet& set) {
        writeFreeSpace(set);
        return freespace::FreeSpaceXml::getInstance()->load();
    }
    static void run(int32_t eventId) { UserDataEvent::setExecuted(eventId, true, 0); }
};

} // namespace freetimetest
