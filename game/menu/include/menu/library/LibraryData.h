// The library's six tables (fragment episodes, fragment effects, monsters, items, glossary words
// and help topics), read on the loading thread from "Saves/library/", and the questions the
// library screens, the main menu and the knowledge save section ask of them. Whether an entry is
// unlocked or new is not kept here: those bits live in the library save section, which the queries
// read and `unlockByEvents` sets.
//
// Each table has a fixed size (132, 224, 143, 265, 43, 58 entries); entry i is the file's i-th
// record element, and its index is the entry number used by the save section's bit arrays and the
// screens. A file shorter than its table's size leaves the missing entries absent: every query
// stops at the entries loaded, so nothing past them is ever read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The table kinds, in load order.
enum LibraryKind : int32_t {
    kLibraryFragEpi = 0,
    kLibraryFragEff = 1,
    kLibraryMonster = 2,
    kLibraryItem = 3,
    kLibraryWord = 4,
    kLibraryHelp = 5,
    kLibraryKindCount = 6,
};

// An entry of tables 0 to 3. id is the tag index of the entry's fragment, fragment base, monster
// or item (-1 when the tag was empty or unknown); an entry that is not permitted is treated as
// absent by every query.
struct LibraryEntry {
    int32_t id = -1;
    int32_t noteText = -1;
    bool permitted = false;
};

// An entry of the word and help tables: a title, the events between which it unlocks, up to five
// pages of picture and text, and the tab it is listed under. id is not read from the file.
struct LibraryPagedEntry : LibraryEntry {
    static constexpr int32_t kPageCount = 5;
    int32_t startEvent = -1;
    int32_t endEvent = -1;
    std::array<int32_t, kPageCount> image{-1, -1, -1, -1, -1};     // IPU_ picture tags
    std::array<int32_t, kPageCount> pageText{-1, -1, -1, -1, -1};  // text ids
    int32_t tab = -1;                                              // LIBRARY_TAB_ tag
};

// The records as one element of a table file reads into, before their names are looked up.
struct LibraryRecord {
    std::string tag;
    std::string noteId;
    bool permit = false;
};
struct LibraryPagedRecord {
    std::string tag;
    std::string noteId;
    bool permit = false;
    std::string startEv;
    std::string endEv;
    std::string img[LibraryPagedEntry::kPageCount];
    std::string text[LibraryPagedEntry::kPageCount];
    std::string tab;
};

class LibraryData {
public:
    static constexpr int32_t kFragEpiCount = 132;
    static constexpr int32_t kFragEffCount = 224;
    static constexpr int32_t kMonsterCount = 143;
    static constexpr int32_t kItemCount = 265;
    static constexpr int32_t kWordCount = 43;
    static constexpr int32_t kHelpCount = 58;
    // Item ids index the 265-entry item knowledge array: item tags from 265 on give no entry id.
    static constexpr int32_t kItemIdLimit = 265;
    static constexpr const char* kFolder = "Saves/library/";
    // The data-load table's entry of the six tables.
    static constexpr int32_t kDataLoadEntry = 33;

    // The file name of table kind 0..5 (null for any other kind) and its fixed size (0 then).
    static const char* getFileName(int32_t kind);
    static int32_t getTableSize(int32_t kind);

    // The tables, created empty on first use; null only when no memory is left.
    static LibraryData* getInstance();
    // The tables when they exist; never creates them.
    static LibraryData* findInstance();
    static void releaseInstance();

    // Loads the six tables in kind order and stops at the first whose file cannot be read or
    // parsed (false; the tables after it stay as they were).
    static bool loadAll();
    // Replaces table kind's entries with the file's records in document order; false (the table
    // as it was) when the file is missing, undecodable or not XML, or for a kind outside 0..5.
    bool loadTable(int32_t kind);

    // Entries as loaded (their count may differ from the table's size).
    const std::vector<LibraryEntry>& getEntries(int32_t kind) const;  // kinds 0..3
    int32_t getLoadedCount(int32_t kind) const;

