// The library tables: their files' record form, loading in kind order, and the queries the
// library screens, the main menu and the knowledge section ask, over fixtures written by the
// library table writer and read back through the encoded data reader.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MenuTables.h"
#include "TableTestSupport.h"
#include "data/items/ItemTagTable.h"
#include "data/tags/TagForwarders.h"
#include "data/text/TextTable.h"
#include "menu/library/LibraryData.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"

namespace {

using tabletest::tag;

std::string itemTag(int32_t item) { return ItemTagTable::itemName(item); }

// The tag of entry i's own value in each of the four plain tables.
std::string plainTag(int kind, int32_t i) {
    // Indexed by kind, so it serves the fragment and monster kinds 0 to 2. Items take their names
    // from their own tag table and are handled before the lookup; the word and help kinds must not
    // be passed, as they would index past the array.
    static constexpr TagGroup kGroups[3] = {TagGroup::Fragment, TagGroup::FragmentBase, TagGroup::Monster};
    return kind == kLibraryItem ? itemTag(i) : tag(kGroups[kind], i);
}

// Each test edits the rows in m_rows, writes them out as table files, loads those into the
// LibraryData instance and asks the library queries. Editing a row changes nothing in the loaded
// tables until the files are written and loaded again. The instance and the save sections outlive
// a test, so both ends of the fixture reset them.
class LibraryDataTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        ItemTagTable::install();
        resetSections();
        // Every table at its full size, entry i naming value i, nothing permitted.
        for (int kind = 0; kind < kLibraryKindCount; ++kind) {
            m_rows[size_t(kind)].resize(size_t(kLibraryTableSizes[kind]));
            // Word and help rows stay without a tag; tests that use them fill in their note,
            // events, pages and tab instead.
            if (kind < kLibraryWord)
                for (int32_t i = 0; i < kLibraryTableSizes[kind]; ++i)
                    m_rows[size_t(kind)][size_t(i)].tag = plainTag(kind, i);
        }
    }
    // Drops the shared instance, the save bits and the item tag lookups so that the next test
    // starts without them. The base class goes last, mirroring SetUp().
    void TearDown() override {
        LibraryData::releaseInstance();
        resetSections();
        setItemTagLookups({});
        TableFileTest::TearDown();
    }
    static void resetSections() {
        UserDataLibrary::reset();
        UserDataEvent::reset();
        UserDataKnowledge::reset();
    }
    // The index must lie within the current size of the table, which some tests shrink. Don't keep
    // the reference across a resize of that table.
    LibraryFileRow& row(int kind, int32_t i) { return m_rows[size_t(kind)][size_t(i)]; }
    void writeTables() {
        for (int kind = 0; kind < kLibraryKindCount; ++kind)
            ASSERT_TRUE(writeLibraryTable(demoSink(), kind, m_rows[size_t(kind)]));
    }
    // A fatal assertion inside writeTables() leaves just that helper, so loading is still
    // attempted after a failed write and then reports its own result.
    void writeAndLoad() {
        writeTables();
        ASSERT_TRUE(LibraryData::loadAll());
    }
    // Deletes the stored file, which carries the language folder and an added ".e" extension, so
    // that the next load cannot open this table.
    void removeTable(int kind) {
        ASSERT_TRUE(std::filesystem::remove(m_folder / "Saves_EN" / "library" / (std::string(kLibraryTableFiles[kind]) + ".e")));
    }
    // Needs an instance to exist already: findInstance() returns null before the first load and
    // after releaseInstance(), and the result is dereferenced unchecked.
    static const LibraryData& tables() { return *LibraryData::findInstance(); }

    std::array<std::vector<LibraryFileRow>, kLibraryKindCount> m_rows;
};

