// Layout descriptions in XML:
//
//   <layout version="8300" valueA="0" valueB="0" paneFlag9="0" layoutFlag0="0">
//     <texture name="title_bg.tga" shared="1"/>
//     <pane name="Root_title" kind="null" x="0" y="0" z="0" width="1920" height="1080" visible="1">
//       <pane name="Pic_bg" kind="picture" width="64" height="64">
//         <stage texture="title_bg.tga" frames="title_bg.tga"/>
//       </pane>
//       <pane name="Txt_ver" kind="text" width="200" height="40" font="0"><text>Ver 1.00</text></pane>
//     </pane>
//     <curve pane="Pic_bg" kind="0" component="0" default="0" lower="-1000" upper="1000">
//       <key frame="0" value="0" interpolation="linear"/>
//     </curve>
//     <group name="G_title" panes="Pic_bg Txt_ver"/>
//     <tag name="Tag_title_in" start="0" end="30" groups="G_title"/>
//   </layout>
//
// A pane inside a pane hangs under it. Panes, textures and groups are named by their names (the
// first of that name) or by their index.
#include <cstdlib>
#include <sstream>

#include <tinyxml2.h>

#include "LayoutFileWriter.h"

namespace layoutfile {

namespace {

using tinyxml2::XMLElement;

// Fills a Layout from the element tree, stopping at the first error. Names in the XML become
// indices into the lists already read, so parse takes textures first, then panes, curves, groups
// and tags, whatever order the elements have in the document. Methods return false once error
// holds a reason, and callers pass that on without further work. The struct owns neither pointer;
// both belong to the caller of parseLayoutXml and must outlive the parse.
struct Parser {
    Layout* layout;
    std::string* error;

    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(const std::string& reason) {
        *error = reason;
        return false;
    }