    // Entry i of table kind: null when i is outside the table's size or past what was loaded.
    const LibraryEntry* findEntry(int32_t kind, int32_t i) const;
    const LibraryPagedEntry* findPagedEntry(int32_t kind, int32_t i) const;
    // How many entries a walk over table kind visits: the table's size, or fewer when the file
    // was shorter.
    int32_t getWalkCount(int32_t kind) const;

private:
    std::vector<LibraryEntry> m_plain[4];
    std::vector<LibraryPagedEntry> m_paged[2];
};

// The queries. Each reads the existing tables (none answer when nothing was loaded) and checks
// its index against the table's size and what was loaded; the none answers are -1, null or false.
namespace library {

int32_t getFragEpiId(int32_t i);
int32_t getFragEffId(int32_t i);
int32_t getMonsterId(int32_t i);
int32_t getItemId(int32_t i);

// The text of the entry's note text id.
const char* getFragEpiName(int32_t i);
const char* getMonsterName(int32_t i);
const char* getItemName(int32_t i);
const char* getWordName(int32_t i);
const char* getHelpName(int32_t i);

bool isFragEpiPermitted(int32_t i);
bool isFragEffPermitted(int32_t i);
bool isMonsterPermitted(int32_t i);
bool isItemPermitted(int32_t i);
bool isWordPermitted(int32_t i);
bool isHelpPermitted(int32_t i);

// The first entry whose id is the tag index; -1 when there is none or the tag index lies outside
// its tag table (132, 224, 146, 265 names). Monster tags 143 to 145 have no entry.
int32_t findFragEpi(int32_t tag);
int32_t findFragEff(int32_t tag);
int32_t findMonster(int32_t tag);
int32_t findItem(int32_t tag);

// A permitted entry's 1-based position among the permitted entries; for an entry that is not
// permitted, the number of all permitted entries. -1 outside the table.
int32_t getFragEpiNumber(int32_t i);
int32_t getFragEffNumber(int32_t i);
int32_t getMonsterNumber(int32_t i);
int32_t getItemNumber(int32_t i);
// The same counted only over the entries of entry i's tab.
int32_t getWordNumber(int32_t i);
int32_t getHelpNumber(int32_t i);

const LibraryPagedEntry* getWordEntry(int32_t i);
const LibraryPagedEntry* getHelpEntry(int32_t i);
// Page 0..4 of the entry: its text (null outside) and its picture (-1 outside).
const char* getWordPageText(int32_t i, int32_t page);
const char* getHelpPageText(int32_t i, int32_t page);
int32_t getWordPageImage(int32_t i, int32_t page);
int32_t getHelpPageImage(int32_t i, int32_t page);

// Entry i of table kind when it is permitted; null otherwise.
const LibraryEntry* getPermittedEntry(int32_t kind, int32_t i);

// Unlocks every permitted help topic, then every word, whose start event has run (or that has
// none) and whose end event has not (or that has none). Setting the notice bit sets the new bit
// too; an unlocked entry is never locked again or touched here.
void unlockByEvents();

// The completion kinds and their percentage (rounded down) over the permitted entries: items and
// monsters known (knowledge level not 0), help topics unlocked. Any other kind, and a table
// without permitted entries, answers 0.
inline constexpr int32_t kCompletionItems = 1;
inline constexpr int32_t kCompletionMonsters = 2;
inline constexpr int32_t kCompletionHelp = 4;
int32_t getCompletionRate(int32_t kind);

// Whether any permitted entry of any table has its new bit set.
bool hasAnyNew();
// Whether any permitted entry of table kind has its new bit set.
bool hasNew(int32_t kind);
// The new bit of entry i of table kind in the library save section (false outside), and clearing
// it (nothing outside).
bool isNew(int32_t kind, int32_t i);
void clearNew(int32_t kind, int32_t i);

} // namespace library
