// Text box panes: text, attributes, the two drawing modes, render targets and their release.
#include "screenlayout/TextBoxPane.h"

#include <cmath>
#include <cstring>
#include <new>

#include "screenlayout/Layout.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderSettings.h"
#include "screenlayout/LayoutSystemLink.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"

namespace vxgl::scl {

namespace {

// layoutText passes this one format for each of its three render targets.
constexpr int32_t kTextTargetFormat = 1;

// Alignment bytes pack two nibbles, each 0, 1 or 2. A larger value falls back to 0, so
// getTextOrigin can subtract two results and stay within -2 to 2.
int32_t alignmentNibble(uint32_t nibble) { return nibble <= 2 ? int32_t(nibble) : 0; }

// Takes the slot by reference and nulls it, so releasing the same slot twice does nothing the
// second time.
void releaseTarget(CDX11Texture*& target) {
    if (target != nullptr)
        target->release();
    target = nullptr;
}

} // namespace

CTextBoxPane::CTextBoxPane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world,
                           Matrix4* local, bool growable, CLayout* layout)
    : CPaneBase(owner, name, KIND_TEXT_BOX, world, local, growable, 1, layout) {
    // Not yet factory-made: the release only zeroes the fields.
    setFlag(kFlagFactoryMade, false);
    // A text box made in code draws at scale 1 and breaks lines only where its text does until a
    // layout file or a text setter gives it its settings.
    m_attributes.initialize();
    m_attributes.scaleX = 1.0f;
    m_attributes.scaleY = 1.0f;
    m_attributes.lineBreakMode = 2;
    // The flag is still false here, so this call clears the pointer fields without destroying what
    // they hold. The bind must come after it, or the new pointers would be wiped, and the flag is
    // raised last so that later releases do the full teardown.
    releaseOwnResources();
    bindDrawResources();
    setFlag(kFlagFactoryMade, true);
}

// m_text is released again here because releaseOwnResources leaves it alone while kFlagFactoryMade
// is false.
CTextBoxPane::~CTextBoxPane() {
    releaseOwnResources();
    m_text.release();
}

// Takes over the caller's references: none is added here, and dropTargets later releases each
// texture once. The order text, shadow, outline matters, as drawTextureMode passes the slots on by
// index and tests slot 0 to decide whether there is anything to show.
void CTextBoxPane::adoptRenderTargets(CDX11Texture* text, CDX11Texture* shadow, CDX11Texture* outline) {
    dropTargets();
    m_targets[0] = text;
    m_targets[1] = shadow;
    m_targets[2] = outline;
}

// Both objects are built inside storage that belongs to the pane, so they are ended by a
// destructor call and are not handed to an allocator. The draw info storage is used again for
// CTextDrawInfo in direct mode.
void CTextBoxPane::bindDrawResources() {
    m_drawInfo = new (m_drawInfoStorage) prvt::CPaneDrawInfo(this);
    // The resource reads supportsAnimationGroup(0, 4): false for text boxes, so no stage transforms.
    m_resource = new (m_resourceStorage) prvt::CPaneGraphicsResource(this);
    // Stays true except while drawDirectMode adds the marquee's wrap copy.
    setFlag(kFlagPrimaryCopy, true);
}

// Releases the targets at once. Where queued draw jobs may still refer to them,
// releaseRenderTargets is the route to take.
void CTextBoxPane::dropTargets() {
    for (CDX11Texture*& target : m_targets)
        releaseTarget(target);
}

// Prefers the layout's resource and falls back to the global one. The result can be null, so
// switchToDirectText tests it, and it also compares the result with the global resource to
// remember where the memory came from.
prvt::CMemoryAllocatorRes* CTextBoxPane::paneAllocatorRes() const {
    if (getLayout() != nullptr && getLayout()->getAllocatorRes() != nullptr)
        return getLayout()->getAllocatorRes();
    return prvt::sclGetGlobalAllocatorRes();
}

