// The layout file loader's read phase: opening, the memory estimate and the six section reads.
#include "screenlayout/LayoutFileLoader.h"

#include <cmath>
#include <cstring>
#include <string>

#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutBuilder.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/LayoutSystemLink.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/PaneMaker.h"
#include "screenlayout/TextBoxPane.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/system/Refusal.h"

namespace vxgl::scl {

namespace {

using namespace vscl;

// Rounds up to a multiple of 16 and leaves exact multiples alone: 0 stays 0, 16 stays 16 and 21
// becomes 36 & ~15 = 32.
constexpr uint64_t loaderRoundUp16(uint64_t value) { return (value + 15u) & ~uint64_t(15); }
constexpr float kRadiansToDegrees = 57.29578f;
// The name length the memory estimate assumes for every object.
constexpr uint64_t kEstimateNameBytes = 21;
// Text length in two-byte units that the estimate grants each text box. At 16 units that is 32
// bytes a box, whatever its real text needs.
constexpr uint64_t kEstimateTextUnits = 16;
// Flat cost per animator in estimateObjectBytes, which counts two more animators than there are
// animation tags.
constexpr uint64_t kAnimatorBytes = 128;

// Estimated bytes for one pane of type P: the object rounded to 16, two matrices and the assumed
// name, with the sum rounded again. For a 200-byte P and 64-byte matrices that is 208 + 128 + 21 =
// 357, so 368.
template <typename P> constexpr uint64_t paneBlockBytes() {
    return loaderRoundUp16(loaderRoundUp16(sizeof(P)) + 2 * sizeof(Matrix4) + kEstimateNameBytes);
}

// A record of the known size read from the current section: shorter records leave the trailing
// fields zero, longer ones fail.
template <typename R> bool readFixedRecord(CVSCLFileSequentialReader<IInputStream>& reader, uint32_t index, R* out) {
    // The clearing has to come before the read, because a short record overwrites only the front
    // of the structure.
    std::memset(out, 0, sizeof(R));
    return reader.readRecord(out, index, sizeof(R));
}

// True only when the values are further apart than the layout tolerance. A NaN on either side
// makes the comparison false, so it counts as no difference.
bool loaderValueDiffers(float a, float b) { return std::fabs(a - b) > kLayoutTolerance; }

// Part attribute record: the part's blend block and the whole pane's flags 0 and 1.
void applyPartRecord(CPaneBase* pane, uint32_t part, const S_VSCL_PART_DATA& record) {
    // A part without a blend block drops the colour, alpha test and alpha values, but the pane
    // flags below are still set.
    if (S_BLEND_INFO* blend = pane->getBlendInfo(part)) {
        blend->blendDescription = record.colour;
        blend->alphaTestFunction = record.byte4;
        blend->alphaTestReference = record.byte5;
        // Alpha 0.0 to 1.0 truncated to a byte; anything outside (NaN included) is held to the range.
        const float scaled = record.alpha * 255.0f;
        // Both tests are false for NaN, so it ends up as 0. An alpha of 0.5 scales to 127.5 and is
        // stored as 127, and 1.0 gives 255. The range test comes before the cast because
        // converting an out-of-range float to a byte is undefined.
        blend->alpha = scaled >= 255.0f ? 255 : (scaled > 0.0f ? uint8_t(scaled) : 0);
    }
    // These flags belong to the pane and not to the part, so when a window applies one record per
    // part, the last record applied decides them.
    pane->setFlag(CPaneBase::kFlagAlphaToChildren, record.paneFlag0 != 0);
    pane->setFlag(CPaneBase::kFlagBlendOff, record.paneFlag1 != 0);
}

// Copies the two words into the part's interpolation colours. A pane that returns no pair for this
// part is left unchanged, and the record is still accepted.
void applyWordPair(CPaneBase* pane, uint32_t part, const uint32_t words[2]) {
    if (uint32_t* pair = pane->getInterpolationColours(part))
        std::memcpy(pair, words, 2 * sizeof(uint32_t));
}

// The counterpart of applyWordPair for the part's indirect texture scale, with the same silent
// skip when the pane has no such pair.
void applyFloatPair(CPaneBase* pane, uint32_t part, const float values[2]) {
    if (float* pair = pane->getIndirectTextureScale(part))
        std::memcpy(pair, values, 2 * sizeof(float));
}

// The prefix every pane record starts with, in the order the pane takes it.
void applyCommonPrefix(CPaneBase* pane, const S_VSCL_PANE_DATA& prefix) {
    // The index is reinterpreted as signed, so a stored 0xFFFF reaches the pane as -1.
    pane->setListIndex(int16_t(prefix.index));
    pane->setAnchor(prefix.anchor);
    pane->setOrigin(prefix.origin);
    // Cleared whether or not the position changes, since setPosition below is skipped for a
    // position that already matches within the tolerance.
    pane->setFlag(CPaneBase::kFlagWorldValid, false);
    // One component outside the tolerance is enough to set all three. Otherwise the pane keeps its
    // own position, including any tiny difference from the file.
    const S_FLOAT_VECTOR4 current = pane->getPosition();
    if (loaderValueDiffers(prefix.position[0], current.x) || loaderValueDiffers(prefix.position[1], current.y) ||
        loaderValueDiffers(prefix.position[2], current.z)) {
        S_FLOAT_VECTOR4 position;
        position.x = prefix.position[0];
        position.y = prefix.position[1];
        position.z = prefix.position[2];
        pane->setPosition(position);
    }
    // The file stores the rotation as a quaternion and the pane takes angles in degrees. The
    // conversion goes through a rotation matrix with no translation, from which the Euler angles
    // are read.
    Matrix4 rotation;
    Matrix4::composeRotationTranslation(
        &rotation, Quaternion(prefix.rotation[0], prefix.rotation[1], prefix.rotation[2], prefix.rotation[3]),
        Vector3(0.0f, 0.0f, 0.0f));
    Vector3 angles;
    Matrix4::toEulerAngles(&angles, rotation);
    // The angles come out in radians, so 1.5707963 about one axis becomes about 90 degrees. The
    // fourth value is unused by the conversion and is passed as zero.
    const float degrees[4] = {angles[0] * kRadiansToDegrees, angles[1] * kRadiansToDegrees,
                              angles[2] * kRadiansToDegrees, 0.0f};
    pane->setRotation(degrees);
    // createPane was already given the same size. Setting it again here keeps this function
    // complete for each kind of pane.
    pane->setSize(prefix.size[0], prefix.size[1]);
    pane->setScale(prefix.scale[0], prefix.scale[1]);
    pane->setVisible(prefix.visible != 0);
}

// The text block's typographic fields into part 0's text attributes; the text offset, edge mode
// and formatting flags keep what the pane was made with.
void applyTextAttributes(S_TEXT_ATTRIBUTES* attributes, const S_VSCL_TEXT_DATA& text) {
    // The copy length is the size of the attribute array, so the record's array must be at least
    // that large. The same holds for the shadow colours and fade widths below.
    std::memcpy(attributes->colours, text.colours, sizeof(attributes->colours));
    attributes->scaleX = text.scale[0];
    attributes->scaleY = text.scale[1];
    attributes->charSpacing = text.charSpacing;
    attributes->lineSpacing = text.lineSpacing;
    attributes->alignment = text.alignment;
    attributes->fontIndex = text.fontIndex;
    attributes->paletteIndex = text.paletteIndex;
    // The names differ between the two sides: the record's formatterOption is what supplies the
    // line alignment.
    attributes->lineAlignment = text.formatterOption;
    attributes->shadowEnabled = text.shadowEnabled;
    attributes->fitMode = text.fitMode;
    attributes->edgeEnabled = text.edgeEnabled;
    // The record's shadow offsets are converted to floats, so the 1 and 4 that an old record is
    // given become 1.0 and 4.0.
    attributes->shadowOffsetX = float(text.shadowOffset[0]);
    attributes->shadowOffsetY = float(text.shadowOffset[1]);
    std::memcpy(attributes->shadowColours, text.shadowColours, sizeof(attributes->shadowColours));
    attributes->edgeWidth = text.edgeWidth;
    attributes->edgeColour = text.edgeColour;
    attributes->lineBreakMode = int8_t(text.lineBreakMode);
    std::memcpy(attributes->fadeWidths, text.fadeWidths, sizeof(attributes->fadeWidths));
}

// The values an old 112-byte text box record leaves to the reader.
void fillOldTextBoxTail(S_VSCL_TEXT_BOX_PANE_DATA* record) {
    // Runs after the short record has been read and before applyTextAttributes, so that the
    // defaults pass through the same path as values from a file. Fields not assigned here keep
    // what the record held after the read.
    S_VSCL_TEXT_DATA& text = record->text;
    text.edgeEnabled = 0;
    text.shadowOffset[0] = 1;
    text.shadowOffset[1] = 4;
    for (uint32_t& colour : text.shadowColours)
        colour = 0xFF000000u;
    text.edgeWidth = 1.0f;
    text.edgeColour = 0xFF000000u;
    text.lineBreakMode = 0;
    text.scrollEnabled = 0;
    text.scrollDirection = 0;
    text.scrollMode = 0;
    text.scrollSpeed = 1.0f;
    text.secondControlValue = 10;
}

} // namespace

// The work allocator serves the reader and the caches, and falls back to the layout allocator when
// it is null. The member order matters: m_work has to exist before the arrays that are built on
// it.
CVSCLFileLoader::CVSCLFileLoader(CDX11GraphicsDevice* device, CLayoutSystem* system, IMemoryAllocator* layoutAllocator,
                                 IMemoryAllocator* workAllocator)
    : m_layoutAllocator(layoutAllocator),
      m_work(prvt::sclCreateAllocatorRes(workAllocator != nullptr ? workAllocator : layoutAllocator,
                                         workAllocator != nullptr ? workAllocator : layoutAllocator)),
      m_system(system),
      m_device(device),
      m_reader(workAllocator != nullptr ? workAllocator : layoutAllocator),
      m_textures(m_work),
      m_panes(m_work),
      m_curves(m_work),
      m_groups(m_work),
      m_animationTags(m_work) {
    // This reference is given back in reset(), which also clears the pointer, so it is released
    // once even when reset() is called before the destructor.
    if (m_system != nullptr)
        m_system->addRef();
}

CVSCLFileLoader::~CVSCLFileLoader() {
    // The caches go first, because freeStages takes its allocator from m_work and the arrays were
    // built on it.
    reset();
    prvt::sclReleaseRes(m_work);
}

// Starts a load by reading the header and moving to the texture section, where readSections
// expects the reader to be. It refuses while a file is already open; reset() makes the loader
// ready for another open. A streamLength of UINT64_MAX stands for an unknown length.
bool CVSCLFileLoader::open(IInputStream* stream, void* extra, uint64_t streamLength) {
    if (m_version != 0)
        return false;
    if (!m_reader.open(kSectionTextures, stream, streamLength)) {
        // A header of a version outside the accepted runs may be read in the wrong form: the
        // version is the better reason then.
        const uint32_t version = m_reader.getVersion();
        noteRefusal(version != 0 && !isAcceptedVersion(version)
                        ? "unknown version"
                        : "no texture section (the section table is cut short or a size leaves the file)");
        m_reader.close();
        return false;
    }
    // The section table can be readable although the version is not accepted, so the version is
    // checked on this path too.
    if (!isAcceptedVersion(m_reader.getVersion())) {
        noteRefusal("unknown version");
        return false;
    }
    // The loader takes over the stream's details only after both checks have passed. A nonzero
    // m_version is what marks the loader as open, so a failed open leaves load() refusing.
    m_stream = stream;
    m_extra = extra;
    m_streamLength = streamLength;
    m_header = m_reader.getHeader();
    m_version = m_header.version;
    return true;
}

// Sizes the object memory that load() asks for before any record is read, working from the
// header's counts. It is an estimate, since names and texts have assumed lengths.
uint64_t CVSCLFileLoader::estimateObjectBytes(const S_VSCL_HEADER& header, uint64_t streamLength) {
    // Every pane record is at least a null pane's 68 bytes, so a stream of known length bounds the
    // panes whatever the header claims.
    uint64_t panes = header.paneCount;
    // With a 6800-byte stream and 68-byte null pane records, a header claiming 60000 panes is held
    // to 100.
    if (streamLength != UINT64_MAX && panes > streamLength / sizeof(S_VSCL_NULL_PANE_DATA))
        panes = streamLength / sizeof(S_VSCL_NULL_PANE_DATA);
    // Each kind is held to the pane limit separately, so with a limit of 100 a claimed 500 picture
    // panes count as 100. The kinds together may still exceed the limit.
    auto kind = [panes](uint16_t count) { return count < panes ? uint64_t(count) : panes; };
    uint64_t bytes = kind(header.nullPaneCount) * paneBlockBytes<CNullPane>() +
                     kind(header.picturePaneCount) * paneBlockBytes<CPicturePane>() +
                     kind(header.textBoxPaneCount) * loaderRoundUp16(paneBlockBytes<CTextBoxPane>() + kEstimateTextUnits * 2) +
                     kind(header.windowPaneCount) * paneBlockBytes<CWindowPane>();
    // Widened to 64 bits before multiplying. The curve, group and tag counts are taken from the
    // header as they are, without the stream bound used for panes.
    bytes += uint64_t(header.curveCount) * loaderRoundUp16(sizeof(CFunctionCurve));
    bytes += uint64_t(header.groupCount) * loaderRoundUp16(CPaneGroup::getObjectSize());
    bytes += uint64_t(header.animationTagCount) * loaderRoundUp16(CAnimationSectionInfo::getObjectSize());
    // Three animation tags give (3 + 2) * 128 = 640 bytes, and a file without tags still reserves
    // two animators.
    bytes += (uint64_t(header.animationTagCount) + 2) * kAnimatorBytes;
    return bytes;
}

// Turns an opened file into a layout: it makes the empty layout, fills the caches section by
// section, then lets buildLayout join the parts. The minimum counts are only passed on to
// buildLayout. Returns null without a successful open() or a layout allocator.
CLayout* CVSCLFileLoader::load(uint32_t minTextures, uint32_t minPanes, uint32_t minGroups, uint32_t minSections,
                               int32_t, int32_t, int32_t mode) {
    if (m_version == 0 || m_layoutAllocator == nullptr)
        return nullptr;
    prvt::S_LAYOUT_BUILDER builder;
    builder.layoutAllocator = m_layoutAllocator;
    builder.device = m_device;
    // Without a layout system the option is 0, the same fallback readPaneSection uses for its pane
    // maker.
    builder.layoutOption = m_system != nullptr ? m_system->getLayoutMode() : 0;
    // Only bit 0 of mode is looked at here, so modes 0 and 2 give the same layout.
    CLayout* layout = builder.makeLayout(m_system, estimateObjectBytes(m_header, m_streamLength), (mode & 1) != 0);
    if (layout == nullptr)
        return refused("no memory for the layout's objects");
    bool loaded = readSections(layout);
    // nextSection() has to run before the id is read, because it moves the current section. When
    // readSections has failed, this test is skipped and the reason already noted stays.
    if (loaded && !(m_reader.nextSection() && m_reader.getCurrentSection().id() == kSectionLayout)) {
        noteRefusal("the layout section is missing or leaves the file");
        loaded = false;
    }
    if (loaded) {
        // Has no result to test: an unusable layout record counts as zeros. It runs before
        // buildLayout so that the flags and settings are in place when the parts are joined.
        readLayoutSection(layout);
        loaded = buildLayout(layout, minTextures, minPanes, minGroups, minSections);
        if (!loaded)
            noteRefusal(
                "the layout does not build (a texture, pane, group or section index outside its table)");
    }
    if (!loaded) {
        // From here the new layout is held only by this function, so each failure after makeLayout
        // has to pass through this release.
        layout->release();
        return nullptr;
    }
    // Puts the layout into its state at time 0 before the caller sees it.
    layout->applyAnimationsAt(0.0);
    return layout;
}

namespace {

// Why readSections stopped: the next section is not the one the order asks for, or its reader
// refused it.
bool missingSection(const char* kind) {
    // Returns false so that readSections can note the reason and leave in one statement.
    noteRefusal(std::string("the ") + kind + " section is missing or leaves the file");
    return false;
}

// Used when a section was found but its contents were not accepted, as opposed to missingSection.
// The texture section also reports a wrong id this way.
bool refusedSection(const char* kind) {
    noteRefusal(std::string("the ") + kind + " section is refused (a count, entry or index outside it)");
    return false;
}

} // namespace

// The order is fixed, and each step relies on the counts of earlier ones: stages check texture
// indices, curves and groups check pane indices, and animation tags check group indices. Reading a
// section earlier would test its indices against an empty table.
bool CVSCLFileLoader::readSections(CLayout* layout) {
    // No nextSection() here, because open() has already moved the reader to the texture section.
    if (m_reader.getCurrentSection().id() != kSectionTextures || !readTextureSection())
        return refusedSection("texture");
    if (!m_reader.nextSection() || m_reader.getCurrentSection().id() != kSectionPanes)
        return missingSection("pane");
    if (!readPaneSection(layout))
        return refusedSection("pane");
    if (!m_reader.nextSection() || m_reader.getCurrentSection().id() != kSectionCurves)
        return missingSection("curve");
    if (!readCurveSection(layout))
        return refusedSection("curve");
    if (!m_reader.nextSection() || m_reader.getCurrentSection().id() != kSectionGroups)
        return missingSection("group");
    if (!readGroupSection(layout))
        return refusedSection("group");
    if (!m_reader.nextSection() || m_reader.getCurrentSection().id() != kSectionAnimationTags)
        return missingSection("animation tag");
    if (!readAnimTagSection(layout))
        return refusedSection("animation tag");
    return true;
}

// Reads a dictionary entry as a terminated string held in work memory. An empty or missing name
// fails, which refuses the section that asked for it.
bool CVSCLFileLoader::readName(uint32_t dictionary, uint16_t entry, prvt::S_SCL_ARRAY_EX<char>* out) {
    const uint32_t size = m_reader.getEntrySize(dictionary, entry);
    if (size == 0 || size == kMissingEntrySize)
        return false;
    out->setAllocator(m_work);
    // One byte more than the entry is reserved for the terminator, since the entry's length comes
    // from the dictionary. A 4-byte entry reserves 5.
    if (!out->reserve(uint64_t(size) + 1) || !m_reader.readEntry(out->data(), dictionary, entry, size))
        return false;
    // The count has to be set before add(), which appends after it. The final count includes the
    // terminator, so a 4-byte name has a count of 5.
    out->setCount(size);
    out->add('\0');
    return true;
}

// Reads an entry as 16-bit indices, for stage frames, group panes and tag groups. An empty list
// fails, so callers with an optional list test for kNoEntry first. The indices are not checked
// here; each caller compares them with its own table.
bool CVSCLFileLoader::readIndexList(uint32_t dictionary, uint16_t entry, prvt::S_SCL_ARRAY_EX<uint16_t>* out) {
    const uint32_t size = m_reader.getEntrySize(dictionary, entry);
    if (size == 0 || size == kMissingEntrySize)
        return false;
    // A 6-byte entry holds 3 indices. A 7-byte entry also counts 3, but its read is then offered
    // only 6 bytes and fails. A single byte gives a count of 0 and is refused.
    const uint32_t count = size / 2;
    out->setAllocator(m_work);
    // The exact capacity of whole elements: an entry with a stray byte does not fit and fails.
    if (count == 0 || !out->reserve(count) || !m_reader.readEntry(out->data(), dictionary, entry, uint64_t(count) * 2))
        return false;
    out->setCount(count);
    return true;
}

bool CVSCLFileLoader::readTextureSection() {
    const uint32_t records = m_reader.getRecordCount();
    // The header's count is an upper limit: a section may hold fewer records than announced, but
    // not more.
    if (records > m_header.textureCount || !m_textures.reserve(records))
        return false;
    for (uint32_t i = 0; i < records; ++i) {
        if (!m_textures.add(RES_TEXTURE_DATA_CACHE{}))
            return false;
        RES_TEXTURE_DATA_CACHE& cache = m_textures[i];
        S_VSCL_TEXTURE_DATA record;
        if (!readFixedRecord(m_reader, i, &record))
            return false;
        cache.attribute = record.attribute;
        if (!readName(kDictTextureNames, record.nameEntry, &cache.name))
            return false;
        // The extension goes: the name is cut at its last dot.
        const char* name = cache.name.data();
        const char* dot = std::strrchr(name, '.');
        // The dot is replaced by the terminator and the count follows it: "icon.png" is cut at 4
        // and gets a count of 5. "a.b.png" keeps "a.b", and a name without a dot is left whole.
        if (dot != nullptr) {
            const uint32_t length = uint32_t(dot - name);
            cache.name[length] = '\0';
            cache.name.setCount(uint64_t(length) + 1);
        }
    }
    return true;
}

// Reads the texture stages of one pane part into the cache and checks their texture indices, so
// the texture section must be read first. On failure, stages already added stay in the cache,
// where freeStages finds them.
bool CVSCLFileLoader::readStageList(uint16_t entry, PANE_DATA_CACHE& cache, uint32_t part) {
    const uint32_t size = m_reader.getEntrySize(kDictStageLists, entry);
    if (size == 0 || size == kMissingEntrySize)
        return false;
    S_VSCL_TEXTURE_STAGE_DATA stages[kMaxStageRecords] = {};
    // Whole stage records only, at most three.
    const uint64_t whole = uint64_t(size / sizeof(S_VSCL_TEXTURE_STAGE_DATA)) * sizeof(S_VSCL_TEXTURE_STAGE_DATA);
    if (whole == 0 || !m_reader.readEntry(stages, kDictStageLists, entry, whole < sizeof(stages) ? whole : sizeof(stages)))
        return false;
    // The count comes from the entry's size and not from the capacity offered to the read. It
    // stays within the local array because readEntry fails for an entry that does not fit.
    const uint32_t count = uint32_t(whole / sizeof(S_VSCL_TEXTURE_STAGE_DATA));
    cache.stages[part].setAllocator(m_work);
    // Reserving for all stages first means that the add() below has room for each one.
    if (!cache.stages[part].reserve(count))
        return false;
    IMemoryAllocator* allocator = m_work->getAllocator();
    for (uint32_t j = 0; j < count; ++j) {
        const S_VSCL_TEXTURE_STAGE_DATA& record = stages[j];
        if (record.textureIndex >= m_textures.getCount())
            return false;
        void* memory = allocator->allocateAligned(sizeof(PANE_DATA_CACHE::TEX_STAGE), 16, prvt::layoutAllocTag());
        if (memory == nullptr)
            return false;
        // Built by placement new in memory from the work allocator, so it must be destroyed by an
        // explicit destructor call and a free, as freeStages does.
        auto* stage = new (memory) PANE_DATA_CACHE::TEX_STAGE();
        // Added to the cache before its fields are read, so that a failure further down still
        // leaves the stage owned.
        cache.stages[part].add(stage);
        stage->textureIndex = record.textureIndex;
        stage->mode0 = record.mode0;
        stage->mode1 = record.mode1;
        // The rows are required for each stage, so an empty or missing entry refuses the list.
        const uint32_t rowBytes = m_reader.getEntrySize(kDictStageRows, record.rowsEntry);
        if (rowBytes == 0 || rowBytes == kMissingEntrySize ||
            !m_reader.readEntry(&stage->rows, kDictStageRows, record.rowsEntry, sizeof(stage->rows)))
            return false;
        // The frame list is optional, but once named it must be present and hold at least one
        // index, each inside the texture table.
        if (record.frameListEntry != kNoEntry) {
            if (!readIndexList(kDictFrameLists, record.frameListEntry, &stage->frames))
                return false;
            for (uint32_t f = 0; f < stage->frames.getCount(); ++f)
                if (stage->frames[f] >= m_textures.getCount())
                    return false;
        }
    }
    return true;
}

// Creates one pane per record and keeps it in the cache at the record's index, which parents,
// curves and groups refer to. Parent links are only stored here, because a parent may come later
// in the file.
bool CVSCLFileLoader::readPaneSection(CLayout* layout) {
    const uint32_t records = m_reader.getRecordCount();
    if (records > m_header.paneCount || !m_panes.reserve(records))
        return false;
    // The maker draws on the layout's object memory. Once it is set up, failures go through the
    // read flag instead of an early return, so that clear() runs on each path.
    prvt::S_PANE_MAKER maker;
    maker.init(m_device, &layout->getObjectMemory(),
               m_system != nullptr ? m_system->getTextConverter() : getLayoutSystemLink().textConverter,
               m_system != nullptr ? m_system->getLayoutMode() : 0);
    const bool growable = (layout->getFlags() & CLayout::kFlagGrowableContainers) != 0;
    // Pane records differ in size by kind and version, so they are found by a running byte offset
    // and not by index.
    uint64_t offset = 0;
    bool read = true;
    for (uint32_t i = 0; i < records && read; ++i) {
        read = m_panes.add(PANE_DATA_CACHE{});
        if (!read)
            break;
        PANE_DATA_CACHE& cache = m_panes[i];
        S_VSCL_PANE_DATA prefix;
        // Only the common prefix is read at first, because the kind in it decides the length of
        // the whole record. Each case then reads again from the same offset.
        read = m_reader.readAt(&prefix, offset, sizeof(prefix), sizeof(prefix));
        const uint32_t recordBytes = read ? paneRecordBytes(prefix.kind, m_version) : 0;
        // A kind outside 0 to 3 has no size to walk on by.
        read = read && recordBytes != 0 && readName(kDictPaneNames, prefix.nameEntry, &cache.name);
        if (!read)
            break;
        // The capacities and the parent index wait in the cache; nothing is linked in this
        // section.
        cache.curveCapacity = prefix.curveCapacity;
        cache.childCapacity = prefix.childCapacity;
        cache.parent = prefix.parent;
        // A window has a full set of parts, each with its own stage list slot; the other kinds use
        // part 0 alone.
        cache.partCount = prefix.kind == kPaneWindow ? kMaxParts : 1;
        // The kind is known to be 0 to 3 by now, as other values have no record size, so the cast
        // to a byte loses nothing.
        cache.pane = maker.createPane(uint8_t(prefix.kind), cache.name.data(), prefix.size[0], prefix.size[1], growable);
        read = cache.pane != nullptr;
        if (!read)
            break;
        CPaneBase* pane = cache.pane;
        switch (prefix.kind) {
        case kPaneNull: {
            S_VSCL_NULL_PANE_DATA record;
            read = m_reader.readAt(&record, offset, recordBytes, sizeof(record));
            if (read) {
                applyCommonPrefix(pane, record.pane);
                applyPartRecord(pane, 0, record.part);
            }
            break;
        }
        case kPanePicture: {
            S_VSCL_PICTURE_PANE_DATA record{};
            read = m_reader.readAt(&record, offset, recordBytes, sizeof(record));
            // A short read means the older record form, which has to be brought into the current
            // layout before a field past the move is used.
            if (read && recordBytes < sizeof(record)) {
                // The old form: the stage list entry at 84 and the word pair at 88 move up, and the
                // float pair is 1.0, 1.0.
                uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
                // The word pair must move first: the bytes written at 92 to 94 lie inside its old
                // place, 88 to 95, and would overwrite it.
                std::memmove(bytes + 96, bytes + 88, 8);
                std::memmove(bytes + 92, bytes + 84, 2);
                bytes[94] = bytes[86];
                record.floatPair[0] = record.floatPair[1] = 1.0f;
            }
            // A picture needs a stage list, so an empty or missing one refuses the section. It is
            // read before the pane is changed, because the stage count set below comes from it.
            read = read && readStageList(record.stageListEntry, cache, 0);
            if (read) {
                applyCommonPrefix(pane, record.pane);
                for (uint32_t corner = 0; corner < 4; ++corner)
                    pane->setVertexColour(corner, record.cornerColours[corner]);
                applyPartRecord(pane, 0, record.part);
                applyWordPair(pane, 0, record.wordPair);
                asPicturePane(pane)->setTextureStageCount(cache.stages[0].getCount());
                applyFloatPair(pane, 0, record.floatPair);
            }
            break;
        }
        case kPaneTextBox: {
            S_VSCL_TEXT_BOX_PANE_DATA record{};
            read = m_reader.readAt(&record, offset, recordBytes, sizeof(record));
            if (!read)
                break;
            // The defaults must be filled in before the record is applied, since
            // applyTextAttributes and the scroll fields below read them.
            if (recordBytes < sizeof(record))
                fillOldTextBoxTail(&record);
            applyCommonPrefix(pane, record.pane);
            applyPartRecord(pane, 0, record.part);
            applyWordPair(pane, 0, record.wordPair);
            CTextBoxPane* box = asTextBoxPane(pane);
            applyTextAttributes(box->getTextAttributesRecord(0), record.text);
            const S_VSCL_TEXT_DATA& text = record.text;
            // The scroll and second control values are kept in the cache and not set on the pane
            // here.
            cache.scrollEnabled = text.scrollEnabled;
            cache.secondControlEnabled = text.secondControlEnabled;
            cache.scrollOnlyWhenNotFitting = text.scrollOnlyWhenNotFitting;
            cache.scrollDirection = text.scrollDirection;
            cache.scrollMode = text.scrollMode;
            cache.scrollSpeed = text.scrollSpeed;
            cache.scrollStartWait = text.scrollStartWait;
            cache.scrollValueB = text.scrollValueB;
            cache.secondControlValue = text.secondControlValue;
            // A text that is empty, missing or unreadable leaves the pane without one.
            const uint32_t size = text.textEntry != kNoEntry ? m_reader.getEntrySize(kDictTexts, text.textEntry) : 0;
            if (size != 0 && size != kMissingEntrySize) {
                // The text is stored in two-byte units: 10 bytes make 5 units, with a sixth
                // reserved for the terminator. An odd size fails, since the read is offered only
                // whole units, and the text is then dropped without refusing the section.
                const uint32_t units = size / 2;
                cache.text.setAllocator(m_work);
                if (units != 0 && cache.text.reserve(uint64_t(units) + 1) &&
                    m_reader.readEntry(cache.text.data(), kDictTexts, text.textEntry, uint64_t(units) * 2)) {
                    cache.text.setCount(units);
                    cache.text.add(0);
                } else {
                    cache.text.release();
                }
            }
            for (uint32_t corner = 0; corner < 4; ++corner) {
                // Corners run left to right, then top to bottom: corner 1 is (1, 0) and corner 2
                // is (0, 1). A text box takes the whole unit square and opaque white, as no corner
                // values are read from its record.
                static constexpr float kRows[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
                pane->setTexCoord(0, corner, kRows[corner][0], kRows[corner][1], 0);
                pane->setVertexColour(corner, 0xFFFFFFFFu);
            }
            break;
        }
        case kPaneWindow: {
            S_VSCL_WINDOW_PANE_DATA record;
            read = m_reader.readAt(&record, offset, recordBytes, sizeof(record));
            if (!read)
                break;
            applyCommonPrefix(pane, record.pane);
            for (uint32_t corner = 0; corner < 4; ++corner)
                pane->setVertexColour(corner, record.cornerColours[corner]);
            applyPartRecord(pane, 0, record.part0);
            CWindowPane* window = asWindowPane(pane);
            CWindowPane::S_WINDOW_FRAME* frame = window->getWindowFrame();
            // Copied as four raw bytes each, with no numeric conversion. The order in the record
            // is top, bottom, left, right.
            std::memcpy(&frame->top, &record.windowValues[0], 4);
            std::memcpy(&frame->bottom, &record.windowValues[1], 4);
            std::memcpy(&frame->left, &record.windowValues[2], 4);
            std::memcpy(&frame->right, &record.windowValues[3], 4);
            // Earlier versions leave the frame mode as the pane was made with.
            if (m_version >= kVersion9200)
                frame->mode = record.windowValue4;
            // Part 0 has its own record and was applied above, so parts from 1 on use index part -
            // 1 in the frame and part arrays.
            for (uint32_t part = 1; part < kMaxParts && read; ++part) {
                const S_VSCL_WINDOW_FRAME_DATA& frameRecord = record.frames[part - 1];
                // Unlike a picture, a frame part may go without stages; its texture stage count is
                // then left alone, while the part record and float pair still apply.
                const bool hasStages = frameRecord.stageListEntry != kNoEntry;
                read = !hasStages || readStageList(frameRecord.stageListEntry, cache, part);
                if (!read)
                    break;
                applyPartRecord(pane, part, record.parts[part - 1]);
                if (hasStages)
                    window->setTextureStageCount(cache.stages[part].getCount(), part);
                applyFloatPair(pane, part, frameRecord.floatPair);
            }
            break;
        }
        default:
            // Kinds without a record size have already ended the loop, so this only matters if
            // paneRecordBytes learns a kind that has no case here.
            read = false;
            break;
        }
        // The breaks above leave only the switch, so this also runs after a failure; the loop then
        // ends on the read flag.
        offset += recordBytes;
    }
    maker.clear();
    // The parent check waits until all panes are cached, since a parent index may point forward.
    return read && checkPaneTree();
}

bool CVSCLFileLoader::checkPaneTree() const {
    const uint32_t count = m_panes.getCount();
    for (uint32_t i = 0; i < count; ++i) {
        const int16_t parent = m_panes[i].parent;
        // A parent of -1 marks a root, and there may be several. Other negative values are
        // refused.
        if (parent < -1 || (parent >= 0 && uint32_t(parent) >= count))
            return false;
        // Walking up from a pane ends at a root within count steps unless it meets itself.
        int32_t at = parent;
        // With pane 0 under 1 and pane 1 under 0, the walk from 0 comes back to 0 and fails. A
        // loop that does not contain the starting pane, such as 0 to 1 to 2 to 1, never meets it
        // and is ended by the step limit of 3.
        for (uint32_t steps = 0; at >= 0; ++steps) {
            if (uint32_t(at) == i || steps >= count)
                return false;
            at = m_panes[uint32_t(at)].parent;
        }
    }
    return true;
}

// Creates the curves and caches their keys and targets. The keys stay in the cache here; the curve
// itself receives only its default value, bounds and end frame.
bool CVSCLFileLoader::readCurveSection(CLayout* layout) {
    const uint32_t records = m_reader.getRecordCount();
    if (records > m_header.curveCount || !m_curves.reserve(records))
        return false;
    prvt::S_FUNCTION_CURVE_MAKER maker;
    maker.init(&layout->getObjectMemory());
    // Growable layouts get curves whose key storage can grow as well; the others get fixed
    // storage.
    const uint8_t keyStorage = (layout->getFlags() & CLayout::kFlagGrowableContainers) != 0
                                   ? CFunctionCurve::kKeysGrowable
                                   : CFunctionCurve::kKeysFixed;
    bool read = true;
    for (uint32_t i = 0; i < records && read; ++i) {
        read = m_curves.add(FCURVE_DATA_CACHE{});
        if (!read)
            break;
        FCURVE_DATA_CACHE& cache = m_curves[i];
        S_VSCL_FCURVE_DATA record;
        // The target is checked against the panes actually read, which may be fewer than the
        // header announced.
        read = readFixedRecord(m_reader, i, &record) && record.targetPane < m_panes.getCount();
        // The key list may be empty, but it must be there.
        const uint32_t size = read ? m_reader.getEntrySize(kDictCurveKeys, record.keyEntry) : kMissingEntrySize;
        read = read && size != kMissingEntrySize;
        if (!read)
            break;
        const uint32_t keys = size / sizeof(S_VSCL_FCURVE_KEY_DATA);
        cache.keys.setAllocator(m_work);
        read = keys == 0 || cache.keys.reserve(keys);
        cache.targetPane = record.targetPane;
        cache.attributeKind = record.attributeKind;
        // Files before this version get component 0, whatever the record holds in that field.
        cache.attributeComponent = m_version >= kVersion8200 ? record.attributeComponent : 0;
        // A failed reserve gives a null curve, so the test below covers both failures. A curve
        // created before a failed key read stays in the cache until reset().
        cache.curve = read ? maker.createFunctionCurve(keyStorage) : nullptr;
        // Whole keys only: a stray byte makes the entry larger than the array and the read fails.
        read = cache.curve != nullptr &&
               m_reader.readEntry(cache.keys.data(), kDictCurveKeys, record.keyEntry,
                                  uint64_t(keys) * sizeof(S_VSCL_FCURVE_KEY_DATA)) &&
               (keys == 0 || size % sizeof(S_VSCL_FCURVE_KEY_DATA) == 0);
        if (!read)
            break;
        cache.keys.setCount(keys);
        cache.curve->setDefaultValue(float(record.defaultValue));
        cache.curve->setLowerBound(float(record.lowerBound));
        cache.curve->setUpperBound(float(record.upperBound));
        // The end frame is that of the last key in file order, so keys at 0, 30 and 60 give 60. A
        // negative or NaN frame gives 0, and a curve without keys keeps the end frame it was made
        // with.
        if (keys != 0) {
            const float last = float(cache.keys[keys - 1].frame);
            cache.curve->setEndFrame(last > 0.0f ? last : 0.0f);
        }
    }
    maker.clear();
    return read;
}

// Creates the pane groups and caches their names and member indices. A group must list at least
// one pane, because readIndexList refuses an empty entry.
bool CVSCLFileLoader::readGroupSection(CLayout* layout) {
    const uint32_t records = m_reader.getRecordCount();
    if (records > m_header.groupCount || !m_groups.reserve(records))
        return false;
    prvt::S_PANE_GROUP_MAKER maker;
    maker.init(&layout->getObjectMemory());
    const bool growable = (layout->getFlags() & CLayout::kFlagGrowableContainers) != 0;
    bool read = true;
    for (uint32_t i = 0; i < records && read; ++i) {
        read = m_groups.add(GROUP_DATA_CACHE{});
        if (!read)
            break;
        GROUP_DATA_CACHE& cache = m_groups[i];
        S_VSCL_GROUP_DATA record;
        // The calls stop at the first failure, so the pane list is not looked up from a record
        // that could not be read.
        read = readFixedRecord(m_reader, i, &record) && readName(kDictGroupNames, record.nameEntry, &cache.name) &&
               readIndexList(kDictGroupPanes, record.paneListEntry, &cache.panes);
        for (uint32_t p = 0; read && p < cache.panes.getCount(); ++p)
            read = cache.panes[p] < m_panes.getCount();
        cache.group = read ? maker.createPaneGroup(layout, growable) : nullptr;
        // A null group stands for both a failed check and a failed creation, so this one test ends
        // the loop for either.
        read = cache.group != nullptr;
    }
    maker.clear();
    return read;
}

// Creates an animation section for each tag, and accepts two record forms by version. No maker
// needs clearing here, so failures return directly; sections already created stay in the cache for
// reset().
bool CVSCLFileLoader::readAnimTagSection(CLayout* layout) {
    const uint32_t records = m_reader.getRecordCount();
    if (records > m_header.animationTagCount || !m_animationTags.reserve(records))
        return false;
    const bool growable = (layout->getFlags() & CLayout::kFlagGrowableContainers) != 0;
    for (uint32_t i = 0; i < records; ++i) {
        if (!m_animationTags.add(ANIMTAG_DATA_CACHE{}))
            return false;
        ANIMTAG_DATA_CACHE& cache = m_animationTags[i];
        S_VSCL_ANIMTAG_DATA record{};
        if (m_version >= kVersion2300) {
            if (!readFixedRecord(m_reader, i, &record))
                return false;
        } else {
            uint8_t old[kOldAnimTagBytes] = {};
            if (!m_reader.readRecord(old, i, sizeof(old)))
                return false;
            // The old form: one byte for flags 13 to 15 and one for 9 to 12.
            std::memcpy(&record, old, 12);
            std::memset(record.flags13to15, old[12], sizeof(record.flags13to15));
            std::memset(record.flags9to12, old[13], sizeof(record.flags9to12));
            std::memcpy(&record.unread0, old + 14, 2);
            // The cast keeps the sign, so a stored byte of 0xFF becomes -1 and not 255.
            record.sectionValue = int8_t(old[16]);
        }
        if (!readName(kDictTagNames, record.nameEntry, &cache.name))
            return false;
        // A tag may have no group list. One that names a list must give at least one index, each
        // inside the group table.
        if (record.groupListEntry != kNoEntry) {
            if (!readIndexList(kDictTagGroups, record.groupListEntry, &cache.groups))
                return false;
            for (uint32_t g = 0; g < cache.groups.getCount(); ++g)
                if (cache.groups[g] >= m_groups.getCount())
                    return false;
        }
        cache.section = CAnimationSectionInfo::create(&layout->getObjectMemory(), layout, growable);
        if (cache.section == nullptr)
            return false;
        cache.section->setFrames(record.startFrame, record.endFrame);
        cache.section->setSectionValue(record.sectionValue);
        auto bit = [](uint8_t byte) { return uint32_t(byte & 1u); };
        // Tests for a nonzero byte, while bit() looks at the lowest bit only. A byte of 2
        // therefore sets the summary option but no target bit.
        auto any = [](const uint8_t* bytes, uint32_t n) {
            for (uint32_t k = 0; k < n; ++k)
                if (bytes[k] != 0)
                    return 1u;
            return 0u;
        };
        // Bit 1 is set for each section regardless of the record. Bits 4 and 5 summarise the two
        // flag groups whose single members go into the target bits below.
        const uint32_t options = bit(record.flag5) | 1u << 1 | bit(record.flag7) << 2 | bit(record.flag8) << 3 |
                                 any(record.flags9to12, 4) << 4 | any(record.flags13to15, 3) << 5 |
                                 bit(record.flag16) << 6;
        // Flags 9 to 12 take bits 0 to 3 and flags 13 to 15 take bits 4 to 6. With 9, 12 and 14
        // set the targets are 1 + 8 + 32 = 41, and if the other flags are clear the options are 2
        // + 16 + 32 = 50.
        uint32_t targets = 0;
        for (uint32_t k = 0; k < 4; ++k)
            targets |= bit(record.flags9to12[k]) << k;
        for (uint32_t k = 0; k < 3; ++k)
            targets |= bit(record.flags13to15[k]) << (4 + k);
        cache.section->setOptionBits(options);
        cache.section->setTargetBits(targets);
    }
    return true;
}

// Applies the layout-wide settings to the layout. It cannot fail, so a damaged or absent record
// still gives a defined result, the one for all zeros.
void CVSCLFileLoader::readLayoutSection(CLayout* layout) {
    S_VSCL_LAYOUT_DATA record{};
    // A larger record, or none, reads as zeros.
    if (m_reader.getRecordCount() == 0 || m_reader.getRecordSize() > sizeof(record) ||
        !readFixedRecord(m_reader, 0, &record))
        record = S_VSCL_LAYOUT_DATA{};
    // The sense is inverted: a switch of 0 in the file passes 1, and a nonzero switch passes 0.
    layout->setPaneBit9Clear(record.paneFlag9Switch == 0 ? 1 : 0);
    layout->setFileSettings(record.valueA, record.valueB);
    // Only the depth sorting bit is taken from the file, at the same bit position, and the
    // layout's other flags are kept. Files before this version leave that bit as the layout was
    // made with.
    if (m_version >= kVersion5200)
        layout->setFlags((layout->getFlags() & ~CLayout::kFlagSortPanesByDepth) |
                         (record.layoutFlag0 & CLayout::kFlagSortPanesByDepth));
}

// Undoes the allocation in readStageList for each part of a pane: destructor first, then the
// memory back to the work allocator. The arrays end up released, so a second call finds nothing to
// free.
void CVSCLFileLoader::freeStages(PANE_DATA_CACHE& cache) {
    IMemoryAllocator* allocator = m_work != nullptr ? m_work->getAllocator() : nullptr;
    for (prvt::S_SCL_ARRAY_EX<PANE_DATA_CACHE::TEX_STAGE*>& stages : cache.stages) {
        for (uint32_t j = 0; j < stages.getCount(); ++j) {
            PANE_DATA_CACHE::TEX_STAGE* stage = stages[j];
            stage->~TEX_STAGE();
            if (allocator != nullptr)
                allocator->free(stage);
        }
        stages.release();
    }
}

// Drops what the caches hold and returns the loader to its unopened state. The allocators stay,
// but the system and device are cleared, so a later load would run without them.
void CVSCLFileLoader::reset() {
    for (uint32_t i = 0; i < m_panes.getCount(); ++i) {
        PANE_DATA_CACHE& cache = m_panes[i];
        // The stages are raw pointers in an array, so releasing the array alone would not free
        // them. This has to happen before m_panes is released below.
        freeStages(cache);
        if (cache.pane != nullptr)
            cache.pane->release();
        cache.pane = nullptr;
    }
    for (uint32_t i = 0; i < m_curves.getCount(); ++i) {
        if (m_curves[i].curve != nullptr)
            m_curves[i].curve->release();
        m_curves[i].curve = nullptr;
    }
    for (uint32_t i = 0; i < m_groups.getCount(); ++i) {
        if (m_groups[i].group != nullptr)
            m_groups[i].group->release();
        m_groups[i].group = nullptr;
    }
    for (uint32_t i = 0; i < m_animationTags.getCount(); ++i) {
        if (m_animationTags[i].section != nullptr)
            m_animationTags[i].section->release();
        m_animationTags[i].section = nullptr;
    }
    // The arrays are released only after the loops above have given back the references stored in
    // their elements.
    m_animationTags.release();
    m_groups.release();
    m_curves.release();
    m_panes.release();
    m_textures.release();
    m_reader.close();
    if (m_system != nullptr)
        m_system->release();
    m_system = nullptr;
    // Version 0 is what lets open() accept a stream again and makes load() return null until then.
    m_version = 0;
    m_device = nullptr;
    m_stream = nullptr;
    m_extra = nullptr;
    m_streamLength = UINT64_MAX;
    m_header = S_VSCL_HEADER{};
}

} // namespace vxgl::scl