TEST_F(LibraryDataTest, EveryElementChildIsARecordAndPermitIsFalseOnlyForFalse) {
    // The last item tag is a valid name but lies beyond the item ids, so it separates "known tag"
    // from "has an entry id".
    const int32_t treasure = ItemTagTable::kItemTagCount - 1;
    // Raw text instead of m_rows, so that a comment, a foreign element and loose text can stand
    // between the records.
    writeTableText(libraryTablePath(kLibraryItem),
                   "<library>"
                   "<data tag=\"" + itemTag(1) + "\" note_id=\"STR_LIBRARY_ITEM_002\" permit=\"TRUE\"/>"
                   "<!-- between two records -->"
                   "<other/>"
                   "text between records"
                   "<data tag=\"" + itemTag(0) + "\" permit=\"FALSE\"/>"
                   "<data permit=\"0\"/><data permit=\"fAlSe\"/><data permit=\"\"/>"
                   "<data tag=\"" + itemTag(treasure) + "\" permit=\"TRUE\"/>"
                   "<data tag=\"ITEM_NOT_A_TAG\" note_id=\"STR_NOT_A_NAME\"/>"
                   "</library>");
    LibraryData* data = LibraryData::getInstance();
    ASSERT_TRUE(data->loadTable(kLibraryItem));
    const std::vector<LibraryEntry>& entries = data->getEntries(kLibraryItem);
    struct Expected {
        int32_t id;
        int32_t noteText;
        bool permitted;
    };
    // Eight elements give eight entries: <other/> takes index 1, while the comment and the loose
    // text take none. A missing permit means false; a present one is true unless it spells
    // "false", so even "0" and the empty text permit.
    const Expected expected[] = {
        {1, TextTable::findTextId("STR_LIBRARY_ITEM_002"), true},
        {-1, -1, false},  // no attributes: still an entry at its index
        {0, -1, false},
        {-1, -1, true},   // "0"
        {-1, -1, false},  // "false" in any letter case
        {-1, -1, true},   // the empty text
        {-1, -1, true},   // a treasure tag: past the item ids, no entry id
        {-1, -1, false},  // unknown names
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    // If the note's name were unknown, both sides would be -1 and the comparison below would pass
    // without proving anything.
    ASSERT_NE(expected[0].noteText, -1);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].id, expected[i].id) << i;
        EXPECT_EQ(entries[i].noteText, expected[i].noteText) << i;
        EXPECT_EQ(entries[i].permitted, expected[i].permitted) << i;
    }
}

TEST_F(LibraryDataTest, PagedRecordsReadTheirEventsPagesAndTab) {
    LibraryFileRow& word = row(kLibraryWord, 0);
    word.noteId = "STR_LIBRARY_WORD_000";
    word.permit = true;
    word.startEvent = tag(TagGroup::Event, 10);
    // An unknown event name must read as -1, the same as no event.
    word.endEvent = "EVENT_NOT_AN_EVENT";
    // Gaps and unknown names keep their slots instead of closing up: the picture in slot 4 must
    // still be in slot 4 after loading, behind three slots of -1.
    word.pageTexts = {"STR_LIBRARY_WORD_001", "STR_LIBRARY_WORD_002", "", "", "STR_NOT_A_NAME"};
    word.images = {tag(TagGroup::Ipu, 7), "IPU_NOT_A_PICTURE", "", "", tag(TagGroup::Ipu, 375)};
    word.tab = tag(TagGroup::LibraryTab, 2);
    writeTables();
    // Loads the word table alone, which leaves the help table empty for the last check of this
    // test.
    ASSERT_TRUE(LibraryData::getInstance()->loadTable(kLibraryWord));

    const LibraryPagedEntry* entry = library::getWordEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->noteText, TextTable::findTextId("STR_LIBRARY_WORD_000"));
    EXPECT_TRUE(entry->permitted);
    EXPECT_EQ(entry->startEvent, 10);
    EXPECT_EQ(entry->endEvent, -1);
    const int32_t first = TextTable::findTextId("STR_LIBRARY_WORD_001");
    const int32_t second = TextTable::findTextId("STR_LIBRARY_WORD_002");
    ASSERT_NE(first, -1);
    EXPECT_EQ(entry->pageText, (std::array<int32_t, 5>{first, second, -1, -1, -1}));
    EXPECT_EQ(entry->image, (std::array<int32_t, 5>{7, -1, -1, -1, 375}));
    EXPECT_EQ(entry->tab, 2);

    EXPECT_EQ(library::getWordPageImage(0, 4), 375);
    EXPECT_NE(library::getWordPageText(0, 0), nullptr);
    // Pages outside 0..4 and entries outside the table answer none.
    EXPECT_EQ(library::getWordPageText(0, 5), nullptr);
    EXPECT_EQ(library::getWordPageText(0, -1), nullptr);
    EXPECT_EQ(library::getWordPageImage(0, 5), -1);
    // The word table has 43 entries, 0 to 42, so 43 is the first index outside it; for the help
    // table that index is 58.
    EXPECT_EQ(library::getWordPageImage(43, 0), -1);
    EXPECT_EQ(library::getHelpPageImage(58, 0), -1);
    EXPECT_EQ(library::getHelpPageText(0, 0), nullptr) << "the help table was not loaded";
}

