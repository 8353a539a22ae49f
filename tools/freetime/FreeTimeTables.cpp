// The free-time table writers and the demo set's free-time tables.
#include "FreeTimeTables.h"

#include <cstdio>
#include <iterator>

#include "DemoTableNames.h"
#include "TableXml.h"
#include "freespace/tables/ChatIdTables.h"

namespace {

// Sets the attribute unless the value is empty.
void put(TableXml& xml, const std::string& name, const std::string& value) {
    // An empty string means "leave the attribute out", so a spec field nobody fills writes nothing
    // at all, while "0" is not empty and does get written.
    if (!value.empty())
        xml.set(name, value);
}

// Event numbers are turned into their tag names here, because the event attributes of these tables
// hold names and not numbers.
std::string eventTag(int32_t event) { return demoTagName(TagGroup::Event, event); }

} // namespace

// Turns each spec into one row, in vector order. xml.row() has to come before the puts of a spec,
// since they fill the row it opened.
std::string tableChatGroupXml(const std::vector<TableChatGroupSpec>& rows) {
    TableXml xml("root", "table_chat");
    for (const TableChatGroupSpec& row : rows) {
        xml.row();
        put(xml, "tag", row.tag);
        put(xml, "name_str_id", row.name);
        put(xml, "begin_event_tag", row.beginEvent);
        put(xml, "end_event_tag", row.endEvent);
        // Blocks are numbered from 1 in the attribute names, so blockStart[0] and blockEnd[0]
        // become BlockStartEv1 and BlockEndEv1. The loop runs over blockStart alone and reads
        // blockEnd at the same index, so blockEnd must be at least as long.
        for (size_t b = 0; b < row.blockStart.size(); ++b) {
            put(xml, "BlockStartEv" + std::to_string(b + 1), row.blockStart[b]);
            put(xml, "BlockEndEv" + std::to_string(b + 1), row.blockEnd[b]);
        }
        put(xml, "finEv", row.finishEvent);
        put(xml, "finChatListTag", row.finishChatList);
        put(xml, "iconNo", row.iconNo);
        put(xml, "infoStrID", row.info);
        // Members are numbered from 0 (chara_tag0, chara_tag1), unlike the blocks above. An empty
        // slot is left out without renumbering the ones after it.
        for (size_t m = 0; m < row.members.size(); ++m)
            put(xml, "chara_tag" + std::to_string(m), row.members[m]);
    }
    return xml.text();
}

// Each row ties a chat list to its table chat and to the tag of the chat it starts with. The chats
// that follow are not listed here; they are reached through the normalAddTag links that chatXml
// writes.
std::string chatListXml(const std::vector<ChatListSpec>& rows) {
    TableXml xml("root", "chat_list");
    for (const ChatListSpec& row : rows) {
        xml.row();
        put(xml, "chatListTag", row.tag);
        put(xml, "table_chat_tag", row.tableChat);
        put(xml, "talk_matter_tag", row.talkTopic);
        put(xml, "startChatTag", row.startChat);
        put(xml, "begin_event_tag", row.beginEvent);
        put(xml, "end_event_tag", row.endEvent);
    }
    return xml.text();
}

// The rows form chains: normalAddTag holds the tag of the next chat, and fillChatIdTableSet puts
// "CHAT_END" in the last one of a list.
std::string chatXml(const std::vector<ChatSpec>& rows) {
    TableXml xml("root", "chat");
    for (const ChatSpec& row : rows) {
        xml.row();
        put(xml, "chatTag", row.tag);
        put(xml, "chara_tag", row.speaker);
        put(xml, "chat_str_id", row.text);
        put(xml, "emotion_no", row.emotion);
        put(xml, "stamp_no", row.stamp);
        put(xml, "waitMaxDay", row.waitDays);
        put(xml, "normalAddTag", row.normal);
        put(xml, "waitAddTag", row.wait);
        put(xml, "addWaitTime", row.waitTime);
    }
    return xml.text();
}

// Serves both the journal and the stuffed table, which share one row layout and differ only in the
// path writeFreeSpaceTables gives them.
std::string freeSpaceEntryXml(const std::vector<FreeSpaceEntrySpec>& rows) {
    TableXml xml("root", "entry");
    for (const FreeSpaceEntrySpec& row : rows) {
        xml.row();
        put(xml, "name_str_id", row.name);
        put(xml, "desc_str_id", row.description);
        put(xml, "start_ev", row.startEvent);
    }
    return xml.text();
}

std::string channelSkinXml(const std::vector<ChannelSkinSpec>& rows) {
    TableXml xml("root", "skin");
    for (const ChannelSkinSpec& row : rows) {
        xml.row();
        put(xml, "name_str_id", row.name);
        put(xml, "ref_skin", row.wallpaper);
    }
    return xml.text();
}

