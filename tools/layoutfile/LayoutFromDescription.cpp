// Descriptions into layout file descriptions.
#include "LayoutFromDescription.h"

#include <algorithm>
#include <cmath>

#include "ambrix/layout/AXLayoutSystem.h"

namespace layoutfile {

namespace {

// The first pane of that name among the first count panes; -1 when there is none.
int32_t findPane(const Layout& layout, const std::string& name, size_t count) {
    for (size_t i = 0; i < count && i < layout.panes.size(); ++i)
        if (layout.panes[i].name == name)
            return int32_t(i);
    return -1;
}

// An index no layout reaches (a file holds at most 0x7FFF panes and groups), for names the
// description lacks: the writer refuses it with the name of the group or the animation.
constexpr uint16_t kMissingIndex = 0xFFFF;

} // namespace

Layout fromDescription(const LayoutDescription& description) {
    Layout layout;
    for (size_t i = 0; i < description.panes.size(); ++i) {
        const LayoutPaneDescription& from = description.panes[i];
        Pane pane;
        pane.name = from.name;
        pane.kind = int8_t(from.kind);
        pane.visible = !from.hidden;
        pane.size[0] = from.width;
        pane.size[1] = from.height;
        pane.origin = from.origin;
        pane.position[0] = from.x;
        pane.position[1] = from.y;
        pane.scale[0] = from.scale;
        pane.scale[1] = from.scale;
        // A turn about the axis out of the screen, as the file's quaternion (x, y, z, w).
        const float halfTurn = from.rotationDegrees * 3.14159265358979f / 360.0f;
        pane.rotation[2] = std::sin(halfTurn);
        pane.rotation[3] = std::cos(halfTurn);
        pane.parts[0].alpha = from.alpha;
        if (pane.kind == kPicture)
            pane.stages[0].resize(std::clamp<size_t>(from.stages, 1, 3));
        if (pane.kind == kPicture && from.overlaysStages)
            for (size_t stage = 1; stage < pane.stages[0].size(); ++stage)
                pane.stages[0][stage].mode0 = 5;
        if (pane.kind == kTextBox) {
            pane.textSettings.alignment = from.textAlignment;
            pane.textSettings.fontIndex = from.fontIndex;
            pane.textSettings.scale[0] = from.textScale;
            pane.textSettings.scale[1] = from.textScale;
            pane.textSettings.lineSpacing = from.lineSpacing;
            pane.textSettings.colours.fill(from.textColour);
        }
        if (pane.kind == kTextBox && from.scrollsWhenLong) {
            // The marquee and the overflow policy that starts it for texts 10 or more units too
            // wide; the copy that follows the text comes 80 units behind its end.
            TextSettings& text = pane.textSettings;
            text.scrollEnabled = 1;
            text.scrollDirection = 0;
            text.scrollMode = 1;
            text.scrollSpeed = 2.0f;
            text.scrollStartWait = 60;
            text.scrollValueB = 80;
            text.secondControlEnabled = 1;
            text.secondControlValue = 10;
        }
        if (pane.kind == kTextBox && from.outlined) {
            TextSettings& text = pane.textSettings;
            text.edgeEnabled = 1;
            text.edgeWidth = 2.0f;
            text.edgeColour = 0xFF000000u;
            text.shadowEnabled = 1;
            text.shadowOffset[0] = 3;
            text.shadowOffset[1] = 3;
            text.shadowColours = {0xA0000000u, 0xA0000000u, 0xA0000000u, 0xA0000000u};
        }
        if (pane.kind == kTextBox && from.shrinksToFit)
            pane.textSettings.fitMode = 1;
        if (pane.kind == kTextBox && !from.text.empty()) {
            pane.text = from.text;
            pane.hasText = true;
        }
        if (i != 0) {
            const std::string* parentName = description.findParent(from.name);
            const int32_t parent = parentName != nullptr ? findPane(layout, *parentName, i) : -1;
            pane.parent = int16_t(parent >= 0 ? parent : 0);
        }
        layout.panes.push_back(pane);
    }
    // A picture pane draws one stage of a texture: the file names a placeholder the framework
    // leaves unbound.
    for (const Pane& pane : layout.panes)
        if (pane.kind == kPicture) {
            layout.textures.push_back({"placeholder", 0});
            break;
        }
    for (const std::string& texture : description.textures)
        layout.textures.push_back({texture, 0});
    // Declared groups first, so that their indices are their places in the description. A name
    // that matches no pane is kept as a missing index rather than written as a group that lost a
    // pane.
    for (const LayoutGroupDescription& declared : description.groups) {
        Group group;
        group.name = declared.name;
        for (const std::string& paneName : declared.panes) {
            const int32_t pane = findPane(layout, paneName, layout.panes.size());
            group.panes.push_back(pane >= 0 ? uint16_t(pane) : kMissingIndex);
        }
        layout.groups.push_back(group);
    }
    // A curve of a pane the description lacks keeps a missing index: the writer refuses it.
    for (const LayoutCurveDescription& described : description.curves) {
        Curve curve;
        const int32_t pane = findPane(layout, described.pane, layout.panes.size());
        curve.pane = pane >= 0 ? uint16_t(pane) : kMissingIndex;
        curve.attributeKind = described.attribute;
        curve.component = described.component;
        curve.defaultValue = described.keys.empty() ? 0.0 : double(described.keys.front().value);
        for (const LayoutKeyDescription& from : described.keys) {
            Key key;
            key.frame = from.frame;
            key.leavingValue = from.value;
            key.arrivingValue = from.value;
            key.interpolation = from.interpolation;
            curve.keys.push_back(key);
        }
        layout.curves.push_back(curve);
    }
    for (const LayoutAnimationDescription& animation : description.animationTags) {
        Tag tag;
        tag.name = animation.name;
        tag.startFrame = animation.startFrame;
        tag.endFrame = animation.endFrame;
        tag.hasGroups = false;
        if (!animation.panes.empty()) {
            Group group;
            group.name = animation.name;
            for (const std::string& paneName : animation.panes) {
                const int32_t pane = findPane(layout, paneName, layout.panes.size());
                if (pane >= 0)
                    group.panes.push_back(uint16_t(pane));
            }
            if (!group.panes.empty()) {
                tag.hasGroups = true;
                tag.groups.push_back(uint16_t(layout.groups.size()));
                layout.groups.push_back(group);
            }
        }
        // A declared group the description does not have stays a missing index.
        for (const std::string& groupName : animation.groups) {
            size_t at = 0;
            while (at < description.groups.size() && description.groups[at].name != groupName)
                ++at;
            tag.groups.push_back(at < description.groups.size() ? uint16_t(at) : kMissingIndex);
            tag.hasGroups = true;
        }
        layout.tags.push_back(tag);
    }
    return layout;
}

bool cacheLayoutDescription(const char* name, const LayoutDescription& description) {
    std::string error;
    const std::vector<uint8_t> bytes = writeLayout(fromDescription(description), &error);
    return !bytes.empty() &&
           ambrix::AXLayoutSystem::getInstance()->cacheLayoutFileData(name, bytes.data(), bytes.size());
}

} // namespace layoutfile
