// The camera-shake patterns of the demo set: a few of the 36 pattern ids, each a pair of bounds per
// axis that fades out over the pattern's duration; the ids not written stay silent.
#include <initializer_list>

#include "CameraQuakeWriter.h"
#include "DemoTables.h"

namespace demodata {

namespace {

using nerithquake::QuakeChannel;
using nerithquake::QuakePattern;

constexpr int kPatternCount = 36;

// A bound that starts at value and fades to 0 by the end of the duration (frame 60).
QuakeChannel fadingBound(float value) {
    QuakeChannel channel;
    channel.keys = {{value, 0, 1}, {value * 0.5f, 30, 1}, {0.0f, 60, 1}};
    return channel;
}

// Symmetric bounds of the given widths on x, y and z (0: the axis stays still).
QuakePattern pattern(int id, float x, float y, float z) {
    QuakePattern result;
    result.id = id;
    for (float width : {x, y, z}) {
        result.channels.push_back(fadingBound(-width));
        result.channels.push_back(fadingBound(width));
    }
    return result;
}

} // namespace

void writeCameraQuakeTables(DemoDataSet& set) {
    QuakePattern ground = pattern(30, 0.02f, 0.05f, 0.0f);
    // The ground rumble keeps its strength and loops until stopped.
    for (QuakeChannel& channel : ground.channels) {
        channel.keys = {channel.keys.front()};
        channel.bLoop = 1;
    }
    const std::string text = nerithquake::writeCameraQuakeXml(
        kPatternCount, {pattern(0, 0.0f, 0.05f, 0.0f), pattern(1, 0.05f, 0.0f, 0.0f),
                        pattern(2, 0.1f, 0.1f, 0.0f), pattern(3, 0.2f, 0.2f, 0.2f), ground});
    set.addTable("cameraQuake/camera_quake_data.xml", TableForm::Plain, text);
}

} // namespace demodata
