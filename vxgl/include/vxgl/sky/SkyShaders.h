// The shaders of a field's sky: the sky plane (the dome as one full-screen quad with atmospheric
// terms, two sky textures and a sun), the stars (one point per star of a star field), the cloud
// plane (a grid of up to two cloud layers), the cloud height pass (a full-screen pass that turns a
// cloud texture into height bands) and the cloud particles. Each is created from its shader file
// by the shader table; the field's sky drives them once per frame in the order cloud height, sky
// plane, stars, cloud plane and cloud particles.
//
// Every draw follows one cycle: a begin step begins the shader, commits its parameter set and
// selects pass 0 (false when any of them fails); a draw step writes the rows from what it draws,
// applies and records the draw; the end step clears pass 0 when it is still current, flushes the
// deferred parameters and ends. Rows are written only when their values change.
//
// Sphere terms: for a spherical shell of height S around a planet of radius R whose centre lies
// below the eye at height y, with G = y + R and E = S - y, the term is (-G, G^2, 2 E G + E^2, 0).
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

class CDX11IndexStream;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class CStarField;
struct S_CAMERA;

// Planet radius and shell height of the sphere terms, in world units.
inline constexpr float kSkyPlanetRadius = 6378000.0f;
inline constexpr float kSkyShellHeight = 10000.0f;

void skySphereTerms(float out[4], float eyeHeight, float radius, float shellHeight);

class CSkyPlane : public CShader {
public:
    // Rows: 0 sky matrix, 1 half-texel sizes (texture 2 in x, y; texture 1 in z, w), 2 depth value
    // of the sky, 3 sphere terms, 4 and 5 sky colours, 6 sky parameter, 7 sun direction, 8 sun
    // colour, 9 sun ramp (k, offset: ramp = k x sin(elevation) + offset).
    enum Row : uint32_t {
        ROW_SKY_MATRIX,
        ROW_TEXEL,
        ROW_DEPTH,
        ROW_SPHERE,
        ROW_COLOR0,
        ROW_COLOR1,
        ROW_PARAMETER,
        ROW_SUN_DIRECTION,
        ROW_SUN_COLOR,
        ROW_SUN_RAMP,
        ROW_COUNT
    };
    static const S_PARAM_SET_DESC* getParameterDescription();

    // The atmosphere record the scattering constants are made from (f32 words).
    struct S_ATMOSPHERE {
        float words[16];
    };
    static constexpr uint32_t kScatteringWords = 22;

    // Sky texture 1 and 2: a reference on the owner (the previous one released) and the texture;
    // a texture's half-texel size goes to row 1.
    void setSkyTexture1(CResource* owner, const S_TEXTURE_DATA* texture);
    void setSkyTexture2(CResource* owner, const S_TEXTURE_DATA* texture);
    // Rows 4 and 5.
    void setSkyColours(float ax, float ay, float bx, float by);
    void setSkyParameter(float x, float y);
    // The sun: its direction (normalised here), colour and the elevations in radians where its
    // ramp is 0 and 1. Equal elevations leave the ramp as it was (there is no slope to give).
    void setSun(const Vector4& direction, const Vector4& colour, float elevationLow, float elevationHigh);
    // Parameter-set words: word 2 the sky setting (sets longer than 11 bytes), words 0 and 1 two
    // switches.
    void setSetting(int32_t setting);
    void setSwitch0(bool on) { writeLiveParameterSetWord(0, on ? 1 : 0); }
    void setSwitch1(bool on) { writeLiveParameterSetWord(1, on ? 1 : 0); }
    int32_t getSetting() const { return readParameterSetWord(m_liveSet, 2); }

    // Draws the sky for the camera with every pass that can be selected: the sky matrix turns
    // clip positions into view directions (the eye's translation removed). False when the shader
    // does not begin.
    bool drawSky(const S_CAMERA& camera);

    // The 22 scattering constants from an atmosphere record (3 a fourth value, 5 start, 6 end
    // distance, 7 light factor, 8-10 Rayleigh, 11 scattering factor, 12-14 Mie, 15 Mie g), a
    // colour, a light direction and the eye.
    void computeScattering(float out[kScatteringWords], const S_ATMOSPHERE& atmosphere, const float colour[3],
                           const float direction[4], const Vector4& eye) const;

    float getPlanetRadius() const { return m_radius; }
    float getShellHeight() const { return m_shell; }
    const Matrix4& getSkyMatrix() const { return m_skyMatrix; }
    const S_TEXTURE_DATA* getSkyTexture1() const { return m_texture1; }
    const S_TEXTURE_DATA* getSkyTexture2() const { return m_texture2; }

