// The text of one table file: a root element holding one row element per record, every value an
// attribute of its row, written in the order given.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TableXml {
public:
    explicit TableXml(std::string rootName = "root", std::string rowName = "row")
        : m_rootName(std::move(rootName)), m_rowName(std::move(rowName)) {}

    // Starts a new row; the attributes set next belong to it.
    TableXml& row();
    TableXml& set(const std::string& name, const std::string& value);
    TableXml& set(const std::string& name, const char* value) { return set(name, std::string(value)); }
    TableXml& set(const std::string& name, int64_t value) { return set(name, std::to_string(value)); }
    TableXml& set(const std::string& name, int value) { return set(name, int64_t(value)); }
    // A comment between rows (readers skip it).
    TableXml& comment(const std::string& text);

    size_t rowCount() const;
    // The document text, attribute values escaped.
    std::string text() const;

private:
    struct Node {
        bool isComment = false;
        std::string comment;
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    std::string m_rootName;
    std::string m_rowName;
    std::vector<Node> m_nodes;
};

// Escapes &, <, >, " and ' for an attribute value.
std::string escapeXmlAttribute(const std::string& value);