TEST_F(LibraryDataTest, LoadAllStopsAtTheFirstFileThatCannotBeRead) {
    // Fills all six tables first, so that the second pass can tell a kept table from a replaced
    // one.
    writeAndLoad();
    ASSERT_EQ(tables().getLoadedCount(kLibraryItem), LibraryData::kItemCount);

    // A second pass: the episodes shrink, the monster file is gone, the item file changes.
    m_rows[kLibraryFragEpi].resize(2);
    // The item file is valid and holds one record. Its count would drop to 1 if loading went on
    // past the missing monster file.
    m_rows[kLibraryItem].resize(1);
    writeTables();
    removeTable(kLibraryMonster);
    // Tables load in kind order: both fragment tables succeed, the monster table fails, and the
    // item, word and help tables are not tried. There is no rollback, so the new episodes stay
    // beside the old monsters.
    EXPECT_FALSE(LibraryData::loadAll());
    EXPECT_EQ(tables().getLoadedCount(kLibraryFragEpi), 2) << "a table is replaced when it loads";
    EXPECT_EQ(tables().getLoadedCount(kLibraryFragEff), LibraryData::kFragEffCount);
    EXPECT_EQ(tables().getLoadedCount(kLibraryMonster), LibraryData::kMonsterCount) << "kept as it was";
    EXPECT_EQ(tables().getLoadedCount(kLibraryItem), LibraryData::kItemCount) << "not reached";

    // From empty tables: the fragment tables load, the rest stay empty.
    LibraryData::releaseInstance();
    // The files on disk are the same as in the pass before; what differs is that no earlier tables
    // remain to be kept.
    EXPECT_FALSE(LibraryData::loadAll());
    const int32_t expected[kLibraryKindCount] = {2, LibraryData::kFragEffCount, 0, 0, 0, 0};
    for (int kind = 0; kind < kLibraryKindCount; ++kind)
        EXPECT_EQ(tables().getLoadedCount(kind), expected[kind]) << kind;
}

TEST_F(LibraryDataTest, DisplayNumbersCountThePermittedEntriesBeforeThem) {
    // With items 0, 2 and 5 permitted, they are numbered 1, 2 and 3. An unpermitted item answers
    // the whole count, so both 3 and 264 give 3, and an index outside the table gives -1.
    for (int32_t i : {0, 2, 5})
        row(kLibraryItem, i).permit = true;
    // Words: tab 0 holds permitted 0 and 3 and unpermitted 1; tab 2 holds 2; the help topics the same
    // under their tabs 6 and 8.
    const int32_t tabs[] = {0, 0, 2, 0};
    // Numbers restart in each tab: entry 2 is number 1 of its own tab, and entry 3 is number 2 of
    // the first tab because the unpermitted entry 1 is skipped.
    for (int32_t i = 0; i < 4; ++i) {
        row(kLibraryWord, i).tab = tag(TagGroup::LibraryTab, tabs[i]);
        row(kLibraryWord, i).permit = i != 1;
        row(kLibraryHelp, i).tab = tag(TagGroup::LibraryTab, 6 + tabs[i]);
        row(kLibraryHelp, i).permit = i != 1;
    }
    writeAndLoad();

    struct Case {
        int32_t entry;
        int32_t number;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 2}, Case{5, 3}, Case{3, 3}, Case{264, 3}, Case{265, -1}, Case{-1, -1}})
        EXPECT_EQ(library::getItemNumber(c.entry), c.number) << c.entry;
    // The whole count is 0 here, which differs from the -1 of an entry outside the table.
    EXPECT_EQ(library::getFragEpiNumber(0), 0) << "nothing permitted";
    // An unpermitted entry answers the count of its tab.
    for (const Case& c : {Case{0, 1}, Case{3, 2}, Case{2, 1}, Case{1, 2}}) {
        EXPECT_EQ(library::getWordNumber(c.entry), c.number) << c.entry;
        EXPECT_EQ(library::getHelpNumber(c.entry), c.number) << c.entry;
    }
    EXPECT_EQ(library::getWordNumber(43), -1);
    EXPECT_EQ(library::getHelpNumber(58), -1);
}