// The two event pairs do different work: event_start and event_end bound the topic as a whole, and
// the numbered disabled pairs cut spans out of it.
std::string talkMatterXml(const std::vector<TalkMatterSpec>& rows) {
    TableXml xml("root", "talk_matter");
    for (const TalkMatterSpec& row : rows) {
        xml.row();
        put(xml, "name_str_id", row.name);
        put(xml, "desc_str_id", row.description);
        put(xml, "talk_matter_tag", row.topic);
        put(xml, "category", row.category);
        put(xml, "event_start", row.start);
        put(xml, "event_end", row.end);
        // Same numbering as the table chats' blocks: index 0 is written with the suffix _1, and
        // blockEnd is read at blockStart's index.
        for (size_t b = 0; b < row.blockStart.size(); ++b) {
            put(xml, "disabled_event_start_" + std::to_string(b + 1), row.blockStart[b]);
            put(xml, "disabled_event_end_" + std::to_string(b + 1), row.blockEnd[b]);
        }
    }
    return xml.text();
}

// A spec whose fields are all empty still opens a row, which then carries no attributes. The demo
// set ends its summary with such a row.
std::string storySummaryXml(const std::vector<StorySummarySpec>& rows) {
    TableXml xml("root", "summary");
    for (const StorySummarySpec& row : rows) {
        xml.row();
        put(xml, "evStart", row.start);
        put(xml, "evEnd", row.end);
        put(xml, "str_title", row.title);
        put(xml, "str_text", row.text);
    }
    return xml.text();
}

// All values arrive as text, numbers included, so the caller decides their format; the demo passes
// "1.0" as the volume and whole seconds such as "90".
std::string jukeboxXml(const std::vector<JukeboxSpec>& rows) {
    TableXml xml("root", "jukebox");
    for (const JukeboxSpec& row : rows) {
        xml.row();
        put(xml, "str_tag", row.name);
        put(xml, "ref_bgm_tag", row.bgm);
        put(xml, "view_image", row.viewImage);
        put(xml, "st_evTag", row.startEvent);
        put(xml, "sec", row.seconds);
        put(xml, "use_tag", row.useTag);
        put(xml, "volume", row.volume);
    }
    return xml.text();
}

// The && chain adds the tables in this order and stops at the first one the sink refuses. Later
// tables are then neither built nor offered, and those added before are not taken back here.
bool writeFreeSpaceTables(TableSink& sink, const FreeSpaceTableSet& set) {
    return sink.addTable("Saves/channel/table_chat_list.xml", tableChatGroupXml(set.groups), true) &&
           sink.addTable("Saves/channel/chat_list.xml", chatListXml(set.chatLists), true) &&
           sink.addTable("Saves/channel/chat.xml", chatXml(set.chats), true) &&
           sink.addTable("Saves/channel/journal.xml", freeSpaceEntryXml(set.journal), true) &&
           sink.addTable("Saves/channel/stuffed.xml", freeSpaceEntryXml(set.stuffed), true) &&
           sink.addTable("Saves/channel/channel_skin.xml", channelSkinXml(set.skins), true);
}

namespace {

// Writes condition slot c as a pair of attributes: for the stem "evo_cond", slot 0 gives
// evo_cond_00 and evo_cond_Prm_00. The number is the slot's index, so an empty slot leaves a gap
// and does not shift the later ones.
void putConditions(TableXml& xml, const char* stem, const GrowConditionSpecs& conditions) {
    for (size_t c = 0; c < conditions.size(); ++c) {
        // The longest stem passed in is "question_cond", which makes "question_cond_Prm_00", 20
        // characters. snprintf would cut a name that outgrew the 40 bytes without any error,
        // giving a wrong attribute name.
        char kind[40], parameter[40];
        std::snprintf(kind, sizeof kind, "%s_%02d", stem, int(c));
        std::snprintf(parameter, sizeof parameter, "%s_Prm_%02d", stem, int(c));
        put(xml, kind, conditions[c].kind);
        put(xml, parameter, conditions[c].parameter);
    }
}

// Appends the number as a two-digit suffix: ("ans_str", 0) gives "ans_str_00". A second overload
// further down takes a printf format and int arguments, so the argument's type picks the function:
// a size_t comes here, an int goes there.
std::string numbered(const char* stem, size_t n) {
    char name[40];
    std::snprintf(name, sizeof name, "%s_%02d", stem, int(n));
    return name;
}

} // namespace

std::string growMainXml(const std::vector<GrowMainSpec>& rows) {
    TableXml xml("root", "grow_main");
    for (const GrowMainSpec& row : rows) {
        xml.row();
        put(xml, "monster_tag", row.tag);
        put(xml, "name_str", row.name);
        put(xml, "image_no", row.image);
        put(xml, "evo_no", row.evolution);
        putConditions(xml, "evo_cond", row.conditions);
    }
    return xml.text();
}