// Tears down what the pane owns and leaves its pointers null, so a second call finds nothing left
// to destroy. A pane that is not yet factory-made gets only the clearing at the end.
void CTextBoxPane::releaseOwnResources() {
    if (testFlag(kFlagFactoryMade)) {
        // Only the destructors run, since the objects live in the pane's own storage. In direct
        // mode m_drawInfo is null and m_textDrawInfo occupies that storage, so just one of the two
        // is destroyed there.
        if (m_drawInfo != nullptr)
            m_drawInfo->~CPaneDrawInfo();
        if (m_resource != nullptr)
            m_resource->~CPaneGraphicsResource();
        m_text.release();
        // The parts of the add-on block go first, while the block that points to them still
        // exists. The block itself is freed further down, once its allocator is known.
        if (m_addons != nullptr) {
            destroyMarquee(m_addons->marquee);
            destroyScrollExtent(m_addons->scrollExtent);
            destroyOverflowPolicy(m_addons->overflowPolicy);
            m_addons->marquee = nullptr;
            m_addons->scrollExtent = nullptr;
            m_addons->overflowPolicy = nullptr;
        }
        // Goes before the render lists, because drawDirectMode has handed this object pointers
        // into them.
        if (m_textDrawInfo != nullptr)
            m_textDrawInfo->~CTextDrawInfo();
        m_textDrawInfo = nullptr;
        prvt::CMemoryAllocatorRes* global = prvt::sclGetGlobalAllocatorRes();
        prvt::CMemoryAllocatorRes* own = getLayout() != nullptr ? getLayout()->getAllocatorRes() : nullptr;
        if (m_renderLists != nullptr) {
            m_renderLists->commands.release();
            m_renderLists->chars.release();
            // Memory must return to the allocator it came from. The flag records a global
            // allocation; without it the layout's resource is used, or the global one if the
            // layout has none.
            prvt::CMemoryAllocatorRes* from = testFlag(kFlagListsGlobal) ? global : (own != nullptr ? own : global);
            // The lists were made by placement new in raw memory, so the destructor has to be
            // called by hand before the block is freed.
            m_renderLists->~S_TEXT_RENDER_LISTS();
            if (from != nullptr && from->getAllocator() != nullptr)
                from->getAllocator()->free(m_renderLists);
        }
        if (m_addons != nullptr) {
            prvt::CMemoryAllocatorRes* from = testFlag(kFlagAddonsGlobal) ? global : (own != nullptr ? own : global);
            if (from != nullptr && from->getAllocator() != nullptr)
                from->getAllocator()->free(m_addons);
        }
        dropTargets();
    }
    m_extent = S_TEXT_EXTENT{};
    m_resource = nullptr;
    m_drawInfo = nullptr;
    m_textDrawInfo = nullptr;
    m_committedText = nullptr;
    // After a full teardown the slots are null already. For a pane that is not yet factory-made
    // they are cleared without a release.
    for (CDX11Texture*& target : m_targets)
        target = nullptr;
    m_renderLists = nullptr;
    m_addons = nullptr;
}

// The pane's own part goes first because it still asks getLayout() for the allocator that its
// blocks are returned to.
void CTextBoxPane::releaseResources() {
    releaseOwnResources();
    CPaneBase::releaseResources();
}

bool CTextBoxPane::prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                                     uint32_t bindingCapacity) {
    // If the base fails, the text and stage arrays keep the allocator they had.
    if (!CPaneBase::prepareContainers(resource, childCapacity, bindingCapacity))
        return false;
    m_stageProperty.setAllocator(resource);
    // An array that works on a buffer handed to it keeps its own allocator.
    m_text.setAllocator(resource);
    return true;
}

// Gives the same full 0 to 1 rectangle whatever the two unnamed arguments are, since the text
// covers its whole target. A corner above 3 reads as 0, 0 and still succeeds; only a null output
// pointer fails.
bool CTextBoxPane::getTexCoord(uint32_t, uint32_t corner, uint32_t, float* u, float* v) const {
    if (u == nullptr || v == nullptr)
        return false;
    // Bit 0 of the corner gives u and bit 1 gives v: corner 2, binary 10, is u 0 and v 1.
    static constexpr float kCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    *u = corner < 4 ? kCorners[corner][0] : 0.0f;
    *v = corner < 4 ? kCorners[corner][1] : 0.0f;
    return true;
}

