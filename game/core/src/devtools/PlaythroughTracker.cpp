// The playthrough's milestones: the scenario's lines, the outcomes and the summary.
#include "core/devtools/PlaythroughTracker.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// Indexed by milestone number, so the order must match the enumeration: "item-box" is number 5.
// Too few names would still compile and leave null pointers for find() to compare with.
constexpr const char* kMilestoneNames[PLAYTHROUGH_MILESTONE_COUNT] = {
    "title", "new-game", "opening-event", "field", "talk", "item-box", "field-battle", "save", "after-save", "quit-to-title",
    "continue", "main-menu", "library", "options", "craft", "phone", "map-change",
    "costume", "extras", "clear-continue",
};
constexpr std::string_view kDirective = "# milestone";

// The '\r' is dropped at the end only, where a script with CRLF line ends leaves it.
std::string_view trimmedLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

// The words of a line, split at blanks.
std::vector<std::string_view> lineWords(std::string_view line) {
    // The words are views into the line, valid only as long as the script's text.
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        // Blanks at the end of the line would otherwise add an empty word.
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole text must be a decimal number from 0 up that fits: "120" is taken, while "120f", "-1",
// an empty text and an overflow are refused and leave out unchanged.
bool readFrameNumber(std::string_view text, int32_t& out) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return false;
    out = value;
    return true;
}

} // namespace

void PlaythroughTracker::Entry::setText(const std::string& value) {
    // A longer text is cut to the array, and a percent sign in the value is copied as it is.
    std::snprintf(text, sizeof text, "%s", value.c_str());
}

const char* PlaythroughTracker::name(int32_t milestone) {
    return milestone >= 0 && milestone < PLAYTHROUGH_MILESTONE_COUNT ? kMilestoneNames[milestone] : "?";
}

// The match is exact, including case; -1 means no such name.
int32_t PlaythroughTracker::find(std::string_view name) {
    for (int32_t milestone = 0; milestone < PLAYTHROUGH_MILESTONE_COUNT; ++milestone)
        if (name == kMilestoneNames[milestone])
            return milestone;
    return -1;
}

