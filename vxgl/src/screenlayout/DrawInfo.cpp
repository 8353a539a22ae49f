// Draw information and pane graphics resources: the live forms over panes and the copies made in
// display-list scratch memory.
#include "screenlayout/DrawInfo.h"

#include <cmath>
#include <cstring>
#include <new>

#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/PaneBase.h"

namespace vxgl::scl::prvt {

namespace {

// Rounds up to a multiple of 16, so 20 becomes 32. Sizes and cursor steps in this code must use it
// alike, or a copy would outgrow the block measured for it.
constexpr uint64_t roundUp16(uint64_t value) { return (value + 15u) & ~uint64_t(15); }

// The block supplies the blend description and alpha test, while alpha and the blend-off state
// come from the pane. A pane without a block keeps the default description but still gets its own
// alpha.
void fillPaneBlendInfo(CPaneBase* pane, uint32_t part, S_DRAW_BLEND_INFO* out) {
    *out = S_DRAW_BLEND_INFO{};
    if (const S_BLEND_INFO* block = pane->getBlendInfo(part)) {
        out->blendDescription = block->blendDescription;
        out->alphaTestFunction = block->alphaTestFunction;
        out->alphaTestReference = block->alphaTestReference;
    }
    out->alpha = pane->getEffectiveAlpha();
    out->blendOff = pane->testFlag(CPaneBase::kFlagBlendOff) ? 1 : 0;
}

// Any missing link between the stage and its texture handle gives null.
CDX11Texture* stageTexture(const S_TEXTURE_STAGE* stage) {
    if (stage == nullptr || stage->property == nullptr)
        return nullptr;
    const S_LAYOUT_TEXELEM* element = stage->property->getTextureHandle();
    const S_TEXTURE_HANDLE* handle = element != nullptr ? element->handle() : nullptr;
    return handle != nullptr ? handle->texture : nullptr;
}

} // namespace

// ---- CPaneDrawInfo ----

bool CPaneDrawInfo::usesMask() const { return (m_pane->getMaskWord() >> 1 & 1u) != 0; }
int32_t CPaneDrawInfo::getMaskIndex() const { return m_pane->getMaskIndex(); }
const Matrix4* CPaneDrawInfo::getWorldMatrix() const { return m_pane->getWorldMatrix(); }
bool CPaneDrawInfo::isDrawCallSuppressed() const {
    (void)m_pane->getVertexColourCount();
    return false;
}
// Kinds other than picture and text box give -1. copyTo stores the kind as an unsigned byte, but
// it builds copies just for the two kinds that have a real value.
int32_t CPaneDrawInfo::getKind() const {
    switch (m_pane->getKind()) {
    case CPaneBase::KIND_PICTURE:
        return kDrawKindSprite;
    case CPaneBase::KIND_TEXT_BOX:
        return kDrawKindText;
    default:
        return -1;
    }
}
bool CPaneDrawInfo::hasShaderParameters() const { return (m_pane->getMaskWord() & 1u) != 0; }
uint32_t CPaneDrawInfo::getTextureCount() const { return m_pane->getTextureStageCount(0); }
CDX11Texture* CPaneDrawInfo::getTextTexture() const { return m_pane->getTextTexture(); }
CDX11Texture* CPaneDrawInfo::getShadowTexture() const { return m_pane->getShadowTexture(); }
CDX11Texture* CPaneDrawInfo::getOutlineTexture() const { return m_pane->getOutlineTexture(); }

// Leaves the output untouched when the pane has no interpolation colours, so the caller has to
// initialise it. getShaderVector behaves the same way.
void CPaneDrawInfo::getInterpolationColours(uint32_t out[2]) const {
    if (const uint32_t* colours = m_pane->getInterpolationColours(0)) {
        out[0] = colours[0];
        out[1] = colours[1];
    }
}

void CPaneDrawInfo::getBlendInfo(S_DRAW_BLEND_INFO* out) const {
    if (out != nullptr)
        fillPaneBlendInfo(m_pane, 0, out);
}

// Combines the stage settings with a texture chosen by pane kind: a text box uses its text
// texture, other panes the one behind the stage's handle. If none is found, the entry keeps the
// texture it came in with.
void CPaneDrawInfo::getTexture(uint32_t stage, S_TEXTURE_ENTRY* out) const {
    if (out == nullptr)
        return;
    const S_TEXTURE_STAGE* record = m_pane->getTextureStage(stage, 0);
    // Saved because getStageSettings is given the whole entry and could overwrite the texture; it
    // is put back before the choice below.
    CDX11Texture* keep = out->texture;
    if (record != nullptr && record->property != nullptr)
        record->property->getStageSettings(out);
    out->texture = keep;
    CDX11Texture* texture =
        m_pane->getKind() == CPaneBase::KIND_TEXT_BOX ? m_pane->getTextTexture() : stageTexture(record);
    if (texture != nullptr)
        out->texture = texture;
}

void CPaneDrawInfo::getTextDrawParameters(S_TEXT_STYLE* out) const {
    if (out == nullptr)
        return;
    S_TEXT_ATTRIBUTES attributes;
    m_pane->getTextAttributes(&attributes);
    attributes.toStyle(out);
    out->text = m_pane->getDrawText();
    // Fade widths matter just for a text box whose marquee is scrolling. In other cases they are
    // cleared, after toStyle has filled them, so the text edges are not faded.
    if (!(m_pane->getKind() == CPaneBase::KIND_TEXT_BOX && m_pane->isMarqueeScrolling()))
        std::memset(out->fadeWidths, 0, sizeof(out->fadeWidths));
}

void CPaneDrawInfo::getShaderVector(float out[2]) const {
    if (const float* scale = m_pane->getIndirectTextureScale(0)) {
        out[0] = scale[0];
        out[1] = scale[1];
    }
}

bool CPaneDrawInfo::isPrimary() const { return m_pane->isDrawInfoReady(); }

// Must name the same type that copyTo builds for the kind, since callers size the memory from it.
// Kinds that give 0 here get a null copy there.
uint64_t CPaneDrawInfo::getCopySize() const {
    switch (m_pane->getKind()) {
    case CPaneBase::KIND_PICTURE:
        return sizeof(CSpriteDrawInfo);
    case CPaneBase::KIND_TEXT_BOX:
        return sizeof(CSpriteTextDrawInfo);
    default:
        return 0;
    }
}

// Reads the pane through the getters above and stores the results in a plain record placed in the
// caller's memory. Later changes to the pane's matrix, colours or blend state do not reach the
// copy. The memory must hold getCopySize() bytes.
IDrawInfo* CPaneDrawInfo::copyTo(void* memory) const {
    if (memory == nullptr)
        return nullptr;
    const Matrix4* world = getWorldMatrix();
    if (m_pane->getKind() == CPaneBase::KIND_PICTURE) {
        auto* copy = new (memory) CSpriteDrawInfo();
        copy->drawType = uint8_t(getDrawType());
        // A pane without a world matrix leaves the identity from the constructor in place.
        if (world != nullptr)
            copy->matrix() = *world;
        copy->kind = uint8_t(getKind());
        copy->shaderParameters = hasShaderParameters() ? 1 : 0;
        copy->maskUsed = usesMask() ? 1 : 0;
        copy->maskIndex = getMaskIndex();
        const uint32_t count = getTextureCount();
        // Capped to fit the byte field: 300 would otherwise wrap to 44. The texture array has
        // three slots, so the loop below stops there whatever the count says.
        copy->textureCount = uint8_t(count > 255 ? 255 : count);
        copy->drawCallSuppressed = isDrawCallSuppressed() ? 1 : 0;
        getInterpolationColours(copy->interpolationColours);
        getBlendInfo(&copy->blendInfo);
        for (uint32_t stage = 0; stage < 3 && stage < count; ++stage)
            getTexture(stage, &copy->textures[stage]);
        getShaderVector(copy->shaderVector);
        return copy;
    }
    if (m_pane->getKind() == CPaneBase::KIND_TEXT_BOX) {
        auto* copy = new (memory) CSpriteTextDrawInfo();
        copy->drawType = uint8_t(getDrawType());
        if (world != nullptr)
            copy->matrix() = *world;
        copy->kind = uint8_t(getKind());
        copy->shaderParameters = hasShaderParameters() ? 1 : 0;
        copy->maskUsed = usesMask() ? 1 : 0;
        copy->maskIndex = getMaskIndex();
        const uint32_t count = getTextureCount();
        copy->textureCount = uint8_t(count > 255 ? 255 : count);
        copy->drawCallSuppressed = isDrawCallSuppressed() ? 1 : 0;
        copy->textTexture = getTextTexture();
        copy->shadowTexture = getShadowTexture();
        copy->outlineTexture = getOutlineTexture();
        copy->primary = isPrimary() ? 1 : 0;
        getInterpolationColours(copy->interpolationColours);
        getBlendInfo(&copy->blendInfo);
        // For a text box, getTexture puts the text texture into this entry and uses stage 0 for
        // the settings alone.
        getTexture(0, &copy->texture);
        getTextDrawParameters(&copy->textDrawParameters);
        return copy;
    }
    return nullptr;
}

// ---- CSpriteDrawInfo ----

CSpriteDrawInfo::CSpriteDrawInfo() { m_matrix = Matrix4::identity(); }

IDrawInfo* CSpriteDrawInfo::copyTo(void* memory) const {
    if (memory == nullptr)
        return nullptr;
    // Built afresh and filled member by member. A member added to the class has to be added here
    // too, or copies of copies would fall back to its default.
    auto* copy = new (memory) CSpriteDrawInfo();
    std::memcpy(copy->interpolationColours, interpolationColours, sizeof(interpolationColours));
    copy->blendInfo = blendInfo;
    for (int i = 0; i < 3; ++i)
        copy->textures[i] = textures[i];
    copy->shaderVector[0] = shaderVector[0];
    copy->shaderVector[1] = shaderVector[1];
    copy->drawType = drawType;
    copy->drawCallSuppressed = drawCallSuppressed;
    copy->kind = kind;
    copy->textureCount = textureCount;
    copy->shaderParameters = shaderParameters;
    copy->maskUsed = maskUsed;
    copy->maskInverted = maskInverted;
    copy->maskIndex = maskIndex;
    copy->m_matrix = m_matrix;
    return copy;
}

void CSpriteDrawInfo::getInterpolationColours(uint32_t out[2]) const {
    out[0] = interpolationColours[0];
    out[1] = interpolationColours[1];
}
void CSpriteDrawInfo::getBlendInfo(S_DRAW_BLEND_INFO* out) const {
    if (out != nullptr)
        *out = blendInfo;
}
// A stage beyond the three slots leaves the output as it was.
void CSpriteDrawInfo::getTexture(uint32_t stage, S_TEXTURE_ENTRY* out) const {
    if (out != nullptr && stage < 3)
        *out = textures[stage];
}
void CSpriteDrawInfo::getShaderVector(float out[2]) const {
    out[0] = shaderVector[0];
    out[1] = shaderVector[1];
}

// ---- CSpriteTextDrawInfo ----

CSpriteTextDrawInfo::CSpriteTextDrawInfo() { m_matrix = Matrix4::identity(); }

void CSpriteTextDrawInfo::getInterpolationColours(uint32_t out[2]) const {
    out[0] = interpolationColours[0];
    out[1] = interpolationColours[1];
}
void CSpriteTextDrawInfo::getBlendInfo(S_DRAW_BLEND_INFO* out) const {
    if (out != nullptr)
        *out = blendInfo;
}
// A text copy holds a single texture entry, so the stage number is ignored.
void CSpriteTextDrawInfo::getTexture(uint32_t, S_TEXTURE_ENTRY* out) const {
    if (out != nullptr)
        *out = texture;
}
void CSpriteTextDrawInfo::getTextDrawParameters(S_TEXT_STYLE* out) const {
    if (out != nullptr)
        *out = textDrawParameters;
}

// ---- CTextDrawInfo ----

uint64_t CTextDrawInfo::blockSize(uint32_t commandCount, uint32_t charCount, uint32_t textUnits) {
    // At least one command and one character are reserved even for empty text, so both array
    // pointers refer to space inside the block.
    const uint64_t commands = commandCount > 0 ? commandCount : 1;
    // The character bytes are padded to an even count so the UTF-16 text after them is aligned.
    const uint64_t chars = (uint64_t(charCount > 0 ? charCount : 1) + 1) & ~uint64_t(1);
    // The terms follow the order in which build places them: object, matrix, commands, characters,
    // text. With 5 characters and 4 text units, the last two take 6 and 10 bytes, the latter
    // including the terminator.
    return roundUp16(sizeof(CTextDrawInfo)) + sizeof(Matrix4) + commands * sizeof(S_SCL_FONT_RENDER_CMD) + chars +
           2 * (uint64_t(textUnits) + 1);
}

// Carves the object and its arrays out of one block, which must hold blockSize() bytes for the
// same three counts. The matrix starts as identity; commands, characters and text are left for the
// caller to fill.
CTextDrawInfo* CTextDrawInfo::build(void* memory, uint32_t commandCount, uint32_t charCount, uint32_t textUnits) {
    if (memory == nullptr)
        return nullptr;
    auto* info = new (memory) CTextDrawInfo();
    auto* cursor = static_cast<uint8_t*>(memory) + roundUp16(sizeof(CTextDrawInfo));
    info->m_transform = new (cursor) Matrix4(Matrix4::identity());
    cursor += sizeof(Matrix4);
    info->m_commands = reinterpret_cast<S_SCL_FONT_RENDER_CMD*>(cursor);
    // The minimum of one and the even padding below repeat the arithmetic of blockSize; changing
    // one side alone would shift the later arrays or overrun the block.
    cursor += uint64_t(commandCount > 0 ? commandCount : 1) * sizeof(S_SCL_FONT_RENDER_CMD);
    info->m_chars = reinterpret_cast<char*>(cursor);
    cursor += (uint64_t(charCount > 0 ? charCount : 1) + 1) & ~uint64_t(1);
    // Empty text is shown by a null pointer, although blockSize still counts its terminator.
    info->m_text = textUnits > 0 ? reinterpret_cast<char16_t*>(cursor) : nullptr;
    info->m_commandCount = commandCount;
    info->m_charCount = charCount;
    return info;
}

// Counts the text again on each call, as copyTo does. The text must not grow between the two, or
// the copy would need more than was measured. A negative count is taken as no text.
uint64_t CTextDrawInfo::getCopySize() const {
    const int32_t units = m_text != nullptr ? countTextUnits(m_text, -1, true) : 0;
    return blockSize(m_commandCount, m_charCount, uint32_t(units > 0 ? units : 0));
}

IDrawInfo* CTextDrawInfo::copyTo(void* memory) const {
    const int32_t counted = m_text != nullptr ? countTextUnits(m_text, -1, true) : 0;
    const uint32_t units = uint32_t(counted > 0 ? counted : 0);
    CTextDrawInfo* copy = build(memory, m_commandCount, m_charCount, units);
    if (copy == nullptr)
        return nullptr;
    // build has pointed the copy's arrays at its own block, so contents are copied from here on
    // and the pointers are left alone; the copy then does not depend on this object's arrays.
    copy->width = width;
    copy->height = height;
    *copy->m_transform = *m_transform;
    if (m_commandCount > 0)
        std::memcpy(copy->m_commands, m_commands, uint64_t(m_commandCount) * sizeof(S_SCL_FONT_RENDER_CMD));
    copy->textAttributes = textAttributes;
    copy->blendBlock = blendBlock;
    if (units > 0) {
        std::memcpy(copy->m_text, m_text, uint64_t(units) * sizeof(char16_t));
        // The terminator goes into the extra unit that blockSize adds, at index 4 for four units.
        // It is needed because the text is later measured without a stored length.
        copy->m_text[units] = 0;
    }
    if (m_charCount > 0)
        std::memcpy(copy->m_chars, m_chars, m_charCount);
    copy->maskIndex = maskIndex;
    copy->maskUsed = maskUsed;
    return copy;
}

void CTextDrawInfo::getTextBoxSize(int32_t* w, int32_t* h) const {
    if (w != nullptr)
        *w = width;
    if (h != nullptr)
        *h = height;
}

void CTextDrawInfo::getBlendInfo(S_DRAW_BLEND_INFO* out) const {
    if (out == nullptr)
        return;
    out->blendDescription = blendBlock.blendDescription;
    out->alphaTestFunction = blendBlock.alphaTestFunction;
    out->alphaTestReference = blendBlock.alphaTestReference;
    out->alpha = blendBlock.alpha;
}

void CTextDrawInfo::getTextFormat(S_TEXT_STYLE* out) const {
    if (out == nullptr)
        return;
    textAttributes.toStyle(out);
    // Set after toStyle, which fills the style from the attributes, so that the text held by this
    // object is the one that remains.
    out->text = m_text;
}

// ---- CPaneGraphicsResource ----

struct CPaneGraphicsResource::S_QUAD_INPUT {
    // Common form for a quad read from a snapshot or from the live pane, so that writeVertices
    // need not know which one it came from.
    float size[2];
    uint8_t pivot;
    uint32_t vertexColourCount;
    uint32_t stageCount;
    uint32_t colours[4];
    S_UV coords[3][4];
    // Borrowed from the snapshot or the pane's stage records, so valid just while the vertices are
    // written; null means no transform for that stage.
    const S_TEXTURE_STAGE_TRANSFORM* transforms[3];
};

namespace {

// Corner order of a copy or a live read: flipped panes take corners 2, 3, 0, 1.
constexpr uint32_t kCornerOrder[2][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}};

void readPaneCoords(const CPaneBase* pane, uint32_t stage, bool flip, bool mapSubTexture, S_UV out[4]) {
    for (uint32_t corner = 0; corner < 4; ++corner) {
        // Preset because the result of getTexCoord is ignored: if the pane refuses the request,
        // the corner becomes (0, 0) instead of an undefined value.
        float u = 0.0f, v = 0.0f;
        pane->getTexCoord(stage, kCornerOrder[flip ? 1 : 0][corner], 0, &u, &v);
        out[corner] = S_UV{u, v};
    }
    if (!mapSubTexture)
        return;
    const S_TEXTURE_STAGE* record = pane->getTextureStage(stage, 0);
    const S_LAYOUT_TEXELEM* element =
        record != nullptr && record->property != nullptr ? record->property->getTextureHandle() : nullptr;
    const CSpriteSheetSubTexture* sub = element != nullptr ? element->subTexture() : nullptr;
    // Sub-textures marked as not remapped still carry coordinates relative to themselves, so they
    // are converted to the sheet here; others are passed through unchanged.
    if (sub == nullptr || !sub->isNoRemap())
        return;
    for (uint32_t corner = 0; corner < 4; ++corner)
        sub->mapToSheet(&out[corner].u, &out[corner].v);
}

// Scales, rotates and moves the four coordinates about the centre of their rectangle.
void transformStageCoords(S_UV coords[4], const S_TEXTURE_STAGE_TRANSFORM& t) {
    // The centre comes from corners 0 and 1 for u and 0 and 2 for v, which assumes an upright
    // rectangle. It also holds for flipped corners, as swapping the ends leaves the midpoint
    // alone.
    const float cu = coords[0].u + (coords[1].u - coords[0].u) * 0.5f;
    const float cv = coords[0].v + (coords[2].v - coords[0].v) * 0.5f;
    const float radians = t.rotationDegrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    for (int i = 0; i < 4; ++i) {
        // Both offsets are kept in locals, since each output below needs the two values from
        // before the rotation.
        const float u = (coords[i].u - cu) * t.scaleU;
        const float v = (coords[i].v - cv) * t.scaleV;
        // The order is scale, rotate, then move, so the translation is neither scaled nor turned.
        // On the unit square a scaleU of 2 spreads u from -0.5 to 1.5, and a plain turn by 90
        // degrees takes (1, 0) to (1, 1).
        coords[i].u = u * c - v * s + t.translateU + cu;
        coords[i].v = u * s + v * c + t.translateV + cv;
    }
}

} // namespace