// Flattens each answer into attributes that share its index as suffix: answer 1 fills ans_str_01,
// react_str_01 and five param_..._01 values.
std::string growQuestionXml(const std::vector<GrowQuestionSpec>& rows) {
    // The order must match that of GrowQuestionSpec's changes, because both are read with the same
    // index p. Swapping two names here would swap their values in every question.
    static const char* const kParams[5] = {"param_genki", "param_aikyo", "param_kiten", "param_stress",
                                           "param_siagari"};
    TableXml xml("root", "grow_question");
    for (const GrowQuestionSpec& row : rows) {
        xml.row();
        put(xml, "question_tag", row.tag);
        put(xml, "question_str", row.text);
        for (size_t a = 0; a < row.answers.size(); ++a) {
            put(xml, numbered("ans_str", a), row.answers[a].text);
            put(xml, numbered("react_str", a), row.answers[a].reaction);
            for (size_t p = 0; p < 5; ++p)
                put(xml, numbered(kParams[p], a), row.answers[a].changes[p]);
        }
        putConditions(xml, "question_cond", row.conditions);
    }
    return xml.text();
}

// Used for the everyday and the evolution messages alike. Row order is kept, which matters where
// the first matching message is the one shown.
std::string growMessageXml(const std::vector<GrowMessageSpec>& rows) {
    TableXml xml("root", "grow_message");
    for (const GrowMessageSpec& row : rows) {
        xml.row();
        put(xml, "mes_str", row.text);
        putConditions(xml, "mes_cond", row.conditions);
    }
    return xml.text();
}

// Pages are numbered from 1 in the attributes (ed_text_page_01), although the vector index and the
// demo's text names count from 0.
std::string growEndingXml(const std::vector<GrowEndingSpec>& rows) {
    TableXml xml("root", "grow_ending");
    for (const GrowEndingSpec& row : rows) {
        xml.row();
        for (size_t p = 0; p < row.pages.size(); ++p)
            put(xml, numbered("ed_text_page", p + 1), row.pages[p]);
        putConditions(xml, "ed_cond", row.conditions);
    }
    return xml.text();
}

// Works like writeFreeSpaceTables: the first refused table ends the chain and the result is false.
bool writeGrowTables(TableSink& sink, const GrowTableSet& set) {
    return sink.addTable("Saves/channel/grow_main_data.xml", growMainXml(set.main), true) &&
           sink.addTable("Saves/channel/grow_question_data.xml", growQuestionXml(set.questions), true) &&
           sink.addTable("Saves/channel/grow_normal_message_data.xml", growMessageXml(set.normalMessages), true) &&
           sink.addTable("Saves/channel/grow_evol_message_data.xml", growMessageXml(set.evolutionMessages), true) &&
           sink.addTable("Saves/channel/grow_ending_data.xml", growEndingXml(set.endings), true);
}