// The pointer leads into m_text, so it is good only until the text is next replaced. setText
// recognises it when it is passed back.
const char16_t* CTextBoxPane::getText() const {
    // Callers copy texts from one pane to another: an empty text reads as "".
    return m_text.isEmpty() ? u"" : reinterpret_cast<const char16_t*>(m_text.data());
}

// The stride is looked up on each call, so the result follows the instanced vertex setting of the
// moment.
uint64_t CTextBoxPane::getVertexBytes() const {
    const uint32_t stride =
        getLayoutRenderSettings().instancedVertex != 0 ? kLayoutInstancedVertexBytes : kLayoutVertexBytes;
    return uint64_t(kQuadVertices) * stride;
}

// Gives 0 in direct mode, where switchToDirectText has removed both objects.
uint64_t CTextBoxPane::getCopyBytes() const {
    if (m_resource == nullptr || m_drawInfo == nullptr)
        return 0;
    return m_resource->getCopySize() + m_drawInfo->getCopySize();
}

bool CTextBoxPane::isMarqueeScrolling() const {
    const S_TEXT_MARQUEE* marquee = getMarquee();
    return marquee != nullptr && marquee->isRunning(false);
}

// A pane without a layout gets no converter, and measureText then leaves the extent unmeasured.
// The drawing methods read the system link directly instead.
CTextConverter* CTextBoxPane::getTextConverter() const {
    return getLayout() != nullptr ? getLayoutSystemLink().textConverter : nullptr;
}

// Stores a pointer into m_text and not a copy, so it has to be called again whenever that buffer
// is replaced. The redraw flag makes the next draw convert the text anew.
void CTextBoxPane::commitText() {
    m_committedText = reinterpret_cast<const char16_t*>(m_text.data());
    setFlag(kFlagRedrawText, true);
}

// Replaces the text, then refreshes what depends on it: extent, marquee, scroll extent and
// overflow policy. A count that is positive as a signed number is taken as the length; 0 or a
// value such as 0xFFFFFFFF means the text runs to its terminator.
void CTextBoxPane::setText(const char16_t* text, uint32_t count) {
    const auto* own = reinterpret_cast<const char16_t*>(m_text.data());
    // The pane's own buffer must not be copied, because the release below would free the source
    // before it is read. Null is let through on purpose: a pane without a buffer may have a null
    // data pointer too, and it should still get its terminator.
    if (text != own || text == nullptr) {
        uint32_t length = 0;
        if (int32_t(count) > 0)
            length = count;
        else if (text != nullptr)
            while (text[length] != 0)
                ++length;
        m_text.release();
        // One unit more than the length, for the terminator, added in 64 bits so the sum cannot
        // wrap. If the reserve fails, nothing is added.
        if (m_text.reserve(uint64_t(length) + 1)) {
            for (uint32_t i = 0; i < length; ++i)
                m_text.add(uint16_t(text[i]));
            m_text.add(0);
        }
    }
    // Must be cleared before the marquee part, or measureText would return at once and leave the
    // old text's size in place.
    setFlag(kFlagExtentValid, false);
    CTextConverter* converter = getTextConverter();
    // A marquee needs the new size now. Without one, no measuring is done here.
    if (S_TEXT_MARQUEE* marquee = getMarquee()) {
        measureText(converter);
        marquee->setTextSize(uint32_t(m_extent.width), uint32_t(m_extent.height));
    }
    if (m_addons != nullptr && m_addons->scrollExtent != nullptr)
        updateScrollExtent(m_addons->scrollExtent, false, true);
    // Only marked here; updateDrawState applies the policy later, so several text changes between
    // two updates cost one pass.
    if (m_addons != nullptr && m_addons->overflowPolicy != nullptr)
        setFlag(kFlagOverflowPending, true);
    commitText();
}