CPaneGraphicsResource::CPaneGraphicsResource(CPaneBase* pane) : m_pane(pane) {
    // Decided once, at construction. The flag later governs the copy size, the copied data and the
    // drawing alike, so those three stay in step.
    if (pane != nullptr && pane->supportsAnimationGroup(0, 4))
        m_flags |= kFlagStageTransforms;
}

CPaneGraphicsResource::~CPaneGraphicsResource() {
    m_pane = nullptr;
    m_snapshot = nullptr;
    m_flags = 0;
    m_flipVertical = 0;
}

// Adds up the object, the snapshot, one coordinate block per stage and, for panes with stage
// transforms, three transforms. A copy uses its frozen stage count.
uint64_t CPaneGraphicsResource::getCopySize() const {
    if (m_pane == nullptr)
        return 0;
    const uint32_t stages = m_snapshot != nullptr ? m_snapshot->stageCount : m_pane->getTextureStageCount(0);
    uint64_t size = roundUp16(sizeof(CPaneGraphicsResource)) + roundUp16(sizeof(S_SNAPSHOT)) +
                    uint64_t(stages) * roundUp16(4 * sizeof(S_UV));
    // Three transforms are reserved whatever the stage count, because copyTo writes three and
    // gather reads three.
    if (m_flags & kFlagStageTransforms)
        size += 3 * roundUp16(sizeof(S_TEXTURE_STAGE_TRANSFORM));
    return size;
}

