// The data-load tests' fixture: the framework's file system over a fresh ROOT: folder with the
// English data access and XML path rewrite installed, a recording game host and, in place of the
// resource loader, a texture queue whose files settle without a texture (the paths it was asked
// for are kept); the tables are released and every data-load entry, the shader parameters and the
// shader table are taken back after each test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "GameModeTestSupport.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/file/PackArchive.h"
#include "core/dataload/DataLoadQueue.h"
#include "core/dataload/DataLoadTable.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "vxgl/shader/ShaderManager.h"

namespace dataloadtest {

struct QueuedTextures {
    std::deque<ambrix::AXResourceHandle> handles;
    std::vector<std::string> paths;
};
inline QueuedTextures& queuedTextures() {
    static QueuedTextures queued;
    return queued;
}
inline ambrix::AXResourceHandle* queueTextureWithoutFile(const char* path) {
    QueuedTextures& queued = queuedTextures();
    queued.paths.emplace_back(path);
    ambrix::AXResourceHandle& handle = queued.handles.emplace_back(1, uint32_t(queued.handles.size() + 1));
    handle.setState(ambrix::AXResourceHandle::kStateDone);
    return &handle;
}

class DataLoadFileTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        ambrix::setXmlPathLocalizer(&ambrix::localizePath);
        setGameHost(&host);
        DataLoadTable::setTextureQueue(&queueTextureWithoutFile);
    }
    void TearDown() override {
        DataLoadQueue::finish();
        DataLoadTable::releaseAll();
        for (int32_t entry = 1; entry < DataLoadTable::kEntryCount; ++entry) {
            DataLoadTable::setEntry(entry, nullptr);
            DataLoadTable::setRelease(entry, nullptr);
        }
        DataLoadTable::resetShaderParams();
        DataLoadTable::setTextureQueue(nullptr);
        queuedTextures() = {};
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
