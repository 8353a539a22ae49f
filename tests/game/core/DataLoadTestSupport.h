// The data-load tests' fixture: the framework's file system over a fresh ROOT: folder with the
// English data access and XML path rewrite installed and a recording game host; the tables are
// released and every data-load entry, the shader parameters and the shader table are taken back
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "GameModeTestSupport.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/file/PackArchive.h"
#include "core/dataload/DataLoadQueue.h"
#include "core/dataload/DataLoadTable.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "vxgl/shader/ShaderManager.h"

namespace dataloadtest {

class DataLoadFileTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ambrix::setXmlPathLocalizer(&ambrix::localizePath);
        setGameHost(&host);
    }
    void TearDown() override {
        DataLoadQueue::finish();
        DataLoadTable::releaseAll();
        for (int32_t entry = 1; entry < DataLoadTable::kEntryCount; ++entry) {
            DataLoadTable::setEntry(entry, nullptr);
            DataLoadTable::setRelease(entry, nullptr);
        }
        DataLoadTable::resetShaderParams();
        ShaderManager::destroy();
        setGameHost(nullptr);
        ambrix::setXmlPathLocalizer(nullptr);
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }

    // Writes the demo set's shader tables, and with allTables every table of the table writers,
    // and mounts the English table archive.
    void mountDemoSet(bool allTables) {
        demodata::DemoDataSet set;
        demodata::writeShaderTables(set);
        if (allTables) {
            demodata::writeCoreTables(set);
            demodata::writeCharaTables(set);
        }
        std::string error;
        ASSERT_TRUE(set.write(m_folder.string(), &error)) << error;
        ASSERT_TRUE(ambrix::mountArchive(5, "ROOT:/Data/PACK02_1.PAK"));
    }

    modetest::RecordingHost host;
};

} // namespace dataloadtest