namespace {

// Shared by the question table and its texts. Raising it needs a new row in kQuestions too, since
// missing rows would hold null pointers and be turned into strings.
constexpr int32_t kDemoQuestions = 5;

// Here the first argument is a printf format, not a stem. A format with a single number ignores b,
// as printf skips surplus arguments. Pass int values: a size_t would select the suffix overload,
// which copies the "%02d" literally and appends its own number.
std::string numbered(const char* format, int a, int b = 0) {
    char name[64];
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}

// The list entries' texts take names of the text-name table (a name it does not hold has no id).
std::string journalName(int32_t n) { return numbered("STR_CHANNEL_NEWS_TITLE_%02d", n); }
// The name helpers from here on are called by the table builders and by the text builders, so a
// row and its text always agree on the name. Changing a format changes both sides together.
std::string journalText(int32_t n) { return numbered("STR_CHANNEL_NEWS_BODY_%02d", n); }
std::string hideAndSeekName(int32_t n) { return numbered("STR_CHANNEL_DAILY_TITLE_%02d", n); }
std::string hideAndSeekText(int32_t n) { return numbered("STR_CHANNEL_DAILY_BODY_%02d", n); }
// Monster tags start at 0 but the names at 1: tag 0 is ..._MONSTER_01 and tag 9 is ..._MONSTER_10.
std::string monsterName(int32_t tag) { return numbered("STR_CHANNEL_GROW_TRAINER_MONSTER_%02d", tag + 1); }
std::string questionText(int32_t q) { return numbered("STR_CHANNEL_GROW_QUE_%d", q + 1); }
// The question counts from 1 and the answer from 0, so question 2, answer 0 gives
// STR_CHANNEL_GROW_ANS3_0.
std::string answerText(int32_t q, int32_t a) { return numbered("STR_CHANNEL_GROW_ANS%d_%d", q + 1, a); }
// Unlike answerText, the answer comes first and also counts from 1, both with two digits: question
// 2, answer 0 gives STR_CHANNEL_GROW_REACT_01_03. The arguments are therefore swapped on purpose.
std::string reactionText(int32_t q, int32_t a) { return numbered("STR_CHANNEL_GROW_REACT_%02d_%02d", a + 1, q + 1); }
std::string messageText(int32_t n) { return numbered("STR_CHANNEL_GROW_MESSAGE_%02d", n); }
std::string tableChatName(int32_t row) { return numbered("STR_CHAT_GROUP_%03d", row); }
std::string tableChatInfo(int32_t row) { return numbered("STR_CHAT_GROUP_INFO_%03d", row); }
std::string trackName(int32_t n) { return numbered("STR_CHANNEL_JUKEBOX_%03d", n); }
// The nine wallpapers' names, in wallpaper order.
constexpr const char* kSkinNames[9][2] = {
    {"STR_CHANNEL_SKIN_COLOR01", "Dusk"},         {"STR_CHANNEL_SKIN_COLOR02", "Dawn"},
    {"STR_CHANNEL_SKIN_COLOR03", "Noon"},         {"STR_CHANNEL_SKIN_COLOR04", "Night"},
    {"STR_CHANNEL_SKIN_PATTERN1", "Stripes"},     {"STR_CHANNEL_SKIN_PATTERN2", "Checks"},
    {"STR_CHANNEL_SKIN_PATTERN3", "Dots"},        {"STR_CHANNEL_SKIN_PATTERN4", "Waves"},
    {"STR_CHANNEL_SKIN_DLC01", "Festival"}};
std::string endingText(int32_t page) { return numbered("STR_CHANNEL_GROW_ED_MESSAGE_1_%d", page); }

// The everyday messages, the evolution messages (message 10 + the monster's tag; 10 itself for
// any monster) and the ending pages.
constexpr int32_t kEverydayMessage = 0;
constexpr int32_t kStressedMessage = 1;
// With monster tags 1 to 9 added, the evolution messages take numbers 10 to 19, so everyday
// messages have to stay below 10.
constexpr int32_t kEvolutionMessages = 10;

} // namespace

// Builds the whole grow set from the name helpers and tags; the words behind the names come from
// demoGrowTexts, which must cover the same monsters, questions, messages and pages.
GrowTableSet demoGrowTables() {
    const std::string always = "CHANNEL_GROW_COND_NO_CONDITION";
    GrowTableSet set;
    // Monster n + 1 (rows 1 to 9) grows from monster n / 3 (0, 1 or 2) once its parameter n % 3
    // stands at 4 or more: three branches of three.
    static const char* const kHighNow[3] = {"CHANNEL_GROW_COND_VITALITY_NOW_HIGH", "CHANNEL_GROW_COND_CHARMY_NOW_HIGH",
                                            "CHANNEL_GROW_COND_WIT_NOW_HIGH"};
    for (int32_t tag = 0; tag < 10; ++tag) {
        GrowMainSpec row;
        row.tag = demoTagName(TagGroup::GrowTrainer, tag);
        row.name = monsterName(tag);
        row.image = std::to_string(tag);
        // The number is the parent's tag plus one: 1 for monsters 1 to 3, 2 for 4 to 6, 3 for 7 to
        // 9. Monster 0 needs its own case because (0 - 1) / 3 truncates to 0 and would give it 1.
        row.evolution = std::to_string(tag == 0 ? 0 : 1 + (tag - 1) / 3);
        // Monster 0 has no parent and keeps empty conditions; its (tag - 1) % 3 would be -1, an
        // index before kHighNow. As an example, tag 6 grows from monster 5 / 3 = 1 and uses
        // kHighNow[5 % 3], the wit condition.
        if (tag > 0) {
            row.conditions[0] = {"CHANNEL_GROW_COND_TARGET_MONSTER", demoTagName(TagGroup::GrowTrainer, (tag - 1) / 3)};
            row.conditions[1] = {kHighNow[(tag - 1) % 3], "4"};
        }
        set.main.push_back(row);
    }
    // Each question's answers raise one parameter, stress, or the completion gauge.
    for (int32_t q = 0; q < kDemoQuestions; ++q) {
        GrowQuestionSpec question;
        question.tag = demoTagName(TagGroup::GrowQuestion, q);
        question.text = questionText(q);
        for (int32_t a = 0; a < 3; ++a) {
            question.answers[size_t(a)].text = answerText(q, a);
            question.answers[size_t(a)].reaction = reactionText(q, a);
        }
        // The five values follow the order of kParams. This first answer gives 1 to param_genki,
        // -1 to param_kiten and 1 to param_siagari; the zeros are written out as well.
        question.answers[0].changes = {"1", "0", "-1", "0", "1"};
        question.answers[1].changes = {"0", "1", "0", "1", "1"};
        question.answers[2].changes = {"-1", "0", "1", "-1", "2"};
        // The empty parameter means that only question_cond_00 is written, with no
        // question_cond_Prm_00 beside it.
        question.conditions[0] = {always, ""};
        set.questions.push_back(question);
    }
    set.normalMessages.push_back({messageText(kEverydayMessage), {GrowConditionSpec{always, ""}}});
    set.normalMessages.push_back(
        {messageText(kStressedMessage), {GrowConditionSpec{"CHANNEL_GROW_COND_STRESS_NOW_HIGH", "3"}}});
    // The first evolution message that matches shows: the monster's own, else the general one.
    for (int32_t tag = 1; tag < 10; ++tag)
        set.evolutionMessages.push_back(
            {messageText(kEvolutionMessages + tag),
             {GrowConditionSpec{"CHANNEL_GROW_COND_TARGET_MONSTER", demoTagName(TagGroup::GrowTrainer, tag)}}});
    // The unconditional message has to be added after the loop: placed earlier, it would match
    // first and hide the monsters' own messages.
    set.evolutionMessages.push_back({messageText(kEvolutionMessages), {GrowConditionSpec{always, ""}}});
    set.endings.push_back({{endingText(0), endingText(1), endingText(2), endingText(3)},
                           {GrowConditionSpec{"CHANNEL_GROW_COND_STATE_CHECK_HIGH", "10"}}});
    return set;
}

