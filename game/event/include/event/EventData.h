// An event's script as it runs: its pages by number, the stack of active pages (the top is the
// current one), its 20 variables, the ring of the sound effects it started, and the texts its
// file carries. The event (game_core's Event) owns one and drives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "event/EventCmdArgList.h"
#include "event/EventSequenceData.h"

// Reserved page numbers: the main page, the pre-process and the post-process page.
inline constexpr int32_t kEventMainPage = 0;
inline constexpr int32_t kEventPreProcessPage = 998;
inline constexpr int32_t kEventPostProcessPage = 999;
// setPageWords count: the words up to and including the first ECT_END.
inline constexpr int32_t kEventWordsToEnd = -1;

class EventData {
public:
    static constexpr int32_t kVariableCount = 20;
    static constexpr int32_t kSeRingSize = 10;

    EventData();
    virtual ~EventData() = default;
    EventData(const EventData&) = delete;
    EventData& operator=(const EventData&) = delete;

    // Creates the page when missing and appends count words, or with kEventWordsToEnd those up to
    // and including the first ECT_END (all of them when there is none); the cursor stays.
    void setPageWords(int32_t page, std::span<const uint32_t> words, int32_t count);
    void setPageHeader(int32_t page, std::span<const uint32_t> words);
    // Page 998 (999) emptied, then given the words up to their ECT_END.
    void setPreProcessPage(std::span<const uint32_t> words);
    void setPostProcessPage(std::span<const uint32_t> words);

    void selectPage(int32_t page) { m_pageStack.push_back(page); }
    void popPage();
    void clearPages() { m_pageStack.clear(); }
    bool hasPage() const { return !m_pageStack.empty(); }
    // The current page number; -1 when the stack is empty.
    int32_t getCurrentPage() const { return m_pageStack.empty() ? -1 : m_pageStack.back(); }
    const std::vector<int32_t>& getPageStack() const { return m_pageStack; }

    // Cuts the next command of the current page: its code word and every word up to the next
    // code word. False, out empty, while blocked or without a page. A page that does not exist,
    // or whose words have run out, hands out ECT_END, so it ends instead of stalling the event.
    bool nextCommand(EventCmdArgList& out, bool advance);
    // On the current page; false when it has no such label (the cursor stays on the next
    // command's code word).
    bool jumpToLabel(int32_t label);
    // The current page starts again from its first command.
    void rewindPage();

    // Indices 0..19; others are ignored (0 when read).
    void setVariable(int32_t index, int32_t value);
    int32_t getVariable(int32_t index) const;
    void setBlocked(bool blocked) { m_blocked = blocked ? 1 : 0; }
    bool isBlocked() const { return m_blocked != 0; }
    void setQueryVariable(int32_t index) { m_queryVariable = index; }
    int32_t getQueryVariable() const { return m_queryVariable; }

    void setPageName(int32_t page, std::string text) { m_pageNames[page] = std::move(text); }
    void setPageComment(int32_t page, std::string text) { m_pageComments[page] = std::move(text); }
    void setString(int32_t number, std::string text) { m_strings[number] = std::move(text); }
    std::string getPageName(int32_t page) const;
    std::string getPageComment(int32_t page) const;
    std::string getString(int32_t number) const;

    // The page map (the event manager's preparation and the battle analyser walk it).
    std::map<int32_t, std::unique_ptr<EventSequenceData>>& getPages() { return m_pages; }
    EventSequenceData* findPage(int32_t page);
    EventSequenceData& ensurePage(int32_t page);

    // Nothing to do per frame yet; the event forwards its update here.
    void update(float) {}

    int32_t m_seRingPos = 0;
    int32_t m_seHandles[kSeRingSize];
    int32_t m_seIds[kSeRingSize];

private:
    std::vector<int32_t> m_pageStack;
    std::map<int32_t, std::unique_ptr<EventSequenceData>> m_pages;
    int32_t m_variables[kVariableCount] = {};
    int32_t m_blocked = 0;
    int32_t m_queryVariable = -1;
    std::map<int32_t, std::string> m_pageNames;
    std::map<int32_t, std::string> m_pageComments;
    std::map<int32_t, std::string> m_strings;
};

// Cuts one command out of words from index p (a code word): appends it to out and answers the
// index after it.
size_t cutEventCommand(std::span<const uint32_t> words, size_t p, EventCmdArgList& out);
