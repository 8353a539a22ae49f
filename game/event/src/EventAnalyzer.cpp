// Walking an event's pages for the analyser.
#include "event/EventAnalyzer.h"

// Cuts the words of each page into commands, one after another, and hands each to analyzeCommand,
// between a selectPage and its closing popPage.
void EventAnalyzer::analyzeEvent(EventData& data) {
    data.selectPage(kEventMainPage);
    for (const auto& [number, page] : data.getPages()) {
        const std::vector<uint32_t>& words = page->getWords();
        size_t p = 0;
        while (p < words.size()) {
            EventCmdArgList cmd;
            p = cutEventCommand(words, p, cmd);
            analyzeCommand(cmd);
        }
    }
    data.popPage();
}