// Returns pairs of text name and words for the journal and the stuffed lists. The entry counts, 11
// and 7, are repeated in writeDemoFreeTimeTables and must be changed there too.
std::vector<std::pair<std::string, std::string>> demoPhoneListTexts() {
    static const char* const kJournal[11][2] = {
        {"The new student", "Everyone is talking about the transfer student."},
        {"Lost umbrella", "A blue umbrella waits at the front desk."},
        {"Rooftop rumour", "Someone hears music on the roof after class."},
        {"Cafeteria special", "Curry bread sells out before the second bell."},
        {"Library hours", "The library stays open late this week."},
        {"Club fair", "Every club has a table in the courtyard."},
        {"Rainy season", "Bring a coat: the clouds are coming in."},
        {"Midterms", "Study groups meet in the reading room."},
        {"Sports day", "The relay team is still one runner short."},
        {"Festival night", "Lanterns line the path to the shrine."},
        {"Graduation", "The seniors leave their words on the board."}};
    static const char* const kHideAndSeek[7][2] = {
        {"Behind the gym", "A shadow moves where the balls are kept."},
        {"Under the stairs", "Footprints end at the storeroom door."},
        {"Old music room", "The piano lid is open again."},
        {"Greenhouse", "Something rustles between the tomato vines."},
        {"Clock tower", "The clock runs five minutes fast."},
        {"Pool side", "A towel hangs where no one swims."},
        {"Back gate", "The gate is never quite shut."}};
    std::vector<std::pair<std::string, std::string>> texts;
    for (int32_t n = 0; n < 11; ++n) {
        texts.push_back({journalName(n), kJournal[n][0]});
        texts.push_back({journalText(n), kJournal[n][1]});
    }
    for (int32_t n = 0; n < 7; ++n) {
        texts.push_back({hideAndSeekName(n), kHideAndSeek[n][0]});
        texts.push_back({hideAndSeekText(n), kHideAndSeek[n][1]});
    }
    return texts;
}

// The chats' messages: every chat says one of these lines (by its row), so an open chat shows
// bubbles with words in them (a chat of no text and no stamp is an empty row).
namespace {
constexpr const char* kChatLines[] = {
    "Did anyone finish the homework?", "Not yet. Meet at the library?", "The library closes early today.",
    "Then the rooftop after class!",   "Bring snacks, please.",          "Who has the notes from math?",
    "I do. I'll send a picture.",      "The festival is next week!",     "Our stall needs a name.",
    "How about the Midnight Cafe?",    "Too spooky. I love it.",         "Practice is cancelled today.",
    "Rain again tomorrow.",            "I found a cat by the gym.",      "Is it the grey one?",
    "Yes! It followed me home.",       "See you at the station.",        "Good night, everyone.",
};
// Taken from the array, so adding or removing a line needs no other edit: the texts and the wrap
// in chatLineName follow.
constexpr int32_t kChatLineCount = int32_t(std::size(kChatLines));
// Rows share the 18 lines in rotation: row 17 uses STR_CHAT_MSG_017, row 18 starts again at 000.
// Only 18 texts are needed however many chats there are.
std::string chatLineName(int32_t row) { return numbered("STR_CHAT_MSG_%03d", row % kChatLineCount); }
} // namespace

