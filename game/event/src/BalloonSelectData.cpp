// The choice-text table and its file.
#include "event/BalloonSelectData.h"

#include <memory>
#include <vector>

#include "ambrix/language/LanguageSetting.h"
#include "event/EventExec.h"
#include "event/EventFiles.h"
#include "vxgl/system/Log.h"
#include "ui/widgets/SharedScreenQueries.h"

namespace {

// Keeps the choice texts of the current language in memory and hands them out by group and choice
// number. The table holds pointers into one image of the file instead of copies, so a text is
// valid only until the next parse or release. load reads the file and passes the bytes to parse,
// which stores them and lets index walk them through a Reader. Other UI code reaches the texts
// through the query that loadBalloonSelectData registers.
struct Table {
    // The file image; the table's entries point into it.
    std::vector<char> image;
    std::array<BalloonSelectData::Group, BalloonSelectData::kGroupCount> groups{};
    bool loaded = false;
};

Table g_table;

// Handed out for a group number out of range: the first entry is a text saying that its own
// appearance is an error, the others are null.
const BalloonSelectData::Group kFallbackGroup = {"この選択肢が出てきたらエラーです"};

class Reader {
public:
    explicit Reader(std::vector<char>& image) : m_image(image) {}
    size_t left() const { return m_image.size() - m_position; }
    bool readInt(int32_t& out) {
        if (left() < 4)
            return false;
        // The value is put together low byte first, so neither alignment nor the machine's byte
        // order matters: bytes 5, 1, 0, 0 give 261.
        const auto* p = reinterpret_cast<const uint8_t*>(m_image.data() + m_position);
        out = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        m_position += 4;
        return true;
    }
    // The text field of n bytes at the cursor: null when empty, the cursor moved past it.
    char* takeText(int32_t n) {
        // Nothing is checked here: the caller must have made sure that n lies between 0 and
        // left(). The image is not const because a terminator may be written into it.
        char* text = m_image.data() + m_position;
        m_position += size_t(n);
        if (n == 0 || text[0] == '\0')
            return nullptr;
        // A text without its zero byte ends at the last byte of its field.
        bool terminated = false;
        for (int32_t i = 0; i < n && !terminated; ++i)
            terminated = text[i] == '\0';
        if (!terminated)
            text[n - 1] = '\0';
        return text;
    }
    size_t position() const { return m_position; }

private:
    std::vector<char>& m_image;
    size_t m_position = 0;
};

void clearGroups() {
    for (BalloonSelectData::Group& group : g_table.groups)
        group.fill(nullptr);
}

void report(const char* what, int64_t value, size_t at) {
    debugPrintf("event: choice texts: %s %lld at byte %zu; the rest of the file is ignored\n", what,
                static_cast<long long>(value), at);
}

void index() {
    clearGroups();
    Reader in(g_table.image);
    int32_t groupCount = 0;
    if (!in.readInt(groupCount) || groupCount < 0)
        return;
    for (int32_t group = 0; group < groupCount; ++group) {
        int32_t choiceCount = 0;
        if (!in.readInt(choiceCount))
            return;
        // Each choice needs at least the 4 bytes of its length, so a larger count cannot fit: with
        // 40 bytes left, 11 choices are refused.
        if (choiceCount < 0 || size_t(choiceCount) > in.left() / 4) {
            report("a choice count of", choiceCount, in.position());
            return;
        }
        for (int32_t choice = 0; choice < choiceCount; ++choice) {
            int32_t length = 0;
            in.readInt(length);
            if (length < 0 || size_t(length) > in.left()) {
                report("a text length of", length, in.position());
                return;
            }
            char* text = in.takeText(length);
            // Groups and choices beyond the table are read past, not stored.
            if (group < BalloonSelectData::kGroupCount && choice < BalloonSelectData::kChoiceCount)
                g_table.groups[size_t(group)][size_t(choice)] = text;
            // Texts stored before a quit request stay in the table; the entries not reached are
            // still null from clearGroups.
            if (EventExec::isQuitRequested())
                return;
        }
    }
}

} // namespace

std::string BalloonSelectData::filePath(int32_t language) {
    return std::string("balloonsel/balloonseldata") + ambrix::getLanguageSuffix(ambrix::normaliseLanguage(language)) +
           ".bsb";
}

bool BalloonSelectData::load() {
    if (g_table.loaded)
        return true;
    // An empty result still marks the table as loaded, with null entries, so the file is not read
    // again before release.
    const std::vector<uint8_t> bytes = readEventFile(filePath(ambrix::getLanguage()).c_str());
    parse(bytes);
    return true;
}

void BalloonSelectData::parse(std::span<const uint8_t> bytes) {
    g_table.image.assign(bytes.begin(), bytes.end());
    g_table.loaded = true;
    index();
}

void BalloonSelectData::release() {
    // The pointers go first, as they point into the image freed next.
    clearGroups();
    g_table.image.clear();
    g_table.image.shrink_to_fit();
    g_table.loaded = false;
}

bool BalloonSelectData::isLoaded() { return g_table.loaded; }

const BalloonSelectData::Group& BalloonSelectData::getChoiceGroup(int32_t group) {
    if (group < 0 || group >= kGroupCount)
        return kFallbackGroup;
    return g_table.groups[size_t(group)];
}

// Counting ends at the first null, so an empty text hides those after it: texts at 0, 1 and 3 give
// 2.
int32_t BalloonSelectData::countChoices(const Group& group, int32_t max) {
    int32_t count = 0;
    while (count < max && count < kChoiceCount && group[size_t(count)] != nullptr)
        ++count;
    return count;
}

namespace {

// The shared dialog's and the simple menus' view of the table.
const char* choiceText(int32_t group, int32_t entry) {
    if (entry < 0 || entry >= BalloonSelectData::kChoiceCount)
        return nullptr;
    return BalloonSelectData::getChoiceGroup(group)[size_t(entry)];
}

} // namespace

bool loadBalloonSelectData() {
    uiqueries::setChoiceTextQuery(choiceText);
    return BalloonSelectData::load();
}

void releaseBalloonSelectData() {
    uiqueries::setChoiceTextQuery(nullptr);
    BalloonSelectData::release();
}
