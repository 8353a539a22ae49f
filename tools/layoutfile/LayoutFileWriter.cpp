// Writing layout files: records field by field into the stored structures, dictionaries built
// entry by entry, sections back to back.
#include "LayoutFileWriter.h"

#include <cstring>

#include "screenlayout/LayoutFileFormat.h"

namespace layoutfile {

namespace {

using namespace vxgl::scl::vscl;

// Entry numbers start at 0, so a dictionary of 0x7FFF entries ends at index 0x7FFE and bit 15
// stays clear in every index handed out.
constexpr uint32_t kMaxEntries = 0x7FFF; // indices with bit 15 set name no entry

// A growing byte buffer. The one-argument put copies an object's memory as it stands, so it suits
// plain structures and integers, in the byte order of the machine; a vector or string must go
// through the pointer and size form, or its bookkeeping would be written instead of its contents.
class Bytes {
public:
    template <typename T> void put(const T& value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        m_data.insert(m_data.end(), p, p + sizeof(T));
    }
    void put(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_data.insert(m_data.end(), p, p + size);
    }
    std::vector<uint8_t>& data() { return m_data; }

private:
    std::vector<uint8_t> m_data;
};

// A numbered list of byte strings. Records do not hold names, lists or texts themselves but the
// index that add returned for them, so a record and the dictionary it refers to have to end up in
// the same section.
struct Dictionary {
    uint32_t id;
    std::vector<std::vector<uint8_t>> entries;
    // Shared by the dictionaries of one writeLayout call and only ever set, so a single test after
    // the last add covers them all. It must point somewhere before a full dictionary is added to.
    bool* overflow;

    // Appends a copy of the bytes and returns its index. Equal contents are not merged: two panes
    // of the same name get two entries, which keeps a pane's name entry equal to its place in the
    // file.
    uint16_t add(const void* data, size_t size) {
        if (entries.size() >= kMaxEntries) {
            *overflow = true;
            return 0;
        }
        const auto* p = static_cast<const uint8_t*>(data);
        entries.emplace_back(p, p + size);
        return uint16_t(entries.size() - 1);
    }
    // The characters go in without a terminating zero; the length word that write puts before the
    // entry marks the end.
    uint16_t addString(const std::string& text) { return add(text.data(), text.size()); }
    uint16_t addIndices(const std::vector<uint16_t>& indices) { return add(indices.data(), indices.size() * 2); }

