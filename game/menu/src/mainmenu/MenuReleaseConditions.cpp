// The main menu's release conditions and the tests over them.
#include "menu/mainmenu/MenuReleaseConditions.h"

#include <memory>

#include <tinyxml2.h>

#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "save/sections/UserDataEvent.h"

namespace {

// The single instance behind the tests in this file. getInstance() creates it on first demand and
// release() drops it. The tests read this pointer directly instead of calling getInstance(), so
// asking about an item never creates an empty set; without an instance they answer false.
std::unique_ptr<MenuReleaseConditions> g_conditions;

// The two lists use separate tag tables, so a tag has to be looked up with the list it came from.
// A missing or empty tag gives -1, which anyCondition() rejects before it compares, so such an
// entry matches no item.
int32_t itemOfTag(MenuReleaseConditions::List list, const char* tag) {
    if (tag == nullptr || *tag == '\0')
        return -1;
    return list == MenuReleaseConditions::List::Top ? findTopSelectItemTag(tag)
                                                    : findStatusSelectItemTag(tag);
}

template <class EventCounts>
bool anyCondition(MenuReleaseConditions::List list, int32_t item, EventCounts counts) {
    const MenuReleaseConditions* conditions = g_conditions.get();
    if (conditions == nullptr || item < 0)
        return false;
    for (const MenuReleaseConditions::Condition& condition : conditions->getConditions(list))
        if (condition.item == item && (condition.event == -1 || counts(condition.event)))
            return true;
    return false;
}

bool executed(int32_t event) {
    return UserDataEvent::isExecuted(event);
}
bool ranOnce(int32_t event) {
    return UserDataEvent::getExecCount(event) > 0;
}

} // namespace

MenuReleaseConditions* MenuReleaseConditions::getInstance() {
    if (!g_conditions)
        g_conditions = std::make_unique<MenuReleaseConditions>();
    return g_conditions.get();
}

void MenuReleaseConditions::release() {
    g_conditions.reset();
}

bool MenuReleaseConditions::load() {
    // The lists are loaded one after the other and the first failure ends the loop. If the status
    // file fails, the top list has already been replaced and stays so.
    for (const auto& [list, path] : {std::pair{List::Top, kTopFile}, std::pair{List::Status, kStatusFile}}) {
        FileXmlLoader loader;
        if (!loader.loadEncoded(path, kReadCapacity))
            return false;
        const ByteBuffer* text = loader.textBuffer();
        // The string is built from pointer and size, so the buffer needs no terminating zero.
        if (!parse(list, std::string(reinterpret_cast<const char*>(text->data()), size_t(text->size()))))
            return false;
    }
    return true;
}

// The new conditions are collected in a local vector and moved into the member as the last step,
// so text that does not parse leaves the previous list as it was. A root without child elements
// counts as success and empties the list.
bool MenuReleaseConditions::parse(List list, const std::string& text) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS ||
        document.RootElement() == nullptr)
        return false;
    std::vector<Condition> conditions;
    for (const tinyxml2::XMLElement* element = document.RootElement()->FirstChildElement();
         element != nullptr; element = element->NextSiblingElement()) {
        Condition condition;
        condition.item = itemOfTag(list, element->Attribute("tag"));
        const char* event = element->Attribute("ev_begin");
        condition.event = event != nullptr && *event != '\0' ? findEventTag(event) : -1;
        conditions.push_back(condition);
    }
    (list == List::Top ? m_top : m_status) = std::move(conditions);
    return true;
}

void MenuReleaseConditions::clear() {
    m_top.clear();
    m_status.clear();
}

bool isTopItemReleased(int32_t item) {
    return anyCondition(MenuReleaseConditions::List::Top, item, &executed);
}
bool isTopItemSeen(int32_t item) {
    return anyCondition(MenuReleaseConditions::List::Top, item, &ranOnce);
}
bool isStatusItemReleased(int32_t item) {
    return anyCondition(MenuReleaseConditions::List::Status, item, &executed);
}
