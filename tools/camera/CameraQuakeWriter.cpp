// The camera-shake pattern file writer.
#include "CameraQuakeWriter.h"

#include <cstdio>

namespace nerithquake {

namespace {

// Builds the XML text of camera-shake patterns by string concatenation, from the root down through
// patterns and channels to keys. Each channel becomes one block of text, appended in the order the
// caller stored it. Nothing is checked against the expected layout, so channel and key counts are
// written as they come. Floats get nine significant digits, enough to read back the same value:
// 0.1f becomes 0.100000001.
std::string formatFloat(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(value));
    return buffer;
}

std::string channelText(const QuakeChannel& channel) {
    if (!channel.element.empty())
        return "          <" + channel.element + "/>\n";
    // A given num replaces the real key count, so the attribute can disagree with the keys written
    // below it.
    std::string text = "          <CQ_ENVELOPE_LINKER_DATA initData=\"" + formatFloat(channel.initData) +
                       "\" num=\"" + std::to_string(channel.num.value_or(int(channel.keys.size()))) +
                       "\" bLoop=\"" + std::to_string(channel.bLoop) + "\" offset=\"" +
                       std::to_string(channel.offset) + "\">\n";
    for (const QuakeKey& key : channel.keys)
        text += "            <CQ_ENVELOPE_DATA point=\"" + formatFloat(key.point) + "\" frame=\"" +
                std::to_string(key.frame) + "\" liner=\"" + std::to_string(key.liner) + "\"/>\n";
    return text + "          </CQ_ENVELOPE_LINKER_DATA>\n";
}

} // namespace

QuakeChannel constantChannel(float value) {
    QuakeChannel channel;
    // The key sits at frame 0 with liner 1; num stays unset, so the channel is written with
    // num="1".
    channel.keys.push_back({value, 0, 1});
    return channel;
}

std::string writeCameraQuakeXml(int typeCount, const std::vector<QuakePattern>& patterns) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <PATDATABASE>\n";
    text += "    <TYPEINFO typeCount=\"" + std::to_string(typeCount) + "\"/>\n    <LIBRARY>\n";
    for (const QuakePattern& pattern : patterns) {
        // A given idText replaces the whole id, prefix included.
        const std::string id = pattern.idText.value_or("cq_obj_" + std::to_string(pattern.id));
        text += "      <CameraQuakeData id=\"" + id + "\">\n";
        for (const QuakeChannel& channel : pattern.channels)
            text += channelText(channel);
        text += "      </CameraQuakeData>\n";
    }
    return text + "    </LIBRARY>\n  </PATDATABASE>\n</root>\n";
}

} // namespace nerithquake
