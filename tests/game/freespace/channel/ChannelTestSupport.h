// Shared by the chat-channel tests: one parsed element `<e .../>` with the attributes given, the
// tag names of event flags and events, and a snapshot of every event flag.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "data/tags/TagTables.h"
#include "save/sections/UserDataEvent.h"

namespace channeltest {

inline std::string flagName(int32_t i) { return getTagName(TagGroup::EventFlag, i, ""); }
inline std::string eventName(int32_t i) { return getTagName(TagGroup::Event, i, ""); }

inline std::vector<int32_t> allFlags() {
    std::vector<int32_t> flags;
    for (int32_t i = 0; i < UserDataEvent::kFlagCount; ++i)
        flags.push_back(UserDataEvent::getFlagValue(i));
    return flags;
}

class ArticleElement {
public:
    // attributes is the text between the element's name and its end, such as `condition0="X"`.
    explicit ArticleElement(const std::string& attributes) {
        const std::string text = "<e " + attributes + "/>";
        EXPECT_EQ(m_document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    }
    const tinyxml2::XMLElement& get() const {
        const tinyxml2::XMLElement* element = m_document.RootElement();
        return element != nullptr ? *element : *emptyElement();
    }

private:
    static const tinyxml2::XMLElement* emptyElement() {
        static tinyxml2::XMLDocument document;
        if (document.RootElement() == nullptr)
            document.Parse("<e/>");
        return document.RootElement();
    }
    tinyxml2::XMLDocument m_document;
};

} // namespace channeltest
