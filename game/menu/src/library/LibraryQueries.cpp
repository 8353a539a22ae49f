// The library queries over the loaded tables and the library and knowledge save sections.
#include "menu/library/LibraryData.h"

#include "data/text/TextTable.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"

namespace library {

namespace {

// The tag tables the entry ids index (the find queries check a tag index against these).
constexpr int32_t kFragmentTagCount = 132;
// Limit for findFragEff only; findFragEpi uses the smaller count above, so the two tag ranges must
// not be swapped.
constexpr int32_t kFragmentBaseTagCount = 224;
constexpr int32_t kMonsterTagCount = 146;

// Looked up afresh by each helper, so no pointer is held here across a reload. The helpers below
// turn a null result into a neutral answer.
const LibraryData* tables() { return LibraryData::findInstance(); }

// i is the position in the table of that kind, not the entry's id; findById turns an id into a
// position.
const LibraryEntry* entryAt(int32_t kind, int32_t i) {
    const LibraryData* data = tables();
    return data != nullptr ? data->findEntry(kind, i) : nullptr;
}

const LibraryPagedEntry* pagedEntryAt(int32_t kind, int32_t i) {
    const LibraryData* data = tables();
    return data != nullptr ? data->findPagedEntry(kind, i) : nullptr;
}

// Without loaded tables the count is 0, so the loops below do nothing. They use the entries
// without a null test, so every index below this count must have an entry in that table.
int32_t walkCount(int32_t kind) {
    const LibraryData* data = tables();
    return data != nullptr ? data->getWalkCount(kind) : 0;
}

int32_t idOf(int32_t kind, int32_t i) {
    const LibraryEntry* entry = entryAt(kind, i);
    return entry != nullptr ? entry->id : -1;
}

// The displayed name is the entry's noteText. A missing entry gives null, which differs from a
// text that is merely empty.
const char* nameOf(int32_t kind, int32_t i) {
    const LibraryEntry* entry = entryAt(kind, i);
    return entry != nullptr ? TextTable::getText(entry->noteText) : nullptr;
}

bool permittedOf(int32_t kind, int32_t i) {
    const LibraryEntry* entry = entryAt(kind, i);
    return entry != nullptr && entry->permitted;
}

// Returns the position of the first entry with this id. The tag is checked first: with a limit of
// 132, tags 0 to 131 are searched for, while 132 and -1 give -1 at once. The scan is linear and
// does not look at the permitted flag, so an entry that may not be shown can still be found.
int32_t findById(int32_t kind, int32_t tag, int32_t tagCount) {
    if (tag < 0 || tag >= tagCount)
        return -1;
    const int32_t count = walkCount(kind);
    for (int32_t i = 0; i < count; ++i)
        if (entryAt(kind, i)->id == tag)
            return i;
    return -1;
}

// Entry i's 1-based position among the permitted entries that pass `counts`; the number of all of
// them when entry i is never counted.
template <class Counts>
int32_t numberAmong(int32_t kind, int32_t i, Counts counts) {
    // -1 stands for no such entry. It is distinct from 0, which means that the entry exists but
    // nothing in the table was counted.
    if (entryAt(kind, i) == nullptr)
        return -1;
    const int32_t count = walkCount(kind);
    int32_t number = 0;
    for (int32_t e = 0; e < count; ++e) {
        const LibraryEntry* entry = entryAt(kind, e);
        if (!entry->permitted || !counts(e))
            continue;
        // Counted before the comparison, which makes the number 1-based. With entries 0, 2 and 3
        // permitted and 1 not, entry 2 gets number 2, while entry 1 is skipped, never matches, and
        // gets the final count of 3.
        ++number;
        if (e == i)
            return number;
    }
    return number;
}

// The filter lets everything through, so only entries that are not permitted leave no gap in the
// numbering.
int32_t displayNumber(int32_t kind, int32_t i) {
    return numberAmong(kind, i, [](int32_t) { return true; });
}

int32_t numberInTab(int32_t kind, int32_t i) {
    const LibraryPagedEntry* entry = pagedEntryAt(kind, i);
    if (entry == nullptr)
        return -1;
    // The tab is copied before the walk and compared for each permitted entry, so numbering starts
    // again at 1 in each tab. If permitted entries 0 to 3 have tabs 0, 1, 0, 1, entry 3 gets
    // number 2.
    const int32_t tab = entry->tab;
    return numberAmong(kind, i, [kind, tab](int32_t e) { return pagedEntryAt(kind, e)->tab == tab; });
}

// Guards the pageText and image arrays of a paged entry; both page queries test it before
// indexing.
bool isPage(int32_t page) { return page >= 0 && page < LibraryPagedEntry::kPageCount; }

const char* pageText(int32_t kind, int32_t i, int32_t page) {
    const LibraryPagedEntry* entry = pagedEntryAt(kind, i);
    return entry != nullptr && isPage(page) ? TextTable::getText(entry->pageText[size_t(page)]) : nullptr;
}

// -1 covers both a missing entry and a page out of range.
int32_t pageImage(int32_t kind, int32_t i, int32_t page) {
    const LibraryPagedEntry* entry = pagedEntryAt(kind, i);
    return entry != nullptr && isPage(page) ? entry->image[size_t(page)] : -1;
}

// Unlocks the permitted entries of a paged table whose events allow it.
template <class Bits>
void unlockTable(int32_t kind, const Bits& notice, void (*setNotice)(int32_t, bool)) {
    // Entries are read through pagedEntryAt because the event range exists only on paged entries,
    // so kind must name a paged table.
    const int32_t count = walkCount(kind);
    for (int32_t i = 0; i < count; ++i) {
        const LibraryPagedEntry* entry = pagedEntryAt(kind, i);
        // The notice bit is tested last and set only when it is still clear, so repeated calls do
        // not set it again. Nothing here clears a bit once the event range has passed.
        if (entry->permitted && UserDataEvent::isBetween(entry->startEvent, entry->endEvent, false) &&
            !notice.test(i))
            setNotice(i, true);
    }
}

// hits x 100 / permitted over the permitted entries of a table; 0 without any.
template <class Hit>
int32_t percentOfPermitted(int32_t kind, Hit hit) {
    const int32_t count = walkCount(kind);
    int32_t permitted = 0;
    int32_t hits = 0;
    for (int32_t i = 0; i < count; ++i) {
        const LibraryEntry* entry = entryAt(kind, i);
        if (!entry->permitted)
            continue;
        // The divisor counts permitted entries only, and hit is not asked about the others.
        ++permitted;
        hits += hit(i, *entry) ? 1 : 0;
    }
    // Integer division rounds down: 3 of 8 gives 300 / 8 = 37, and 199 of 200 gives 99, so 100
    // appears only when every permitted entry is a hit. The test on permitted avoids a division by
    // zero.
    return permitted > 0 ? hits * 100 / permitted : 0;
}

template <class Bits>
bool anyPermittedNew(int32_t kind, const Bits& newBits) {
    // Bit i belongs to entry i of the same table. A new bit on an entry that is not permitted is
    // passed over, so it cannot raise a mark for something the lists may not show.
    const int32_t count = walkCount(kind);
    for (int32_t i = 0; i < count; ++i)
        if (entryAt(kind, i)->permitted && newBits.test(i))
            return true;
    return false;
}

// Calls f with the new bits of table kind; nothing for any other kind.
template <class F>
void withNewBits(int32_t kind, F f) {
    // The six bit sets are reached through one switch, so a new kind needs a case here before
    // hasNew, isNew and clearNew see it. f is a generic callable because the sets need not share a
    // type.
    switch (kind) {
    case kLibraryFragEpi:
        f(UserDataLibrary::episodeNew());
        break;
    case kLibraryFragEff:
        f(UserDataLibrary::fragmentEffNew());
        break;
    case kLibraryMonster:
        f(UserDataLibrary::monsterNew());
        break;
    case kLibraryItem:
        f(UserDataLibrary::itemNew());
        break;
    case kLibraryWord:
        f(UserDataLibrary::wordNew());
        break;
    case kLibraryHelp:
        f(UserDataLibrary::helpNew());
        break;
    default:
        break;
    }
}

} // namespace

// These getters take a table position and only bind a kind to the shared helpers above.
int32_t getFragEpiId(int32_t i) { return idOf(kLibraryFragEpi, i); }
int32_t getFragEffId(int32_t i) { return idOf(kLibraryFragEff, i); }
int32_t getMonsterId(int32_t i) { return idOf(kLibraryMonster, i); }
int32_t getItemId(int32_t i) { return idOf(kLibraryItem, i); }

const char* getFragEpiName(int32_t i) { return nameOf(kLibraryFragEpi, i); }
const char* getMonsterName(int32_t i) { return nameOf(kLibraryMonster, i); }
const char* getItemName(int32_t i) { return nameOf(kLibraryItem, i); }
const char* getWordName(int32_t i) { return nameOf(kLibraryWord, i); }
const char* getHelpName(int32_t i) { return nameOf(kLibraryHelp, i); }

bool isFragEpiPermitted(int32_t i) { return permittedOf(kLibraryFragEpi, i); }
bool isFragEffPermitted(int32_t i) { return permittedOf(kLibraryFragEff, i); }
bool isMonsterPermitted(int32_t i) { return permittedOf(kLibraryMonster, i); }
bool isItemPermitted(int32_t i) { return permittedOf(kLibraryItem, i); }
bool isWordPermitted(int32_t i) { return permittedOf(kLibraryWord, i); }
bool isHelpPermitted(int32_t i) { return permittedOf(kLibraryHelp, i); }

// The reverse of the id getters: takes an id and returns the table position, or -1. Each kind has
// its own upper limit for the tag.
int32_t findFragEpi(int32_t tag) { return findById(kLibraryFragEpi, tag, kFragmentTagCount); }
int32_t findFragEff(int32_t tag) { return findById(kLibraryFragEff, tag, kFragmentBaseTagCount); }
int32_t findMonster(int32_t tag) { return findById(kLibraryMonster, tag, kMonsterTagCount); }
int32_t findItem(int32_t tag) { return findById(kLibraryItem, tag, LibraryData::kItemIdLimit); }

int32_t getFragEpiNumber(int32_t i) { return displayNumber(kLibraryFragEpi, i); }
int32_t getFragEffNumber(int32_t i) { return displayNumber(kLibraryFragEff, i); }
int32_t getMonsterNumber(int32_t i) { return displayNumber(kLibraryMonster, i); }
int32_t getItemNumber(int32_t i) { return displayNumber(kLibraryItem, i); }
// Words and help entries are numbered within their tab, the other kinds across the whole table.
int32_t getWordNumber(int32_t i) { return numberInTab(kLibraryWord, i); }
int32_t getHelpNumber(int32_t i) { return numberInTab(kLibraryHelp, i); }

const LibraryPagedEntry* getWordEntry(int32_t i) { return pagedEntryAt(kLibraryWord, i); }
const LibraryPagedEntry* getHelpEntry(int32_t i) { return pagedEntryAt(kLibraryHelp, i); }
const char* getWordPageText(int32_t i, int32_t page) { return pageText(kLibraryWord, i, page); }
const char* getHelpPageText(int32_t i, int32_t page) { return pageText(kLibraryHelp, i, page); }
int32_t getWordPageImage(int32_t i, int32_t page) { return pageImage(kLibraryWord, i, page); }
int32_t getHelpPageImage(int32_t i, int32_t page) { return pageImage(kLibraryHelp, i, page); }

// Combines the lookup and the permission test, so a caller has one null check for both a bad index
// and an entry that may not be shown.
const LibraryEntry* getPermittedEntry(int32_t kind, int32_t i) {
    const LibraryEntry* entry = entryAt(kind, i);
    return entry != nullptr && entry->permitted ? entry : nullptr;
}

// Safe to repeat, since unlockTable skips entries that already have their notice bit.
void unlockByEvents() {
    unlockTable(kLibraryHelp, UserDataLibrary::helpNotice(), &UserDataLibrary::setHelpNotice);
    unlockTable(kLibraryWord, UserDataLibrary::wordNotice(), &UserDataLibrary::setWordNotice);
}

// The measure depends on the kind: items and monsters count when their knowledge level is not 0,
// looked up by entry id, while help counts its notice bits, looked up by table position. Other
// kinds give 0.
int32_t getCompletionRate(int32_t kind) {
    switch (kind) {
    case kCompletionItems:
        return percentOfPermitted(kLibraryItem, [](int32_t, const LibraryEntry& entry) {
            return UserDataKnowledge::getItemLevel(entry.id) != 0;
        });
    case kCompletionMonsters:
        return percentOfPermitted(kLibraryMonster, [](int32_t, const LibraryEntry& entry) {
            return UserDataKnowledge::getMonsterLevel(entry.id) != 0;
        });
    case kCompletionHelp:
        return percentOfPermitted(kLibraryHelp,
                                  [](int32_t i, const LibraryEntry&) { return UserDataLibrary::helpNotice().test(i); });
    default:
        return 0;
    }
}

bool hasAnyNew() {
    for (int32_t kind = 0; kind < kLibraryKindCount; ++kind)
        if (hasNew(kind))
            return true;
    return false;
}

// Stays false when withNewBits knows no set for the kind, since the callback is then not called.
// Only permitted entries count.
bool hasNew(int32_t kind) {
    bool any = false;
    withNewBits(kind, [&](const auto& bits) { any = anyPermittedNew(kind, bits); });
    return any;
}

// Reads the bit alone, without the permission test of hasNew, so the two can differ for an entry
// that is not permitted. i goes to the bit set unchecked and must be a valid position.
bool isNew(int32_t kind, int32_t i) {
    bool set = false;
    withNewBits(kind, [&](auto& bits) { set = bits.test(i); });
    return set;
}

// bits refers to the save section's own set, so the reset changes the stored state directly. A
// kind without new bits is ignored.
void clearNew(int32_t kind, int32_t i) {
    withNewBits(kind, [&](auto& bits) { bits.reset(i); });
}

} // namespace library
