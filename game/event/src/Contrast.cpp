// The contrast overlay's mode table and timing.
#include "event/Contrast.h"

#include <cstring>

#include "ambrix/resource/ShaderTableLookups.h"
#include "ui/overlays/NowLoadingIcon.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace {

// Covers the screen with a colour that fades between the two ends of a numbered mode. Script
// commands reach start through execCommand; update then raises a rate from 0 to 1, and draw gives
// the rate and both colours to the shader. updateCommand polls isBusy to hold a script until the
// fade is done. Commands carry an owner type, and the isMy functions accept only those matching
// this object's own.
struct ModeColours {
    ContrastColour start;
    ContrastColour end;
};

// The mode number is the index, so the order of the rows matters. Entry 4, for example, goes from
// transparent to half-opaque black, and entry 5 goes back.
constexpr ModeColours kModes[kContrastModeCount] = {
    {{1, 1, 1, 0}, {1, 1, 1, 1}},         {{1, 1, 1, 1}, {1, 1, 1, 0}},       {{0, 0, 0, 0}, {0, 0, 0, 1}},
    {{0, 0, 0, 1}, {0, 0, 0, 0}},         {{0, 0, 0, 0}, {0, 0, 0, 0.5f}},    {{0, 0, 0, 0.5f}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 0, 0, 0.5f}},      {{0, 0, 0, 0.5f}, {0, 0, 0, 1}},    {{0, 0, 0, 0.5f}, {0, 0, 0, 0.8f}},
    {{0, 0, 0, 0.8f}, {0, 0, 0, 1}},      {{0, 0, 0, 0.5f}, {0, 0, 0, 0}},    {{0, 0, 0, 0.8f}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 0, 1, 0.3f}},      {{0, 0, 0, 0}, {1, 0, 0, 0.3f}},    {{0, 0, 0, 0}, {1, 0, 0, 0.3f}},
    {{1, 0, 0, 0.3f}, {0, 0, 0, 0}},      {{1, 1, 1, 1}, {0, 0, 0, 0.5f}},    {{0, 0, 0, 1}, {0, 0, 0, 0.5f}},
    {{0, 0, 0, 1}, {0, 0, 0, 0.8f}},      {{0, 0, 0, 0}, {0, 0, 0, 0.8f}},    {{0, 0, 0, 0.8f}, {0, 0, 0, 0}},
};

constexpr ContrastColour kClear = {0, 0, 0, 0};

bool isMode(int32_t mode) { return mode >= 0 && mode < kContrastModeCount; }

// The overlay shader when the shader table has loaded one (a table without the entry, as in tools
// and tests that load none, leaves the overlay without a shader).
vxgl::CShader* findContrastShader() {
    if (ambrix::shaderTableEntries().size() <= Contrast::kShaderEntry)
        return nullptr;
    // The cast also gives null when the entry holds a resource of another type, which the callers
    // treat like a missing shader.
    return dynamic_cast<vxgl::CShader*>(ambrix::getResourceByIndex(Contrast::kShaderEntry));
}

constexpr float kContrastIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

Contrast::Contrast(int32_t ownerType) : m_ownerType(ownerType) {
    m_shader = findContrastShader();
    if (m_shader != nullptr) {
        m_rateParam = m_shader->getParamIndex("rate");
        m_eColorParam = m_shader->getParamIndex("eColor");
        m_sColorParam = m_shader->getParamIndex("sColor");
    }
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    // Without a device there is no stream, and draw then issues no primitive.
    if (device == nullptr)
        return;
    static const vxgl::S_VERTEX_ELEMENT kPosition = {0, 0, vxgl::VERTEX_TYPE_FLOAT4, 0, vxgl::VERTEX_USAGE_POSITION, 0};
    m_declaration = device->getVertexDeclaration(&kPosition, 1);
    m_stream = device->createVertexStream(nullptr, kVertexBytes, 1);
    if (m_stream == nullptr)
        return;
    // In this order the four corners form a triangle strip over the whole of clip space, which is
    // why draw can pass an identity matrix.
    static constexpr float kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    void* memory = nullptr;
    m_stream->lock(&memory, vxgl::GPU_LOCK_DISCARD);
    // A refused lock leaves the stream unfilled.
    if (memory == nullptr)
        return;
    auto* bytes = static_cast<uint8_t*>(memory);
    for (int i = 0; i < 4; ++i) {
        const float vertex[4] = {kCorners[i][0], kCorners[i][1], 0.0f, 1.0f};
        std::memcpy(bytes + i * kVertexStride, vertex, sizeof(vertex));
    }
    m_stream->unlock();
}

