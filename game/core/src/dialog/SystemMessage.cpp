// The system message table and its conversion into balloon messages.
#include "core/dialog/SystemMessage.h"

#include "core/dataload/DataLoadTable.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/SystemMessageXml.h"

namespace {

// Keeps the system messages in one table, created on first use, and turns its entries into balloon
// records. installDataLoadEntry hooks loading and release into the data load table; loadAll then
// reads the rows and passes them to setEntries. Both conversions by index go through getEntry,
// which gives null outside the table.
SystemMessage* g_instance = nullptr;

} // namespace

SystemMessage* SystemMessage::getInstance() {
    if (g_instance == nullptr)
        g_instance = createGameObject<SystemMessage>();
    return g_instance;
}

void SystemMessage::releaseInstance() {
    destroyGameObject(g_instance);
    // Without this the next getInstance would return the destroyed table instead of creating a new
    // one.
    g_instance = nullptr;
}

bool SystemMessage::loadAll() {
    std::vector<SystemMessageRow> rows;
    const bool read = SystemMessageXml::loadSystemMessage(rows);
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (const SystemMessageRow& row : rows)
        entries.push_back({row.character, row.speakerName, row.portraitTag, row.balloonMode, row.voiceNumber, row.textId});
    // A file that cannot be read leaves the table empty as well.
    setEntries(std::move(entries));
    return read;
}

void SystemMessage::installDataLoadEntry(bool install) {
    DataLoadTable::setEntry(kDataLoadEntry, install ? [] {
        SystemMessage* table = getInstance();
        return table != nullptr && table->loadAll();
    } : DataLoadTable::Entry(nullptr));
    // With install false both hooks become null, so this slot neither loads nor releases the
    // table.
    DataLoadTable::setRelease(kDataLoadEntry, install ? &SystemMessage::releaseInstance : nullptr);
}

void SystemMessage::setEntries(std::vector<Entry> entries) {
    m_entries = std::move(entries);
    // A text id of 0 becomes -1 here, so makeDialogMessage can copy ids unchanged.
    // toBalloonMessage repeats the step because its caller supplies the entry.
    for (Entry& entry : m_entries)
        if (entry.textId == 0)
            entry.textId = -1;
}

const SystemMessage::Entry* SystemMessage::getEntry(int32_t n) const {
    // The pointer leads into m_entries, so it must not be kept across setEntries or
    // releaseInstance.
    return n >= 0 && size_t(n) < m_entries.size() ? &m_entries[size_t(n)] : nullptr;
}

void SystemMessage::toBalloonMessage(BalloonMessageRecord* record, const Entry* entry) {
    if (record == nullptr || entry == nullptr)
        return;
    record->reset();
    // Balloon modes with a frame of their own; the others keep the reset values.
    struct ModeFrame {
        int32_t mode, frameKind;
    };
    // Modes 2, 6 and 8 share frame 2. Mode 4 matches no row, so its record keeps the mode and
    // frame that reset gave it.
    static constexpr ModeFrame kModes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {6, 2}, {8, 2}};
    for (const ModeFrame& known : kModes) {
        if (known.mode == entry->balloonMode) {
            record->mode = known.mode;
            record->frameKind = known.frameKind;
        }
    }
    record->character = entry->character;
    record->secondWord = 0;
    record->speakerName = entry->speakerName;
    record->voiceNumber = entry->voiceNumber;
    record->textId = entry->textId == 0 ? -1 : entry->textId;
}

void SystemMessage::makeBalloonMessage(BalloonMessageRecord* record, int32_t n) const {
    toBalloonMessage(record, getEntry(n));
}

bool SystemMessage::makeDialogMessage(BalloonMessageRecord& record, int32_t n) const {
    const Entry* entry = getEntry(n);
    // The caller's record is left untouched when the index is outside the table.
    if (entry == nullptr)
        return false;
    // Character -1 gets mode 3 with frame 3, and others get mode 8 with frame 4. The entry's own
    // balloon mode is ignored here, unlike in toBalloonMessage, where mode 8 means frame 2.
    const bool narrator = entry->character == -1;
    record = BalloonMessageRecord();
    record.mode = narrator ? 3 : 8;
    record.character = entry->character;
    record.secondWord = 0;
    record.thirdWord = -1;
    record.speakerName = entry->speakerName;
    record.fifthWord = record.sixthWord = -1;
    record.voiceNumber = entry->voiceNumber;
    record.frameKind = narrator ? 3 : 4;
    record.textId = entry->textId;
    return true;
}
