// The demo set's item texts: the names the item screens, the item log and the battle's result show,
// and the explanations (the items' library notes) the item screen's detail and the library's item
// page show under them.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "DemoDataSet.h"
#include "DemoTexts.h"
#include "DemoTables.h"
#include "MenuDataTables.h"
#include "MenuTables.h"
#include "data/items/ItemTagTable.h"
#include "data/text/TextTable.h"

namespace {

using demotexts::demoTexts;

std::string textOf(const std::map<int32_t, std::string>& texts, const std::string& name) {
    const auto found = texts.find(TextTable::nameToId(name.c_str()));
    return found != texts.end() ? found->second : std::string();
}

// An item whose tag names a grass is named a grass: the boars' drop and the item boxes' grass
// (ITEM_MAT_COBALT_GRASS) once took the healing tonic's name, as its place in the list gave it.
TEST(DemoItemTextsTest, TheGrassItemsAreNamedAsTheirTagsSay) {
    const std::map<int32_t, std::string> texts = demoTexts();
    ASSERT_FALSE(texts.empty());
    const std::vector<ItemTableRow> rows = demoItemRows();
    int32_t grasses = 0;
    for (int32_t item = 0; item < int32_t(rows.size()); ++item) {
        const std::string tag = ItemTagTable::itemName(item) != nullptr ? ItemTagTable::itemName(item) : "";
        if (!tag.ends_with("_GRASS"))
            continue;
        ++grasses;
        EXPECT_TRUE(textOf(texts, rows[size_t(item)].name).ends_with(" Grass"))
            << tag << " is named \"" << textOf(texts, rows[size_t(item)].name) << "\"";
    }
    EXPECT_EQ(grasses, 2);
    EXPECT_EQ(ItemTagTable::itemName(1), std::string("ITEM_MAT_COBALT_GRASS"));
}

// Every named item has an explanation of its own, not its name again and not another item's: the
// item screen's detail once showed nothing under the name.
TEST(DemoItemTextsTest, EveryNamedItemHasAnExplanationOfItsOwn) {
    const std::map<int32_t, std::string> texts = demoTexts();
    const std::vector<ItemTableRow> rows = demoItemRows();
    std::set<std::string> notes;
    int32_t named = 0;
    for (int32_t item = 0; item < int32_t(rows.size()); ++item) {
        const std::string name = textOf(texts, rows[size_t(item)].name);
        if (name.empty())
            continue;
        ++named;
        SCOPED_TRACE(name);
        const std::string note = textOf(texts, demoLibraryNoteName(kDemoLibraryItemKind, item));
        EXPECT_FALSE(note.empty());
        EXPECT_NE(note, name);
        EXPECT_TRUE(notes.insert(note).second) << "shared with another item: " << note;
    }
    EXPECT_GE(named, 28);
    EXPECT_EQ(demoLibraryNoteName(6, 0), "");
}

} // namespace