    // Names win over numbers: with a pane named "2" at index 0, "2" gives 0, not 2. On failure out
    // is left as it was, and the caller words the error.
    template <typename T> bool index(const char* name, const std::vector<T>& items, uint16_t* out) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].name == name) {
                *out = uint16_t(i);
                return true;
            }
        char* end = nullptr;
        const unsigned long value = std::strtoul(name, &end, 10);
        // The whole word must be a number inside the list: an empty word leaves end at name, "2x"
        // leaves end at the x, and "-1" wraps to a huge value that the size test refuses.
        if (end != name && *end == '\0' && value < items.size()) {
            *out = uint16_t(value);
            return true;
        }
        return false;
    }

    template <typename T>
    bool indexList(const char* text, const std::vector<T>& items, const char* what, std::vector<uint16_t>* out) {
        // A missing attribute counts as an empty list, not an error. Words are split at white
        // space, so an item whose name holds a space can be listed here only by its index.
        std::istringstream words(text != nullptr ? text : "");
        std::string word;
        while (words >> word) {
            uint16_t at = 0;
            if (!index(word.c_str(), items, &at))
                return fail(std::string("no ") + what + " \"" + word + "\"");
            out->push_back(at);
        }
        return true;
    }

    // Adds the pane and then, recursively, the panes inside it, so a parent always has a smaller
    // index than its children. A parent of -1 marks a pane directly under the root element.
    bool pane(const XMLElement* element, int16_t parent) {
        Pane pane;
        const char* name = element->Attribute("name");
        if (name == nullptr || *name == '\0')
            return fail("a pane without a name");
        pane.name = name;
        const std::string kind = element->Attribute("kind") != nullptr ? element->Attribute("kind") : "null";
        if (kind == "null")
            pane.kind = kNull;
        else if (kind == "picture")
            pane.kind = kPicture;
        else if (kind == "text")
            pane.kind = kTextBox;
        else if (kind == "window")
            pane.kind = kWindow;
        else
            return fail("pane " + pane.name + ": unknown kind \"" + kind + "\"");
        pane.parent = parent;
        pane.position[0] = element->FloatAttribute("x", 0.0f);
        pane.position[1] = element->FloatAttribute("y", 0.0f);
        pane.position[2] = element->FloatAttribute("z", 0.0f);
        pane.scale[0] = element->FloatAttribute("scaleX", 1.0f);
        pane.scale[1] = element->FloatAttribute("scaleY", 1.0f);
        pane.size[0] = int16_t(element->IntAttribute("width", 0));
        pane.size[1] = int16_t(element->IntAttribute("height", 0));
        pane.anchor = uint8_t(element->UnsignedAttribute("anchor", 0x11));
        pane.origin = uint8_t(element->UnsignedAttribute("origin", 0x11));
        pane.visible = element->BoolAttribute("visible", true);
        pane.textSettings.fontIndex = uint8_t(element->UnsignedAttribute("font", 0));
        pane.textSettings.alignment = uint8_t(element->UnsignedAttribute("alignment", 0x11));
        for (const XMLElement* stage = element->FirstChildElement("stage"); stage != nullptr;
             stage = stage->NextSiblingElement("stage")) {
            Stage made;
            const char* texture = stage->Attribute("texture");
            // The texture must already be in the layout's list; a stage without one fails the
            // whole parse rather than being dropped.
            if (texture == nullptr || !index(texture, layout->textures, &made.texture))
                return fail("pane " + pane.name + ": a stage names no known texture");
            made.mode0 = uint8_t(stage->UnsignedAttribute("mode0", 4));
            made.mode1 = uint8_t(stage->UnsignedAttribute("mode1", 0));
            if (!indexList(stage->Attribute("frames"), layout->textures, "texture", &made.frames))
                return false;
            // Stages without a part go to part 1 on a window and to part 0 on the other kinds.
            // Repeated stages of one part are appended in document order.
            const unsigned part = stage->UnsignedAttribute("part", pane.kind == kWindow ? 1 : 0);
            if (part >= pane.stages.size())
                return fail("pane " + pane.name + ": a stage on a part beyond 9");
            pane.stages[part].push_back(made);
        }
        if (const XMLElement* text = element->FirstChildElement("text")) {
            pane.hasText = true;
            // An empty text element still sets hasText and gives an empty string, which differs
            // from a pane with no text element.
            if (!utf8ToUtf16(text->GetText() != nullptr ? text->GetText() : "", &pane.text))
                return fail("pane " + pane.name + ": its text is not UTF-8");
        }
        // The index is taken before the pane is appended, so it is the place the pane is about to
        // get. In the example above, Root_title gets 0, and Pic_bg and Txt_ver get 1 and 2, both
        // with parent 0. An index also stays valid when the children make the vector grow, as a
        // reference would not.
        const int16_t self = int16_t(layout->panes.size());
        layout->panes.push_back(pane);
        for (const XMLElement* child = element->FirstChildElement("pane"); child != nullptr;
             child = child->NextSiblingElement("pane"))
            if (!this->pane(child, self))
                return false;
        return true;
    }

    bool curve(const XMLElement* element) {
        Curve curve;
        const char* pane = element->Attribute("pane");
        if (pane == nullptr || !index(pane, layout->panes, &curve.pane))
            return fail("a curve names no known pane");
        curve.attributeKind = int8_t(element->IntAttribute("kind", 0));
        curve.component = uint8_t(element->UnsignedAttribute("component", 0));
        curve.defaultValue = element->DoubleAttribute("default", 0.0);
        curve.lowerBound = element->DoubleAttribute("lower", -1.0e9);
        curve.upperBound = element->DoubleAttribute("upper", 1.0e9);
        for (const XMLElement* key = element->FirstChildElement("key"); key != nullptr;
             key = key->NextSiblingElement("key")) {
            Key made;
            made.frame = key->DoubleAttribute("frame", 0.0);
            // A key has one value in the XML, so the curve arrives at it and leaves it at the same
            // height.
            made.leavingValue = made.arrivingValue = key->DoubleAttribute("value", 0.0);
            const std::string kind = key->Attribute("interpolation") != nullptr ? key->Attribute("interpolation") : "linear";
            // Constant is 1, linear 2 and bezier 3; any other word is taken as linear, like a
            // missing attribute.
            made.interpolation = kind == "constant" ? 1 : kind == "bezier" ? 3 : 2;
            curve.keys.push_back(made);
        }
        layout->curves.push_back(curve);
        return true;
    }

    bool parse(const XMLElement* root) {
        // Without the attribute the version that a fresh Layout carries is kept.
        if (const char* version = root->Attribute("version"))
            layout->version = version;
        layout->valueA = root->UnsignedAttribute("valueA", 0);
        layout->valueB = root->UnsignedAttribute("valueB", 0);
        layout->paneFlag9Switch = uint8_t(root->UnsignedAttribute("paneFlag9", 0));
        layout->layoutFlag0 = uint8_t(root->UnsignedAttribute("layoutFlag0", 0));
        for (const XMLElement* e = root->FirstChildElement("texture"); e != nullptr; e = e->NextSiblingElement("texture")) {
            const char* name = e->Attribute("name");
            if (name == nullptr)
                return fail("a texture without a name");
            layout->textures.push_back({name, uint8_t(e->UnsignedAttribute("shared", 0))});
        }
        for (const XMLElement* e = root->FirstChildElement("pane"); e != nullptr; e = e->NextSiblingElement("pane"))
            if (!pane(e, -1))
                return false;
        for (const XMLElement* e = root->FirstChildElement("curve"); e != nullptr; e = e->NextSiblingElement("curve"))
            if (!curve(e))
                return false;
        for (const XMLElement* e = root->FirstChildElement("group"); e != nullptr; e = e->NextSiblingElement("group")) {
            Group group;
            group.name = e->Attribute("name") != nullptr ? e->Attribute("name") : "";
            if (!indexList(e->Attribute("panes"), layout->panes, "pane", &group.panes))
                return false;
            layout->groups.push_back(group);
        }
        for (const XMLElement* e = root->FirstChildElement("tag"); e != nullptr; e = e->NextSiblingElement("tag")) {
            Tag tag;
            tag.name = e->Attribute("name") != nullptr ? e->Attribute("name") : "";
            tag.startFrame = uint16_t(e->UnsignedAttribute("start", 0));
            tag.endFrame = uint16_t(e->UnsignedAttribute("end", 0));
            // Only groups can be named here, and they are complete by now. In the example above,
            // G_title gives index 0.
            if (!indexList(e->Attribute("groups"), layout->groups, "group", &tag.groups))
                return false;
            // Derived from the list: a tag with a missing or blank groups attribute has no groups.
            tag.hasGroups = !tag.groups.empty();
            layout->tags.push_back(tag);
        }
        return true;
    }
};

} // namespace

// Text that is not XML, or has another root element, leaves the layout untouched. A later failure
// leaves it partly filled, so its content counts only when the result is true. The error is
// written only on failure and must not be null.
bool parseLayoutXml(const std::string& text, Layout* layout, std::string* error) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        *error = std::string("not XML: ") + (document.ErrorStr() != nullptr ? document.ErrorStr() : "");
        return false;
    }
    const XMLElement* root = document.RootElement();
    if (root == nullptr || std::string(root->Name()) != "layout") {
        *error = "the root element is not <layout>";
        return false;
    }
    *layout = Layout{};
    // The fresh Layout assigned above matters because the parser appends to the lists: a reused
    // one would keep its old panes and shift the new indices.
    Parser parser{layout, error};
    return parser.parse(root);
}

} // namespace layoutfile