// Measures once and keeps the result until setText or layoutText clears kFlagExtentValid. Without
// a converter the flag stays clear, so a later call can still measure.
void CTextBoxPane::measureText(CTextConverter* converter) {
    if (testFlag(kFlagExtentValid) || converter == nullptr)
        return;
    const char16_t* text = m_text.isEmpty() ? nullptr : reinterpret_cast<const char16_t*>(m_text.data());
    S_TEXT_EXTENT extent;
    if (text != nullptr && countTextUnits(text, -1, true) > 0) {
        // A failed measure counts as an empty extent and is then marked valid, so it is not tried
        // again until the flag is cleared.
        if (!converter->measureText(&extent, text, textFormatOf(m_attributes.toStyle()), getSize()[0],
                                    getSize()[1]))
            extent = S_TEXT_EXTENT{};
    }
    m_extent = extent;
    setFlag(kFlagExtentValid, true);
}

// Runs before drawing: a marquee step above 0 commits the text again, because texture mode has to
// redraw its target for the text to move. An overflow policy left pending by setText is applied
// last.
void CTextBoxPane::updateDrawState(const Vector3* eye) {
    CPaneBase::updateDrawState(eye);
    if (S_TEXT_MARQUEE* marquee = getMarquee())
        if (marquee->step() > 0)
            commitText();
    if (testFlag(kFlagOverflowPending))
        applyOverflowPolicy();
}

// Draws the pane before its children. A failure of the pane itself is ignored so the children
// still get their turn, while a failing child ends the walk and its later siblings are not drawn.
bool CTextBoxPane::draw(CLayoutDisplayListMaster* master) {
    (void)drawSelf(master);
    for (uint32_t i = 0; i < getChildCount(); ++i) {
        CPaneBase* child = getChild(i);
        if (child != nullptr && !child->draw(master))
            return false;
    }
    return true;
}

bool CTextBoxPane::drawSelf(CLayoutDisplayListMaster* master) {
    // Set before the checks below, so a hidden pane is marked as offered too.
    setFlag(kFlagOffered, true);
    // kFlagDrawAlways overrides the three conditions. Otherwise the pane must be prepared, visible
    // through its parents and not fully transparent, and having nothing to draw counts as success.
    if (!testFlag(kFlagDrawAlways) &&
        !(testFlag(kFlagPrepared) && isVisibleInTree() && getEffectiveAlpha() != 0))
        return true;
    if (testFlag(kFlagDirectText)) {
        // A null or empty text is stored as a lone terminator, so the first unit is tested as well
        // as the count. Texture mode has no such test: its job still runs for an empty text.
        if (m_text.isEmpty() || m_text[0] == 0)
            return true;
        return drawDirectMode(master);
    }
    return drawTextureMode(master);
}

// Creates a text drawing job and puts it in the pending queue. True means the job is queued, not
// that the text has been drawn.
bool CTextBoxPane::postDrawTextJob(const S_TEXT_STYLE& style, CTextConverter* converter, CDX11Texture* target0,
                                   CDX11Texture* target1, CDX11Texture* target2, uint8_t primary) {
    const S_LAYOUT_SYSTEM_LINK& link = getLayoutSystemLink();
    if (link.jobCreators == nullptr || link.jobs == nullptr)
        return false;
    prvt::S_DRAW_TEXT_JOB_CREATE_CTX context;
    context.rendererIndex = -1;
    context.primary = primary;
    context.textConverter = converter;
    context.textTexture = target0;
    context.shadowTexture = target1;
    context.outlineTexture = target2;
    context.style = &style;
    prvt::IPerformReliablyJob* job = link.jobCreators->create(prvt::kJobDrawText, context);
    if (job == nullptr)
        return false;
    prvt::JobQueue* pending = link.jobs->lockPendingJobs();
    // The count before and after shows whether the job went in. This holds only because the queue
    // stays locked between the two readings.
    const uint32_t before = pending->getCount();
    pending->enqueue(job);
    const bool queued = pending->getCount() != before;
    link.jobs->unlockPendingJobs();
    // A job that did not enter the queue has no other owner, so it is destroyed here.
    if (!queued)
        job->destroy();
    return queued;
}

