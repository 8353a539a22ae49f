// The free-space tables: records of any element name with their defaults, the chat chains linked
// main chain first and then the wait branches as met (ended by -1 or "CHAT_END", a rejoining
// branch listing the shared chats again, cut at a chat that comes back or at the size of the chat
// table), the chat lists filed under their table chats, a missing chat.xml, and the look-ups by
// id position against short tables.
#include <gtest/gtest.h>

#include "FreeTimeTestSupport.h"
#include "data/records/XmlLoaderParseArg.h"

namespace {

using freespace::ChatListRecord;
using freespace::FreeSpaceXml;

// Each test writes a set of table files, loads them through the shared FreeSpaceXml instance and
// inspects the records. There are two ways in: load reads, converts and links chats into chains
// and lists into groups, while loadFilesAndQueueParse reads at once, leaves the conversion to a
// job and links nothing. The instance keeps its tables between loads, so several tests load twice
// to see what is replaced and what stays. The job queue hook is global too, and a test that sets
// it puts it back to null.
class FreeSpaceTablesTest : public freetimetest::FreeTimeTest {
protected:
    // Chats of list 0 (rows 1..12, ids 1..12): "CHAT_PRIVATE_01_001_A" .. "_L".
    static ChatSpec& chat(FreeSpaceTableSet& set, char letter) {
        // Row 0 is a chat outside the list, hence the 1: 'A' is row 1 and 'L' row 12.
        return set.chats[size_t(1 + (letter - 'A'))];
    }
    static std::string name(char letter) { return std::string("CHAT_PRIVATE_01_001_") + letter; }
    // Turns ids back into letters, id 1 to 'A' and id 3 to 'C'. This works only for the first
    // twelve chats, where row and id agree.
    static std::string chainOf(const ChatListRecord& list) {
        std::string letters;
        for (const freespace::ChatRecord* c : list.chats)
            letters += char('A' + c->chatId - 1);
        return letters;
    }
};

TEST_F(FreeSpaceTablesTest, ChainsListTheMainChainThenTheWaitBranchesAsMet) {
    struct Case {
        const char* name;
        // Per chat A..F: normal successor letter, wait successor letter ('-' none, 'E' end mark).
        const char* normals;
        // Must be as long as normals, since both strings are read with the same index.
        const char* waits;
        const char* chain;
    };
    // In the rejoining case A leads to B and B to D, giving ABD; A's wait successor C then also
    // leads to D, so D is listed again: ABDCD. Wait branches are queued while a chain is walked
    // and follow only after it ends.
    const Case cases[] = {
        {"plain chain", "BCD-", "----", "ABCD"},
        {"branch after the main chain", "B-D-", "C---", "ABCD"},
        {"nested branch queued by a branch", "B-D--", "C-E--", "ABCDE"},
        {"an end-marked successor ends like -1", "BZ", "--", "AB"},
        {"no normal successor queues nothing", "-", "B", "A"},
        {"an end-marked wait successor is not queued", "B-", "Z-", "AB"},
        {"a chain coming back stops there", "BCA", "---", "ABC"},
        {"a branch back into the chain adds nothing", "BC-", "A--", "ABC"},
        {"a branch that rejoins the chain lists the shared chats again", "BDD-", "C---", "ABDCD"},
    };
    for (const Case& c : cases) {
        FreeSpaceTableSet set;
        fillChatIdTableSet(set);
        // Chats past the end of the string keep their filled-in links, but the chains here end
        // before reaching them.
        for (size_t i = 0; c.normals[i] != '\0'; ++i) {
            // '-' writes an empty link, 'Z' the end mark "CHAT_END", and any other letter that
            // chat's name.
            const auto link = [](char letter) {
                return letter == '-' ? std::string() : (letter == 'Z' ? std::string("CHAT_END") : name(letter));
            };
            chat(set, char('A' + i)).normal = link(c.normals[i]);
            chat(set, char('A' + i)).wait = link(c.waits[i]);
        }
        ASSERT_TRUE(loadFreeSpace(set)) << c.name;
        // The same instance serves every case, so each load has to replace the chains of the one
        // before.
        const ChatListRecord* list = FreeSpaceXml::getInstance()->findChatList(0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(chainOf(*list), c.chain) << c.name;
    }
}

// Twelve joins in a row, each a chat whose normal and wait successors both lead to the next one:
// every join doubles what follows it, and the list stops at as many entries as there are chats.
TEST_F(FreeSpaceTablesTest, JoinsStackedOnJoinsAreCutAtTheSizeOfTheChatTable) {
    FreeSpaceTableSet set;
    fillChatIdTableSet(set);
    // Goes from row to id to name, because beyond row 13 a row number is no longer its id.
    const auto tagOf = [](int32_t row) { return Chat::getTagName(Chat::getIdOfSlot(row)); };
    constexpr int32_t kJoins = 12;
    for (int32_t k = 0; k < kJoins; ++k) {
        // Row of the join: 1, 4, 7 and so on up to 34. Its two successors sit in the next two rows
        // and both lead to x + 3, the next join.
        const int32_t x = 1 + 3 * k;
        set.chats[size_t(x)].normal = tagOf(x + 1);
        set.chats[size_t(x)].wait = tagOf(x + 2);
        set.chats[size_t(x + 1)].normal = tagOf(x + 3);
        set.chats[size_t(x + 1)].wait.clear();
        set.chats[size_t(x + 2)].normal = tagOf(x + 3);
        set.chats[size_t(x + 2)].wait.clear();
    }
    // Row 37 closes the last join; its filled-in links would otherwise carry the chain further.
    set.chats[size_t(1 + 3 * kJoins)].normal.clear();
    set.chats[size_t(1 + 3 * kJoins)].wait.clear();
    ASSERT_TRUE(loadFreeSpace(set));
    const ChatListRecord* list = FreeSpaceXml::getInstance()->findChatList(0);
    ASSERT_NE(list, nullptr);
    // Twelve doublings alone give 4096 entries, well over the 1614 where the list must stop.
    ASSERT_EQ(list->chats.size(), size_t(Chat::kCount));
    EXPECT_EQ(list->chats[0]->chatId, Chat::getIdOfSlot(1));
    EXPECT_EQ(list->chats[1]->chatId, Chat::getIdOfSlot(2)) << "the main chain comes first";
}

TEST_F(FreeSpaceTablesTest, ListsAreFiledUnderTheirTableChatsAndShareChats) {
    FreeSpaceTableSet set;
    fillChatIdTableSet(set);
    // List 1 starts inside list 0's chain; list 2 names no table chat.
    set.chatLists[1].startChat = name('K');
    // A list without a table chat is still loaded but filed under no group.
    set.chatLists[2].tableChat.clear();
    for (int32_t row = 0; row < TableChat::kCount; ++row)
        set.groups.push_back(freetimetest::tableChatGroup(TableChat::getChatTagName(row)));
    ASSERT_TRUE(loadFreeSpace(set));
    const FreeSpaceXml& tables = *FreeSpaceXml::getInstance();
    EXPECT_EQ(chainOf(*tables.findChatList(0)), "ABCDEFGHIJKL");
    // List 1 begins at K and so shares the last two chats with list 0, which still lists all
    // twelve.
    EXPECT_EQ(chainOf(*tables.findChatList(1)), "KL");
    const freespace::TableChatGroupRecord* first = tables.findTableChatGroup(0);
    ASSERT_NE(first, nullptr);
    // Each private table chat has 35 lists; list 2 was detached above, which leaves 34 and puts
    // list 3 in third place.
    ASSERT_EQ(first->chatLists.size(), 34u);
    EXPECT_EQ(first->chatLists[0]->chatListId, 0);
    EXPECT_EQ(first->chatLists[1]->chatListId, 1);
    EXPECT_EQ(first->chatLists[2]->chatListId, 3);
    // Group 18 is the one with the single list 501. Group 17 has no lists and must come out empty,
    // not missing.
    EXPECT_EQ(tables.findTableChatGroup(18)->chatLists.size(), 1u);
    EXPECT_TRUE(tables.findTableChatGroup(17)->chatLists.empty());
}

TEST_F(FreeSpaceTablesTest, RecordsOfAnyElementNameWithTheirDefaults) {
    // The XML comment between the two elements must not count as a record, so the second channel
    // gets index 1.
    write("Saves/channel/channel.xml", "<root><a/><!-- skipped --><b st_ev_tag=\"" + freetimetest::event(7) + "\"/></root>");
    // One known member, one unknown name and another known one, with the second attribute absent:
    // the unknown and absent ones are dropped and the members close up to 5 and 9.
    write("Saves/channel/table_chat_list.xml",
          std::string("<root><x tag=\"TABLE_CHAT_GROUP_02\" chara_tag1=\"") + getTagName(TagGroup::Chara, 5, "") +
              "\" chara_tag3=\"NOT_A_CHARA\" chara_tag4=\"" + getTagName(TagGroup::Chara, 9, "") + "\"/></root>");
    write("Saves/channel/chat_list.xml", "<root><y/></root>");
    write("Saves/channel/chat.xml", "<root><z/></root>");
    write("Saves/channel/journal.xml", "<root><j/><j/></root>");
    write("Saves/channel/stuffed.xml", "<root/>");
    write("Saves/channel/channel_skin.xml", "<root><s/></root>");
    FreeSpaceXml& tables = *FreeSpaceXml::getInstance();
    ASSERT_TRUE(tables.load());
    ASSERT_EQ(tables.getChannels().size(), 2u);
    EXPECT_EQ(tables.getChannel(0)->startEvent, -1);
    EXPECT_EQ(tables.getChannel(0)->titleTextId, -1);
    EXPECT_EQ(tables.getChannel(1)->startEvent, 7);
    EXPECT_EQ(tables.getChannel(1)->index, 1);
    EXPECT_EQ(tables.getChannel(2), nullptr);
    const freespace::TableChatGroupRecord& group = tables.getTableChatGroups()[0];
    // Group names start at id 14, so the second group is 15.
    EXPECT_EQ(group.tableChatId, 15);
    EXPECT_EQ(group.members, (std::vector<int32_t>{5, 9}));
    EXPECT_EQ(group.iconNo, -1);
    EXPECT_EQ(group.finishChatList, -1);
    EXPECT_EQ(group.blockStartEvents[2], -1);
    const freespace::ChatRecord& chat = tables.getChats()[0];
    EXPECT_EQ(chat.chatId, -1);
    EXPECT_EQ(chat.emotionNo, -1);
    EXPECT_EQ(chat.waitDays, -1);
    EXPECT_EQ(chat.normalSuccessor, -1);
    EXPECT_FLOAT_EQ(chat.waitTime, 0.0f);
    EXPECT_EQ(tables.getChatLists()[0].talkTopic, -1);
    EXPECT_EQ(tables.getJournalEntries()[1].index, 1);
    // Unlike most numbers here, a missing wallpaper defaults to 0 and not to -1.
    EXPECT_EQ(tables.getSkins()[0].wallpaperNo, 0);
    // By id position: the tables are shorter than their id tables.
    EXPECT_EQ(tables.findTableChatGroup(0), &group);
    // The look-up goes by the id's position in the id table and does not compare the record's own
    // id: id 0 finds the only group although that group says 15. Positions beyond the short table
    // give null.
    EXPECT_EQ(tables.findTableChatGroup(1), nullptr);
    EXPECT_EQ(tables.findChatList(501), nullptr);
    EXPECT_EQ(tables.findChat(1613), nullptr);
    EXPECT_EQ(tables.findChat(-1), nullptr);
}

TEST_F(FreeSpaceTablesTest, AMissingChatFileStopsTheLoadWithTheEarlierTablesRead) {
    FreeSpaceTableSet set;
    fillChatIdTableSet(set);
    set.groups.push_back(freetimetest::tableChatGroup("TABLE_CHAT_PRIVATE_01"));
    set.journal.push_back({});
    // Fills all tables first, so the empty ones after the second load prove that old records were
    // dropped.
    ASSERT_TRUE(loadFreeSpace(set));
    // The tests write under "Saves", but the file on disk lies under "Saves_EN" with ".e" added.
    std::filesystem::remove(m_folder / "Saves_EN/channel/chat.xml.e");
    FreeSpaceXml& tables = *FreeSpaceXml::getInstance();
    EXPECT_FALSE(tables.load());
    // Groups and chat lists are read before chat.xml and survive its absence; the journal comes
    // after it and is never reached.
    EXPECT_EQ(tables.getTableChatGroups().size(), 1u);
    EXPECT_EQ(tables.getChatLists().size(), 502u);
    EXPECT_TRUE(tables.getChats().empty());
    EXPECT_TRUE(tables.getJournalEntries().empty());
    EXPECT_TRUE(tables.getTableChatGroups()[0].chatLists.empty()) << "nothing linked";
    EXPECT_TRUE(tables.getChatLists()[0].chats.empty());
}

TEST_F(FreeSpaceTablesTest, AFileThatIsNotXmlFailsTheLoad) {
    // The root element is never closed, so the parse fails.
    write("Saves/channel/channel.xml", "<root><a/>");
    EXPECT_FALSE(FreeSpaceXml::getInstance()->load());
    EXPECT_TRUE(FreeSpaceXml::getInstance()->getChannels().empty());
}

TEST_F(FreeSpaceTablesTest, TheQueuedLoadReadsNowAndConvertsOnTheQueueWithoutLinking) {
    FreeSpaceTableSet set;
    fillChatIdTableSet(set);
    for (int32_t row = 0; row < TableChat::kCount; ++row)
        set.groups.push_back(freetimetest::tableChatGroup(TableChat::getChatTagName(row)));
    set.journal.push_back({});
    writeFreeSpace(set);
    // Static because the callback captures nothing and can reach a local only that way; reset
    // below because its value outlasts the test.
    static XmlLoader::parseArg::base* s_job;
    s_job = nullptr;
    setDataLoadJobQueue([](XmlLoader::parseArg::base* job) { s_job = job; });
    FreeSpaceXml& tables = *FreeSpaceXml::getInstance();
    const bool queued = tables.loadFilesAndQueueParse();
    // Taken out before the assertions, since a failing ASSERT leaves the test at once and would
    // leave the hook set.
    setDataLoadJobQueue(nullptr);
    ASSERT_TRUE(queued);
    ASSERT_NE(s_job, nullptr);
    EXPECT_TRUE(tables.getChats().empty()) << "nothing converted before the job runs";

    // The files are changed after the read: the job converts what was read.
    std::filesystem::remove(m_folder / "Saves_EN/channel/chat.xml.e");
    // The test plays the queue's part: it runs the job and then deletes it.
    EXPECT_TRUE(s_job->parse());
    delete s_job;
    EXPECT_EQ(tables.getTableChatGroups().size(), 19u);
    EXPECT_EQ(tables.getChatLists().size(), 502u);
    EXPECT_EQ(tables.getChats().size(), 1614u);
    EXPECT_EQ(tables.getJournalEntries().size(), 1u);
    EXPECT_TRUE(tables.getChatLists()[0].chats.empty()) << "this path links nothing";
    EXPECT_TRUE(tables.getTableChatGroups()[0].chatLists.empty());
    // Look-ups by id work without linking: id 650 is found in row 14.
    EXPECT_EQ(tables.findChat(650)->chatId, 650);

    // A file that does not parse leaves its table empty and the others converted.
    writeFreeSpace(set);
    // The unclosed root spoils only this file. The call still returns true, so success does not
    // mean that every table was filled.
    write("Saves/channel/chat_list.xml", "<root><a/>");
    ASSERT_TRUE(tables.loadFilesAndQueueParse()) << "with no queue the parse runs at once";
    EXPECT_TRUE(tables.getChatLists().empty());
    EXPECT_EQ(tables.getChats().size(), 1614u);
}

TEST_F(FreeSpaceTablesTest, TheQueuedLoadStopsAtAFileThatCannotBeReadAndQueuesNothing) {
    FreeSpaceTableSet set;
    fillChatIdTableSet(set);
    ASSERT_TRUE(loadFreeSpace(set));
    // The journal comes after chat.xml in the reading order, so several files have already been
    // read when this one fails.
    std::filesystem::remove(m_folder / "Saves_EN/channel/journal.xml.e");
    static int s_jobs;
    s_jobs = 0;
    // Deletes the job so that nothing leaks if one is queued against expectation.
    setDataLoadJobQueue([](XmlLoader::parseArg::base* job) {
        ++s_jobs;
        delete job;
    });
    FreeSpaceXml& tables = *FreeSpaceXml::getInstance();
    EXPECT_FALSE(tables.loadFilesAndQueueParse());
    setDataLoadJobQueue(nullptr);
    EXPECT_EQ(s_jobs, 0);
    // A failed read leaves the old tables and their links alone, unlike load, which had emptied
    // the later tables by the time it gave up.
    EXPECT_EQ(tables.getChats().size(), 1614u) << "the loaded tables stay as they were";
    EXPECT_EQ(tables.getChatLists()[0].chats.size(), 12u);

    // Only capacity is checked: room for one record per id, 19 groups, 502 lists and 1614 chats.
    tables.reserveIdTables();
    EXPECT_GE(tables.getTableChatGroups().capacity(), 19u);
    EXPECT_GE(tables.getChatLists().capacity(), 502u);
    EXPECT_GE(tables.getChats().capacity(), 1614u);
}

} // namespace
