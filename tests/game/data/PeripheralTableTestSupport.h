// The peripheral tables' fixture: a ROOT: folder with the English data-file access installed, a
// sink that writes table files into its "Saves_EN" folder, and every peripheral table singleton
// released after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataFileTestSupport.h"
#include "PeripheralTables.h"
#include "TableXml.h"
#include "data/items/BonusData.h"
#include "data/story/DayEventData.h"
#include "data/character/EffectPackData.h"
#include "data/story/EventShadowParamTable.h"
#include "data/story/FriendData.h"
#include "data/character/SkinClothExtensionCore.h"
#include "data/character/SkinStringXml.h"
#include "data/tags/TagTables.h"

namespace peripheraltest {

class PeripheralTableTest : public datatest::DataFileTest {
protected:
    void TearDown() override {
        EventShadowParamTable::releaseInstance();
        DayEventData::releaseInstance();
        BonusData::releaseInstance();
        EffectPackData::releaseInstance();
        FriendData::releaseInstance();
        SkinStringXml::releaseInstance();
        SkinClothExtensionCore::releaseInstance();
        clearBonusValues();
        datatest::DataFileTest::TearDown();
    }

    FolderTableSink& sink() {
        if (m_sink == nullptr)
            m_sink = std::make_unique<FolderTableSink>(m_folder, std::vector<std::string>{"Saves_EN"});
        return *m_sink;
    }
    // One table file as the game names it ("Saves/..."), from raw rows.
    void writeTable(const std::string& path, const TableXml& xml, bool encoded) {
        ASSERT_TRUE(sink().addTable(path, xml.text(), encoded)) << path;
    }
    void writeText(const std::string& path, const std::string& text, bool encoded) {
        ASSERT_TRUE(sink().addTable(path, text, encoded)) << path;
    }

private:
    std::unique_ptr<FolderTableSink> m_sink;
};

inline std::string tagName(TagGroup group, int32_t value) { return getTagName(group, value, ""); }

} // namespace peripheraltest