    ~CSkyPlane() override;
    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    void releaseTextures();

    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_quad = nullptr;
    alignas(16) Matrix4 m_skyMatrix = Matrix4::identity();
    float m_radius = kSkyPlanetRadius;
    float m_shell = kSkyShellHeight;
    CResource* m_owner1 = nullptr;
    const S_TEXTURE_DATA* m_texture1 = nullptr;
    CResource* m_owner2 = nullptr;
    const S_TEXTURE_DATA* m_texture2 = nullptr;
};

class CStarShader : public CShader {
public:
    // Rows: 0 the transform (three float4 rows), 1 (0, 1, intensity, 0.0005), 2 (phase, 16, 3,
    // phase scale), 3 the twinkle table (sixteen float4), 4 sphere terms.
    enum Row : uint32_t { ROW_TRANSFORM, ROW_INTENSITY, ROW_PHASE, ROW_TWINKLE, ROW_SPHERE, ROW_COUNT };
    static const S_PARAM_SET_DESC* getParameterDescription();
    static constexpr uint32_t kTextureKind = 128;
    static constexpr uint32_t kTwinkleFloats = 64;

    // v(i) = 0.8 + sum over k = 1..8 of sin(2^k t) (sin t + 2) 0.06 x 0.85^k with t = i pi / 48,
    // laid out as sixteen rows (v(3r), v(3r + 1), v(3r + 2), v(3r + 3)), v(48) = v(0).
    static void twinkleTable(float out[kTwinkleFloats]);

    bool beginStars();
    // Nothing for a field of intensity 0 or without stars; otherwise one point per star with the
    // camera's view-projection.
    void drawStars(const CStarField& stars, const S_CAMERA& camera);
    void endStars();

    const Matrix4& getPreviousViewProjection() const { return m_previous; }
    const Matrix4& getViewProjection() const { return m_current; }
    // The shell the twinkle fades through; the sky plane's by default.
    void setSphere(float radius, float shellHeight) {
        m_radius = radius;
        m_shell = shellHeight;
    }

    bool prepareTextureSlots() override;

private:
    alignas(16) float m_transform[12] = {};
    alignas(16) float m_twinkle[kTwinkleFloats] = {};
    Matrix4 m_previous = Matrix4::identity();
    Matrix4 m_current = Matrix4::identity();
    float m_radius = kSkyPlanetRadius;
    float m_shell = kSkyShellHeight;
};

// What the cloud plane shader and the cloud height pass read of a cloud plane: the grid, its
// buffers (8-byte vertices, 16-bit strip indices), the strength (0 draws nothing) and the values
// of its rows. The field's sky fills it from its cloud plane for each draw.
struct S_CLOUD_PLANE_DRAW {
    struct Layer {
        // Frequency x, z and scroll offset x, z.
        float values[4];
        // The layer's texture and the usage kind it is bound to (none: left alone).
        const S_TEXTURE_DATA* texture;
        uint32_t textureKind;
    };
    uint32_t columns = 0;
    uint32_t rows = 0;
    float cellSizeX = 0.0f;
    float cellSizeZ = 0.0f;
    float strength = 0.0f;
    bool hasScene = false;
    CDX11VertexDeclaration* declaration = nullptr;
    CDX11VertexStream* vertices = nullptr;
    CDX11IndexStream* indices = nullptr;
    uint32_t layerCount = 0;
    Layer layers[2] = {};
    // Row 0 z, w; the dome radius of row 2 (as 1 / r^2) and row 2 z, w; the colour of row 3; the
    // noise scale (row 4) and attenuation scale (row 5); the trace values of row 6 as (a, b, 1 / c,
    // d).
    float sizeExtra[2] = {};
    float radius = 1.0f;
    float densityExtra[2] = {};
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float value4 = 0.0f;
    float value5 = 0.0f;
    float shade[4] = {};
    // The two float4 rows the height pass takes: the plane's four noise offsets (u, v).
    float height[2][4] = {};
};

class CCloudPlaneShader : public CShader {
public:
    // Rows: 0 (width, depth, extra), 1 the layer block (two float4), 2 (1 / r^2, strength, extra),
    // 3 colour, 4 noise scale, 5 attenuation scale, 6 trace values, 7 layer frequencies over width
    // and depth.
    enum Row : uint32_t {
        ROW_SIZE,
        ROW_LAYERS,
        ROW_DENSITY,
        ROW_COLOR,
        ROW_VALUE4,
        ROW_VALUE5,
        ROW_SHADE,
        ROW_FREQUENCY,
        ROW_COUNT
    };
    static const S_PARAM_SET_DESC* getParameterDescription();