// Supplies the words for the table chats, chat lines, tracks and wallpapers that
// writeDemoFreeTimeTables refers to by name.
std::vector<std::pair<std::string, std::string>> demoPhoneAppTexts() {
    static const char* const kPlaces[] = {"Homeroom", "Library", "Rooftop", "Cafeteria", "Courtyard", "Gym",
                                          "Music Room", "Art Room", "Station"};
    static const char* const kMoods[] = {"Morning", "Evening", "Rain", "Festival", "Quiet", "Battle", "Road"};
    // The top menu's caption while no chat is chosen.
    std::vector<std::pair<std::string, std::string>> texts = {{"STR_CHAT_DEFINE_000", "Choose a table"}};
    // The place repeats every 9 rows while the number goes on, so the names stay distinct: row 0
    // is "Homeroom Chat 1" and row 9 "Homeroom Chat 10".
    for (int32_t row = 0; row < TableChat::kCount; ++row) {
        const std::string number = std::to_string(row + 1);
        texts.push_back({tableChatName(row), std::string(kPlaces[row % 9]) + " Chat " + number});
        texts.push_back({tableChatInfo(row), "Talk after class, group " + number});
    }
    for (int32_t line = 0; line < kChatLineCount; ++line)
        texts.push_back({chatLineName(line), kChatLines[line]});
    // The 63 tracks are 7 moods times 9 themes, so no title repeats: n = 8 gives kMoods[1] and 8 /
    // 7 + 1, "Evening Theme 2".
    for (int32_t n = 0; n < 63; ++n)
        texts.push_back({trackName(n), std::string(kMoods[n % 7]) + " Theme " + std::to_string(n / 7 + 1)});
    for (const auto& [name, words] : kSkinNames)
        texts.push_back({name, words});
    return texts;
}

std::vector<std::pair<std::string, std::string>> demoGrowTexts() {
    std::vector<std::pair<std::string, std::string>> texts = {
        {"STR_CHANNEL_GROW_OP_MESSAGE01", "A little monster has hatched on your phone."},
        {"STR_CHANNEL_GROW_OP_MESSAGE02", "It blinks up at you, waiting for a word."},
        {"STR_CHANNEL_GROW_OP_MESSAGE03", "Answer its questions and it will grow."},
        {"STR_CHANNEL_GROW_OP_MESSAGE04", "What you answer shapes what it becomes."},
        {"STR_CHANNEL_GROW_OP_MESSAGE05", "Will you raise it?"},
    };
    // Indexed by monster tag, so the order must follow demoGrowTables: entries 1 to 3 grow from
    // entry 0, 4 to 6 from entry 1, 7 to 9 from entry 2.
    static const char* const kMonsters[10] = {"Pip",     "Bounder",  "Charmlet", "Quizzle", "Stomper",
                                              "Sweetpaw", "Brightbeak", "Glimmer", "Dazzler", "Riddlewing"};
    for (int32_t tag = 0; tag < 10; ++tag)
        texts.push_back({monsterName(tag), kMonsters[tag]});
    // Each row holds the question in column 0, the answers in columns 1 to 3 and their reactions
    // in columns 4 to 6. The loop below reads answer a at 1 + a and its reaction at 4 + a.
    static const char* const kQuestions[kDemoQuestions][7] = {
        {"What shall we do today?", "Run around outside", "Sing a song", "Read a book", "Wheee! That was fun!",
         "La la la! Did you like it?", "Hmm... words are tricky."},
        {"I'm hungry. What's for lunch?", "A big bowl of rice", "A pretty cupcake", "Fish, good for the brain",
         "So full... I could nap.", "Almost too pretty to eat!", "I feel smarter already."},
        {"It's raining. What now?", "Splash in the puddles", "Dress up indoors", "Solve a puzzle",
         "Soaked and happy!", "How do I look?", "Got it! One more?"},
        {"Someone new is coming over.", "Race them!", "Say hello nicely", "Ask them a riddle", "I won! I think.",
         "They smiled at me!", "They couldn't guess it!"},
        {"Time for bed?", "One more lap first", "A lullaby, please", "A bedtime story", "Okay... zzz...",
         "Mmm... sleepy...", "And then what happened?"},
    };
    for (int32_t q = 0; q < kDemoQuestions; ++q) {
        texts.push_back({questionText(q), kQuestions[q][0]});
        for (int32_t a = 0; a < 3; ++a) {
            texts.push_back({answerText(q, a), kQuestions[q][1 + a]});
            texts.push_back({reactionText(q, a), kQuestions[q][4 + a]});
        }
    }
    texts.push_back({messageText(kEverydayMessage), "It hops around, happy to see you."});
    texts.push_back({messageText(kStressedMessage), "It looks a little worn out today."});
    texts.push_back({messageText(kEvolutionMessages), "It has changed its shape!"});
    // Starts at 1 because no monster grows into monster 0; number 10 itself is the general message
    // added just before.
    for (int32_t tag = 1; tag < 10; ++tag)
        texts.push_back({messageText(kEvolutionMessages + tag), std::string("It has grown into ") + kMonsters[tag] + "!"});
    static const char* const kEnding[4] = {"Your monster is all grown up.", "It thanks you for every answer.",
                                           "One morning it sets off to see the world.",
                                           "Somewhere, a new egg is waiting."};
    for (int32_t page = 0; page < 4; ++page)
        texts.push_back({endingText(page), kEnding[page]});
    return texts;
}

