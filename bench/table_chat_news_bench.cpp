// The field HUD's question each frame, whether any table chat has news, over the 19 table chats
// with every chat list of the full-size tables completed and every chat read (the longest walk:
// no news anywhere), against the bare peer: a scan of the 1,614 read flags of the save section.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FreeTimeTables.h"
#include "TableFiles.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/tables/ChatIdTables.h"
#include "freespace/tables/FreeSpaceXml.h"
#include "save/sections/UserDataSNS.h"
#include "vxgl/system/System.h"

namespace {

constexpr uint64_t kEngineBlockBytes = 8 << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {4 << 20, 1 << 20, 32 << 20, 1 << 19, 1 << 19, 1 << 19};

struct ReadTables {
    std::filesystem::path folder;
    ReadTables() {
        const vxgl::S_FILE_DEVICE_CONFIG device(0x20002, 12, 7, 1, 0, 0);
        const vxgl::S_SYSTEM_DESC desc(device, nullptr);
        vxgl::createSystem(std::malloc(kEngineBlockBytes), kEngineBlockBytes, &desc);
        ambrix::createFrameworkHeaps();
        ambrix::allocateHeapMemory(kHeapSizes);
        setDefaultHeap(nullptr, nullptr, 0);
        ambrix::createPathAliasTable();
        folder = std::filesystem::temp_directory_path() / ("table_chat_bench_" + std::to_string(std::rand()));
        std::filesystem::create_directories(folder);
        std::string drive = "Z:" + folder.string();
        for (char& c : drive)
            c = c == '/' ? '\\' : c;
        ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRoot);
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        installChatIdTables(true);

        FreeSpaceTableSet set;
        fillChatIdTableSet(set);
        for (int32_t row = 0; row < TableChat::kCount; ++row) {
            TableChatGroupSpec group;
            group.tag = TableChat::getChatTagName(row);
            set.groups.push_back(group);
        }
        FolderTableSink sink(folder, {"Saves_EN"});
        sink.addTable("Saves/channel/channel.xml", "<root/>", true);
        writeFreeSpaceTables(sink, set);
        freespace::FreeSpaceXml::getInstance()->load();
        UserDataSNS::reset();
        for (int32_t list = 0; list < ChatList::kCount; ++list)
            TableChat::deliverChatList(list, true);
        for (int32_t row = 0; row < Chat::kCount; ++row)
            UserDataSNS::getChatAt(row)->read = true;
    }
    ~ReadTables() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const ReadTables& readTables() {
    static const ReadTables tables;
    return tables;
}

void BM_TableChatAnyHasNews(benchmark::State& state) {
    readTables();
    for (auto _ : state)
        benchmark::DoNotOptimize(TableChat::anyHasNews());
}
BENCHMARK(BM_TableChatAnyHasNews)->Unit(benchmark::kMicrosecond);

void BM_BareReadFlagScan(benchmark::State& state) {
    readTables();
    for (auto _ : state) {
        bool unread = false;
        for (int32_t row = 0; row < UserDataSNS::kChatLineCount; ++row)
            unread = unread || !UserDataSNS::getChatAt(row)->read;
        benchmark::DoNotOptimize(unread);
    }
}
BENCHMARK(BM_BareReadFlagScan)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
