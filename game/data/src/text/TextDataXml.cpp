// Reading the text file into the id-to-text map.
#include "data/text/TextDataXml.h"

#include <new>
#include <vector>

#include "ambrix/memory/Memory.h"
#include "data/text/PadCaptions.h"
#include "data/records/XmlLoaderParseArg.h"
#include "data/records/XmlRecordList.h"

namespace {

TextDataXml* g_instance = nullptr;
vxgl::IMemoryAllocator* g_instanceHeap = nullptr;

constexpr const char* kTextFiles[TextDataXml::kFileCount] = {TextDataXml::kTextFile};

} // namespace

// Construction goes through here so the constructor can stay private.
struct TextDataXmlAccess {
    static TextDataXml* create() {
        vxgl::IMemoryAllocator* heap = getHeapByKind(ambrix::HEAP_KIND_USER);
        g_instanceHeap = heap;
        if (heap == nullptr)
            return new (std::nothrow) TextDataXml();
        void* memory = allocateMemory(sizeof(TextDataXml), heap,
                                      vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT, __LINE__, __FILE__});
        return memory != nullptr ? new (memory) TextDataXml() : nullptr;
    }
    static void destroy(TextDataXml* table) {
        if (g_instanceHeap == nullptr)
            delete table;
        else
            destroyObject(table, g_instanceHeap);
    }
};

TextDataXml* TextDataXml::getInstance() {
    if (g_instance == nullptr)
        g_instance = TextDataXmlAccess::create();
    return g_instance;
}

TextDataXml* TextDataXml::findInstance() { return g_instance; }

void TextDataXml::releaseInstance() {
    TextDataXml* table = g_instance;
    g_instance = nullptr;
    if (table != nullptr) {
        forgetPadCaptionTexts();
        TextDataXmlAccess::destroy(table);
    }
}

bool TextDataXml::readFiles() {
    // The cached captions point into the texts about to be dropped; the refresh after parsing
    // points them at the new ones.
    if (!m_texts.empty())
        forgetPadCaptionTexts();
    m_texts.clear();
    m_loaded = false;
    for (int i = 0; i < kFileCount; ++i) {
        FileXmlLoader& loader = m_loaders[i];
        loader.reset();
        loader.addInt(&TextRecord::String_No, "String_No");
        loader.addString(&TextRecord::Text, "Text");
        if (!loader.load(kTextFiles[i])) {
            loader.release();
            return false;
        }
    }
    return true;
}

bool TextDataXml::fillFromLoaded() {
    for (FileXmlLoader& loader : m_loaders) {
        // A file that does not parse gives no records (its problem is noted); the load goes on.
        std::vector<TextRecord> records;
        if (const ByteBuffer* text = loader.textBuffer())
            parseXmlRecords(loader, text->data(), text->size(), records);
        loader.release();
        for (TextRecord& record : records) {
            if (record.String_No == 0 || record.String_No == kTextIdNone)
                continue;
            // The first record of an id wins.
            m_texts.try_emplace(record.String_No, std::move(record.Text));
        }
    }
    refreshPadCaptions();
    m_loaded = true;
    return true;
}

bool TextDataXml::loadAll() { return readFiles() && fillFromLoaded(); }

bool TextDataXml::requestLoad() {
    if (!readFiles())
        return false;
    return queueDataLoadJob(new XmlLoader::parseArg::inherit<TextDataXml>(this));
}

bool TextDataXml::parseLoaded() { return fillFromLoaded(); }

const char* TextDataXml::getText(int32_t id) const {
    if (id == kTextIdInline || id == kTextIdNone)
        return "";
    const auto found = m_texts.find(id);
    return found != m_texts.end() ? found->second.c_str() : "";
}

void TextDataXml::copyText(int32_t id, std::string& out) const {
    if (id == kTextIdInline)
        return;
    out.clear();
    if (id == kTextIdNone)
        return;
    if (const auto found = m_texts.find(id); found != m_texts.end())
        out = found->second;
}

bool TextDataXml::hasText(int32_t id) const { return m_texts.count(id) != 0; }