bool writeTalkMatterTable(TableSink& sink, const std::vector<TalkMatterSpec>& rows) {
    return sink.addTable("Saves/channel/talk_matter.xml", talkMatterXml(rows), true);
}
bool writeStorySummaryTable(TableSink& sink, const std::vector<StorySummarySpec>& rows) {
    return sink.addTable("Saves/summary/summary.xml", storySummaryXml(rows), true);
}
bool writeJukeboxTable(TableSink& sink, const std::vector<JukeboxSpec>& rows) {
    return sink.addTable("Saves/channel/jukebox_data.xml", jukeboxXml(rows), true);
}

// Rebuilds the chats and chat lists from the id tables and links them. Both vectors are indexed
// afterwards by position: chats by slot, chat lists by id. Groups, journal, stuffed and skins are
// left alone.
void fillChatIdTableSet(FreeSpaceTableSet& set) {
    set.chatLists.clear();
    set.chats.clear();
    // Chats in row order; a chat list's chats are the rows that share its name.
    for (int32_t row = 0; row < Chat::kCount; ++row)
        set.chats.push_back({Chat::getTagName(Chat::getIdOfSlot(row)), "", "", "", "", "", "", "", ""});
    for (int32_t id = 0; id < ChatList::kCount; ++id) {
        // The substr calls rely on the name's shape: 7 characters of "CHAT_L_" in front and 4 such
        // as "_001" at the end. For the example below, 21 - 7 - 4 = 10 characters give
        // "PRIVATE_01"; a name under 11 characters would break the length.
        const std::string list = ChatList::getTagName(id);
        // "CHAT_L_PRIVATE_01_001" -> table chat "TABLE_CHAT_PRIVATE_01", chats "CHAT_PRIVATE_01_001_*".
        const std::string kind = list.substr(7, list.size() - 7 - 4);
        // The closing underscore makes the list number match in full; without it, a prefix ending
        // in 001 would also accept a chat numbered 0010.
        const std::string prefix = "CHAT_" + list.substr(7) + "_";
        ChatListSpec spec;
        spec.tag = list;
        spec.tableChat = "TABLE_CHAT_" + kind;
        // Points at the last matching chat inside set.chats, so nothing may be added to that
        // vector while the chain is being linked.
        ChatSpec* previous = nullptr;
        for (ChatSpec& chat : set.chats) {
            if (chat.tag.compare(0, prefix.size(), prefix) != 0)
                continue;
            // The first match becomes the list's start, and each later one is hung on the match
            // before it. Chats A, B and C give startChat A, then A to B and B to C.
            if (previous == nullptr)
                spec.startChat = chat.tag;
            else
                previous->normal = chat.tag;
            previous = &chat;
        }
        // Ends the chain at its last chat. A list without matching chats skips this and keeps an
        // empty startChat, which is then not written.
        if (previous != nullptr)
            previous->normal = "CHAT_END";
        set.chatLists.push_back(spec);
    }
}