    static uint32_t indexCount(uint32_t columns, uint32_t rows) { return (columns + 2) * rows * 2 - 2; }
    static uint32_t vertexCount(uint32_t columns, uint32_t rows) { return (columns + 1) * (rows + 1); }

    // Parameter-set words: 0 the plane switch; 1 the cloud kind, 2 and 3 further settings (only in
    // 16-byte sets; beyond the set word 1 reads 0 and words 2 and 3 read 1).
    void setPlaneValues(int32_t word0, int32_t kind, int32_t setting);
    void setWord(uint32_t index, int32_t value);
    int32_t getWord(uint32_t index) const;

    bool beginCloudPlane();
    // Nothing for strength 0 or a plane without a scene.
    void drawCloudPlane(const S_CLOUD_PLANE_DRAW& plane);
    virtual void setCloudParameters(const S_CLOUD_PLANE_DRAW& plane);
    void endCloudPlane();

    const float* getLayerBlock() const { return m_layers; }

    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    alignas(16) float m_layers[8] = {};
};

class CCloudHeightShader : public CShader {
public:
    // Rows: 0 and 1 the plane's texture offsets, 2 band heights (thresholds), 3 band factors over
    // their room above the band (sharpness), 4 thinness (kept at 0 or above), 5 height scale.
    enum Row : uint32_t { ROW_PLANE0, ROW_PLANE1, ROW_BANDS, ROW_FACTORS, ROW_EXTRA0, ROW_EXTRA1, ROW_COUNT };
    static const S_PARAM_SET_DESC* getParameterDescription();
    static constexpr uint32_t kTextureKind = 64;
    // The smallest room above a band a factor is divided by.
    static constexpr float kMinBandRoom = 0.001f;

    CCloudHeightShader();
    ~CCloudHeightShader() override;

    void setBandHeights(const Vector4& heights) { m_bands = heights; }
    void setBandFactors(const Vector4& factors) { m_factors = factors; }
    void setExtra(const Vector4& first, const Vector4& second) {
        m_extra[0] = first;
        m_extra[1] = second;
    }
    // Parameter-set word 0 (sets of 4 bytes or more).
    void setWord0(int32_t value);
    int32_t getWord0() const { return readParameterSetWord(m_liveSet, 0); }
    const Vector4& getBandHeights() const { return m_bands; }
    const Vector4& getBandFactors() const { return m_factors; }

    bool beginCloudHeight();
    // Nothing without a texture; plane may be null (its rows are then 0). Culling, depth, alpha
    // test and blending are set for the quad and put back afterwards.
    void drawCloudHeight(const S_TEXTURE_DATA* texture, const S_CLOUD_PLANE_DRAW* plane);
    void endCloudHeight();

    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_quad = nullptr;
    Vector4 m_bands{0.8f, 0.6f, 0.4f, 0.2f};
    Vector4 m_factors{1.0f, 2.0f, 3.0f, 4.0f};
    Vector4 m_extra[2] = {Vector4(1.0f, 1.0f, 1.0f, 1.0f), Vector4(1.0f, 1.0f, 1.0f, 1.0f)};
};

// What the cloud particle shader takes of what it draws: the particle count, the vertex format mask
// with the variant colours, the texture-binding block with the texture set it names (the atlas's),
// and the drawer's own draw. The cloud display list fills it from its last closed buffer.
struct S_CLOUD_PARTICLE_DRAW {
    uint32_t particleCount = 0;
    uint32_t formatMask = 0;
    float colors[4][4] = {};
    const S_MATERIAL_TEXTURE_LIST* binding = nullptr;
    CDX11TexContext* textures = nullptr;
    void (*draw)(void* object, CDX11SynergisticGraphicsContext* context) = nullptr;
    void* object = nullptr;
};

class CCloudParticleShader : public CShader {
public:
    // Row 0: the particle colour.
    enum Row : uint32_t { ROW_COLOR, ROW_COUNT };
    static const S_PARAM_SET_DESC* getParameterDescription();

    // With the flag the particles' world follows the eye in x and z.
    void setFollowCamera(bool on) { m_followCamera = on; }
    bool getFollowCamera() const { return m_followCamera; }

    // The common begin with skinning off and the world set to the identity, or with the flag to a
    // translation by the eye's x and z.
    bool beginCloudParticles(const Vector4& eye);
    // Only for an object with particles: its binding block with its texture set, its format
    // variant, apply and its own draw.
    void drawCloudParticles(const S_CLOUD_PARTICLE_DRAW& particles);
    void endCloudParticles();

    bool prepareTextureSlots() override;
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override;

private:
    bool m_followCamera = false;
};

} // namespace vxgl
