// libFuzzer target for reading save archives: the input becomes a game archive (after a valid
// header when the first byte is odd, so the fuzzer reaches the records at once) and is restored
// through the save-data manager's deserialize and loadSection, into sections that read fields,
// blobs and nested records the way the game's sections do. Nothing may be read outside the
// buffer or the enclosing record, and no scan may loop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "data/codec/ByteOrder.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveDataManager.h"
#include "save/archive/SaveSections.h"
#include "save/archive/UserDataBase.h"

namespace {

class FuzzSection final : public UserDataBase {
public:
    explicit FuzzSection(const char* name) : m_name(name) {}
    const char* getRecordName() const override { return m_name; }
    bool read() override {
        int32_t value = 0;
        uint16_t half = 0;
        uint8_t blob[24];
        uint32_t count = 0;
        bool ok = readField("value", &value, sizeof value, 4);
        ok = readField("half", &half, sizeof half, 2) && ok;
        ok = readArray("blob", blob, sizeof blob, 1, &count) && ok;
        // Nested groups, each read as a blob and a field, up to three deep.
        int depth = 0;
        while (depth < 3 && findRecord("group")) {
            ++depth;
            readBlob(blob, sizeof blob, 4, &count);
            readField("inner", &value, sizeof value, 4);
        }
        for (; depth > 0; --depth)
            closeRecord();
        return ok;
    }

private:
    const char* m_name;
};

template <size_t Index>
std::unique_ptr<UserDataBase> createFuzzSection() {
    return std::make_unique<FuzzSection>(kGameSectionNames[Index]);
}

template <size_t... Index>
void registerFuzzSections(std::index_sequence<Index...>) {
    (registerSaveSection(kSaveListGame, kGameSectionNames[Index], &createFuzzSection<Index>), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (registerFuzzSections(std::make_index_sequence<kGameSectionCount>()), true);
    (void)registered;
    if (size < 1 || size > kGameArchiveBytes)
        return 0;
    const bool withHeader = (data[0] & 1) != 0;
    ++data;
    --size;
    const uint32_t header = withHeader ? kSaveArchiveHeaderBytes : 0;
    SaveDataManager manager;
    ByteBuffer& buffer = manager.gameBuffer();
    // Exactly the input's size, so any read past it is caught.
    if (!buffer.reserve(uint32_t(size) + header) || !buffer.resize(uint32_t(size) + header, 0))
        return 0;
    if (withHeader)
        writeBigEndian32(buffer.data(), kSaveArchiveVersion);
    if (size != 0)
        std::memcpy(buffer.data() + header, data, size);
    manager.deserializeGame();
    manager.loadSection(kSaveListGame, "Info");
    return 0;
}
