// The field XML tables' two-step loading.
#include "field/data/FieldXmlTable.h"

// Loads a table's XML documents in two steps, prepare() for reading and parse() for handing the
// loader to the table's own callback. load() runs both steps document by document, while
// prepareAll() and parseLoaded() split them into two passes, in that order. Both ways end by
// setting m_parsed.
void FieldXmlTable::addDocument(const char* path, std::function<void(FileXmlLoader&)> bind,
                                std::function<void(FileXmlLoader&)> parse) {
    auto document = std::make_unique<Document>();
    document->path = path;
    document->bind = std::move(bind);
    document->parse = std::move(parse);
    m_documents.push_back(std::move(document));
}

bool FieldXmlTable::prepare(Document& document) {
    // Old bindings and text go first, so preparing a document twice does not bind its fields
    // twice.
    document.loader.bindings().clear();
    document.loader.release();
    document.bind(document.loader);
    return document.loader.load(document.path.c_str());
}

void FieldXmlTable::parse(Document& document) {
    document.parse(document.loader);
    document.loader.release();
}

bool FieldXmlTable::load() {
    for (const std::unique_ptr<Document>& document : m_documents) {
        if (!prepare(*document))
            return false;
        parse(*document);
    }
    // The release store lets a thread that reads the flag with acquire also see the parsed data.
    m_parsed.store(true, std::memory_order_release);
    return true;
}

bool FieldXmlTable::prepareAll() {
    for (const std::unique_ptr<Document>& document : m_documents)
        if (!prepare(*document))
            return false;
    return true;
}

// Nothing is checked here, so the caller has to have had true from prepareAll().
bool FieldXmlTable::parseLoaded() {
    for (const std::unique_ptr<Document>& document : m_documents)
        parse(*document);
    m_parsed.store(true, std::memory_order_release);
    return true;
}