TEST_F(LibraryDataTest, FindQueriesCheckTheTagTableBeforeTheEntries) {
    // Entry 5 gives up its own monster for this one, so the search for monster 9 meets entry 5
    // before entry 9.
    row(kLibraryMonster, 5).tag = tag(TagGroup::Monster, 9);  // two entries of monster 9
    row(kLibraryItem, 3).tag = "";
    writeAndLoad();

    struct Case {
        std::function<int32_t(int32_t)> find;
        int32_t tag;
        int32_t entry;
    };
    // The tables are filled with entry i naming value i, so a search normally returns its own
    // argument. The largest arguments found, such as 142, 264, 131 and 223, are the last entries
    // of their tables.
    const Case cases[] = {
        {&library::findMonster, 10, 10},    {&library::findMonster, 9, 5},  // the first of two
        {&library::findMonster, 142, 142},  {&library::findMonster, 144, -1},  // a monster tag without an entry
        {&library::findMonster, 146, -1},   {&library::findMonster, -1, -1},
        {&library::findItem, 264, 264},     {&library::findItem, 3, -1},  // its entry names no item
        {&library::findItem, 265, -1},      {&library::findFragEpi, 131, 131},
        {&library::findFragEpi, 132, -1},   {&library::findFragEff, 223, 223},
        {&library::findFragEff, 224, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.find(c.tag), c.entry) << c.tag;
}

TEST_F(LibraryDataTest, AShortFileEndsEveryWalkAtItsLastEntry) {
    // Three records where the full table has 265, so indexes such as 100 and 200 are within the
    // normal item range but past the loaded entries.
    m_rows[kLibraryItem].resize(3);
    row(kLibraryItem, 0).permit = true;
    writeAndLoad();

    // Item 1 is not permitted and answers the whole count, which is 1 for item 0.
    EXPECT_EQ(library::getItemNumber(1), 1);
    EXPECT_EQ(library::getItemId(2), 2);
    EXPECT_EQ(library::getItemId(100), -1);
    EXPECT_FALSE(library::isItemPermitted(200));
    EXPECT_EQ(library::getPermittedEntry(kLibraryItem, 100), nullptr);
    EXPECT_EQ(library::findItem(200), -1);
    // A save bit can be set for an item the loaded table does not hold. The search for new entries
    // runs over the loaded entries, so this bit is not seen, while bit 0 below is.
    UserDataLibrary::itemNew().set(100);
    EXPECT_FALSE(library::hasAnyNew());
    UserDataLibrary::itemNew().set(0);
    EXPECT_TRUE(library::hasAnyNew());
}

TEST_F(LibraryDataTest, QueriesBeforeAnyLoadAnswerNoneAndCreateNothing) {
    EXPECT_EQ(library::getItemId(0), -1);
    EXPECT_EQ(library::getHelpName(0), nullptr);
    EXPECT_EQ(library::findMonster(0), -1);
    EXPECT_EQ(library::getWordNumber(0), -1);
    EXPECT_FALSE(library::hasAnyNew());
    EXPECT_EQ(library::getCompletionRate(library::kCompletionItems), 0);
    // Checked last, after all the queries: they look for the instance without creating one, so
    // asking early must not leave empty tables behind.
    EXPECT_EQ(LibraryData::findInstance(), nullptr);
}

TEST_F(LibraryDataTest, OutOfRangeEntriesAnswerNone) {
    row(kLibraryItem, 0).permit = true;
    // The last help entry, so that 57 and 58 test both sides of the table's end.
    row(kLibraryHelp, 57).permit = true;
    writeAndLoad();
    EXPECT_EQ(library::getHelpName(58), nullptr);
    EXPECT_NE(library::getHelpName(57), nullptr);
    EXPECT_EQ(library::getWordName(-1), nullptr);
    EXPECT_EQ(library::getFragEpiId(132), -1);
    EXPECT_EQ(library::getMonsterName(143), nullptr);
    EXPECT_FALSE(library::isHelpPermitted(58));
    EXPECT_TRUE(library::isHelpPermitted(57));
    EXPECT_EQ(library::getWordEntry(43), nullptr);
    // Compares addresses: the query hands out the table's own entry, not a copy, so the pointer
    // depends on that table staying loaded.
    EXPECT_EQ(library::getPermittedEntry(kLibraryItem, 0), &tables().getEntries(kLibraryItem)[0]);
    EXPECT_EQ(library::getPermittedEntry(kLibraryItem, 1), nullptr) << "not permitted";
    EXPECT_EQ(library::getPermittedEntry(kLibraryHelp, 57), library::getHelpEntry(57));
    // The kind is checked as well as the entry; the number of kinds is itself the first kind out
    // of range.
    EXPECT_EQ(library::getPermittedEntry(kLibraryKindCount, 0), nullptr);
    EXPECT_EQ(library::getPermittedEntry(-1, 0), nullptr);
}

TEST_F(LibraryDataTest, UnlockByEventsUnlocksOnceAndNeverLocksAgain) {
    const int32_t ran = 51;
    const int32_t ranToo = 52;
    const int32_t notRun = 53;
    struct Help {
        bool permit;
        int32_t start;
        int32_t end;
        bool unlocked;
    };
    // An entry unlocks when it is permitted, its start event has run or is absent, and its end
    // event has not run or is absent. Each row but the first and fourth fails exactly one of
    // these.
    const Help helps[] = {
        {true, -1, -1, true},          // no events: unlocked from the start
        {true, notRun, -1, false},     // its start event has not run
        {true, ran, ranToo, false},    // its end event has run
        {true, ran, notRun, true},     // between its events
        {false, -1, -1, false},        // not permitted
    };
    for (size_t i = 0; i < std::size(helps); ++i) {
        row(kLibraryHelp, int32_t(i)).permit = helps[i].permit;
        // An empty tag is how a row says it has no event; it loads as -1.
        row(kLibraryHelp, int32_t(i)).startEvent = helps[i].start == -1 ? "" : tag(TagGroup::Event, helps[i].start);
        row(kLibraryHelp, int32_t(i)).endEvent = helps[i].end == -1 ? "" : tag(TagGroup::Event, helps[i].end);
    }
    row(kLibraryWord, 0).permit = true;
    writeAndLoad();
    UserDataEvent::setExecuted(ran, true, 0);
    UserDataEvent::setExecuted(ranToo, true, 0);

    library::unlockByEvents();
    for (size_t i = 0; i < std::size(helps); ++i) {
        EXPECT_EQ(UserDataLibrary::helpNotice().test(int32_t(i)), helps[i].unlocked) << i;
        EXPECT_EQ(UserDataLibrary::helpNew().test(int32_t(i)), helps[i].unlocked) << i;
    }
    EXPECT_TRUE(UserDataLibrary::wordNotice().test(0));
    EXPECT_FALSE(UserDataLibrary::wordNotice().test(1));

    // Looked at (new cleared), then the events move on: nothing is relocked or marked new again.
    UserDataLibrary::helpNew().reset(0);
    // This event is the start of entry 1 and the end of entry 3. The next pass must therefore
    // unlock entry 1, while entry 3 stays unlocked although its time has passed.
    UserDataEvent::setExecuted(notRun, true, 0);
    library::unlockByEvents();
    EXPECT_TRUE(UserDataLibrary::helpNotice().test(0));
    // Entry 0 still meets every condition, so the pass visits it again; it must not set the new
    // bit, because the notice was already given.
    EXPECT_FALSE(UserDataLibrary::helpNew().test(0));
    EXPECT_TRUE(UserDataLibrary::helpNotice().test(3));
    EXPECT_TRUE(UserDataLibrary::helpNotice().test(1)) << "its start event ran now";
}

TEST_F(LibraryDataTest, CompletionRatesAreTheShareOfPermittedEntriesKnownOrUnlocked) {
    writeAndLoad();
    // With no permitted entries there is nothing to divide by, and the rate must be 0.
    for (int32_t kind : {0, 1, 2, 3, 4, 5})
        EXPECT_EQ(library::getCompletionRate(kind), 0) << "no permitted entry: " << kind;

    for (int32_t i = 0; i < 3; ++i)
        row(kLibraryItem, i).permit = true;
    for (int32_t i = 0; i < 4; ++i)
        row(kLibraryMonster, i).permit = true;
    row(kLibraryHelp, 0).permit = true;
    row(kLibraryHelp, 1).permit = true;
    // The rows were changed after the first load, so the files have to be written and loaded again
    // before the permits count.
    writeAndLoad();
    UserDataKnowledge::setItemLevel(1, 3, false);
    UserDataKnowledge::setItemLevel(7, 3, false);  // known, but its entry is not permitted
    UserDataKnowledge::setMonsterLevel(0, 1, false);
    UserDataKnowledge::setMonsterLevel(3, 10, false);
    UserDataLibrary::setHelpNotice(1, true);
    // One known item out of three permitted is 33.3 percent, shown as 33. Counting the unpermitted
    // item 7 as well would have given two of three.
    EXPECT_EQ(library::getCompletionRate(library::kCompletionItems), 33);
    // Monsters 0 and 3 are known out of four permitted; level 1 counts as much as level 10.
    EXPECT_EQ(library::getCompletionRate(library::kCompletionMonsters), 50);
    EXPECT_EQ(library::getCompletionRate(library::kCompletionHelp), 50);
    EXPECT_EQ(library::getCompletionRate(3), 0);
}

TEST_F(LibraryDataTest, HasAnyNewIgnoresNewBitsOfEntriesNotPermitted) {
    for (int kind = 0; kind < kLibraryKindCount; ++kind)
        row(kind, 1).permit = true;
    writeAndLoad();
    // Indexed by kind, so the order must match the table kinds: episodes, fragment effects,
    // monsters, items, words, help.
    const std::function<void(int32_t, bool)> setNew[kLibraryKindCount] = {
        [](int32_t i, bool on) { UserDataLibrary::episodeNew().set(i, on); },
        [](int32_t i, bool on) { UserDataLibrary::fragmentEffNew().set(i, on); },
        [](int32_t i, bool on) { UserDataLibrary::monsterNew().set(i, on); },
        [](int32_t i, bool on) { UserDataLibrary::itemNew().set(i, on); },
        [](int32_t i, bool on) { UserDataLibrary::wordNew().set(i, on); },
        [](int32_t i, bool on) { UserDataLibrary::helpNew().set(i, on); },
    };
    for (int kind = 0; kind < kLibraryKindCount; ++kind) {
        // Entry 0 is not permitted and entry 1 is, so the same bit set on each in turn shows that
        // the permit decides.
        setNew[kind](0, true);
        EXPECT_FALSE(library::hasAnyNew()) << kind;
        setNew[kind](1, true);
        EXPECT_TRUE(library::hasAnyNew()) << kind;
        // Both bits are cleared before the next kind; a bit left on entry 1 would make the next
        // check for "nothing new" fail.
        setNew[kind](0, false);
        setNew[kind](1, false);
    }
}

} // namespace