// Redraws the text into the targets through jobs when it has changed, then adds the quad that
// shows them. A failed step returns with kFlagRedrawText still set, so the next draw posts the
// jobs again.
bool CTextBoxPane::drawTextureMode(CLayoutDisplayListMaster* master) {
    // A box whose targets could not be made has nothing to show.
    if (m_targets[0] == nullptr || m_resource == nullptr || m_drawInfo == nullptr)
        return true;
    if (master == nullptr)
        return false;
    const bool redraw = testFlag(kFlagRedrawText);
    if (redraw) {
        S_TEXT_STYLE style = m_attributes.toStyle();
        style.text = m_committedText;
        const S_TEXT_MARQUEE* marquee = getMarquee();
        // Fading edges belong to a running marquee; a text at rest is drawn without them.
        if (marquee == nullptr || !marquee->isRunning(false))
            std::memset(style.fadeWidths, 0, sizeof(style.fadeWidths));
        CTextConverter* converter = getLayoutSystemLink().textConverter;
        if (!postDrawTextJob(style, converter, m_targets[0], m_targets[1], m_targets[2], 1))
            return false;
        // A wrapping marquee shows the text twice. The second job uses the same style and targets
        // with another offset, and passes primary as 0 to tell it from the first.
        if (marquee != nullptr && marquee->isWrapCopyVisible()) {
            marquee->getWrapCopyOffset(&style.offsetX, &style.offsetY);
            if (!postDrawTextJob(style, converter, m_targets[0], m_targets[1], m_targets[2], 0))
                return false;
        }
    } else {
        // With no redraw pending, the pointer into m_text is dropped. commitText sets it again
        // before another redraw.
        m_committedText = nullptr;
    }
    if (!master->addDrawInfo(m_resource, m_drawInfo, testFlag(kFlagLayoutMode)))
        return false;
    setFlag(kFlagRedrawText, false);
    return true;
}

// Finds the text's screen position from the pane's origin, its alignment, its scale and the world
// translation, measured from the screen centre. World y points up and screen y down, hence the
// minus before ty. Example: width 200, scale 0.5, centred origin, left alignment, screen width
// 1280, tx 10 gives 50 + 640 + 10 - 100 = 600.
void CTextBoxPane::getTextOrigin(float out[2], const float scale[2]) const {
    const float w = float(getSize()[0]);
    const float h = float(getSize()[1]);
    const int32_t hp = alignmentNibble(getOrigin() >> 4u);
    const int32_t vp = alignmentNibble(getOrigin() & 0x0Fu);
    const int32_t ha = alignmentNibble(m_attributes.alignment >> 4u);
    const int32_t va = alignmentNibble(m_attributes.alignment & 0x0Fu);
    const float px = hp == 1 ? -w * 0.5f : (hp == 2 ? -w : 0.0f);
    const float py = vp == 1 ? -h * 0.5f : (vp == 2 ? -h : 0.0f);
    const float sw = m_renderLists != nullptr ? float(m_renderLists->screenSize[0]) : 0.0f;
    const float sh = m_renderLists != nullptr ? float(m_renderLists->screenSize[1]) : 0.0f;
    const Matrix4* world = getWorldMatrix();
    const float tx = world != nullptr ? world->at(3, 0) : 0.0f;
    const float ty = world != nullptr ? world->at(3, 1) : 0.0f;
    // The first term shifts the text by the room that scaling frees or takes. It vanishes at scale
    // 1, or when origin and alignment agree.
    out[0] = (w - w * scale[0]) * 0.5f * float(hp - ha) + sw * 0.5f + tx + px;
    out[1] = (h - h * scale[1]) * 0.5f * float(vp - va) + sh * 0.5f - ty + py;
}

