// The channel update kinds: the factory and the local kind's field map.
#include "freespace/channel/ChannelUpdateData.h"

#include "battle/data/ChannelTable.h"
#include "data/tags/TagTables.h"
#include "ambrix/file/XmlElementUtil.h"

// Builds the update rule that an element's "trigger" attribute names and lets the chosen kind read
// its own arguments before the caller takes ownership. A trigger that maps to none of the five
// listed kinds gives the NONE object, so callers get an object and not null. The local kind
// resolves "up0" to a field map tag.
std::unique_ptr<ChannelUpdateData> ChannelUpdateData::create(const tinyxml2::XMLElement& element) {
    std::unique_ptr<ChannelUpdateData> update;
    switch (findChannelUpdateKind(XmlElementUtil::getString(&element, "trigger", ""))) {
    case kChannelUpdateGlobal: update = std::make_unique<ChannelUpdateData_CHANNEL_UPDATE_GLOBAL>(); break;
    case kChannelUpdatePrivate: update = std::make_unique<ChannelUpdateData_CHANNEL_UPDATE_PRIVATE>(); break;
    case kChannelUpdateSchool: update = std::make_unique<ChannelUpdateData_CHANNEL_UPDATE_SCHOOL>(); break;
    case kChannelUpdateTown: update = std::make_unique<ChannelUpdateData_CHANNEL_UPDATE_TOWN>(); break;
    case kChannelUpdateLocal: update = std::make_unique<ChannelUpdateData_CHANNEL_UPDATE_LOCAL>(); break;
    default: update = std::make_unique<ChannelUpdateData_CHANNEL_UPDATE_NONE>(); break;
    }
    update->readArguments(element);
    return update;
}

// The default for a kind without arguments leaves the element unread. create ignores the returned
// number, so it cannot signal a failure.
int32_t ChannelUpdateData::readArguments(const tinyxml2::XMLElement&) { return 0; }

int32_t ChannelUpdateData_CHANNEL_UPDATE_LOCAL::readArguments(const tinyxml2::XMLElement& element) {
    m_fieldMap = findFieldMapTag(XmlElementUtil::getString(&element, "up0", ""));
    return 0;
}
