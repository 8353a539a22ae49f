// The extras tables and their unlock rules.
#include "menu/extra/catalogue/ExtraCatalog.h"

#include <array>

#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataKnowledge.h"

namespace {

// A row opens by its event or by its pictureId being set in SystemData::ipu(). With listed false
// it stays out of the lists, whatever has been unlocked.
struct ExtraWallpaperRow {
    int32_t textId;
    int32_t pictureId;
    int32_t category;
    int32_t eventIndex;
    bool listed;
};

struct ExtraMovieRow {
    int32_t textId;
    int32_t movieId;
    int32_t eventIndex;
    bool listed;
};

struct ExtraMusicRow {
    int32_t textId;
    int32_t bgmId;
    int32_t descriptionId;
    int32_t eventIndex;
    bool loop;
    bool listed;
};

// Any one of the four events opens the row, and so does a nonzero flagCondition once the flag
// record is set. An event of -1 marks an unused slot.
struct ExtraVoiceRow {
    int32_t textId;
    int32_t events[4];
    int32_t flagCondition;
    int32_t track;
    bool listed;
};

// Rows 0..2 are the first pictures, kept out of the lists; the others run in blocks by category:
// characters (0), the originals (1), common (2), monsters (4), backgrounds (3).
constexpr std::array<ExtraWallpaperRow, ExtraCatalog::kWallpaperRows> makeExtraWallpaperTable() {
    std::array<ExtraWallpaperRow, ExtraCatalog::kWallpaperRows> rows{};
    for (int32_t r = 0; r < ExtraCatalog::kWallpaperRows; ++r) {
        // The first matching bound wins, so each is the first row of the next block: row 29 is
        // category 0, row 30 is 1, row 42 is 2, row 47 is 4 and row 57 onwards is 3. Moving a
        // bound moves the block after it too.
        const int32_t category = r < 30 ? 0 : r < 42 ? 1 : r < 47 ? 2 : r < 57 ? 4 : 3;
        // Rows 0 to 2 take pictures 4 to 6; from row 3 on the offset is 151, so row 3 is picture
        // 154 and row 57 is picture 208. The event index of -1 means no event is required.
        rows[size_t(r)] = ExtraWallpaperRow{kExtraWallpaperText + r, r < 3 ? 4 + r : r + 151, category, -1, r >= 3};
    }
    return rows;
}
constexpr std::array<ExtraWallpaperRow, ExtraCatalog::kWallpaperRows> kExtraWallpaperTable = makeExtraWallpaperTable();

// The position is the row number: the first entry pairs movie 2 with kExtraMovieText, the second
// pairs movie 21 with kExtraMovieText + 1. Reordering the ids without the texts puts titles on the
// wrong movies.
constexpr int32_t kExtraMovieIds[ExtraCatalog::kMovieRows] = {2,  21, 23, 24, 25, 4,  26, 11, 6, 13, 7,  15,
                                                              8,  17, 16, 14, 18, 5,  12, 9,  19, 20, 10, 1};

constexpr std::array<ExtraMovieRow, ExtraCatalog::kMovieRows> makeExtraMovieTable() {
    std::array<ExtraMovieRow, ExtraCatalog::kMovieRows> rows{};
    for (int32_t r = 0; r < ExtraCatalog::kMovieRows; ++r)
        rows[size_t(r)] = ExtraMovieRow{kExtraMovieText + r, kExtraMovieIds[r], -1, true};
    return rows;
}
constexpr std::array<ExtraMovieRow, ExtraCatalog::kMovieRows> kExtraMovieTable = makeExtraMovieTable();

constexpr int32_t kExtraRoomBgm = 69;

constexpr std::array<ExtraMusicRow, ExtraCatalog::kMusicRows> makeExtraMusicTable() {
    std::array<ExtraMusicRow, ExtraCatalog::kMusicRows> rows{};
    // Title and description advance together with the row, so both text blocks must keep the same
    // order. The track is the same for all rows.
    for (int32_t r = 0; r < ExtraCatalog::kMusicRows; ++r)
        rows[size_t(r)] = ExtraMusicRow{kExtraMusicText + r, kExtraRoomBgm, kExtraMusicDescriptionText + r, -1, true, true};
    return rows;
}
constexpr std::array<ExtraMusicRow, ExtraCatalog::kMusicRows> kExtraMusicTable = makeExtraMusicTable();

constexpr ExtraVoiceRow kExtraVoiceTable[ExtraCatalog::kVoiceRows] = {
    {kExtraVoiceText, {-1, -1, -1, -1}, 1, kExtraRoomBgm, true},
};

constexpr ExtraModelRow kExtraModelTable[] = {
    {kExtraViewText,
     0,
     -1,
     0,
     47,
     {{55, -1}, {78, -1}, {79, -1}, {80, -1}, {81, -1}, {82, -1}, {90, -1}, {-1, -1}, {-1, -1}, {-1, -1}},
     -1,
     -1,
     {1.2f, -0.95f, -1.0f},
     20.0f,
     35.0f,
     0.0f,
     0.0f,
     -1,
     {-180.0f, 180.0f},
     {-130.0f, -20.0f},
     true},
};
// Taken from the table itself, so a new row is counted without a second edit.
constexpr int32_t kExtraModelRows = int32_t(sizeof kExtraModelTable / sizeof kExtraModelTable[0]);

// Movies 0 and 3 are open from the start.
bool isExtraMovieAlwaysOpen(int32_t movieId) { return movieId == 0 || movieId == 3; }

// Locking swaps the title and sets the flag, nothing more. The list methods still fill in the ids,
// so whoever opens an entry has to look at locked first.
ExtraEntry extraEntryOf(int32_t textId, bool unlocked) {
    ExtraEntry entry;
    entry.textId = unlocked ? textId : kExtraLockedText;
    entry.locked = unlocked ? 0 : 1;
    return entry;
}

// A negative index means no event is needed and counts as open, without asking SystemData.
bool isExtraEventOpen(int32_t eventIndex) { return eventIndex < 0 || SystemData::isEventRecorded(eventIndex); }

} // namespace

