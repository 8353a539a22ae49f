// The field stage's lighting and camera-collision values as a map's parameter file sets them:
// lights, fog, character-shader values, glow, camera collision, display distances, the values of
// the field's render manager and the stage's five object groups that clustered lights anchor to.
// The field world hands the stage its collision scene and render scene when it loads a map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

namespace ambrix {
class AXCollisionScene;
class AXField;
class RenderManager;
}
namespace vxgl {
class CScene;
}

struct FMScatteringBlock {
    int32_t kind = 4;
    float start = 0.0f;
    float end = 0.0f;
    float ambient = 0.0f;
    float mieG = 0.0f;
    float rayleighPow = 0.0f;
    Vector4 mieRGB{0.0f};
    Vector4 rayleighRGB{0.0f};
    Vector4 third{0.0f, 0.0f, 0.0f, 1.0f};
};

struct FMDirectionalLight {
    Vector3 direction{0.0f};
    Vector4 color{0.0f};
    Vector3 rotation{0.0f};  // degrees, as authored
};

struct FMPointLight {
    Vector4 position{0.0f};
    Vector4 color{0.0f};
    Vector4 ambient{0.0f};
    float att0 = 0.0f;
    float att1 = 0.0f;
    float falloff = 0.0f;
    float rangeSquared = 0.0f;
    // Kept beside the record.
    float att2 = 0.0f;
    std::string name;
};

// The field render manager's values the parameter file touches.
struct FMRenderValues {
    int32_t directionalLightCount = 0;  // lights the environment gave before the file
    int32_t ambientCount = 0;
    int32_t scatteringCount = 0;
    FMScatteringBlock scattering;
    std::vector<Vector4> ambients;
    Vector3 charaLightDir{2.0f, -1.0f, -1.0f};
    Vector3 rimLightDir{2.56f, -2.67f, 1.0f};
    bool semiTransWriteDepth = false;
    int32_t semiTransOrderMode = 0;
    float shadowDistance = 0.0f;
    float beginFadeShadow = 0.0f;
    float endFadeShadow = 0.0f;
    Vector4 terrainDiffuseScaler{1.0f};
    Vector4 objectDiffuseScaler{1.0f};
    bool ssaoEnabled = false;
    bool ssaoChanged = false;
    // radius, -, -, angleBias, contrast, maxOcc, rayNum, stepNum, blurSharpness, -, -, blurSize
    std::array<float, 12> ssaoParams{};
    float bbScale = 1.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    bool clipChanged = false;
};

class FMStage {
public:
    static constexpr int32_t kMaxPointLights = 8;
    static constexpr int32_t kObjectGroups = 5;

    // The five character-shader values back to their defaults.
    void resetCharaShader();

    // The framework field of the loaded map; null before a map is loaded. Not owned here.
    ambrix::AXField* getField() const { return m_field; }
    void setField(ambrix::AXField* field) { m_field = field; }

    std::vector<FMDirectionalLight> directionalLights;
    std::vector<FMPointLight> pointLights;
    Vector4 ambientColor{0.0f};
    FMScatteringBlock scattering;
    Vector3 charaLightDir{2.0f, -1.0f, -1.0f};
    Vector4 charaLightColor{196.0f / 255.0f, 196.0f / 255.0f, 196.0f / 255.0f, 0.2f};
    Vector3 rimLightDir{2.56f, -2.67f, 1.0f};
    Vector4 rimLightColor{196.0f / 255.0f, 196.0f / 255.0f, 196.0f / 255.0f, 0.14f};
    Vector4 pointLightStrength{0.3f, 0.0f, 0.0f, 0.0f};
    float hdrThreshold = 0.85f;
    float glowAddRate = 1.0f;
    float glowLimit = 1.0f;
    float cameraTransSpeed = 0.5f;
    float cameraRadius = 150.0f;
    std::array<Vector3, 3> boxSizeOffsets{};
    // Display distances, field units: characters, objects 1 to 3, landmarks, effects.
    float dispChara = 10000.0f;
    std::array<float, 3> dispObj{10000.0f, 10000.0f, 10000.0f};
    float dispLandmark = 200000.0f;
    float dispEffect = 10000.0f;
    // The element core's attached light (-1 none).
    int32_t attachedLight = -1;
    // Positions of the objects of each clustered-light group.
    std::array<std::vector<Vector3>, kObjectGroups> objectGroups;
    FMRenderValues render;
    // The loaded map's collision scene and the render scene characters are added to; the field
    // world owns both.
    ambrix::AXCollisionScene* collisionScene = nullptr;
    vxgl::CScene* scene = nullptr;
    ambrix::RenderManager* renderManager = nullptr;  // the renderer characters join; not owned

private:
    ambrix::AXField* m_field = nullptr;
};