// Hands the text's render commands to the display list with no texture between. The commands are
// kept in m_renderLists and converted again only when needed.
bool CTextBoxPane::drawDirectMode(CLayoutDisplayListMaster* master) {
    if (master == nullptr || m_textDrawInfo == nullptr || m_renderLists == nullptr)
        return false;
    float scale[2] = {1.0f, 1.0f};
    if (const Matrix4* world = getWorldMatrix())
        getMatrixScaleXY(scale, *world);
    float origin[2];
    getTextOrigin(origin, scale);
    prvt::CTextDrawInfo& info = *m_textDrawInfo;
    info.width = getSize()[0];
    info.height = getSize()[1];
    Matrix4* transform = info.transform();
    // The last row does not hold an ordinary translation here: it carries the origin in its first
    // two elements and the scale in the other two.
    transform->at(3, 0) = origin[0];
    transform->at(3, 1) = origin[1];
    transform->at(3, 2) = scale[0];
    transform->at(3, 3) = scale[1];
    info.blendBlock = m_blend;
    // Replaces the pane's own alpha, just copied with the block, by the effective one.
    info.blendBlock.alpha = getEffectiveAlpha();
    info.textAttributes = m_attributes;
    // Shifting comes before masking, so this reads bit 1 of the mask word.
    info.maskUsed = (getMaskWord() >> 1 & 1u) != 0 ? 1 : 0;
    info.maskIndex = getMaskIndex();
    const S_TEXT_MARQUEE* marquee = getMarquee();
    if (marquee == nullptr || !marquee->isRunning(true))
        std::memset(info.textAttributes.fadeWidths, 0, sizeof(info.textAttributes.fadeWidths));
    const int32_t fit = m_attributes.fitMode;
    // Fit modes 1 and 2 convert on each draw, since the copy of m_attributes above has just
    // overwritten the fitted scale and spacing from the last draw.
    if (testFlag(kFlagRedrawText) || fit == 1 || fit == 2) {
        S_TEXT_STYLE style;
        info.getTextFormat(&style);
        style.text = reinterpret_cast<const char16_t*>(m_text.data());
        // The converter appends to its output, so the old commands and characters have to go
        // first.
        m_renderLists->commands.clear();
        m_renderLists->chars.clear();
        CTextConverter* converter = getLayoutSystemLink().textConverter;
        S_TEXT_STYLE adjusted;
        const S_RENDER_CMD_OUTPUT output{&m_renderLists->commands, &m_renderLists->chars};
        if (converter == nullptr ||
            !convertDrawText(converter, output, &adjusted, style, getSize()[0], getSize()[1]))
            return false;
        // The fitted values go into the draw info only. m_attributes keeps the original ones, so
        // the next draw fits from the full size and does not shrink the text further.
        if (fit == 1 || fit == 2) {
            S_TEXT_ATTRIBUTES& kept = info.textAttributes;
            kept.scaleX = adjusted.scaleX;
            kept.scaleY = adjusted.scaleY;
            kept.charSpacing = adjusted.charSpacing;
        }
    }
    // at(0) is asked for only when the list has an element.
    S_SCL_FONT_RENDER_CMD* commands =
        m_renderLists->commands.getCount() != 0 ? m_renderLists->commands.at(0) : nullptr;
    const uint32_t commandCount = m_renderLists->commands.getCount();
    info.useExternalLists(commands, commandCount, m_renderLists->chars.data(), m_renderLists->chars.getCount(),
                          reinterpret_cast<char16_t*>(m_text.data()));
    // Cleared before the entry is added, unlike in texture mode: the converted lists are kept, so
    // a failed add needs no new conversion.
    setFlag(kFlagRedrawText, false);
    if (!master->addDrawInfo(nullptr, &info, false))
        return false;
    if (marquee != nullptr && marquee->isWrapCopyVisible()) {
        float wrapX = 0.0f, wrapY = 0.0f;
        marquee->getWrapCopyOffset(&wrapX, &wrapY);
        // The positions already include the text's own offset, so only the difference is added.
        // With offset 5 and wrap offset 105, a position of 25 moves to 125.
        const float dx = wrapX - m_attributes.offsetX;
        const float dy = wrapY - m_attributes.offsetY;
        // Shifts the position commands and leaves the others alone. The command words hold the
        // bits of floats, so they are read and written with memcpy and not converted as numbers.
        auto move = [&](float sign) {
            for (uint32_t i = 0; i < commandCount; ++i) {
                S_SCL_FONT_RENDER_CMD& command = commands[i];
                if (command.words[0] != kFontCmdSetPosition)
                    continue;
                float x, y;
                std::memcpy(&x, &command.words[1], sizeof(x));
                std::memcpy(&y, &command.words[2], sizeof(y));
                x += sign * dx;
                y += sign * dy;
                std::memcpy(&command.words[1], &x, sizeof(x));
                std::memcpy(&command.words[2], &y, sizeof(y));
            }
        };
        move(1.0f);
        setFlag(kFlagPrimaryCopy, false);
        const bool added = master->addDrawInfo(nullptr, &info, false);
        setFlag(kFlagPrimaryCopy, true);
        // The shift was made in the kept lists, so it is undone even if the add failed; otherwise
        // later draws that reuse the lists would start from the moved positions.
        move(-1.0f);
        if (!added)
            return false;
    }
    return true;
}

