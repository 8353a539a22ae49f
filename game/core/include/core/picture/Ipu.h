// One full-screen picture ("IPU" picture): a texture from the picture table, or a capture of the
// screen, drawn as one quad over the whole screen with its own fade, pan and shake offset. The
// boot sequence drives single pictures for its logos; screens keep a queue of them
// (IpuManager.h).
//
// The picture draws itself on the graphics device: its quad of four 28-byte vertices (position,
// colour word, texture coordinates) in a vertex stream of its own, through the picture shader of
// the shader table (row 24, or 25 with its rate parameters), framed by a camera that makes the
// picture's size fill the screen. For its draw the picture installs a state table of its own whose
// camera is the picture's (the shader's world-to-projection; the table in force before comes back
// afterwards), and the quad's local-to-world (matrix parameter 0) is the identity. Each draw runs
// inside a debug event named by the picture's symbolic name ("IPU_MARL_LOGO"). Without a device
// or a shader (tools, tests) render still answers whether the picture would draw and counts it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/math/Vector.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/Resource.h"

namespace ambrix {
class AXResourceHandle;
}
namespace vxgl {
class CDX11Texture;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class CShader;
} // namespace vxgl

// Picture ids of the start-up logos.
inline constexpr int32_t kIpuWarningText = 9;
inline constexpr int32_t kIpuMarlLogo = 5;
inline constexpr int32_t kIpuTernLogo = 4;
// The shaders pictures are drawn with (the second with its rate parameters set).
inline constexpr int32_t kIpuLogoShader = 24;
inline constexpr int32_t kIpuRateShader = 25;

class Ipu {
public:
    enum Source : int32_t { SOURCE_NONE = 0, SOURCE_TEXTURE = 1, SOURCE_CAPTURE = 2 };
    struct Vertex {
        float x, y, z, w;
        uint32_t color;
        float u, v;
    };
    static constexpr float kFieldOfView = 0.7853982f; // pi / 4
    static constexpr float kFarPlane = 10000.0f;
    static constexpr float kNearPlane = 1.0f;
    static constexpr uint32_t kVertexStride = 28;
    static constexpr uint32_t kStreamBytes = 4 * kVertexStride;
    // Primitive type 4 of the graphics context: the quad as a strip.
    static constexpr uint32_t kQuadStrip = 4;

    explicit Ipu(int32_t shader);
    ~Ipu();
    Ipu(Ipu&& other) noexcept = default;
    Ipu& operator=(Ipu&& other) noexcept = default;

    // Marks the picture as seen in the game's system section, then chooses it (reloading only for
    // another id or with force) at full opacity; an id without a file other than the capture makes
    // the picture inactive with id -1.
    void show(int32_t id, bool force);
    void loadTexture(const std::string& path);
    void useCapture();
    void buildQuad();
    void hide();
    // Opacity from 0 to 1 (fadeIn) or 1 to 0 (fadeOut) over the seconds; 0 s or less jumps.
    void fadeIn(float seconds) { startFade(0.0f, 1.0f, seconds); }
    void fadeOut(float seconds) { startFade(1.0f, 0.0f, seconds); }
    bool isFading() const { return m_isFading; }
    // Steps the pan, places the camera and steps the fade; answers 0 moving, 1 arrived, 2 idle
    // (0 while inactive).
    int32_t update(float dt);
    bool render();

    void setOffset(float x, float y);
    void moveTo(const Vector3& from, const Vector3& to, float seconds);
    void moveFromCurrent(const Vector3& to, float seconds) { moveTo(getPosition(), to, seconds); }
    void setPosition(const Vector3& to) { moveFromCurrent(to, 0.0f); }
    bool isMoving() const { return m_moveSeconds > 0.0f && m_moveElapsed < m_moveSeconds; }
    void setScale(float x, float y) {
        m_scale[0] = x;
        m_scale[1] = y;
    }
    void setId(int32_t id) { m_pictureId = id; }