// Freezes what drawing needs from the pane into the caller's block of getCopySize() bytes.
// Coordinates are stored flipped and mapped, while transforms are stored beside them unapplied,
// for writeVertices to apply.
IGraphicsResource* CPaneGraphicsResource::copyTo(void* memory) const {
    if (memory == nullptr || m_pane == nullptr)
        return nullptr;
    const uint64_t size = getCopySize();
    // Done before the object is built in the same memory. It also leaves stageTransforms null for
    // panes that have no transforms, which gather relies on.
    std::memset(memory, 0, size);
    auto* copy = new (memory) CPaneGraphicsResource(m_pane);
    copy->m_flags = uint8_t(kFlagCopy | (m_flags & kFlagStageTransforms));
    copy->m_flipVertical = m_flipVertical;
    auto* cursor = static_cast<uint8_t*>(memory) + roundUp16(sizeof(CPaneGraphicsResource));
    auto* snapshot = reinterpret_cast<S_SNAPSHOT*>(cursor);
    cursor += roundUp16(sizeof(S_SNAPSHOT));
    copy->m_snapshot = snapshot;
    const uint32_t stages = m_pane->getTextureStageCount(0);
    snapshot->width = m_pane->getSize()[0];
    snapshot->height = m_pane->getSize()[1];
    snapshot->vertexColourCount = uint8_t(m_pane->getVertexColourCount());
    snapshot->stageCount = uint8_t(stages);
    snapshot->pivot = m_pane->getOrigin();
    for (uint32_t corner = 0; corner < 4; ++corner)
        snapshot->colours[corner] = m_pane->getVertexColour(corner);
    snapshot->stageCoords = reinterpret_cast<S_UV*>(cursor);
    for (uint32_t stage = 0; stage < stages; ++stage) {
        // Sub-textures mapped at draw time are mapped here too: the copy is what gets drawn.
        readPaneCoords(m_pane, stage, m_flipVertical != 0, true, snapshot->stageCoords + 4 * stage);
        // Readers find stage n at element 4 * n, without gaps. That matches this step as long as
        // four S_UV fill a multiple of 16 bytes.
        cursor += roundUp16(4 * sizeof(S_UV));
    }
    if (copy->m_flags & kFlagStageTransforms) {
        snapshot->stageTransforms = reinterpret_cast<S_TEXTURE_STAGE_TRANSFORM*>(cursor);
        for (uint32_t stage = 0; stage < 3; ++stage) {
            const S_TEXTURE_STAGE* record = m_pane->getTextureStage(stage, 0);
            // A missing stage gets a default transform, so gather can point at all three entries
            // without a test per stage.
            snapshot->stageTransforms[stage] = record != nullptr ? record->transform : S_TEXTURE_STAGE_TRANSFORM{};
        }
    }
    return copy;
}

