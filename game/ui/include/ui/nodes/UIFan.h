// A fan node of a UI scene (element "fan"): a sector of a disc cut from one picture of an image
// style, for radial gauges. The swept angle is the fan angle times its ratio; the framework fan
// primitive builds the triangles and is rebuilt whenever the parameters change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/nodes/UINode.h"
#include "ui/nodes/UITextureRef.h"

namespace ambrix {
class AXPrimFan2D;
}

class UIStyleImageInterface;

struct UIFanParam {
    // Added to the origin of the style image's rectangle, in texels.
    Vector2 uvOffset{0.0f, 0.0f};
    int32_t imageNo = 0;
    bool dropShadow = false;
    bool maskFlag = false;
    // 0 takes the style image's blend kind.
    int32_t blendKind = UI_BLEND_NON;
    // Read and copied with the other image parameters; the fan does not use these four or the two
    // texture scales.
    bool minLinear = false;
    bool magLinear = false;
    int32_t clampU = 1;
    int32_t clampV = 1;
    std::string shader;
    float scaleTexW = 1.0f;
    float scaleTexH = 1.0f;
    // Move the centre (and the texture centre) by (1 - factor) of the image size.
    float scaleTexWRev = 1.0f;
    float scaleTexHRev = 1.0f;
    float radius = 100.0f;
    int32_t divisions = 64;
    // Radians (degrees in files).
    float baseAngle = 0.0f;
    float fanAngle = 6.2831855f;
    float fanAngleRatio = 1.0f;
    const UIStyleImageInterface* style = nullptr;
};

class UIFan final : public UINode {
public:
    // Triangles of one fan at most: "div_size" comes from scene files, and each triangle is three
    // vertices of the shared 2D pool.
    static constexpr int32_t kMaxDivisions = 4096;

    explicit UIFan(UINodeScene* owner);
    ~UIFan() override;

    int32_t getKind() const override { return UI_NODE_KIND_FAN; }
    UIFan* asFan() override { return this; }
    void copyFrom(const UINode& source) override;
    void cloneFrom(const UINode& source) override;
    void update(float) override { rebuildPrimitive(); }
    void updateDirtyPrim() override { rebuildPrimitive(); }
    void draw(UIRendererBase& renderer) override;
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;
    int32_t getBlendKind() const override { return m_param.blendKind; }

    // Copies the parameters, takes the texture the style names when it changed and asks for a
    // rebuild.
    void applyParams(const UIFanParam& param);
    const UIFanParam& getParams() const { return m_param; }
    // Rebuilds the primitive when the parameters changed and the texture is there.
    void rebuildPrimitive();
    void releasePrimitive();
    ambrix::AXPrimFan2D* getPrimitive() const { return m_primitive.get(); }
    const UITextureRef& getTextureRef() const { return m_texture; }
    // Where the last rebuild put the centre, the texture centre and the swept angle.
    const Vector3& getCentre() const { return m_centre; }
    const Vector2& getUvCentre() const { return m_uvCentre; }
    float getSweepAngle() const { return m_sweep; }
    uint32_t getDrawCount() const { return m_drawCount; }

private:
    bool m_dirty = false;
    std::unique_ptr<ambrix::AXPrimFan2D> m_primitive;
    UITextureRef m_texture;
    UIFanParam m_param;
    Vector3 m_centre{0.0f, 0.0f, 0.0f};
    Vector2 m_uvCentre{0.0f, 0.0f};
    float m_sweep = 0.0f;
    uint32_t m_drawCount = 0;
    bool m_missingStyleLogged = false;
};