// Changes the pane from texture mode to direct mode; there is no way back here, and a second call
// returns false. releaseTargetsNow chooses between releasing the targets at once and going through
// the job queue.
bool CTextBoxPane::switchToDirectText(int32_t screenWidth, int32_t screenHeight, bool releaseTargetsNow) {
    if (testFlag(kFlagDirectText))
        return false;
    // Must end before the next object is built, as both use m_drawInfoStorage.
    if (m_drawInfo != nullptr)
        m_drawInfo->~CPaneDrawInfo();
    m_drawInfo = nullptr;
    m_textDrawInfo = prvt::CTextDrawInfo::build(m_drawInfoStorage, 0, 0, 0);
    m_textDrawInfo->blendBlock = m_blend;
    m_textDrawInfo->textAttributes = m_attributes;
    prvt::CMemoryAllocatorRes* resource = paneAllocatorRes();
    void* memory = resource != nullptr && resource->getAllocator() != nullptr
                       ? resource->getAllocator()->allocateAlignedZero(sizeof(S_TEXT_RENDER_LISTS),
                                                                      alignof(S_TEXT_RENDER_LISTS),
                                                                      prvt::layoutAllocTag())
                       : nullptr;
    if (memory == nullptr)
        return false;
    m_renderLists = new (memory) S_TEXT_RENDER_LISTS();
    prvt::CMemoryAllocatorRes* layoutRes = getLayout() != nullptr ? getLayout()->getAllocatorRes() : resource;
    m_renderLists->commands.setAllocator(layoutRes);
    m_renderLists->chars.setAllocator(layoutRes);
    m_renderLists->commands.reserve(1);
    m_renderLists->chars.reserve(8);
    m_renderLists->screenSize[0] = screenWidth;
    m_renderLists->screenSize[1] = screenHeight;
    // Remembered for releaseOwnResources, which has to free the block through the same resource.
    setFlag(kFlagListsGlobal, resource == prvt::sclGetGlobalAllocatorRes());
    if (releaseTargetsNow)
        dropTargets();
    else
        releaseRenderTargets();
    // Direct mode adds its entries with a null resource, so this object is no longer needed.
    if (m_resource != nullptr)
        m_resource->~CPaneGraphicsResource();
    m_resource = nullptr;
    // Raised last: from here on drawSelf takes the direct path, which needs the text draw info and
    // the lists made above.
    setFlag(kFlagDirectText, true);
    return true;
}

// Returns false for a pane that asTextBoxPane does not accept, as well as for a failed switch.
bool CTextBoxPane::switchPaneToDirectText(CPaneBase* pane, int32_t screenWidth, int32_t screenHeight,
                                          bool releaseTargetsNow) {
    CTextBoxPane* box = asTextBoxPane(pane);
    return box != nullptr && box->switchToDirectText(screenWidth, screenHeight, releaseTargetsNow);
}

