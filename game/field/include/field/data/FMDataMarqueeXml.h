// The marquee table: for each kind of field news (chat update, new song, news issue, train game,
// daily item, talk topic) the story window in which it may be shown, its text and its priority,
// read from the encoded "Saves/FieldMap/marquee/Marquee.xml".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

struct FMMarqueeRecord {
    int32_t startEvent = 0;
    int32_t endEvent = 0;
    int32_t textId = 0;
    int32_t priority = 0;
};

class FMDataMarqueeXml {
public:
    static constexpr const char* kFile = "Saves/FieldMap/marquee/Marquee.xml";
    static constexpr int32_t kDataLoadEntry = 14;
    static constexpr int32_t kKindCount = 6;

    static FMDataMarqueeXml* getInstance();
    static void destroyInstance();

    // The kind of a full tag ("FM_MARQUEE_" + name); -1 when it is not one of the six.
    static int32_t kindOfTag(const char* tag);

    // Clears the table and reads the file; false when the file cannot be read.
    bool reloadAllXml();
    // The kind's record; a kind without a record gets a zero record, whose window never opens.
    const FMMarqueeRecord& getRecord(int32_t kind);
    size_t size() const { return m_records.size(); }

private:
    FMDataMarqueeXml() = default;
    static FMDataMarqueeXml* s_instance;
    std::map<int32_t, FMMarqueeRecord> m_records;
};
