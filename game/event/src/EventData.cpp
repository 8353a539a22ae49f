// An event's pages, page stack and variables.
#include "event/EventData.h"

#include <algorithm>

namespace {

// The words up to and including the first ECT_END, or all of them.
std::span<const uint32_t> wordsToEnd(std::span<const uint32_t> words) {
    const auto end = std::find(words.begin(), words.end(), ECT_END);
    // The +1 keeps ECT_END itself: with it at index 1 of three words, the first two are returned.
    return end == words.end() ? words : words.first(size_t(end - words.begin()) + 1);
}

} // namespace

// Copies one command, its code and arguments, from words to out and returns the index where the
// next one starts. A command has no stored length; it runs until a word that isEventCommandCode
// accepts. With codes A and B, the words A, 5, B cut from 0 push A and 5 and return 2. A p at or
// past the end pushes nothing and comes back unchanged.
size_t cutEventCommand(std::span<const uint32_t> words, size_t p, EventCmdArgList& out) {
    while (p < words.size()) {
        out.push(words[p]);
        // The word at p is already taken here, so the last command ends with the list and needs no
        // code after it.
        if (p + 1 >= words.size())
            return words.size();
        if (isEventCommandCode(words[p + 1]))
            return p + 1;
        ++p;
    }
    return p;
}

EventData::EventData() {
    std::fill(std::begin(m_seHandles), std::end(m_seHandles), -1);
    std::fill(std::begin(m_seIds), std::end(m_seIds), -1);
    const uint32_t end[] = {ECT_END};
    // Gives the post-process page an ECT_END from the start, so findPage finds it before any
    // script is loaded.
    setPageWords(kEventPostProcessPage, end, 1);
}

EventSequenceData* EventData::findPage(int32_t page) {
    const auto found = m_pages.find(page);
    return found != m_pages.end() ? found->second.get() : nullptr;
}

EventSequenceData& EventData::ensurePage(int32_t page) {
    // The lookup inserts an empty pointer for a new page, which has to be filled before it is
    // dereferenced.
    std::unique_ptr<EventSequenceData>& slot = m_pages[page];
    if (!slot)
        slot = std::make_unique<EventSequenceData>();
    return *slot;
}

// Adds to what the page already holds, and creates the page even when no words are taken. Other
// than kEventWordsToEnd, a negative count takes nothing and one beyond the list takes the whole
// list.
void EventData::setPageWords(int32_t page, std::span<const uint32_t> words, int32_t count) {
    std::span<const uint32_t> taken = words;
    if (count == kEventWordsToEnd)
        taken = wordsToEnd(words);
    else
        taken = words.first(std::min(words.size(), size_t(std::max(count, 0))));
    ensurePage(page).appendWords(taken, false);
}

void EventData::setPageHeader(int32_t page, std::span<const uint32_t> words) {
    ensurePage(page).appendHeader(words, false);
}

void EventData::setPreProcessPage(std::span<const uint32_t> words) {
    // Since setPageWords appends, the old words must be cleared first for the new ones to replace
    // them.
    if (EventSequenceData* existing = findPage(kEventPreProcessPage))
        existing->clear();
    setPageWords(kEventPreProcessPage, words, kEventWordsToEnd);
}

void EventData::setPostProcessPage(std::span<const uint32_t> words) {
    if (EventSequenceData* existing = findPage(kEventPostProcessPage))
        existing->clear();
    setPageWords(kEventPostProcessPage, words, kEventWordsToEnd);
}

void EventData::popPage() {
    if (!m_pageStack.empty())
        m_pageStack.pop_back();
}

// Returns false with out empty when no page is stacked or m_blocked is set. Without advance the
// cursor stays, so the next call yields the same command.
bool EventData::nextCommand(EventCmdArgList& out, bool advance) {
    out.clear();
    if (m_pageStack.empty() || m_blocked != 0)
        return false;
    EventSequenceData* page = findPage(m_pageStack.back());
    // A missing or used-up page answers ECT_END on each call and stays on the stack; popPage is
    // what removes it. A negative cursor counts as 0, clamped before the cast would turn it into a
    // huge index.
    if (page == nullptr || size_t(std::max(page->getCursor(), 0)) >= page->getWords().size()) {
        out.push(ECT_END);
        return true;
    }
    const size_t next = cutEventCommand(page->getWords(), size_t(std::max(page->getCursor(), 0)), out);
    if (advance)
        page->setCursor(int32_t(next));
    return !out.empty();
}

bool EventData::jumpToLabel(int32_t label) {
    EventSequenceData* page = m_pageStack.empty() ? nullptr : findPage(m_pageStack.back());
    return page != nullptr && page->jumpToLabel(label);
}

void EventData::rewindPage() {
    if (EventSequenceData* page = m_pageStack.empty() ? nullptr : findPage(m_pageStack.back()))
        page->setCursor(0);
}

void EventData::setVariable(int32_t index, int32_t value) {
    if (index >= 0 && index < kVariableCount)
        m_variables[index] = value;
}

// An index out of range reads as 0, the same as a variable that holds 0.
int32_t EventData::getVariable(int32_t index) const {
    return index >= 0 && index < kVariableCount ? m_variables[index] : 0;
}

std::string EventData::getPageName(int32_t page) const {
    const auto found = m_pageNames.find(page);
    return found != m_pageNames.end() ? found->second : std::string();
}

std::string EventData::getPageComment(int32_t page) const {
    const auto found = m_pageComments.find(page);
    return found != m_pageComments.end() ? found->second : std::string();
}

std::string EventData::getString(int32_t number) const {
    const auto found = m_strings.find(number);
    return found != m_strings.end() ? found->second : std::string();
}