    int32_t getPictureId() const { return m_pictureId; }
    int32_t getId() const { return m_pictureId; }
    bool isActive() const { return m_isActive; }
    int32_t isCapture() const { return m_isCapture; }
    int32_t getSource() const { return m_source; }
    int32_t getShader() const { return m_shader; }
    float getAlpha() const { return m_alpha; }
    Vector3 getPosition() const;
    const std::string& getTexturePath() const { return m_texturePath; }
    const std::array<Vertex, 4>& getQuad() const { return m_quad; }
    // The camera's eye as placed by the last update.
    const float* getEye() const { return m_eye; }
    float getAspect() const { return m_aspect; }
    uint32_t getLoadCount() const { return m_loadCount; }
    uint32_t getDrawCount() const { return m_drawCount; }
    // Quads the graphics device was given (render passes without a device or shader count none).
    uint32_t getDeviceDrawCount() const { return m_deviceDrawCount; }
    // The camera's view-projection (row vectors): the shader's world-to-projection.
    const float* getViewProjection() const { return m_viewProjection; }
    // The picture's view as its draws install it.
    const vxgl::S_CAMERA& getView() const { return m_view; }
    // The picture's texture once its file has loaded; null while loading, for a missing or
    // unreadable file and for the capture.
    vxgl::CResource* getTexture() const;
    // The capture's texture of the screen's size, which the next frame's start fills with the
    // last frame's screen; null before the capture was chosen and without a graphics device.
    vxgl::CDX11Texture* getCaptureTexture() const { return m_captureTarget.get(); }
    // Picture textures settled over the process's life: loaded, and missing or unreadable.
    static int32_t getTexturesLoaded();
    static int32_t getTexturesMissing();

private:
    struct TextureRelease {
        void operator()(ambrix::AXResourceHandle* handle) const;
    };
    struct DeclarationRelease {
        void operator()(vxgl::CDX11VertexDeclaration* declaration) const;
    };
    struct StreamRelease {
        void operator()(vxgl::CDX11VertexStream* stream) const;
    };
    struct CaptureRelease {
        void operator()(vxgl::CDX11Texture* texture) const;
    };
    // The declaration, the stream and the shader, when a device and the shader table have them.
    void createBundle();
    vxgl::CShader* findShader();
    // Writes the quad into the locked stream; false when the stream refuses the lock.
    bool uploadQuad();
    // Draws the quad with every pass of the shader; false when the shader does not begin.
    bool drawQuad(vxgl::CShader& shader);
    // Counts the texture request once it has settled.
    void pollTexture();

    void startFade(float from, float to, float seconds);
    void placeCamera(float width, float height, float x, float y);

    int32_t m_shader;
    bool m_isActive = false;
    float m_alpha = 0.0f;
    float m_fadeFrom = 0.0f;
    float m_fadeTo = 0.0f;
    float m_fadeSeconds = 0.0f;
    float m_fadeElapsed = 0.0f;
    bool m_isFading = false;
    bool m_fadeArrived = false;
    int32_t m_isCapture = 0;
    int32_t m_source = SOURCE_NONE;
    int32_t m_pictureId = -1;
    float m_offset[2] = {0.0f, 0.0f};
    float m_scale[2] = {1.0f, 1.0f};
    float m_moveFrom[2] = {0.0f, 0.0f};
    float m_moveTo[2] = {0.0f, 0.0f};
    float m_moveSeconds = 0.0f;
    float m_moveElapsed = 0.0f;
    int32_t m_width;
    int32_t m_height;
    std::string m_texturePath;
    std::unique_ptr<ambrix::AXResourceHandle, TextureRelease> m_texture;
    bool m_textureCounted = false;
    // The capture render target, listed for the frame copy.
    std::unique_ptr<vxgl::CDX11Texture, CaptureRelease> m_captureTarget;
    std::array<Vertex, 4> m_quad{};
    float m_eye[3] = {0.0f, 0.0f, 0.0f};
    float m_aspect = 0.0f;
    float m_viewProjection[16] = {};
    // The camera's view and the state table the draws install (the lights, ambient and fog of the
    // table in force, with this camera).
    vxgl::S_CAMERA m_view{};
    vxgl::S_SHADER_STATE_TABLE m_viewTable{};
    std::unique_ptr<vxgl::CDX11VertexDeclaration, DeclarationRelease> m_declaration;
    std::unique_ptr<vxgl::CDX11VertexStream, StreamRelease> m_stream;
    vxgl::CShader* m_pShader = nullptr;
    int32_t m_alphaParam = -1;
    bool m_quadUploaded = false;
    uint32_t m_deviceDrawCount = 0;
    uint32_t m_loadCount = 0;
    uint32_t m_drawCount = 0;
};
