// Reading a table's text into the loader's buffer.
#include "data/records/FileXmlLoader.h"

#include "ambrix/file/AXXMLDocument.h"

namespace {

// Table texts take their storage from "System" first ("User" when it has no room).
constexpr int kTextBufferFirstHeap = 1;

} // namespace

// A null path gives the root prefix alone.
std::string dataRootPath(const char* path) {
    std::string name = ambrix::AXXMLDocument::kRootPrefix;
    if (path != nullptr)
        name += path;
    return name;
}

FileXmlLoader::~FileXmlLoader() { FileXmlLoader::release(); }

// The text buffer is dropped before the base class releases its own state; text() makes a new one
// if the loader is used again.
void FileXmlLoader::release() {
    if (m_text) {
        m_text->release();
        m_text.reset();
    }
    AXXmlLoader::release();
}

void FileXmlLoader::addField(int32_t kind, uint32_t offset, const char* name) {
    XmlFieldBinding binding;
    binding.kind = kind;
    binding.offset = offset;
    // The name is copied, so bindElement can pass a pointer into a temporary string made by
    // attributeName.
    binding.name = name != nullptr ? name : "";
    m_bindings.push_back(std::move(binding));
}

ByteBuffer& FileXmlLoader::text() {
    if (!m_text) {
        m_text = std::make_unique<ByteBuffer>();
        m_text->setFirstHeapIndex(kTextBufferFirstHeap);
    }
    return *m_text;
}

bool FileXmlLoader::load(const char* path) {
    ByteBuffer& buffer = text();
    const std::string name = dataRootPath(path);
    // A failed read empties the buffer, so text from an earlier load cannot pass for this one. An
    // empty file answers false as well.
    if (!readDataFile(localizeDataPath(name.c_str()), buffer))
        buffer.resize(0);
    return buffer.size() != 0;
}

bool FileXmlLoader::loadEncoded(const char* path, uint32_t extraCapacity) {
    ByteBuffer& buffer = text();
    const std::string name = dataRootPath(path);
    // Unlike in load, the name goes to the reader without a call to localizeDataPath.
    if (!readEncodedDataFile(name.c_str(), buffer, extraCapacity))
        buffer.resize(0);
    return buffer.size() != 0;
}
