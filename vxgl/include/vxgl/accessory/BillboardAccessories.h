// Billboard accessories: they turn a decorated material shader into a billboard or sprite drawer.
// Every draw the accessory builds a local-to-world matrix that keeps the model facing the camera
// (or the light, in shadow passes) and writes it with its product by a view-projection matrix into
// rows the vertex program reads in place of the plain world matrix. The option "Type" (0..11)
// picks one of twelve variants; "Switch" (Types 0..2) adds a direction row that the vertex program
// uses to flip between crossed planes, and "S3D" lets the variant orient itself by the camera set
// with setBillboardCamera instead of the shader's own.
//
// Rows by base: matrix variants "mBbL2W" float4[3], "mBbL2P" float4[3]; the view-aligned sprites
// add "BbScl"; the eye-oriented variants write vectors instead ("BbPos", "BbAxisY", "BbL2WScl").
// All of them then "BbDir" when "Switch" is non-zero and "BbStep" when it is 4.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

struct S_CAMERA;

// The camera every variant with "S3D" set orients itself by; null: each uses its shader's camera.
void setBillboardCamera(const S_CAMERA* camera);
const S_CAMERA* getBillboardCamera();

// The lengths of the three columns of a matrix's 3x3 part: the scale a world matrix carries.
Vector3 billboardColumnLengths(const Matrix4& m);
// (a d + b c, b d - a c): the point (a, b) turned by the angle whose sine is -c and cosine is d.
void rotatePlanar(float a, float b, float c, float d, float* outA, float* outB);

class CBillboardAccessory : public CShaderAccessory {
public:
    static constexpr int32_t kTypeCount = 12;

    // Register "Billboard" and "BillboardShadow" (each once however often they run).
    static void registerCreator();
    static void registerShadowCreator();

    int32_t getBillboardType() const { return m_billboardType; }
    int32_t getSwitchMode() const { return m_switchMode; }
    bool isS3D() const { return m_s3d; }
    uint32_t getFirstRow() const { return m_declaration.firstRow; }

    // Reads "Switch" (Types 0..2) and "S3D"; false when "S3D" is required and missing.
    bool readOptions(const S_SHADER_ACCESSORY_RECORD* record);

protected:
    explicit CBillboardAccessory(int32_t type) : m_billboardType(type) {}

    // The camera the billboard faces: the billboard camera for an "S3D" variant when one is set,
    // else the shader's. Null when the shader has no camera.
    const S_CAMERA* orientationCamera(const S_CAMERA* shaderCamera) const;
    // Rows the variant adds past its base's fixed ones.
    uint32_t switchRows() const { return (m_switchMode != 0 ? 1u : 0u) + (m_switchMode == 4 ? 1u : 0u); }
    // Writes "BbDir" (the row after the fixed ones) from the source direction (a, b).
    void writeDirection(CShaderParamBlock* table, uint32_t fixedRows, float a, float b) const;
    // The start values of "BbDir" and "BbStep".
    void attachSwitchRows(CShaderParamBlock* table, uint32_t fixedRows) const;

    int32_t m_billboardType;
    int32_t m_switchMode = 0;
    bool m_s3d = false;
    S_PARAM_SET_DESC m_declaration{};
};

// The variants that write two matrices: "mBbL2W", "mBbL2P", then the switch rows.
class CBillboardDefaultParamAccessoryImplement : public CBillboardAccessory {
public:
    static constexpr uint32_t kFixedRows = 2;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;

    const Matrix4& getLocalToWorld() const { return m_localToWorld; }
    const Matrix4& getLocalToProjection() const { return m_localToProjection; }

protected:
    using CBillboardAccessory::CBillboardAccessory;
    // localToWorld = m, localToProjection = m x q, both rows marked dirty.
    void writeMatrices(CShaderParamBlock* table, const Matrix4& m, const Matrix4& q);
    // Stores both matrices as given and marks their rows dirty.
    void storeMatrices(CShaderParamBlock* table, const Matrix4& toWorld, const Matrix4& toProjection);
    // True when one of the two matrix rows is read by the current technique.
    bool matricesUsed(const CShaderParamBlock* table) const;

    Matrix4 m_localToWorld = Matrix4::identity();
    Matrix4 m_localToProjection = Matrix4::identity();
};

