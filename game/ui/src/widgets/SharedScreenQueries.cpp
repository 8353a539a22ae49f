// The installed queries of the shared screens.
#include "ui/widgets/SharedScreenQueries.h"

namespace uiqueries {

namespace {

// Lets the shared screens ask for game data through three function pointers that are installed
// from outside. Until one is installed its query gives a plain default: log closed, no choice
// texts, no message.
MessageLogQuery g_messageLog = nullptr;
ChoiceTextQuery g_choiceText = nullptr;
SystemMessageQuery g_systemMessage = nullptr;

} // namespace

void setMessageLogQuery(MessageLogQuery query) { g_messageLog = query; }

bool isMessageLogOpen() { return g_messageLog != nullptr && g_messageLog(); }

void setChoiceTextQuery(ChoiceTextQuery query) { g_choiceText = query; }

std::vector<std::string> getChoiceGroupTexts(int32_t group) {
    std::vector<std::string> texts;
    if (g_choiceText == nullptr)
        return texts;
    for (int32_t i = 0; i < kChoiceGroupSize; ++i) {
        // The first null or empty text ends the group, so texts at 0, 1 and 3 yield only the first
        // two.
        const char* text = g_choiceText(group, i);
        if (text == nullptr || text[0] == '\0')
            break;
        texts.emplace_back(text);
    }
    return texts;
}

void setSystemMessageQuery(SystemMessageQuery query) { g_systemMessage = query; }

bool getSystemMessageText(int32_t message, std::string& text) {
    text.clear();
    if (g_systemMessage != nullptr && g_systemMessage(message, text))
        return true;
    // Cleared again because a query that reports failure may already have written part of a text.
    text.clear();
    return false;
}

} // namespace uiqueries