// Any n outside the table gives null, so callers can pass an index they have not checked. The
// pointer refers to constant data and stays valid.
const ExtraModelRow* getExtraModelEntry(int32_t n) {
    return n >= 0 && n < kExtraModelRows ? &kExtraModelTable[n] : nullptr;
}

int32_t getExtraModelEntryCount() { return kExtraModelRows; }

// Adds to the sizes without resetting them, so a second call would count every row twice;
// ExtraCore::start calls it once. Rows with listed false count as well: category 0 has 30 rows, of
// which 27 can be listed.
void ExtraCatalog::countCategories() {
    for (const ExtraWallpaperRow& row : kExtraWallpaperTable)
        if (row.category >= 0 && row.category < kCategoryCount)
            ++m_categorySizes[row.category];
}

// An unknown category gives 0, which listWallpapers treats like an empty one.
int32_t ExtraCatalog::getCategorySize(int32_t category) const {
    return category >= 0 && category < kCategoryCount ? m_categorySizes[category] : 0;
}

// Depends on countCategories having run, since a size of 0 ends the call. out is cleared before
// that test, so a false result also leaves it empty.
bool ExtraCatalog::listWallpapers(int32_t category, std::vector<ExtraEntry>& out, bool showAll) const {
    out.clear();
    if (getCategorySize(category) <= 0)
        return false;
    for (const ExtraWallpaperRow& row : kExtraWallpaperTable) {
        if (!row.listed || row.category != category)
            continue;
        // One of the three conditions is enough. A row without an event is therefore open whatever
        // the picture record says.
        const bool unlocked =
            showAll || isExtraEventOpen(row.eventIndex) || SystemData::ipu().test(row.pictureId);
        ExtraEntry entry = extraEntryOf(row.textId, unlocked);
        entry.id = row.pictureId;
        entry.a = row.category;
        entry.b = row.eventIndex;
        out.push_back(entry);
    }
    return true;
}

// Entries are appended and out is not cleared, so a caller that reuses its vector empties it
// first. The result is always true.
bool ExtraCatalog::listMusic(std::vector<ExtraEntry>& out, bool showAll) const {
    for (const ExtraMusicRow& row : kExtraMusicTable) {
        if (!row.listed)
            continue;
        // The track id is checked for a negative value before it is used to test the record.
        const bool unlocked = showAll || isExtraEventOpen(row.eventIndex) ||
                              (row.bgmId >= 0 && SystemData::bgm().test(row.bgmId));
        ExtraEntry entry = extraEntryOf(row.textId, unlocked);
        entry.id = row.bgmId;
        entry.loop = row.loop ? 1 : 0;
        entry.descriptionId = row.descriptionId;
        out.push_back(entry);
    }
    return true;
}

bool ExtraCatalog::listMovies(std::vector<ExtraEntry>& out, bool showAll) const {
    for (const ExtraMovieRow& row : kExtraMovieTable) {
        if (!row.listed)
            continue;
        const bool unlocked = showAll || isExtraEventOpen(row.eventIndex) || SystemData::movie().test(row.movieId) ||
                              isExtraMovieAlwaysOpen(row.movieId);
        ExtraEntry entry = extraEntryOf(row.textId, unlocked);
        entry.id = row.movieId;
        entry.b = row.eventIndex;
        out.push_back(entry);
    }
    return true;
}

// Appends like listMusic, but a row's condition differs: a negative event does not open it here,
// so a row with four unused slots depends on its flag or on showAll.
bool ExtraCatalog::listVoices(std::vector<ExtraEntry>& out, bool showAll) const {
    for (const ExtraVoiceRow& row : kExtraVoiceTable) {
        if (!row.listed)
            continue;
        bool unlocked = showAll || (row.flagCondition != 0 && SystemData::getFlagRecord0());
        for (int32_t event : row.events)
            unlocked = unlocked || (event >= 0 && SystemData::isEventRecorded(event));
        ExtraEntry entry = extraEntryOf(row.textId, unlocked);
        // The four events are spread over id, b, c and d, with flagCondition between them in a; a
        // reader has to pick them up in that order.
        entry.id = row.events[0];
        entry.a = row.flagCondition;
        entry.b = row.events[1];
        entry.c = row.events[2];
        entry.d = row.events[3];
        entry.e = row.track;
        out.push_back(entry);
    }
    return true;
}

// Here the two conditions must both hold, where the other lists accept either. An index of -1
// satisfies its own half, so a row with -1 in both is open from the start.
bool ExtraCatalog::listModels(std::vector<ExtraEntry>& out, bool showAll) const {
    for (const ExtraModelRow& row : kExtraModelTable) {
        if (!row.listed)
            continue;
        const bool eventOpen = row.eventIndex == -1 || SystemData::isEventRecorded(row.eventIndex);
        const bool monsterKnown = row.monsterIndex == -1 || UserDataKnowledge::getMonsterLevel(row.monsterIndex) >= 1;
        ExtraEntry entry = extraEntryOf(row.textId, showAll || (eventOpen && monsterKnown));
        entry.id = row.eventIndex;
        entry.a = row.charaId;
        entry.b = row.monsterIndex;
        out.push_back(entry);
    }
    return true;
}