// Fills the free-space set first, then topics, summary and tracks, and writes everything in one
// final chain. The steps that index chats and chat lists depend on fillChatIdTableSet having run.
bool writeDemoFreeTimeTables(TableSink& sink) {
    // The demo's events: the opener (1) and its follow-up (2).
    const std::string opener = eventTag(1);
    const std::string followUp = eventTag(2);
    // Stands for an event outside the demo's own two, used to keep an entry listed but not opened
    // by them.
    const std::string never = eventTag(1700);

    FreeSpaceTableSet set;
    fillChatIdTableSet(set);
    // Every chat is a line of one of three characters in turn, so the open chats read as talk
    // between them: two of the party and a support member, each with a face in the chats' face
    // list (the party's third member has none there, and a line of his showed no face).
    constexpr int32_t kSpeakers[] = {1, 2, 21};
    // The speaker goes by the chat's slot, not by its place in a list: slots 0, 1, 2 and 3 get
    // characters 1, 2, 21 and 1.
    for (size_t row = 0; row < set.chats.size(); ++row) {
        set.chats[row].speaker = demoTagName(TagGroup::Chara, kSpeakers[row % 3]);
        set.chats[row].text = chatLineName(int32_t(row));
    }
    for (int32_t row = 0; row < TableChat::kCount; ++row) {
        TableChatGroupSpec group;
        group.tag = TableChat::getChatTagName(TableChat::getTableChatIdOfRow(row));
        // The icon number is simply the row, counted from 0, as are the name and info text
        // numbers.
        group.iconNo = std::to_string(row);
        group.name = tableChatName(row);
        group.info = tableChatInfo(row);
        group.members = {demoTagName(TagGroup::Chara, kSpeakers[row % 3])};
        set.groups.push_back(group);
    }
    // Private chats 1 to 5 receive their first chat list when the opener runs (its "finEv"); the
    // lists of 4 and 5 wait two days at the heroine's room before they complete by themselves.
    for (int32_t p = 0; p < 5; ++p) {
        set.groups[size_t(p)].finishEvent = opener;
        // Each private chat owns 35 consecutive chat lists, so p * 35 is the first list of chat p
        // + 1; p = 2 gives list 70. The offsets + 1 and + 2 further down pick the second and third
        // list in the same way.
        set.groups[size_t(p)].finishChatList = ChatList::getTagName(p * 35);
        // p counts from 0, so 3 and 4 are private chats 4 and 5. The wait goes on the list's first
        // chat, found from its tag to an id and then to a slot, because set.chats is in slot
        // order.
        if (p >= 3)
            set.chats[size_t(Chat::getSlotOfId(Chat::findTag(set.chatLists[size_t(p * 35)].startChat.c_str())))].waitDays = "2";
    }
    // Private chat 6 waits behind a block the follow-up opens and no event closes.
    set.groups[5].blockStart[0] = followUp;
    // Later lists arrive from the follow-up on, by the polls.
    for (int32_t p = 0; p < 14; ++p)
        set.chatLists[size_t(p * 35 + 1)].beginEvent = followUp;
    // Talk-topic lists: the third list of the first ten private chats.
    for (int32_t topic = 0; topic < 10; ++topic)
        set.chatLists[size_t(topic * 35 + 2)].talkTopic = demoTagName(TagGroup::TalkMatter, topic);
    // Entries 0 to 2 start with the opener, 3 and 4 have no start_ev at all, and 5 to 10 name the
    // event the demo does not run.
    for (int32_t n = 0; n < 11; ++n)
        set.journal.push_back({journalName(n), journalText(n), n < 3 ? opener : (n < 5 ? "" : never)});
    for (int32_t n = 0; n < 7; ++n)
        set.stuffed.push_back({hideAndSeekName(n), hideAndSeekText(n), n < 2 ? followUp : never});
    for (int32_t n = 0; n < 9; ++n)
        set.skins.push_back({kSkinNames[n][0], std::to_string(n)});

    // Topics 0-9 come up with the opener, 10-19 through field gimmicks, 20-29 late in the story.
    std::vector<TalkMatterSpec> topics;
    // Name and description stay unset, so those two attributes are absent from the demo's rows.
    for (int32_t topic = 0; topic < kTalkMatterTagCount; ++topic) {
        TalkMatterSpec spec;
        spec.topic = demoTagName(TagGroup::TalkMatter, topic);
        spec.category = demoTagName(TagGroup::TalkMatterCategory, topic >= 10 && topic < 20 ? 1 : 0);
        spec.start = topic < 10 ? opener : (topic < 20 ? "" : never);
        // Topic 9 opens with the opener like 0 to 8, but its first disabled span starts at the
        // follow-up and has no end event.
        if (topic == 9)
            spec.blockStart[0] = followUp;
        topics.push_back(spec);
    }

    const std::vector<StorySummarySpec> summary = {
        {opener, followUp, "", ""},
        {followUp, "", "", ""},
        {"", "", "", ""},
    };

    // 63 tracks: the first 40 in use, three of them unlocked by the opener.
    std::vector<JukeboxSpec> tracks;
    for (int32_t n = 0; n < 63; ++n) {
        JukeboxSpec track;
        track.name = trackName(n);
        // The modulo keeps the tag valid when there are more tracks than background music tags;
        // the tags then repeat.
        track.bgm = demoTagName(TagGroup::Bgm, n % kBgmTagCount);
        track.viewImage = std::to_string(n % 8);
        // Tracks 40 to 62 carry no start event and are marked unused by "0" in use_tag instead.
        track.startEvent = n < 3 ? opener : (n < 40 ? never : "");
        track.seconds = std::to_string(90 + n);
        track.useTag = n < 40 ? "1" : "0";
        track.volume = "1.0";
        tracks.push_back(track);
    }
    // demoGrowTables is called only once all the tables before it were accepted, and the result is
    // true only if the sink took every table.
    return writeFreeSpaceTables(sink, set) && writeTalkMatterTable(sink, topics) &&
           writeStorySummaryTable(sink, summary) && writeJukeboxTable(sink, tracks) &&
           writeGrowTables(sink, demoGrowTables());
}