// Gives up the targets while jobs may still be waiting: queued text drawing into them is
// cancelled, and their deletion is queued behind the jobs that remain.
void CTextBoxPane::releaseRenderTargets() {
    const S_LAYOUT_SYSTEM_LINK& link = getLayoutSystemLink();
    if (link.jobs == nullptr) {
        // Without a job queue no render-side job can hold the targets.
        dropTargets();
        return;
    }
    // The lock is held to the end, so no other thread sees the queue half sorted or slips a job in
    // between the cancelling and the deleting.
    prvt::JobQueue* pending = link.jobs->lockPendingJobs();
    const uint32_t count = pending->getCount();
    // Each entry is taken out once and either destroyed or put back at the end. As the count is
    // read beforehand, the rest keep their order: A, ours, B becomes A, B.
    for (uint32_t i = 0; i < count; ++i) {
        prvt::IPerformReliablyJob* job = pending->dequeue();
        if (job == nullptr)
            continue;
        // The text texture identifies the pane's jobs, because drawTextureMode posts none without
        // it. The null test keeps a pane with no target from matching a job that has none either.
        if (job->getJobKind() == prvt::kJobDrawText && m_targets[0] != nullptr &&
            static_cast<prvt::CPerformReliablyDrawTextJob*>(job)->getTextTexture() == m_targets[0])
            job->destroy();
        else
            pending->enqueue(job);
    }
    for (CDX11Texture*& target : m_targets) {
        if (target == nullptr)
            continue;
        prvt::S_DELETE_GRAPHICS_RESOURCE_JOB_CREATE_CTX context;
        context.resource = target;
        prvt::IPerformReliablyJob* job =
            link.jobCreators != nullptr ? link.jobCreators->create(prvt::kJobDeleteGraphicsResource, context) : nullptr;
        if (job != nullptr)
            pending->enqueue(job);
        target = nullptr;
    }
    link.jobs->unlockPendingJobs();
}

// Brings the targets, the committed text, the marquee and the scroll extent in line with the
// current size.
void CTextBoxPane::layoutText() {
    if (!testFlag(kFlagDirectText)) {
        const int16_t* size = getSize();
        // Comparing the first target is enough for those made here, since the three are created
        // together with one size.
        if (m_targets[0] == nullptr || m_targets[0]->getWidth() != uint16_t(size[0]) ||
            m_targets[0]->getHeight() != uint16_t(size[1])) {
            releaseRenderTargets();
            // Without a device the slots stay null, and drawTextureMode then succeeds without
            // showing anything.
            if (CDX11GraphicsDevice* device = getLayoutSystemLink().device) {
                for (CDX11Texture*& target : m_targets)
                    target = device->createRenderTarget(uint32_t(uint16_t(size[0])), uint32_t(uint16_t(size[1])), 1,
                                                        kTextTargetFormat, 0, 0);
            }
            // setText releases m_text before reading its source and skips storing when given that
            // very buffer, so the text is passed through a separate copy.
            prvt::S_SCL_ARRAY_EX<uint16_t> copy;
            copy.setAllocator(m_text.getPreferredRes());
            const uint32_t units = m_text.getCount();
            if (units > 0 && copy.reserve(units)) {
                for (uint32_t i = 0; i < units; ++i)
                    copy.add(m_text[i]);
                // Leaves out the stored terminator, since setText adds its own: A, B, 0 has 3
                // units and a length of 2.
                const uint32_t length = units > 0 && copy[units - 1] == 0 ? units - 1 : units;
                // A length of 0 must not be passed on, because setText would take it as a request
                // to search for the terminator.
                if (length > 0)
                    setText(reinterpret_cast<const char16_t*>(copy.data()), length);
            }
            copy.release();
        }
    }
    commitText();
    if (S_TEXT_MARQUEE* marquee = getMarquee()) {
        marquee->stop();
        // The extent may have been measured for another box size, so it is made invalid to force a
        // new measure. Both sizes are handed over before the marquee starts again.
        setFlag(kFlagExtentValid, false);
        measureText(getTextConverter());
        marquee->setTextSize(uint32_t(m_extent.width), uint32_t(m_extent.height));
        marquee->setBoxSize(uint32_t(getSize()[0]), uint32_t(getSize()[1]));
        marquee->start(true);
    }
    if (m_addons != nullptr && m_addons->scrollExtent != nullptr)
        updateScrollExtent(m_addons->scrollExtent, true, true);
}

} // namespace vxgl::scl
