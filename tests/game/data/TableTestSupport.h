// The data tables' fixture: the framework's file system over a fresh ROOT: folder, the encoded
// data readers installed for English, table files written there by the table writers, and every
// table singleton released after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DemoTableNames.h"
#include "PackArchiveTestSupport.h"
#include "TableFiles.h"
#include "TableXml.h"
#include "data/battle/BattleVoiceTable.h"
#include "data/files/DataFileSystem.h"
#include "data/story/DungeonData.h"
#include "data/battle/EnemyXml.h"
#include "data/items/FragmentData.h"
#include "data/screens/LayoutList.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/battle/PartyData.h"
#include "data/character/ResidentEffectData.h"
#include "data/story/SchoolMapData.h"
#include "data/battle/SkillData.h"
#include "data/character/WrenActionList.h"

namespace tabletest {

// The tag of a value, as the writers put it in files.
inline std::string tag(TagGroup group, int32_t value) { return demoTagName(group, value); }

class TableFileTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
    }
    void TearDown() override {
        EnemyXml::releaseInstance();
        SkillData::releaseInstance();
        PartyData::releaseInstance();
        FragmentData::releaseInstance();
        LayoutList::releaseInstance();
        BattleVoiceTable::releaseInstance();
        ResidentEffectData::releaseInstance();
        WrenActionList::releaseInstance();
        DungeonData::releaseInstance();
        SchoolMapData::releaseInstance();
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }

    // Writes the English copies into the ROOT: folder.
    TableSink& demoSink() {
        m_sink = std::make_unique<FolderTableSink>(m_folder, std::vector<std::string>{"Saves_EN"});
        return *m_sink;
    }
    // The English copy of an encoded table, path as the game names it ("Saves/...").
    void writeTable(const std::string& path, const TableXml& xml) { writeTableText(path, xml.text()); }
    void writeTableText(const std::string& path, const std::string& text) {
        ASSERT_TRUE(writeTableFor(m_folder, "Saves_EN", path, text, true)) << path;
    }
    void writePlain(const std::string& path, const std::string& text) {
        ASSERT_TRUE(writeTableFor(m_folder, "Saves_EN", path, text, false)) << path;
    }

    std::unique_ptr<FolderTableSink> m_sink;
};

} // namespace tabletest
