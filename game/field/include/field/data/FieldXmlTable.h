// The loading protocol the field's small XML tables share. A table has one or more documents;
// each is read in two steps: prepare (bind the attributes, read the file whole into its loader)
// and parse (parse the text into one XML-side record per element of the root, free the text and
// the bindings, and convert the records into the table's runtime records). load runs both steps
// per document in order and stops at the first prepare that fails; loadAsync prepares every
// document now and hands the parse steps to the data-load queue, after which isParsed turns true.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/records/FileXmlLoader.h"
#include "data/records/XmlLoaderParseArg.h"
#include "data/records/XmlRecordList.h"

class FieldXmlTable {
public:
    virtual ~FieldXmlTable() = default;

    bool load();
    // The deferred parse steps (the data-load job's step).
    bool parseLoaded();
    bool isParsed() const { return m_parsed.load(std::memory_order_acquire); }

protected:
    struct Document {
        std::string path;
        // Adds the bindings of the document to its loader.
        std::function<void(FileXmlLoader&)> bind;
        // Parses the loader's text and converts the records; the loader is released after it.
        std::function<void(FileXmlLoader&)> parse;
        FileXmlLoader loader;
    };

    // Documents are read in the order they were added.
    void addDocument(const char* path, std::function<void(FileXmlLoader&)> bind,
                     std::function<void(FileXmlLoader&)> parse);
    bool prepareAll();
    // For loadAsync: prepares, then queues a job of T that calls parseLoaded.
    template <class T>
    static bool loadAsyncOf(T* table) {
        table->m_parsed.store(false, std::memory_order_release);
        if (!table->prepareAll())
            return false;
        queueDataLoadJob(new XmlLoader::parseArg::inherit<T>(table));
        return true;
    }

    // The XML-side records of a loader's text (none when it does not parse).
    template <class Xml>
    static std::vector<Xml> parseRecords(FileXmlLoader& loader, const std::string& name) {
        std::vector<Xml> records;
        if (const ByteBuffer* text = loader.textBuffer())
            parseXmlRecords(loader, text->data(), text->size(), records, name.c_str());
        return records;
    }

private:
    static bool prepare(Document& document);
    static void parse(Document& document);

    std::vector<std::unique_ptr<Document>> m_documents;
    std::atomic<bool> m_parsed{false};
};
