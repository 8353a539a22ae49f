// A full-screen colour overlay: fades to and from white or black, partial darkening, a red flash.
// A mode names a start and an end colour; start runs a rate from 0 to 1 over a time and the
// overlay goes linearly from one colour to the other. Game modes own one each and draw it last.
// It is also an event-command executor: a contrast command names an owner type in its first
// argument, so a script addresses the overlay of one mode (0 field, 1 conversation, 2 battle,
// 3 world map; -1 takes no command).
#pragma once

#include <cstddef>
#include <cstdint>

#include "event/EventExec.h"

enum ContrastMode : int32_t {
    CONTRAST_MODE_WHITE_OUT = 0,
    CONTRAST_MODE_WHITE_IN = 1,
    CONTRAST_MODE_BLACK_OUT = 2,
    CONTRAST_MODE_BLACK_IN = 3,
    CONTRAST_MODE_GRAY_OUT = 4,
    CONTRAST_MODE_GRAY_IN = 5,
};

inline constexpr int32_t kContrastModeCount = 21;

enum ContrastType : int32_t {
    CONTRAST_TYPE_FIELDMAP = 0,
    CONTRAST_TYPE_BALLOON_BUC = 1,
    CONTRAST_TYPE_BATTLE = 2,
    CONTRAST_TYPE_WORLDMAP = 3,
};

inline constexpr uint32_t ECT_CONTRAST_SET = 0x75200001;
inline constexpr uint32_t ECT_CONTRAST_UNSET = 0x75200002;
inline constexpr uint32_t ECT_CONTRAST_WAIT = 0x75200003;
inline constexpr uint32_t ECT_CONTRAST_SET_MIX = 0x75200004;
inline constexpr uint32_t ECT_EVENT_CONTRAST_SET_MIX = 0x75000016;
inline constexpr uint32_t ECT_EVENT_CONTRAST_WAIT = 0x75000015;
inline constexpr uint32_t kContrastQuery = 0x76000018;

struct ContrastColour {
    float r, g, b, a;
};

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class CShader;
} // namespace vxgl

class Contrast : public EventExec {
public:
    // The quad: four vertices of four floats (x, y, z, w) in 20-byte strides, a strip over the
    // whole clip space; the blend word is source alpha over inverse source alpha, added.
    static constexpr uint32_t kVertexStride = 20;
    static constexpr uint32_t kVertexBytes = 80;
    static constexpr uint32_t kBlendWord = 0x554400;
    static constexpr int32_t kCullNone = 1;
    static constexpr int32_t kTriangleStrip = 4;
    // The overlay shader's entry in the shader table; it mixes the two colours by rate.
    static constexpr size_t kShaderEntry = 26;

    // Takes its vertex declaration and stream from the graphics device and its shader from the
    // shader table, each when there is one.
    explicit Contrast(int32_t ownerType);
    ~Contrast() override;
    Contrast(const Contrast&) = delete;
    Contrast& operator=(const Contrast&) = delete;

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool isMyQueryCommand(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override;

    // Starts mode 0..20 over seconds (0 or less reaches the end at once); other modes do nothing.
    void start(int32_t mode, float seconds);
    // Stops drawing and being busy; mode and colours stay.
    void unset();
    // True while the fade runs or the frame delay counts down; after the fade arrives it answers
    // true once more per hold frame, counting them down.
    bool isBusy();
    void update(float dt);
    // Records the quad on the graphics device's context, once per pass of the overlay shader;
    // true when the overlay was drawn. A mode's render passes the device of its pass.
    bool draw(vxgl::CDX11GraphicsDevice* device);
    const vxgl::CDX11VertexStream* getVertexStream() const { return m_stream; }
    const vxgl::CShader* getShader() const { return m_shader; }

    void setFrameDelay(int32_t frames) { m_frameDelay = frames; }
    // Whether a fade runs or its start delay still counts down (counts nothing down itself).
    bool isInTransition() const { return (m_active && m_rate < 1.0f) || m_frameDelay > 0; }
    void setHoldFrames(int32_t frames) { m_holdFrames = frames; }
    int32_t getMode() const { return m_mode; }
    int32_t getOwnerType() const { return m_ownerType; }
    float getRate() const { return m_rate; }
    bool isActive() const { return m_active; }
    // The colour the overlay shows now (transparent before any start).
    ContrastColour getColour() const;
    uint32_t getDrawCount() const { return m_drawCount; }

private:
    // Hands rate and the mode's two colours to the shader.
    void uploadParams();

    int32_t m_mode = -1;
    int32_t m_ownerType;
    int32_t m_rateParam = -1;
    int32_t m_eColorParam = -1;
    int32_t m_sColorParam = -1;
    int32_t m_frameDelay = 0;
    int32_t m_holdFrames = 1;
    bool m_active = false;
    vxgl::CDX11VertexDeclaration* m_declaration = nullptr;
    vxgl::CDX11VertexStream* m_stream = nullptr;
    // The shader table's, not owned.
    vxgl::CShader* m_shader = nullptr;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    float m_rate = 1.0f;
    uint32_t m_drawCount = 0;
};

// The start and end colours of a mode (0..20).
const ContrastColour& getContrastStartColour(int32_t mode);
const ContrastColour& getContrastEndColour(int32_t mode);
