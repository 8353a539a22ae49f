// The demo set's glossary words and help topics as the library lists them: each row a new game can
// open has a name and pages of its own texts (the pages once showed a bare "#001" over an empty
// page, and each row's pages were named by the next rows' names).
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DemoDataSet.h"
#include "DemoTexts.h"
#include "DemoTables.h"
#include "MenuTables.h"
#include "data/text/TextTable.h"

// Named apart from the item texts' test, whose helpers a unity batch may share a file with.
namespace demolibrarytexts {
namespace {

using demotexts::demoTexts;

// Keeps the tables the menu table writer stores, by path.
class CapturingSink final : public TableSink {
public:
    bool addTable(const std::string& path, const std::string& text, bool) override {
        tables[path] = text;
        return true;
    }
    std::map<std::string, std::string> tables;
};

struct Row {
    std::map<std::string, std::string> attributes;
    std::string get(const std::string& name) const {
        const auto found = attributes.find(name);
        return found != attributes.end() ? found->second : std::string();
    }
};

std::vector<Row> rowsOf(const std::string& xml) {
    std::vector<Row> rows;
    const std::regex element("<data([^>]*)/?>");
    const std::regex attribute("([A-Za-z_0-9]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
        Row row;
        const std::string body = (*it)[1].str();
        for (auto a = std::sregex_iterator(body.begin(), body.end(), attribute); a != std::sregex_iterator(); ++a)
            row.attributes[(*a)[1].str()] = (*a)[2].str();
        rows.push_back(row);
    }
    return rows;
}

TEST(DemoLibraryTextsTest, EveryWordAndHelpTopicListedAtStartHasANameAndPagesOfItsOwn) {
    const std::map<int32_t, std::string> texts = demoTexts();
    const auto textOf = [&](const std::string& name) {
        const auto found = texts.find(TextTable::nameToId(name.c_str()));
        return found != texts.end() ? found->second : std::string();
    };
    CapturingSink sink;
    ASSERT_TRUE(writeDemoMenuTables(sink));
    for (const int kind : {kDemoLibraryWordKind, kDemoLibraryHelpKind}) {
        SCOPED_TRACE(kLibraryTableFiles[kind]);
        const std::vector<Row> rows = rowsOf(sink.tables[libraryTablePath(kind)]);
        ASSERT_EQ(int(rows.size()), kLibraryTableSizes[kind]);
        std::set<std::string> names;
        for (const Row& row : rows)
            names.insert(row.get("note_id"));
        int listed = 0;
        for (int entry = 0; entry < int(rows.size()); ++entry) {
            const Row& row = rows[size_t(entry)];
            const bool opens = row.get("permit") == "TRUE" && row.get("startEv").empty();
            EXPECT_EQ(opens, isDemoLibraryEntryListedAtStart(kind, entry)) << "entry " << entry;
            if (!opens)
                continue;
            ++listed;
            SCOPED_TRACE("entry " + std::to_string(entry));
            EXPECT_FALSE(textOf(row.get("note_id")).empty());
            std::set<std::string> pages;
            for (const char* page : {"text0", "text1"}) {
                const std::string name = row.get(page);
                EXPECT_EQ(names.count(name), 0u) << page << " is named like an entry: " << name;
                EXPECT_FALSE(textOf(name).empty()) << page << " " << name;
                EXPECT_NE(textOf(name), textOf(row.get("note_id")));
                pages.insert(textOf(name));
            }
            EXPECT_EQ(pages.size(), 2u);
        }
        EXPECT_EQ(listed, 4);
    }
}

// Page names past the end of their group are left out rather than counted round onto an entry's
// name; other kinds have no pages.
TEST(DemoLibraryTextsTest, PageNamesStayInsideTheirGroupAndOnlyWordsAndHelpHavePages) {
    for (const int kind : {kDemoLibraryWordKind, kDemoLibraryHelpKind})
        for (int entry = 0; entry < kLibraryTableSizes[kind]; ++entry)
            for (int page = 0; page < 2; ++page) {
                const std::string name = demoLibraryPageTextName(kind, entry, page);
                if (!name.empty())
                    EXPECT_NE(TextTable::nameToId(name.c_str()), -1) << name;
                for (int other = 0; other < kLibraryTableSizes[kind]; ++other)
                    EXPECT_NE(name, demoLibraryNoteName(kind, other)) << "entry " << entry << " page " << page;
            }
    EXPECT_EQ(demoLibraryPageTextName(kDemoLibraryItemKind, 0, 0), "");
    EXPECT_EQ(demoLibraryPageTextName(kDemoLibraryWordKind, 0, 2), "");
    EXPECT_EQ(demoLibraryPageTextName(kDemoLibraryWordKind, kLibraryTableSizes[kDemoLibraryWordKind], 0), "");
}

} // namespace
} // namespace demolibrarytexts