Contrast::~Contrast() {
    if (m_stream != nullptr) {
        // A stream still locked is unlocked before its release. The shader is not released here,
        // since it was only looked up in the resource table.
        if (m_stream->isLocked())
            m_stream->unlock();
        m_stream->release();
    }
    if (m_declaration != nullptr)
        m_declaration->release();
}

const ContrastColour& getContrastStartColour(int32_t mode) { return isMode(mode) ? kModes[mode].start : kClear; }
const ContrastColour& getContrastEndColour(int32_t mode) { return isMode(mode) ? kModes[mode].end : kClear; }

// An unknown mode is ignored and leaves a running fade as it is. A duration of 0 or less sets the
// rate to 1 at once, so the end colour shows immediately and update never divides by that
// duration.
void Contrast::start(int32_t mode, float seconds) {
    if (!isMode(mode))
        return;
    m_mode = mode;
    m_active = true;
    m_holdFrames = 1;
    m_duration = seconds;
    m_elapsed = 0.0f;
    m_rate = seconds > 0.0f ? 0.0f : 1.0f;
    uploadParams();
}

void Contrast::uploadParams() {
    if (m_shader == nullptr || !isMode(m_mode))
        return;
    // A shader without the parameter leaves it out rather than writing some other row.
    if (m_rateParam >= 0)
        m_shader->setParam(uint32_t(m_rateParam), vxgl::PARAM_TYPE_FLOAT, 1, &m_rate, nullptr);
    if (m_sColorParam >= 0)
        m_shader->setParam(uint32_t(m_sColorParam), vxgl::PARAM_TYPE_FLOAT4, 1, &kModes[m_mode].start, nullptr);
    if (m_eColorParam >= 0)
        m_shader->setParam(uint32_t(m_eColorParam), vxgl::PARAM_TYPE_FLOAT4, 1, &kModes[m_mode].end, nullptr);
}

// Clearing the hold as well lets a waiting command finish at its next poll.
void Contrast::unset() {
    m_active = false;
    m_holdFrames = 0;
}

// This is more than a query: once the fade is over, a call uses up the hold frame. After an
// instant start the first call returns true and the second false, so a wait lasts at least one
// poll. Extra calls would shorten it.
bool Contrast::isBusy() {
    if (m_active && m_rate < 1.0f)
        return true;
    if (m_holdFrames > 0) {
        --m_holdFrames;
        return true;
    }
    return false;
}

void Contrast::update(float dt) {
    if (!m_active)
        return;
    // While a delay is pending, each call uses up one frame of it and dt is not added to the
    // elapsed time.
    if (m_frameDelay > 0) {
        --m_frameDelay;
        return;
    }
    m_frameDelay = 0;
    if (m_rate >= 1.0f)
        return;
    m_elapsed += dt;
    // The rate ends at exactly 1, which isBusy and draw test for. At 0.5 of 2 seconds it is 0.25.
    m_rate = m_elapsed >= m_duration ? 1.0f : m_elapsed / m_duration;
}

ContrastColour Contrast::getColour() const {
    if (!isMode(m_mode))
        return kClear;
    const ContrastColour& s = kModes[m_mode].start;
    const ContrastColour& e = kModes[m_mode].end;
    // Plain linear mixing: from alpha 0 to 0.5, a rate of 0.5 gives 0.25.
    auto mix = [this](float a, float b) { return a + (b - a) * m_rate; };
    return {mix(s.r, e.r), mix(s.g, e.g), mix(s.b, e.b), mix(s.a, e.a)};
}

