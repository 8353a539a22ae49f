// The text table: the texts of the chosen language by text id, read from one plain XML file of
// (String_No, Text) records. Loaded once while the game loads, read-only afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "data/records/FileXmlLoader.h"

// Text ids: category x 65,536 + n (n >= 1); these two are special.
inline constexpr int32_t kTextIdNone = -1;
inline constexpr int32_t kTextIdInline = 0x7FFF0002;

// One record of the text file.
struct TextRecord {
    int32_t String_No = 0;
    std::string Text;
};

class TextDataXml {
public:
    static constexpr const char* kTextFile = "Saves/Text/strCombineAll.xml";
    static constexpr int kFileCount = 1;

    // Created empty on the first call.
    static TextDataXml* getInstance();
    // The instance if one exists; lookups use this so that reading a text never creates the table
    // (and never ties it to whichever heap happens to be current).
    static TextDataXml* findInstance();
    // Destroys the instance (the data-load table's release step); a later getInstance makes a new one.
    static void releaseInstance();

    // Reads and parses the text file now; false when it cannot be read (the table then stays
    // empty and not loaded). A file that does not parse leaves the table empty, loaded.
    bool loadAll();
    // Reads the file and queues the parse on the data-load worker; false when it cannot be read.
    bool requestLoad();
    // The queued half of requestLoad: fills the table (empty when the text does not parse), marks
    // it loaded and answers true.
    bool parseLoaded();

    // The text of id (the map's storage); the empty text for ids the table does not hold.
    const char* getText(int32_t id) const;
    // out becomes the text of id; for the inline-text id it is left alone.
    void copyText(int32_t id, std::string& out) const;
    bool hasText(int32_t id) const;
    bool isLoaded() const { return m_loaded; }
    size_t size() const { return m_texts.size(); }

private:
    TextDataXml() = default;
    friend struct TextDataXmlAccess;

    bool readFiles();
    bool fillFromLoaded();

    std::map<int32_t, std::string> m_texts;
    bool m_loaded = false;
    FileXmlLoader m_loaders[kFileCount];
};