// Uses the snapshot if present and does not look at the pane then, so a copy draws its frozen
// state. It fails just when there is neither a snapshot nor a pane.
bool CPaneGraphicsResource::gather(S_QUAD_INPUT* input) const {
    *input = S_QUAD_INPUT{};
    if (m_snapshot != nullptr) {
        const S_SNAPSHOT& s = *m_snapshot;
        input->size[0] = float(s.width);
        input->size[1] = float(s.height);
        input->pivot = s.pivot;
        input->vertexColourCount = s.vertexColourCount;
        input->stageCount = s.stageCount;
        std::memcpy(input->colours, s.colours, sizeof(input->colours));
        // The quad input has room for three stages; a higher stage count is cut off here and in
        // the live branch below.
        for (uint32_t stage = 0; stage < s.stageCount && stage < 3; ++stage)
            std::memcpy(input->coords[stage], s.stageCoords + 4 * stage, 4 * sizeof(S_UV));
        for (uint32_t stage = 0; stage < 3; ++stage)
            input->transforms[stage] = s.stageTransforms != nullptr ? &s.stageTransforms[stage] : nullptr;
        return true;
    }
    if (m_pane == nullptr)
        return false;
    input->size[0] = float(m_pane->getSize()[0]);
    input->size[1] = float(m_pane->getSize()[1]);
    input->pivot = m_pane->getOrigin();
    input->vertexColourCount = m_pane->getVertexColourCount();
    input->stageCount = m_pane->getTextureStageCount(0);
    for (uint32_t corner = 0; corner < 4; ++corner)
        input->colours[corner] = m_pane->getVertexColour(corner);
    for (uint32_t stage = 0; stage < input->stageCount && stage < 3; ++stage)
        readPaneCoords(m_pane, stage, m_flipVertical != 0, true, input->coords[stage]);
    for (uint32_t stage = 0; stage < 3; ++stage) {
        // Without the flag the stage records are not consulted, so the transforms stay null even
        // if the pane has stages.
        const S_TEXTURE_STAGE* record =
            (m_flags & kFlagStageTransforms) ? m_pane->getTextureStage(stage, 0) : nullptr;
        input->transforms[stage] = record != nullptr ? &record->transform : nullptr;
    }
    return true;
}

bool CPaneGraphicsResource::writeVertices(CLayoutDisplayListMaster* master) {
    S_QUAD_INPUT input;
    // The quad is written just for panes with four corner colours; another count gives false, as
    // do a missing display list and a failed gather.
    if (master == nullptr || !gather(&input) || input.vertexColourCount != 4)
        return false;
    // The transforms change the local input and not the pane or the snapshot, so drawing the same
    // resource repeatedly does not add them up.
    if (m_flags & kFlagStageTransforms) {
        for (uint32_t stage = 0; stage < input.stageCount && stage < 3; ++stage)
            if (input.transforms[stage] != nullptr)
                transformStageCoords(input.coords[stage], *input.transforms[stage]);
    }
    return master->appendQuad(input.size, input.pivot, input.coords, input.colours);
}

} // namespace vxgl::scl::prvt
