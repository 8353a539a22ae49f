// The demo set's chats: an open chat paints a row only for a chat with a text or a stamp, so
// every chat names a character as its speaker and a line that the demo's texts hold.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "FreeTimeTestSupport.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "freespace/tables/ChatIdTables.h"

namespace {

class CapturingSink final : public TableSink {
public:
    bool addTable(const std::string& path, const std::string& text, bool) override {
        tables[path] = text;
        return true;
    }
    std::map<std::string, std::string> tables;
};

std::string attribute(const std::string& row, const std::string& name) {
    std::smatch match;
    const std::regex pattern(name + "=\"([^\"]*)\"");
    return std::regex_search(row, match, pattern) ? match[1].str() : std::string();
}

class DemoChatTablesTest : public freetimetest::FreeTimeTest {};

TEST_F(DemoChatTablesTest, EveryChatIsALineOfACharacterThatTheDemoTextsHold) {
    CapturingSink sink;
    ASSERT_TRUE(writeDemoFreeTimeTables(sink));
    const auto chats = sink.tables.find("Saves/channel/chat.xml");
    ASSERT_NE(chats, sink.tables.end());
    std::set<int32_t> texts;
    for (const auto& [name, words] : demoPhoneAppTexts())
        if (!words.empty() && TextTable::findTextId(name.c_str()) != -1)
            texts.insert(TextTable::findTextId(name.c_str()));
    const std::regex rowPattern("<chat [^>]*>");
    size_t rows = 0;
    for (auto it = std::sregex_iterator(chats->second.begin(), chats->second.end(), rowPattern);
         it != std::sregex_iterator(); ++it, ++rows) {
        const std::string row = it->str();
        const std::string tag = attribute(row, "chatTag");
        const int32_t speaker = findTag(TagGroup::Chara, attribute(row, "chara_tag").c_str());
        EXPECT_GT(speaker, 0) << tag;
        // The open chat shows the speaker's face beside the line only when the speaker has one.
        EXPECT_GE(TableChat::getFaceNo(speaker), 0) << tag << " is said by " << speaker;
        const std::string text = attribute(row, "chat_str_id");
        EXPECT_NE(TextTable::findTextId(text.c_str()), -1) << tag << " says " << text;
        EXPECT_TRUE(texts.count(TextTable::findTextId(text.c_str()))) << tag << " says " << text;
    }
    EXPECT_GT(rows, 1000u);
}

} // namespace