// Adds one entry per directive line, in script order. A bad line is not dropped: it becomes an
// entry without a milestone whose text says what is wrong, so summary() reports it. A second call
// adds to the entries already there.
void PlaythroughTracker::readScenario(std::string_view script) {
    size_t at = 0;
    int32_t lineNumber = 0;
    while (at <= script.size()) {
        // Without a further line end, find() gives npos and the size is used. For "a\nb" the ends
        // are 1 and 3; then at is 4, past the size of 3, and the loop stops.
        const size_t end = std::min(script.find('\n', at), script.size());
        const std::string_view line = trimmedLine(script.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        // A blank must follow the directive, so "# milestones" is passed over. A bare "#
        // milestone" is taken and reported as malformed.
        if (line.substr(0, kDirective.size()) != kDirective ||
            (line.size() > kDirective.size() && line[kDirective.size()] != ' ' && line[kDirective.size()] != '\t'))
            continue;
        const std::vector<std::string_view> words = lineWords(line.substr(kDirective.size()));
        Entry entry;
        int32_t deadline = 0;
        const std::string where = "line " + std::to_string(lineNumber) + " \"" + std::string(line) + "\"";
        // "# milestone save by 900" leaves the three words save, by and 900, and the deadline
        // becomes 900.
        if (words.size() != 3 || words[1] != "by" || !readFrameNumber(words[2], deadline)) {
            entry.setText(where + " is not \"# milestone <name> by <frame>\"");
        } else if (find(words[0]) < 0) {
            entry.setText(where + " names no milestone");
        } else if (isExpected(find(words[0]))) {
            // The first line for a milestone keeps its deadline; the repeat is only reported.
            entry.setText(where + " names a milestone a second time");
        } else {
            entry.milestone = find(words[0]);
            entry.deadline = deadline;
        }
        // No reach() or miss() can find an entry without a milestone, so left open it would keep
        // isSettled() false.
        if (entry.milestone < 0)
            entry.outcome = Outcome::missed;
        m_entries.push_back(std::move(entry));
    }
}

// The test for 0 and up keeps a search for -1 from matching the entries of bad lines.
int32_t PlaythroughTracker::indexOf(int32_t milestone) const {
    for (size_t index = 0; index < m_entries.size(); ++index)
        if (m_entries[index].milestone == milestone && milestone >= 0)
            return int32_t(index);
    return -1;
}

bool PlaythroughTracker::isOpen(int32_t milestone) const {
    const int32_t index = indexOf(milestone);
    return index >= 0 && m_entries[size_t(index)].outcome == Outcome::open;
}

// Gives -1 alike for a milestone that is not expected, still open or missed.
int32_t PlaythroughTracker::reachedFrame(int32_t milestone) const {
    const int32_t index = indexOf(milestone);
    return index >= 0 && m_entries[size_t(index)].outcome == Outcome::reached ? m_entries[size_t(index)].frame : -1;
}

// Only an open milestone changes, so the first outcome stands: a second reach, or one after a
// miss, is ignored. The deadline is not compared here; step() does that.
void PlaythroughTracker::reach(int32_t milestone, int32_t frame, const std::string& detail) {
    if (!isOpen(milestone))
        return;
    Entry& entry = m_entries[size_t(indexOf(milestone))];
    entry.outcome = Outcome::reached;
    entry.frame = frame;
    entry.setText(detail);
}

void PlaythroughTracker::miss(int32_t milestone, const std::string& reason) {
    if (!isOpen(milestone))
        return;
    Entry& entry = m_entries[size_t(indexOf(milestone))];
    entry.outcome = Outcome::missed;
    entry.setText(reason);
}

// The deadline frame itself still counts. With a deadline of 900 the entry is open after step(900)
// and missed at step(901).
void PlaythroughTracker::step(int32_t frame) {
    for (Entry& entry : m_entries)
        if (entry.outcome == Outcome::open && frame > entry.deadline) {
            entry.outcome = Outcome::missed;
            entry.setText("not reached by frame " + std::to_string(entry.deadline));
        }
}

// Closes whatever is still open, even if its deadline lies ahead, so isSettled() is true
// afterwards.
void PlaythroughTracker::endRun(int32_t frame) {
    for (Entry& entry : m_entries)
        if (entry.outcome == Outcome::open) {
            entry.outcome = Outcome::missed;
            entry.setText("the run ended at frame " + std::to_string(frame) + ", before it");
        }
}

// Missed entries count as settled too, and so does a scenario without entries.
bool PlaythroughTracker::isSettled() const {
    for (const Entry& entry : m_entries)
        if (entry.outcome == Outcome::open)
            return false;
    return true;
}

int32_t PlaythroughTracker::getReachedCount() const {
    int32_t reached = 0;
    for (const Entry& entry : m_entries)
        if (entry.outcome == Outcome::reached)
            ++reached;
    return reached;
}

std::vector<std::string> PlaythroughTracker::summary() const {
    std::vector<std::string> lines;
    for (const Entry& entry : m_entries) {
        // The entry of a bad script line has no name to print; its text already holds the line and
        // the reason.
        if (entry.milestone < 0) {
            lines.push_back("scenario " + std::string(entry.text));
            continue;
        }
        std::string line = name(entry.milestone);
        // The detail follows only if there is one: "save reached at frame 850", or the same with a
        // colon and the detail.
        if (entry.outcome == Outcome::reached)
            line += " reached at frame " + std::to_string(entry.frame) + (entry.text[0] == '\0' ? "" : ": " + std::string(entry.text));
        else if (entry.outcome == Outcome::missed)
            line += " missed: " + std::string(entry.text);
        else
            line += " open";
        lines.push_back(std::move(line));
    }
    lines.push_back(std::to_string(getReachedCount()) + " of " + std::to_string(getExpectedCount()) +
                    " milestones reached");
    return lines;
}
