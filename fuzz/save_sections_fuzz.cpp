// libFuzzer target for the game's own save sections. An input whose first byte is odd patches a
// whole, valid game archive (written by the sections themselves) at the offset its next three
// bytes give, so the fuzzer reaches every section's fields at once; any other input becomes a game
// archive and a system archive (split at the first byte's position, after valid headers). Every
// registered section reads it. No read may leave the buffer, and what the sections hold afterwards must be a valid
// game state: counts, zones, wallets, squads and list sizes inside their ranges, texts terminated.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/codec/ByteOrder.h"
#include "save/saveload/GameSaveSections.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveDataManager.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataInfo.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataMoney.h"
#include "save/party/UserDataParty.h"

namespace {

void fill(ByteBuffer& buffer, const uint8_t* data, size_t size) {
    if (!buffer.reserve(uint32_t(size) + kSaveArchiveHeaderBytes) ||
        !buffer.resize(uint32_t(size) + kSaveArchiveHeaderBytes, 0))
        return;
    writeBigEndian32(buffer.data(), kSaveArchiveVersion);
    if (size != 0)
        std::memcpy(buffer.data() + kSaveArchiveHeaderBytes, data, size);
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (registerGameSaveSections(), setGameDataLoaded(true), resetGameSections(true), true);
    (void)registered;
    if (size < 1 || size > kGameArchiveBytes)
        return 0;
    SaveDataManager manager;
    if ((data[0] & 1) != 0 && size >= 4) {
        static const std::vector<uint8_t> archive = [] {
            SaveDataManager writer;
            writer.serializeGame();
            return std::vector<uint8_t>(writer.gameBuffer().data(), writer.gameBuffer().data() + writer.gameBuffer().size());
        }();
        const size_t offset = (size_t(data[1]) << 16 | size_t(data[2]) << 8 | data[3]) % archive.size();
        std::vector<uint8_t> patched = archive;
        const size_t length = std::min(size - 4, patched.size() - offset);
        std::memcpy(patched.data() + offset, data + 4, length);
        ByteBuffer& buffer = manager.gameBuffer();
        if (!buffer.reserve(uint32_t(patched.size())) || !buffer.resize(uint32_t(patched.size()), 0))
            return 0;
        std::memcpy(buffer.data(), patched.data(), patched.size());
        manager.deserializeGame();
    } else {
        const size_t split = std::min<size_t>(size - 1, size_t(data[0]) * 64);
        ++data;
        --size;
        fill(manager.gameBuffer(), data, split);
        fill(manager.systemBuffer(), data + split, size - split);
        manager.deserializeGame();
        manager.deserializeSystem();
    }

    for (int32_t item = 0; item < UserDataItem::kItemCount; ++item)
        check(UserDataItem::getCount(item) <= UserDataItem::kMaxCount);
    check(UserDataDate::getTimeZone() >= 0 && UserDataDate::getTimeZone() < UserDataDate::kTimeZoneCount);
    check(UserDataMoney::getMoney() >= 0 && UserDataMoney::getMoney() <= UserDataMoney::kMaxMoney);
    for (int32_t place = 0; place < UserDataParty::kSlotCount; ++place)
        check(UserDataParty::squad()[place] >= -1 && UserDataParty::squad()[place] < UserDataParty::kSlotCount);
    for (int32_t map = 0; map < UserDataFMap::kFieldMapCount; ++map) {
        check(UserDataFMap::gimmickList(map)->size() <= UserDataFMap::kMaxListEntries);
        check(UserDataFMap::npcList(map)->size() <= UserDataFMap::kMaxListEntries);
    }
    check(std::strlen(UserDataInfo::getTitle()) < UserDataInfo::kTextBytes);
    return 0;
}
