/*
 * Builds a table's XML in memory: rows and comments are kept as nodes in call order, and text()
 * prints them under one root element. set() adds to the last row, so call row() before the
 * attributes of each new record.
 */
#include "TableXml.h"

TableXml& TableXml::row() {
    m_nodes.emplace_back();
    return *this;
}

TableXml& TableXml::set(const std::string& name, const std::string& value) {
    if (m_nodes.empty() || m_nodes.back().isComment)
        row();
    // Does not look for an earlier attribute of that name; a name set twice in a row would make
    // the XML malformed.
    m_nodes.back().attributes.emplace_back(name, value);
    return *this;
}

TableXml& TableXml::comment(const std::string& text) {
    Node node;
    node.isComment = true;
    node.comment = text;
    m_nodes.push_back(std::move(node));
    return *this;
}

size_t TableXml::rowCount() const {
    size_t rows = 0;
    for (const Node& node : m_nodes)
        rows += node.isComment ? 0 : 1;
    return rows;
}

std::string escapeXmlAttribute(const std::string& value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        // A raw line break in an attribute is read back as a space by XML parsers; the reference
        // keeps it.
        case '\n': escaped += "&#10;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string TableXml::text() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + m_rootName + ">\n";
    for (const Node& node : m_nodes) {
        if (node.isComment) {
            // Comment text is not escaped, so it must not contain "--".
            out += "  <!--" + node.comment + "-->\n";
            continue;
        }
        out += "  <" + m_rowName;
        for (const auto& [name, value] : node.attributes)
            out += " " + name + "=\"" + escapeXmlAttribute(value) + "\"";
        out += "/>\n";
    }
    out += "</" + m_rootName + ">\n";
    return out;
}
