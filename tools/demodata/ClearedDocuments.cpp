// A documents folder of a player who has finished the game once: its system data file has the
// clear flag set, so the title offers the extras. Written by the game's own save code (the
// system sections, serialised and scrambled as the game writes SYSTEM.DAT), loose under
// "scenario/cleared-docs/"; a run copies it and points NERITH_DOCUMENTS_DIR at the copy.
#include <vector>

#include "DemoTables.h"
#include "data/codec/CodecRandom.h"
#include "data/codec/SystemDataScrambler.h"
#include "save/saveload/GameSaveSections.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveDataManager.h"
#include "save/archive/SaveSections.h"
#include "save/systemdata/SystemData.h"

namespace demodata {

void writeClearedDocuments(DemoDataSet& set) {
    // A program that has its save sections registered already keeps them as they were.
    const bool registered = getSaveSectionCreator(kSaveListSystem, "system_data") != nullptr;
    if (!registered)
        registerGameSaveSections();
    std::vector<uint8_t> bytes;
    {
        // The sections first: the first system section made starts the system data afresh.
        SaveDataManager manager;
        SystemData::clearAll();
        SystemData::setFlagRecord0(true);
        if (manager.serializeSystem() == kArchiveDone && manager.systemBuffer().resize(kSystemArchiveBytes, 0)) {
            ByteBuffer& buffer = manager.systemBuffer();
            DataCodecContext context;
            initDataCodec(context);
            if (scrambleSystemData(context, buffer.data(), kSystemArchiveBytes, nullptr, kScrambleDirectionScramble))
                bytes.assign(buffer.data(), buffer.data() + kSystemArchiveBytes);
        }
    }
    SystemData::clearAll();
    if (!registered)
        unregisterGameSaveSections();
    if (bytes.empty()) {
        set.fail("the cleared player's system data could not be built");
        return;
    }
    set.addLooseFile("scenario/cleared-docs/MarlQuint/NERITH/SAVEDATA/SYSTEM.DAT", bytes);
}

} // namespace demodata
