// The chat channel's manager.
#include "freespace/channel/ChannelMgr.h"

#include "battle/data/ChannelTable.h"

namespace {

// A channel's update step; channels are not refreshed yet.
void updateChannel(const ChannelTableEntry&, ChannelMgr&) {}

} // namespace

void ChannelMgr::update(float) {}

void ChannelMgr::updateChannels() {
    if (ChannelTable* table = ChannelTable::get())
        table->visitEntries([this](const ChannelTableEntry& channel) { updateChannel(channel, *this); });
}