// The view-aligned sprites: the two matrices, "BbScl", then the switch rows.
class CBillboardUseW2VParamAccessoryImplement : public CBillboardDefaultParamAccessoryImplement {
public:
    static constexpr uint32_t kFixedRows = 3;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;

protected:
    using CBillboardDefaultParamAccessoryImplement::CBillboardDefaultParamAccessoryImplement;
    bool spriteRowsUsed(const CShaderParamBlock* table) const;
    // "BbScl" from the camera's projection and the world scale.
    void writeScale(CShaderParamBlock* table, const Matrix4& projection, const Vector3& scale) const;
};

// The eye-oriented variants: "BbPos", "BbAxisY", "BbL2WScl", then the switch rows.
class CBillboardUsePosParamAccessoryImplement : public CBillboardAccessory {
public:
    static constexpr uint32_t kFixedRows = 3;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;

protected:
    using CBillboardAccessory::CBillboardAccessory;
};

// Type 0: faces the view plane.
class CSpriteAccessoryImplement final : public CBillboardUseW2VParamAccessoryImplement {
public:
    CSpriteAccessoryImplement() : CBillboardUseW2VParamAccessoryImplement(0) {}
    void applyTextures(CShader* shader) override;
};

// Type 1: turns about the model's own up axis towards the eye.
class CBillboardAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    CBillboardAccessoryImplement() : CBillboardDefaultParamAccessoryImplement(1) {}
    void applyTextures(CShader* shader) override;
};

// Type 2: the vertex program turns it towards the eye position.
class CEyeOrientBillboardAccessoryImplement final : public CBillboardUsePosParamAccessoryImplement {
public:
    CEyeOrientBillboardAccessoryImplement() : CBillboardUsePosParamAccessoryImplement(2) {}
};

// Type 3: faces the pass's light with the world's up.
class CSpriteShadowAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    CSpriteShadowAccessoryImplement() : CBillboardDefaultParamAccessoryImplement(3) {}
    void applyTextures(CShader* shader) override;
};

// Types 4 and 5: face the pass's light about the model's up axis.
class CBillboardShadowAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    explicit CBillboardShadowAccessoryImplement(int32_t type) : CBillboardDefaultParamAccessoryImplement(type) {}
    void applyTextures(CShader* shader) override;
};

// Type 6: the camera-facing sprite drawn into the pass's light view.
class CSpriteShadowTypeCAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    CSpriteShadowTypeCAccessoryImplement() : CBillboardDefaultParamAccessoryImplement(6) {}
    void applyTextures(CShader* shader) override;
};

// Type 7: the camera-facing billboard drawn into the pass's light view.
class CBillboardShadowTypeCAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    CBillboardShadowTypeCAccessoryImplement() : CBillboardDefaultParamAccessoryImplement(7) {}
    void applyTextures(CShader* shader) override;
};

// Type 8: as Type 2, in shadow passes.
class CEyeOrientBillboardShadowTypeCAccessoryImplement final : public CBillboardUsePosParamAccessoryImplement {
public:
    CEyeOrientBillboardShadowTypeCAccessoryImplement() : CBillboardUsePosParamAccessoryImplement(8) {}
};

// Type 9: keeps the model as it is; no rows, no work.
class CNoRotationBillboardAccessoryImplement final : public CBillboardAccessory {
public:
    CNoRotationBillboardAccessoryImplement() : CBillboardAccessory(9) {}
};

// Type 10: the sprite turned by the model's roll less the camera's.
class CSpriteWithRollAccessoryImplement final : public CBillboardUseW2VParamAccessoryImplement {
public:
    CSpriteWithRollAccessoryImplement() : CBillboardUseW2VParamAccessoryImplement(10) {}
    void applyTextures(CShader* shader) override;
};

// Type 11: the upright billboard turned by the model's roll.
class CBillboardWithRollAccessoryImplement final : public CBillboardDefaultParamAccessoryImplement {
public:
    CBillboardWithRollAccessoryImplement() : CBillboardDefaultParamAccessoryImplement(11) {}
    void applyTextures(CShader* shader) override;
};

class CBillboardAccessoryCreator : public CShaderAccessoryCreator {
public:
    CBillboardAccessoryCreator() : CShaderAccessoryCreator("Billboard") {}
    // A record without "Type" or with one outside 0..11 declares no rows; it still answers a size
    // so that construct runs and refuses it, failing the shader's creation.
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const override;
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;

protected:
    explicit CBillboardAccessoryCreator(const char* name) : CShaderAccessoryCreator(name) {}
};

class CBillboardShadowAccessoryCreator final : public CBillboardAccessoryCreator {
public:
    CBillboardShadowAccessoryCreator() : CBillboardAccessoryCreator("BillboardShadow") {}
};

} // namespace vxgl