bool Contrast::draw(vxgl::CDX11GraphicsDevice* device) {
    if (!isMode(m_mode) || !m_active)
        return false;
    // A finished fade to transparent leaves nothing to draw.
    if (m_rate >= 1.0f && kModes[m_mode].end.a <= 0.0f)
        return false;
    // The shader comes from the resource table and may be used by another Contrast, so this
    // object's values are written again before each draw.
    uploadParams();
    // Without a stream the context stays null, which skips the state changes and the quad, while
    // the draw count and result work as usual.
    vxgl::CDX11SynergisticGraphicsContext* context = m_stream != nullptr ? device : nullptr;
    if (context != nullptr) {
        context->setCullMode(uint32_t(kCullNone));
        // The quad lies at depth 0 and has to cover the picture whatever was drawn before it, so
        // the depth test is off; blending lets the picture show through.
        context->setDepthTestEnable(false);
        context->setBlendEnable(0, true);
        context->setBlendMode(kBlendWord);
    }
    auto drawQuad = [this, context] {
        if (context == nullptr)
            return;
        context->setVertexDeclaration(m_declaration);
        context->setVertexStream(0, m_stream, kVertexStride, 0);
        context->drawPrimitive(kTriangleStrip, 0, 4);
    };
    // Without a loaded overlay shader (tools, tests) the quad is drawn once with the state alone.
    if (m_shader == nullptr) {
        ++m_drawCount;
        drawQuad();
        return true;
    }
    // The shader mixes the pixel colour from rate and the mode's two colours.
    if (!m_shader->begin())
        return false;
    ++m_drawCount;
    const uint32_t passes = m_shader->getPassCountCommitted();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        m_shader->setPass(int32_t(pass));
        m_shader->setParamRange(0, 1);
        m_shader->setMatrixParam(0, kContrastIdentity);
        // The matrix has to be committed and applied before the quad is drawn, as the draw uses
        // what is bound at that moment.
        m_shader->commitParams();
        m_shader->apply();
        drawQuad();
        m_shader->clearPass();
    }
    m_shader->flushDeferredParameters();
    m_shader->end();
    return true;
}

// ---- executor ----

namespace {
// Argument 1 names the owner; a command without it counts as owner -1.
bool isOwnedBy(const EventCmdArgList& cmd, int32_t ownerType) { return cmd.getIntOr(1, -1) == ownerType; }
float hundredths(const EventCmdArgList& cmd, size_t i) { return float(cmd.getIntOr(i, 0)) / kEventCmdFixedScale; }
} // namespace

bool Contrast::isMyCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    // The second test accepts a whole range of codes, so it depends on the numeric order of the
    // command constants.
    const bool ours = code == ECT_EVENT_CONTRAST_SET_MIX || (code >= ECT_CONTRAST_SET && code <= ECT_CONTRAST_SET_MIX);
    return ours && isOwnedBy(cmd, m_ownerType);
}

bool Contrast::isMyWaitCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    return (code == ECT_EVENT_CONTRAST_WAIT || code == ECT_EVENT_CONTRAST_SET_MIX) && isOwnedBy(cmd, m_ownerType);
}

bool Contrast::isMyQueryCommand(const EventCmdArgList& cmd) {
    return cmd.getCode() == kContrastQuery && isOwnedBy(cmd, m_ownerType);
}

bool Contrast::execCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case ECT_CONTRAST_SET:
    case ECT_CONTRAST_SET_MIX:
    case ECT_EVENT_CONTRAST_SET_MIX:
        // A missing mode becomes -1, which start ignores; a missing duration becomes 0 and takes
        // effect at once.
        start(cmd.getIntOr(2, -1), hundredths(cmd, 3));
        break;
    case ECT_CONTRAST_UNSET:
        unset();
        break;
    default:
        break;
    }
    return true;
}

// False keeps the script waiting. The mix commands both start a fade and wait for it, so they are
// polled here after execCommand has run them.
bool Contrast::updateCommand(float, const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code != ECT_CONTRAST_WAIT && code != ECT_CONTRAST_SET_MIX && code != ECT_EVENT_CONTRAST_SET_MIX)
        return true;
    if (isBusy())
        return false;
    // A script that waited for a black-out is about to load: the loading icon takes its quiet form.
    if (m_mode == CONTRAST_MODE_BLACK_OUT)
        NowLoadingIcon::setMode(1);
    return true;
}

// The return value tells whether the code is the contrast query at all; answered tells whether it
// was meant for this owner. A query for another owner therefore returns true with answered false.
bool Contrast::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    if (cmd.getCode() != kContrastQuery)
        return false;
    result.answered = isOwnedBy(cmd, m_ownerType);
    return true;
}