    // Layout: id, entry count, a zero word, one offset per entry, then the entries, each behind
    // its length. Offsets count from the first entry's length word, not from the dictionary's
    // start. Entries of 3 and 5 bytes get offsets 0 and 7 (4 + 3), and the dictionary takes 12 + 8
    // + 7 + 9 = 36 bytes. Nothing is padded, so an entry can start at an odd offset.
    void write(Bytes& out) const {
        out.put(id);
        out.put(uint32_t(entries.size()));
        out.put(uint32_t(0));
        uint32_t offset = 0;
        for (const auto& entry : entries) {
            out.put(offset);
            offset += 4 + uint32_t(entry.size());
        }
        for (const auto& entry : entries) {
            out.put(uint32_t(entry.size()));
            out.put(entry.data(), entry.size());
        }
    }
};

// One section: its records, then its dictionaries.
std::vector<uint8_t> makeSection(uint32_t id, const std::vector<uint8_t>& records, uint16_t recordCount,
                                 const std::vector<const Dictionary*>& dictionaries) {
    // The dictionaries are laid out first because the header, which stands before them, needs
    // their total size.
    Bytes area;
    for (const Dictionary* dictionary : dictionaries)
        dictionary->write(area);
    // Both offsets count from the start of the section, so they hold only while the header
    // structure is exactly kSectionHeaderBytes long. The size covers header, records and
    // dictionaries together.
    S_VSCL_SECTION_HEADER header{};
    header.id = id;
    header.recordBytes = uint32_t(records.size());
    header.dictionaryBytes = uint32_t(area.data().size());
    header.size = kSectionHeaderBytes + header.recordBytes + header.dictionaryBytes;
    header.dictionaryCount = uint16_t(dictionaries.size());
    header.recordCount = recordCount;
    header.recordOffset = kSectionHeaderBytes;
    header.dictionaryOffset = kSectionHeaderBytes + header.recordBytes;
    Bytes out;
    out.put(header);
    out.put(records.data(), records.size());
    out.put(area.data().data(), area.data().size());
    return out.data();
}

S_VSCL_PART_DATA partRecord(const Part& part) {
    S_VSCL_PART_DATA record{};
    record.colour = part.colour;
    record.alpha = part.alpha;
    record.byte4 = part.byte4;
    record.byte5 = part.byte5;
    record.paneFlag0 = part.paneFlag0;
    record.paneFlag1 = part.paneFlag1;
    return record;
}

// The five dictionaries of the pane section, filled by all panes in turn, so indices run on from
// one pane to the next. They start without an overflow flag; writeLayout sets it before the first
// add.
struct PaneDictionaries {
    Dictionary names{kDictPaneNames, {}, nullptr};
    Dictionary frames{kDictFrameLists, {}, nullptr};
    Dictionary stageLists{kDictStageLists, {}, nullptr};
    Dictionary rows{kDictStageRows, {}, nullptr};
    Dictionary texts{kDictTexts, {}, nullptr};
};

// Stores a part's stages on two levels. A stage's frame list and rows go into dictionaries of
// their own, its record keeps their indices, and the records together become one stage list entry,
// whose index is returned. Two stages without frames add two row entries, no frame list and one
// stage list.
uint16_t addStageList(PaneDictionaries& d, const std::vector<Stage>& stages) {
    std::vector<S_VSCL_TEXTURE_STAGE_DATA> records;
    for (const Stage& stage : stages) {
        S_VSCL_TEXTURE_STAGE_DATA record{};
        // A stage with nothing to switch between names no entry, rather than an entry of length
        // zero.
        record.frameListEntry = stage.frames.empty() ? kNoEntry : d.frames.addIndices(stage.frames);
        S_VSCL_STAGE_ROW_DATA rows{};
        // The size is that of the stored field, so Stage::rows has to keep the same shape of four
        // float pairs.
        std::memcpy(rows.rows, stage.rows, sizeof(rows.rows));
        record.rowsEntry = d.rows.add(&rows, sizeof(rows));
        record.textureIndex = stage.texture;
        record.mode0 = stage.mode0;
        record.mode1 = stage.mode1;
        records.push_back(record);
    }
    return d.stageLists.add(records.data(), records.size() * sizeof(S_VSCL_TEXTURE_STAGE_DATA));
}

// Copies the settings field by field, with the text itself going to the dictionary. The memcpy
// sizes come from the stored fields, so the arrays in TextSettings may not become shorter than
// those.
S_VSCL_TEXT_DATA textRecord(const Pane& pane, PaneDictionaries& d) {
    const TextSettings& t = pane.textSettings;
    S_VSCL_TEXT_DATA text{};
    std::memcpy(text.colours, t.colours.data(), sizeof(text.colours));
    text.scale[0] = t.scale[0];
    text.scale[1] = t.scale[1];
    text.charSpacing = t.charSpacing;
    text.lineSpacing = t.lineSpacing;
    // hasText decides, not the string: with it set, an empty text still gets an entry of length
    // zero, and without it the text is ignored. The size is doubled because it counts 16-bit
    // units.
    text.textEntry = pane.hasText ? d.texts.add(pane.text.data(), pane.text.size() * 2) : kNoEntry;
    text.alignment = t.alignment;
    text.fontIndex = t.fontIndex;
    text.paletteIndex = t.paletteIndex;
    text.formatterOption = t.formatterOption;
    text.shadowEnabled = t.shadowEnabled;
    text.fitMode = t.fitMode;
    text.edgeEnabled = t.edgeEnabled;
    text.shadowOffset[0] = t.shadowOffset[0];
    text.shadowOffset[1] = t.shadowOffset[1];
    std::memcpy(text.shadowColours, t.shadowColours.data(), sizeof(text.shadowColours));
    text.edgeWidth = t.edgeWidth;
    text.edgeColour = t.edgeColour;
    text.lineBreakMode = t.lineBreakMode;
    text.scrollEnabled = t.scrollEnabled;
    text.scrollDirection = t.scrollDirection;
    text.scrollMode = t.scrollMode;
    text.scrollSpeed = t.scrollSpeed;
    text.secondControlValue = t.secondControlValue;
    text.secondControlEnabled = t.secondControlEnabled;
    std::memcpy(text.fadeWidths, t.fadeWidths.data(), sizeof(text.fadeWidths));
    text.scrollOnlyWhenNotFitting = t.scrollOnlyWhenNotFitting;
    text.scrollStartWait = t.scrollStartWait;
    text.scrollValueB = t.scrollValueB;
    return text;
}

// Appends the first bytes of a record. Older versions store shorter forms, so bytes may be less
// than the structure's size, but never more, as the copy would then read past the record.
template <typename R> void appendRecord(std::vector<uint8_t>& out, const R& record, size_t bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    out.insert(out.end(), p, p + bytes);
}

// Returns false so that a check can report and leave in one statement. The caller may pass null
// when it does not want the reason.
bool fail(std::string* error, const std::string& reason) {
    if (error != nullptr)
        *error = reason;
    return false;
}

// Runs before anything is written. The code after it uses pane kinds, parents and curve targets as
// array indices without testing them again, so a new index field in Layout needs its check here.
bool checkLayout(const Layout& layout, std::string* error) {
    // The length is tested first, so that versionWord is given exactly four characters.
    if (layout.version.size() != 4 || !isAcceptedVersion(versionWord(layout.version.c_str())))
        return fail(error, "version \"" + layout.version + "\" is not one the library reads");
    // Textures, panes, groups and tags each put one name into a dictionary and so share its limit.
    // Curves have no name and are held here only to their 16-bit count, but each adds a key entry:
    // 40,000 curves pass this test and are refused later through the overflow flag.
    if (layout.textures.size() > kMaxEntries || layout.panes.size() > kMaxEntries ||
        layout.curves.size() > 0xFFFF || layout.groups.size() > kMaxEntries || layout.tags.size() > kMaxEntries)
        return fail(error, "more objects than the format holds");
    for (const Texture& texture : layout.textures)
        if (texture.name.empty())
            return fail(error, "a texture without a name");
    for (size_t i = 0; i < layout.panes.size(); ++i) {
        const Pane& pane = layout.panes[i];
        if (pane.name.empty())
            return fail(error, "pane " + std::to_string(i) + " has no name");
        // The kind also indexes the four kind counters in writeLayout.
        if (pane.kind < kNull || pane.kind > kWindow)
            return fail(error, "pane " + pane.name + " has an unknown kind");
        // -1 stands for no parent. A parent may come later in the list than its child, since
        // children are counted in a pass of their own before any pane record is built.
        if (pane.parent < -1 || pane.parent >= int32_t(layout.panes.size()))
            return fail(error, "pane " + pane.name + " names a parent that does not exist");
        for (size_t part = 0; part < pane.stages.size(); ++part) {
            // Only part 0 of a picture and parts 1 to 9 of a window have a place for a stage list
            // in their records. Stages set anywhere else would be lost without notice, so they are
            // refused.
            const bool used = (pane.kind == kPicture && part == 0) || (pane.kind == kWindow && part != 0);
            if (!used && !pane.stages[part].empty())
                return fail(error, "pane " + pane.name + " has texture stages on a part it does not draw");
            if (pane.stages[part].size() > kMaxStageRecords)
                return fail(error, "pane " + pane.name + " has more than three texture stages on a part");
            for (const Stage& stage : pane.stages[part]) {
                if (stage.texture >= layout.textures.size())
                    return fail(error, "pane " + pane.name + " names a texture that does not exist");
                for (uint16_t frame : stage.frames)
                    if (frame >= layout.textures.size())
                        return fail(error, "pane " + pane.name + " lists a texture that does not exist");
            }
        }
        // A picture's record takes its stage list without a test for an empty one, unlike a
        // window's frame pieces, which may have none.
        if (pane.kind == kPicture && pane.stages[0].empty())
            return fail(error, "picture pane " + pane.name + " needs one to three texture stages");
    }
    for (const Curve& curve : layout.curves)
        if (curve.pane >= layout.panes.size())
            return fail(error, "a curve targets a pane that does not exist");
    for (const Group& group : layout.groups) {
        if (group.name.empty() || group.panes.empty())
            return fail(error, "a group needs a name and at least one pane");
        for (uint16_t pane : group.panes)
            if (pane >= layout.panes.size())
                return fail(error, "group " + group.name + " names a pane that does not exist");
    }
    for (const Tag& tag : layout.tags) {
        // hasGroups is true by default, so a tag that is meant to have no group list must clear
        // it; leaving the list empty is not enough.
        if (tag.name.empty() || (tag.hasGroups && tag.groups.empty()))
            return fail(error, "an animation tag needs a name, and a group list at least one group");
        for (uint16_t group : tag.groups)
            if (group >= layout.groups.size())
                return fail(error, "tag " + tag.name + " names a group that does not exist");
    }
    return true;
}

} // namespace

// Checks the layout, then builds records and dictionaries section by section, wraps them with
// makeSection and puts the header in front. The header comes last in the work because it needs the
// number of sections. A failure returns no bytes at all, never part of a file.
std::vector<uint8_t> writeLayout(const Layout& layout, std::string* error) {
    if (!checkLayout(layout, error))
        return {};
    const uint32_t version = versionWord(layout.version.c_str());
    bool overflow = false;

    // Section 0: textures.
    Dictionary textureNames{kDictTextureNames, {}, &overflow};
    std::vector<uint8_t> textureRecords;
    for (const Texture& texture : layout.textures) {
        S_VSCL_TEXTURE_DATA record{};
        record.nameEntry = textureNames.addString(texture.name);
        record.attribute = texture.attribute;
        appendRecord(textureRecords, record, sizeof(record));
    }

    // Section 1: panes, with the capacities the curves and the tree need.
    std::vector<uint32_t> children(layout.panes.size(), 0), curves(layout.panes.size(), 0);
    // Indexed by PaneKind; the header stores these counts.
    uint16_t kindCounts[4] = {};
    // Capacities go into a pane's own record, but the children and curves they count can stand
    // anywhere in the layout, so both counts must be complete before the first record is made.
    for (const Pane& pane : layout.panes) {
        if (pane.parent >= 0)
            ++children[size_t(pane.parent)];
        ++kindCounts[pane.kind];
    }
    for (const Curve& curve : layout.curves)
        ++curves[curve.pane];
    PaneDictionaries d;
    // The flags have to be set before the loop below, because a full dictionary writes through the
    // pointer.
    for (Dictionary* dictionary : {&d.names, &d.frames, &d.stageLists, &d.rows, &d.texts})
        dictionary->overflow = &overflow;
    std::vector<uint8_t> paneRecords;
    for (size_t i = 0; i < layout.panes.size(); ++i) {
        const Pane& pane = layout.panes[i];
        S_VSCL_PANE_DATA prefix{};
        prefix.index = uint16_t(i);
        prefix.nameEntry = d.names.addString(pane.name);
        std::memcpy(prefix.position, pane.position, sizeof(prefix.position));
        std::memcpy(prefix.rotation, pane.rotation, sizeof(prefix.rotation));
        std::memcpy(prefix.scale, pane.scale, sizeof(prefix.scale));
        prefix.size[0] = pane.size[0];
        prefix.size[1] = pane.size[1];
        prefix.anchor = pane.anchor;
        prefix.origin = pane.origin;
        prefix.parent = pane.parent;
        prefix.kind = pane.kind;
        prefix.visible = pane.visible ? 1 : 0;
        // A capacity of zero or more in the description is taken as given, even if it differs from
        // the real count; a negative one asks for the count. A pane with two curves and a
        // curveCapacity of -1 stores 2.
        prefix.curveCapacity = uint16_t(pane.curveCapacity >= 0 ? uint32_t(pane.curveCapacity) : curves[i]);
        prefix.childCapacity = uint16_t(pane.childCapacity >= 0 ? uint32_t(pane.childCapacity) : children[i]);
        // The record's length in this version. The structures are filled in their full form and
        // cut to this length when appended, which works as long as the older form is the beginning
        // of the newer one.
        const uint32_t bytes = paneRecordBytes(pane.kind, version);
        switch (pane.kind) {
        case kNull: {
            S_VSCL_NULL_PANE_DATA record{};
            record.pane = prefix;
            record.part = partRecord(pane.parts[0]);
            appendRecord(paneRecords, record, bytes);
            break;
        }
        case kPicture: {
            S_VSCL_PICTURE_PANE_DATA record{};
            record.pane = prefix;
            std::memcpy(record.cornerColours, pane.corners.data(), sizeof(record.cornerColours));
            record.part = partRecord(pane.parts[0]);
            record.floatPair[0] = pane.floatPair[0];
            record.floatPair[1] = pane.floatPair[1];
            record.stageListEntry = addStageList(d, pane.stages[0]);
            record.wordPair[0] = pane.wordPair[0];
            record.wordPair[1] = pane.wordPair[1];
            if (bytes < sizeof(record)) {
                // The old form has no float pair: the stage list and word pair move down.
                auto* p = reinterpret_cast<uint8_t*>(&record);
                // The entry takes bytes 84 and 85, two zero bytes follow, and the word pair fills
                // 88 to 95. These writes overwrite fields of the full form, so they come after all
                // fields are set, and record must not be read by field name afterwards.
                std::memcpy(p + 84, &record.stageListEntry, 2);
                p[86] = 0;
                p[87] = 0;
                std::memcpy(p + 88, record.wordPair, 8);
            }
            appendRecord(paneRecords, record, bytes);
            break;
        }
        case kTextBox: {
            S_VSCL_TEXT_BOX_PANE_DATA record{};
            record.pane = prefix;
            record.part = partRecord(pane.parts[0]);
            record.wordPair[0] = pane.wordPair[0];
            record.wordPair[1] = pane.wordPair[1];
            record.text = textRecord(pane, d);
            appendRecord(paneRecords, record, bytes);
            break;
        }
        case kWindow: {
            S_VSCL_WINDOW_PANE_DATA record{};
            record.pane = prefix;
            std::memcpy(record.cornerColours, pane.corners.data(), sizeof(record.cornerColours));
            record.part0 = partRecord(pane.parts[0]);
            // Part 0 has a field of its own in the record, so parts 1 to 9 land at indices 0 to 8
            // of the stored arrays. The frame float pairs are already numbered from 0 in Pane,
            // while the stages keep the part's number.
            for (size_t part = 1; part < 10; ++part) {
                record.parts[part - 1] = partRecord(pane.parts[part]);
                S_VSCL_WINDOW_FRAME_DATA& frame = record.frames[part - 1];
                frame.floatPair[0] = pane.frameFloatPairs[part - 1][0];
                frame.floatPair[1] = pane.frameFloatPairs[part - 1][1];
                frame.stageListEntry = pane.stages[part].empty() ? kNoEntry : addStageList(d, pane.stages[part]);
            }
            std::memcpy(record.windowValues, pane.windowValues.data(), sizeof(record.windowValues));
            record.windowValue4 = pane.windowValue4;
            appendRecord(paneRecords, record, bytes);
            break;
        }
        // Not reached: checkLayout lets only the four kinds through. A new kind needs a case here,
        // or the section's record count would exceed the records in it.
        default:
            break;
        }
    }

    // Section 2: curves.
    Dictionary keys{kDictCurveKeys, {}, &overflow};
    std::vector<uint8_t> curveRecords;
    for (const Curve& curve : layout.curves) {
        std::vector<S_VSCL_FCURVE_KEY_DATA> stored;
        for (const Key& key : curve.keys) {
            S_VSCL_FCURVE_KEY_DATA k{};
            k.frame = key.frame;
            k.outFrameOffset = key.outFrameOffset;
            k.outValueOffset = key.outValueOffset;
            k.inFrameOffset = key.inFrameOffset;
            k.inValueOffset = key.inValueOffset;
            k.leavingValue = key.leavingValue;
            k.arrivingValue = key.arrivingValue;
            k.interpolation = key.interpolation;
            stored.push_back(k);
        }
        S_VSCL_FCURVE_DATA record{};
        record.defaultValue = curve.defaultValue;
        record.lowerBound = curve.lowerBound;
        record.upperBound = curve.upperBound;
        // All keys of a curve form one entry, in the order given; they are not sorted here. A
        // curve without keys still gets an entry, of length zero, so keyEntry is the curve's own
        // number.
        record.keyEntry = keys.add(stored.data(), stored.size() * sizeof(S_VSCL_FCURVE_KEY_DATA));
        record.targetPane = curve.pane;
        record.attributeKind = curve.attributeKind;
        record.attributeComponent = curve.component;
        appendRecord(curveRecords, record, sizeof(record));
    }

    // Section 3: groups.
    Dictionary groupNames{kDictGroupNames, {}, &overflow};
    // Holds pane indices, not names, so the order of layout.panes must not change between building
    // the groups and writing.
    Dictionary groupPanes{kDictGroupPanes, {}, &overflow};
    std::vector<uint8_t> groupRecords;
    for (const Group& group : layout.groups) {
        S_VSCL_GROUP_DATA record{};
        record.nameEntry = groupNames.addString(group.name);
        record.paneListEntry = groupPanes.addIndices(group.panes);
        appendRecord(groupRecords, record, sizeof(record));
    }

    // Section 4: animation tags, 20-byte records below "2300".
    Dictionary tagNames{kDictTagNames, {}, &overflow};
    Dictionary tagGroups{kDictTagGroups, {}, &overflow};
    std::vector<uint8_t> tagRecords;
    for (const Tag& tag : layout.tags) {
        S_VSCL_ANIMTAG_DATA record{};
        record.nameEntry = tagNames.addString(tag.name);
        // kNoEntry marks a tag without a group list; checkLayout has made sure that a list, where
        // there is one, is not empty.
        record.groupListEntry = tag.hasGroups ? tagGroups.addIndices(tag.groups) : kNoEntry;
        record.startFrame = tag.startFrame;
        record.endFrame = tag.endFrame;
        record.flag5 = tag.flags[0];
        record.flag16 = tag.flags[1];
        record.flag8 = tag.flags[2];
        record.flag7 = tag.flags[3];
        // The eleven flags are spread over the record in file order: 0 to 3 went to the single
        // fields above, 4 to 7 go here and 8 to 10 below.
        std::memcpy(record.flags9to12, &tag.flags[4], 4);
        std::memcpy(record.flags13to15, &tag.flags[8], 3);
        record.sectionValue = tag.sectionValue;
        if (version >= kVersion2300) {
            appendRecord(tagRecords, record, sizeof(record));
        } else {
            // The first 12 bytes are the same in both forms. After them the old one keeps a single
            // flag of each group, flags[8] at byte 12 and flags[4] at byte 13, then the section
            // value at byte 16. The other bytes stay zero, and the remaining flags of the two
            // groups are not stored.
            uint8_t old[kOldAnimTagBytes] = {};
            std::memcpy(old, &record, 12);
            old[12] = record.flags13to15[0];
            old[13] = record.flags9to12[0];
            old[16] = uint8_t(record.sectionValue);
            tagRecords.insert(tagRecords.end(), old, old + sizeof(old));
        }
    }

    // Section 5: the layout values.
    S_VSCL_LAYOUT_DATA layoutRecord{};
    layoutRecord.valueA = layout.valueA;
    layoutRecord.valueB = layout.valueB;
    layoutRecord.paneFlag9Switch = layout.paneFlag9Switch;
    layoutRecord.layoutFlag0 = layout.layoutFlag0;
    std::vector<uint8_t> layoutRecords;
    appendRecord(layoutRecords, layoutRecord, sizeof(layoutRecord));

    // One test for all dictionaries above. It must stay after the last add and before the sections
    // are made, since records built after an overflow hold index 0 in place of a real entry.
    if (overflow) {
        fail(error, "a dictionary needs more entries than the format holds");
        return {};
    }

    std::vector<std::vector<uint8_t>> sections;
    sections.push_back(makeSection(kSectionTextures, textureRecords, uint16_t(layout.textures.size()), {&textureNames}));
    // The dictionaries must be the same objects the pane records took their indices from; the
    // braces set their order in the file.
    sections.push_back(makeSection(kSectionPanes, paneRecords, uint16_t(layout.panes.size()),
                                   {&d.names, &d.frames, &d.stageLists, &d.rows, &d.texts}));
    sections.push_back(makeSection(kSectionCurves, curveRecords, uint16_t(layout.curves.size()), {&keys}));
    sections.push_back(makeSection(kSectionGroups, groupRecords, uint16_t(layout.groups.size()), {&groupNames, &groupPanes}));
    sections.push_back(makeSection(kSectionAnimationTags, tagRecords, uint16_t(layout.tags.size()), {&tagNames, &tagGroups}));
    sections.push_back(makeSection(kSectionLayout, layoutRecords, 1, {}));
    if (layout.framework != FrameworkSection::None) {
        // These two dictionaries get one entry each and cannot fill up, so their flag is not
        // looked at.
        bool unused = false;
        Dictionary value{kDictFrameworkValue, {}, &unused};
        Dictionary sheet{kDictFrameworkSheet, {}, &unused};
        S_VSCL_FRAMEWORK_DATA record{};
        const uint32_t zero = 0;
        record.valueEntry = value.add(&zero, sizeof(zero));
        // The sheet's bytes go in unread; an empty sheet gives an entry of length zero.
        record.spriteSheetEntry = sheet.add(layout.spriteSheet.data(), layout.spriteSheet.size());
        std::vector<uint8_t> records;
        appendRecord(records, record, sizeof(record));
        std::vector<uint8_t> section = makeSection(kSectionFramework, records, 1, {&value, &sheet});
        if (layout.framework == FrameworkSection::AfterLayout)
            sections.push_back(std::move(section));
        else
            sections.insert(sections.begin(), std::move(section));
    }
    // Counted after the framework section has been added. With it the file has seven sections;
    // when countFrameworkSection is false the header says six, though the bytes of the seventh are
    // still written.
    uint32_t sectionCount = uint32_t(sections.size());
    if (layout.framework != FrameworkSection::None && !layout.countFrameworkSection)
        sectionCount -= 1;

    Bytes out;
    if (version >= kVersion1300) {
        S_VSCL_HEADER header{};
        header.magic = kMagic;
        header.version = version;
        header.sectionCount = sectionCount;
        header.textureCount = uint16_t(layout.textures.size());
        header.paneCount = uint16_t(layout.panes.size());
        header.nullPaneCount = kindCounts[kNull];
        header.picturePaneCount = kindCounts[kPicture];
        header.textBoxPaneCount = kindCounts[kTextBox];
        header.windowPaneCount = kindCounts[kWindow];
        header.curveCount = uint16_t(layout.curves.size());
        header.groupCount = uint16_t(layout.groups.size());
        header.animationTagCount = uint16_t(layout.tags.size());
        out.put(header);
    } else {
        // The old header is filled by offset: magic, version, a word left zero, the section count,
        // then two separate runs of counts. It has no count of window panes, so windows show only
        // in the total pane count.
        uint8_t old[kOldHeaderBytes] = {};
        std::memcpy(old, &kMagic, 4);
        std::memcpy(old + 4, &version, 4);
        std::memcpy(old + 12, &sectionCount, 4);
        const uint16_t first[5] = {uint16_t(layout.textures.size()), uint16_t(layout.panes.size()), kindCounts[kNull],
                                   kindCounts[kPicture], kindCounts[kTextBox]};
        const uint16_t later[3] = {uint16_t(layout.curves.size()), uint16_t(layout.groups.size()),
                                   uint16_t(layout.tags.size())};
        std::memcpy(old + kOldHeaderFirstCounts, first, sizeof(first));
        std::memcpy(old + kOldHeaderLaterCounts, later, sizeof(later));
        out.put(old, sizeof(old));
    }
    // Sections follow the header directly, without padding or a table of their places; the size in
    // a section's own header tells where the next one begins.
    for (const std::vector<uint8_t>& section : sections)
        out.put(section.data(), section.size());
    return out.data();
}

// Decodes one sequence per turn: the lead byte gives the length and the top bits, and each further
// byte adds six. The bytes C3 A9 give 3, then 3 << 6 | 0x29 = 0xE9. On failure out keeps the units
// decoded so far, so callers must look at the result before using it.
bool utf8ToUtf16(const std::string& text, std::u16string* out) {
    out->clear();
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        uint32_t code = 0;
        size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1Fu;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0Fu;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07u;
            length = 4;
        } else {
            // The byte cannot begin a sequence: it is a continuation byte (0x80 to 0xBF) or 0xF8
            // and above.
            return false;
        }
        // Comes before the loop below so that a sequence cut off at the end of the text is refused
        // without reading past it.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const uint8_t next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3Fu);
        }
        if (code >= 0x10000) {
            // Codes above 0xFFFF need two units: what is left after the subtraction is split into
            // its upper and lower ten bits. For 0x1F600 that is 0xF600, which gives 0xD83D and
            // 0xDE00.
            code -= 0x10000;
            out->push_back(char16_t(0xD800 + (code >> 10)));
            out->push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out->push_back(char16_t(code));
        }
        i += length;
    }
    return true;
}

} // namespace layoutfile
