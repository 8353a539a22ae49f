// The billboard accessories.
#include "vxgl/accessory/BillboardAccessories.h"

#include <cmath>
#include <new>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

// Borrowed pointer shared by the whole family. orientationCamera hands it out only to accessories
// with m_s3d set, and null makes them fall back to the shader's own camera. Nothing here copies or
// frees the camera, so it has to outlive its use.
const S_CAMERA* g_billboardCamera = nullptr;

// The order is the row layout: the methods address rows as firstRow plus an index into this table.
// BbDir and BbStep come last because chainRows receives kFixedRows + switchRows() as its count, so
// an accessory without a switch mode declares neither.
constexpr S_PARAM_ROW_DESC kDefaultParamRows[] = {
    {"mBbL2W", kRowVertex, PARAM_TYPE_FLOAT4, 3, 0},
    {"mBbL2P", kRowVertex, PARAM_TYPE_FLOAT4, 3, 0},
    {"BbDir", kRowVertex, PARAM_TYPE_FLOAT3, 0, 0},
    {"BbStep", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0},
};
// BbScl sits at firstRow + 2, where onAttach and writeScale write it. Moving it would also move
// BbDir, which writeDirection finds at firstRow + kFixedRows.
constexpr S_PARAM_ROW_DESC kUseW2VParamRows[] = {
    {"mBbL2W", kRowVertex, PARAM_TYPE_FLOAT4, 3, 0}, {"mBbL2P", kRowVertex, PARAM_TYPE_FLOAT4, 3, 0},
    {"BbScl", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0},  {"BbDir", kRowVertex, PARAM_TYPE_FLOAT3, 0, 0},
    {"BbStep", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0},
};
// There are no matrices in this set: position, axis and scale are handed over separately, in the
// order applyTextures writes them at f, f + 1 and f + 2.
constexpr S_PARAM_ROW_DESC kUsePosParamRows[] = {
    {"BbPos", kRowVertex, PARAM_TYPE_FLOAT3, 0, 0},    {"BbAxisY", kRowVertex, PARAM_TYPE_FLOAT3, 0, 0},
    {"BbL2WScl", kRowVertex, PARAM_TYPE_FLOAT3, 0, 0}, {"BbDir", kRowVertex, PARAM_TYPE_FLOAT3, 0, 0},
    {"BbStep", kRowVertex, PARAM_TYPE_FLOAT4, 0, 0},
};

// The two matrix rows hold the first three rows of each matrix.
constexpr uint32_t kBbMatrixRowBytes = 48;
// Serves as sine and cosine of 45 degrees, and writeDirection also compares a table value with it
// for exact equality. Changing a digit changes which step values match.
constexpr float kBbHalfRoot2 = 0.70710677f;

struct BbVec {
    float x, y, z;
};

// Order matters, as swapping the operands flips the sign. For example (0, 1, 0) x (0, 0, 1) gives
// (1, 0, 0), which is how up x dir yields the X axis below.
BbVec bbCross(const BbVec& a, const BbVec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A zero vector comes back unchanged instead of being divided by zero, so callers may get a result
// that is not of unit length.
BbVec bbNormalise(const BbVec& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? BbVec{v.x / length, v.y / length, v.z / length} : v;
}

// Starts from identity so that the fourth row and column stay (0, 0, 0, 1); the result turns but
// does not translate.
Matrix4 bbFromRows(const BbVec& x, const BbVec& y, const BbVec& z) {
    Matrix4 m = Matrix4::identity();
    const BbVec rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        m.at(r, 0) = rows[r].x;
        m.at(r, 1) = rows[r].y;
        m.at(r, 2) = rows[r].z;
    }
    return m;
}

// Rows Y = up, X = up x dir, Z = X x Y: the model's up stays, its front turns towards dir.
Matrix4 faceAlong(const BbVec& dir, const BbVec& up) {
    // Y and X are unit vectors and X is perpendicular to up, so their cross product needs no
    // normalising. With up (0, 2, 0) and dir (0, 0, 5) the rows become (1, 0, 0), (0, 1, 0) and
    // (0, 0, 1). If dir is parallel to up the cross product is zero, and so are rows X and Z.
    const BbVec y = bbNormalise(up);
    const BbVec x = bbNormalise(bbCross(up, dir));
    return bbFromRows(x, y, bbCross(x, y));
}

// Rows Z = dir, X = up x dir, Y = Z x X: the model's Z axis points along dir.
Matrix4 lookAlong(const BbVec& dir, const BbVec& up) {
    // Here Z is kept exactly and Y is rebuilt from Z and X, so up only picks the roll around dir.
    // faceAlong does the opposite: it keeps up and lets Z give way.
    const BbVec z = bbNormalise(dir);
    const BbVec x = bbNormalise(bbCross(up, dir));
    return bbFromRows(x, bbCross(z, x), z);
}

// Multiplies column c by s[c] in all four rows and leaves the fourth column alone. The matrix is
// taken by value, so the caller's copy is not changed.
Matrix4 bbColumnScaled(Matrix4 m, const Vector3& s) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            m.at(r, c) *= s[c];
    return m;
}

// Multiplies row r by s[r] across all four columns. The roll variants use this one, so the scale
// follows the rows left by the roll rather than the columns.
Matrix4 bbRowScaled(Matrix4 m, const Vector3& s) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) *= s[r];
    return m;
}

// Turns rows X and Y about Z, with the angle in radians. A quarter turn makes row 0 (0, 1, 0) and
// row 1 (-1, 0, 0).
Matrix4 rollMatrix(float angle) {
    Matrix4 m = Matrix4::identity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m.at(0, 0) = c;
    m.at(0, 1) = s;
    m.at(1, 0) = -s;
    m.at(1, 1) = c;
    return m;
}

Matrix4 bbTransposed(const Matrix4& m) {
    Matrix4 out;
    Matrix4::transpose(&out, m);
    return out;
}

Matrix4 bbProduct(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    Matrix4::multiply(&out, a, b);
    return out;
}

// The vector runs from the target towards the eye: eye (0, 0, 5) and target (0, 0, 0) give (0, 0,
// 5). It is not normalised, which faceAlong does not need because it normalises the cross product.
BbVec eyeToTarget(const S_CAMERA& camera) {
    return {camera.eye[0] - camera.target[0], camera.eye[1] - camera.target[1], camera.eye[2] - camera.target[2]};
}

// What a variant draws with: the shader's camera and state manager, its parameter table, the
// object's world matrix (slot 0 of the local-to-world registers) and its scale.
struct DrawInputs {
    const S_CAMERA* camera = nullptr;
    CShaderStateManager* manager = nullptr;
    CShaderParamBlock* table = nullptr;
    Matrix4 world = Matrix4::identity();
    Vector3 scale{1.0f};
    BbVec up{0.0f, 1.0f, 0.0f};

    // Must return true before any other member is used: passViewProjection dereferences manager
    // without a test. Every variant returns early on false and leaves its rows as they were.
    bool read(CShader* shader) {
        table = accessoryTable(shader);
        camera = accessoryCamera(shader);
        manager = shader != nullptr ? shader->getStateManager() : nullptr;
        if (table == nullptr || camera == nullptr || manager == nullptr)
            return false;
        const float* registers = manager->getMatrixRegisters(0);
        if (registers == nullptr)
            return false;
        // Each group of four registers is one column of the world matrix, so entry (3, 1) comes
        // from registers[7]. Only three columns are stored; the fourth keeps (0, 0, 0, 1) from the
        // identity the member starts with.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                world.at(r, c) = registers[4 * c + r];
        scale = billboardColumnLengths(world);
        // Column 1 with its scale still in it: its length equals scale[1]. The users normalise it
        // where they need a unit axis.
        up = {world.at(0, 1), world.at(1, 1), world.at(2, 1)};
        return true;
    }
    // The pass's view-projection: the camera's in scene passes, the light's in shadow passes.
    Matrix4 passViewProjection() const { return manager->getWorldToProjection(); }
};

// The direction a shadow pass's light looks along, from its view-projection; false when the
// matrix cannot be inverted.
bool lightDirection(const Matrix4& viewProjection, BbVec* out) {
    // Works on row 2 of the inverse, plus row 3 weighted by e, and negates the sum. When
    // inverse.at(2, 3) is 0, e is 0 and the result is just the negated row 2. The vector is not
    // normalised; lookAlong does that.
    Matrix4 inverse;
    if (!Matrix4::inverse(&inverse, viewProjection))
        return false;
    const float w = inverse.at(3, 3);
    // A w close to zero is not divided by, which keeps e from blowing up.
    const float e = std::fabs(w) <= 1.1920929e-5f ? inverse.at(2, 3) : inverse.at(2, 3) / w;
    *out = {-(inverse.at(2, 0) + e * inverse.at(3, 0)), -(inverse.at(2, 1) + e * inverse.at(3, 1)),
            -(inverse.at(2, 2) + e * inverse.at(3, 2))};
    return true;
}

// Copies the upper 3x3 part transposed, which also leaves the translation out, and keeps only the
// third Euler angle. Callers pass it to rollMatrix, which takes its sine and cosine.
float rollOfWorld(const Matrix4& world) {
    Matrix4 rotation = Matrix4::identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.at(r, c) = world.at(c, r);
    Vector3 angles;
    Matrix4::toEulerAngles(&angles, rotation);
    return angles[2];
}

// Has to name the same row set as the class that construct builds for the type. The count reported
// by getParameterSize would otherwise differ from the rows the accessory chains.
uint32_t fixedRowsOf(int32_t type) {
    switch (type) {
    case 0:
    case 10:
        return CBillboardUseW2VParamAccessoryImplement::kFixedRows;
    case 2:
    case 8:
        return CBillboardUsePosParamAccessoryImplement::kFixedRows;
    case 9:
        return 0;
    default:
        return CBillboardDefaultParamAccessoryImplement::kFixedRows;
    }
}

// A record without "Type" is refused rather than given a default. The output is written even when
// the value is out of range, so it may be used only after a true result.
bool validType(const S_SHADER_ACCESSORY_RECORD* record, int32_t* type) {
    if (!hasAccessoryOption(record, "Type"))
        return false;
    *type = accessoryOption(record, "Type", -1);
    return *type >= 0 && *type < CBillboardAccessory::kTypeCount;
}

// Builds A in the caller's memory, which must be large enough for it. When the options are
// refused, the object is destroyed by an explicit destructor call and null is returned; the memory
// itself stays with the caller.
template <class A, class... Args> CShaderAccessory* buildVariant(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                          Args... args) {
    auto* accessory = new (memory) A(args...);
    if (!accessory->readOptions(record)) {
        accessory->~A();
        return nullptr;
    }
    return accessory;
}

} // namespace

void setBillboardCamera(const S_CAMERA* camera) { g_billboardCamera = camera; }
const S_CAMERA* getBillboardCamera() { return g_billboardCamera; }

// Measures rows 0 to 2 only, so a translation in row 3 does not count. A diagonal of 2, 3, 4 gives
// lengths (2, 3, 4).
Vector3 billboardColumnLengths(const Matrix4& m) {
    Vector3 lengths{0.0f};
    for (int c = 0; c < 3; ++c)
        lengths[c] = std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
    return lengths;
}

// Turns the pair (a, b) by the angle with sine c and cosine d. For example (1, 0) with c = 1 and d
// = 0 becomes (0, -1). The inputs are passed by value, so the outputs may point at the caller's
// own a and b.
void rotatePlanar(float a, float b, float c, float d, float* outA, float* outB) {
    *outA = a * d + b * c;
    *outB = b * d - a * c;
}

// ---- family base ----

void CBillboardAccessory::registerCreator() {
    // A function-local static is constructed on the first call and lives until the program ends,
    // so calling this again creates no second creator.
    static CBillboardAccessoryCreator creator;
    (void)creator;
}

void CBillboardAccessory::registerShadowCreator() {
    static CBillboardShadowAccessoryCreator creator;
    (void)creator;
}

// A false result makes buildVariant discard the accessory. Types above 2 need "S3D" and get switch
// mode 0. Types 0 to 2 need "S3D" only when "Switch" is present; without it m_s3d keeps its
// initial value.
bool CBillboardAccessory::readOptions(const S_SHADER_ACCESSORY_RECORD* record) {
    if (m_billboardType <= 2) {
        // Without "Switch" the camera-facing variants take no further options.
        if (!hasAccessoryOption(record, "Switch")) {
            m_switchMode = 0;
            return true;
        }
        m_switchMode = accessoryOption(record, "Switch", 0);
    } else {
        m_switchMode = 0;
    }
    if (!hasAccessoryOption(record, "S3D"))
        return false;
    m_s3d = accessoryOption(record, "S3D", 0) != 0;
    return true;
}

// This camera decides only which way a billboard faces. The projection still comes from the
// shader's camera or the pass, so both may be in play in one draw.
const S_CAMERA* CBillboardAccessory::orientationCamera(const S_CAMERA* shaderCamera) const {
    return m_s3d && g_billboardCamera != nullptr ? g_billboardCamera : shaderCamera;
}

// Takes the x and z parts of a direction, normalises them, turns them by the angle of the switch
// mode and stores (x, -x, z). In mode 1 the source (0, 1) turns into x = -1, z = 0, so the row
// becomes (-1, 1, 0). With mode 0 the row is not declared, so nothing may be written.
void CBillboardAccessory::writeDirection(CShaderParamBlock* table, uint32_t fixedRows, float a, float b) const {
    const uint32_t directionRow = m_declaration.firstRow + fixedRows;
    if (m_switchMode <= 0 || !table->isUsed(directionRow))
        return;
    // A source of zero length has no direction to turn; it stays (0, 0) rather than dividing by 0.
    const float length = std::sqrt(a * a + b * b);
    float x = 0.0f;
    float z = 0.0f;
    if (length > 0.0f) {
        a /= length;
        b /= length;
        // The turn as (sine, cosine).
        float sine = 0.0f;
        float cosine = 1.0f;
        bool turn = true;
        switch (m_switchMode) {
        // Modes 1, 2 and 3 are turns of 90, 135 and 157.5 degrees. In mode 2 the source (0, 1)
        // gives x = z = -0.7071.
        case 1:
            sine = 1.0f;
            cosine = 0.0f;
            break;
        case 2:
            sine = kBbHalfRoot2;
            cosine = -kBbHalfRoot2;
            break;
        case 3:
            sine = 0.38268343f;
            cosine = -0.9238795f;
            break;
        // The angle follows the fourth component of BbStep, read back from the table on each draw.
        // The comparisons are exact: 2 selects the turn of mode 1, 4 that of mode 2 and
        // kBbHalfRoot2 that of mode 3. Any other value, or an unused row, keeps sine 0 and cosine
        // 1, so the normalised source goes through unturned.
        case 4: {
            const uint32_t stepRow = directionRow + 1;
            const float step = table->isUsed(stepRow) ? rowFloats(table, stepRow)[3] : 0.0f;
            if (step == 2.0f) {
                sine = 1.0f;
                cosine = 0.0f;
            } else if (step == 4.0f) {
                sine = kBbHalfRoot2;
                cosine = -kBbHalfRoot2;
            } else if (step == kBbHalfRoot2) {
                sine = 0.38268343f;
                cosine = -0.9238795f;
            }
            break;
        }
        // Unlisted modes skip the rotation, so x and z stay 0 and a zero direction is written.
        default:
            turn = false;
            break;
        }
        if (turn)
            rotatePlanar(a, b, -sine, cosine, &x, &z);
    }
    table->setFloat3(directionRow, x, -x, z);
}

// Seeds the optional rows. The guards keep to the rows that were declared, since firstRow +
// fixedRows lies beyond this accessory's rows when there is no switch mode. The seed 3 matches
// none of the steps writeDirection compares with, so mode 4 starts unturned.
void CBillboardAccessory::attachSwitchRows(CShaderParamBlock* table, uint32_t fixedRows) const {
    const uint32_t directionRow = m_declaration.firstRow + fixedRows;
    if (m_switchMode > 0)
        table->setFloat3(directionRow, 0.0f, 0.0f, 0.0f);
    if (m_switchMode == 4) {
        const float step[4] = {3.0f, 3.0f, 3.0f, 3.0f};
        table->setVector4(directionRow + 1, step);
    }
}

// ---- matrix variants ----

const S_PARAM_SET_DESC* CBillboardDefaultParamAccessoryImplement::chainParameterDescription(
    const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, kFixedRows + switchRows(), kDefaultParamRows);
}

bool CBillboardDefaultParamAccessoryImplement::onAttach(CShader* shader) {
    m_localToWorld = Matrix4::identity();
    m_localToProjection = Matrix4::identity();
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return true;
    // The two matrix rows are bound to this object's own members instead of being copied in, so
    // the object must stay alive at the same address while the table uses them. Later updates go
    // through storeMatrices.
    table->bindArraySource(m_declaration.firstRow, m_localToWorld.raw(), kBbMatrixRowBytes);
    table->bindArraySource(m_declaration.firstRow + 1, m_localToProjection.raw(), kBbMatrixRowBytes);
    attachSwitchRows(table, kFixedRows);
    return true;
}

// Writing the members alone does not tell the table anything, so both rows are marked dirty over
// their three registers. Changing m_localToWorld or m_localToProjection elsewhere would need the
// same marking.
void CBillboardDefaultParamAccessoryImplement::storeMatrices(CShaderParamBlock* table, const Matrix4& toWorld,
                                                             const Matrix4& toProjection) {
    m_localToWorld = toWorld;
    m_localToProjection = toProjection;
    table->markRangeDirty(m_declaration.firstRow, 0, 3);
    table->markRangeDirty(m_declaration.firstRow + 1, 0, 3);
}

// For variants whose projection matrix is simply the world matrix followed by q. When the two
// differ in more than that, call storeMatrices directly.
void CBillboardDefaultParamAccessoryImplement::writeMatrices(CShaderParamBlock* table, const Matrix4& m,
                                                             const Matrix4& q) {
    storeMatrices(table, m, bbProduct(m, q));
}

// One used row is enough, as both matrices are produced together. When neither is used the matrix
// variants skip the whole update, direction row included.
bool CBillboardDefaultParamAccessoryImplement::matricesUsed(const CShaderParamBlock* table) const {
    return table->isUsed(m_declaration.firstRow) || table->isUsed(m_declaration.firstRow + 1);
}

const S_PARAM_SET_DESC* CBillboardUseW2VParamAccessoryImplement::chainParameterDescription(
    const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, kFixedRows + switchRows(), kUseW2VParamRows);
}

bool CBillboardUseW2VParamAccessoryImplement::onAttach(CShader* shader) {
    m_localToWorld = Matrix4::identity();
    m_localToProjection = Matrix4::identity();
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return true;
    table->bindArraySource(m_declaration.firstRow, m_localToWorld.raw(), kBbMatrixRowBytes);
    table->bindArraySource(m_declaration.firstRow + 1, m_localToProjection.raw(), kBbMatrixRowBytes);
    // A neutral scale until the first writeScale.
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    table->setVector4(m_declaration.firstRow + 2, ones);
    attachSwitchRows(table, kFixedRows);
    return true;
}

bool CBillboardUseW2VParamAccessoryImplement::spriteRowsUsed(const CShaderParamBlock* table) const {
    return matricesUsed(table) || table->isUsed(m_declaration.firstRow + 2);
}

// Combines the projection's diagonal with the object's scale; the fourth component is taken
// unscaled. A diagonal entry of 1.5 and a scale of 2 store 3.
void CBillboardUseW2VParamAccessoryImplement::writeScale(CShaderParamBlock* table, const Matrix4& projection,
                                                         const Vector3& scale) const {
    const float value[4] = {projection.at(0, 0) * scale[0], projection.at(1, 1) * scale[1],
                            projection.at(2, 2) * scale[2], projection.at(2, 3)};
    table->setVector4(m_declaration.firstRow + 2, value);
}

void CSpriteAccessoryImplement::applyTextures(CShader* shader) {
    DrawInputs in;
    if (!in.read(shader) || !spriteRowsUsed(in.table))
        return;
    const S_CAMERA& orient = *orientationCamera(in.camera);
    // For a pure rotation the transpose is the inverse, so the transposed view lines the sprite's
    // axes up with the orientation camera's. No position of the object is used here.
    writeMatrices(in.table, bbColumnScaled(bbTransposed(orient.view), in.scale), in.camera->viewProjection);
    writeScale(in.table, in.camera->projection, in.scale);
    const Matrix4& v = orient.view;
    float a = v.at(0, 2);
    float b = v.at(2, 2);
    // Column 2 of the view has no horizontal part when it points straight up or down. The x and z
    // of column 0 crossed with column 2 are used then: columns (1, 0, 0) and (0, 1, 0) give a = 0,
    // b = 1.
    if (a == 0.0f && b == 0.0f) {
        a = v.at(1, 0) * v.at(2, 2) - v.at(1, 2) * v.at(2, 0);
        b = v.at(1, 2) * v.at(0, 0) - v.at(1, 0) * v.at(0, 2);
    }
    writeDirection(in.table, kFixedRows, a, b);
}

void CBillboardAccessoryImplement::applyTextures(CShader* shader) {
    DrawInputs in;
    if (!in.read(shader) || !matricesUsed(in.table))
        return;
    const Matrix4 m = bbColumnScaled(faceAlong(eyeToTarget(*orientationCamera(in.camera)), in.up), in.scale);
    writeMatrices(in.table, m, in.camera->viewProjection);
    float a = m.at(2, 0);
    float b = m.at(2, 2);
    // A Z axis along the vertical has no horizontal part: take the direction from the other rows.
    if (a == 0.0f && b == 0.0f) {
        // These are the x and z of row 0 crossed with row 2. The scale is still in m, but
        // writeDirection normalises the pair.
        a = m.at(0, 1) * m.at(2, 2) - m.at(2, 1) * m.at(0, 2);
        b = m.at(0, 0) * m.at(2, 1) - m.at(0, 1) * m.at(2, 0);
    }
    writeDirection(in.table, kFixedRows, a, b);
}

void CSpriteShadowAccessoryImplement::applyTextures(CShader* shader) {
    DrawInputs in;
    if (!in.read(shader) || !matricesUsed(in.table))
        return;
    const Matrix4 light = in.passViewProjection();
    BbVec direction;
    // Without an inverse there is no light direction, and the matrices of the previous draw stay
    // in place.
    if (!lightDirection(light, &direction))
        return;
    writeMatrices(in.table, bbColumnScaled(lookAlong(direction, {0.0f, 1.0f, 0.0f}), in.scale), light);
}

void CBillboardShadowAccessoryImplement::applyTextures(CShader* shader) {
    DrawInputs in;
    if (!in.read(shader) || !matricesUsed(in.table))
        return;
    const Matrix4 light = in.passViewProjection();
    BbVec direction;
    if (!lightDirection(light, &direction))
        return;
    // Same as the sprite shadow, except that the object's own up column fixes the roll around the
    // light direction instead of the world vertical.
    writeMatrices(in.table, bbColumnScaled(lookAlong(direction, in.up), in.scale), light);
}

void CSpriteShadowTypeCAccessoryImplement::applyTextures(CShader* shader) {
    DrawInputs in;
    if (!in.read(shader) || !matricesUsed(in.table))
        return;
    const Matrix4& view = orientationCamera(in.camera)->view;
    Matrix4 viewToWorld;
    Matrix4::invertOrthonormal(&viewToWorld, view);
    // Faces the orientation camera even though the light's matrix projects it, so the shadow comes
    // from the same facing as the visible sprite. The projection matrix is built from the inverted
    // view, not from the first matrix, which is why storeMatrices is called instead of
    // writeMatrices.
    storeMatrices(in.table, bbColumnScaled(bbTransposed(view), in.scale),
                  bbColumnScaled(bbProduct(viewToWorld, in.passViewProjection()), in.scale));
}

void CBillboardShadowTypeCAccessoryImplement::applyTextures(CShader* shader) {
    DrawInputs in;
    if (!in.read(shader) || !matricesUsed(in.table))
        return;
    const Matrix4 m = bbColumnScaled(faceAlong(eyeToTarget(*orientationCamera(in.camera)), in.up), in.scale);
    // Computes the same facing as CBillboardAccessoryImplement and changes only the projection to
    // that of the pass, keeping shadow and visible shape aligned. No direction row is written.
    writeMatrices(in.table, m, in.passViewProjection());
}

void CSpriteWithRollAccessoryImplement::applyTextures(CShader* shader) {
    DrawInputs in;
    if (!in.read(shader) || !spriteRowsUsed(in.table))
        return;
    const S_CAMERA& orient = *orientationCamera(in.camera);
    // The camera's roll is taken off the object's: 0.5 and 0.2 leave a turn of 0.3. The turn is
    // the left factor, so it mixes the sprite's own X and Y rows before the camera's axes apply.
    const Matrix4 turn = rollMatrix(rollOfWorld(in.world) - in.camera->roll);
    writeMatrices(in.table, bbRowScaled(bbProduct(turn, bbTransposed(orient.view)), in.scale), in.camera->viewProjection);
    writeScale(in.table, in.camera->projection, in.scale);
}

void CBillboardWithRollAccessoryImplement::applyTextures(CShader* shader) {
    DrawInputs in;
    if (!in.read(shader) || !matricesUsed(in.table))
        return;
    // The upright frame uses the world vertical because the object's tilt comes back in through
    // the roll matrix. The camera's roll is not subtracted here, unlike in the sprite version.
    const Matrix4 upright = faceAlong(eyeToTarget(*orientationCamera(in.camera)), {0.0f, 1.0f, 0.0f});
    writeMatrices(in.table, bbRowScaled(bbProduct(rollMatrix(rollOfWorld(in.world)), upright), in.scale),
                  in.camera->viewProjection);
}

// ---- eye-oriented variants ----

const S_PARAM_SET_DESC* CBillboardUsePosParamAccessoryImplement::chainParameterDescription(
    const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, kFixedRows + switchRows(), kUsePosParamRows);
}

bool CBillboardUsePosParamAccessoryImplement::onAttach(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return true;
    const uint32_t f = m_declaration.firstRow;
    // Neutral values until the first draw: position at the origin, axis along Y, scale one. Values
    // are set in the table directly, so this variant has no member the table depends on.
    table->setFloat3(f, 0.0f, 0.0f, 0.0f);
    table->setFloat3(f + 1, 0.0f, 1.0f, 0.0f);
    table->setFloat3(f + 2, 1.0f, 1.0f, 1.0f);
    attachSwitchRows(table, kFixedRows);
    return true;
}

void CBillboardUsePosParamAccessoryImplement::applyTextures(CShader* shader) {
    DrawInputs in;
    if (!in.read(shader))
        return;
    const uint32_t f = m_declaration.firstRow;
    // The scale row alone does not trigger an update; it is refreshed only when the position or
    // the axis is in use.
    if (!in.table->isUsed(f) && !in.table->isUsed(f + 1))
        return;
    const S_CAMERA& orient = *orientationCamera(in.camera);
    in.table->setFloat3(f, orient.eye[0], orient.eye[1], orient.eye[2]);
    const BbVec axis = bbNormalise(in.up);
    in.table->setFloat3(f + 1, axis.x, axis.y, axis.z);
    if (in.table->isUsed(f + 2))
        in.table->setFloat3(f + 2, in.scale[0], in.scale[1], in.scale[2]);
    // With no matrix to read a direction from, the source is the fixed pair (0, 1). Type 8
    // declares no switch rows.
    if (m_billboardType == 2)
        writeDirection(in.table, kFixedRows, 0.0f, 1.0f);
}

// ---- creators ----

uint32_t CBillboardAccessoryCreator::getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const {
    int32_t type = 0;
    if (!validType(record, &type))
        return 0;
    uint32_t rows = fixedRowsOf(type);
    // Only the camera-facing types read "Switch"; the others declare no switch rows.
    if (type <= 2) {
        const int32_t mode = accessoryOption(record, "Switch", 0);
        rows += mode == 4 ? 2u : mode != 0 ? 1u : 0u;
    }
    return rows;
}

// Has to list the same class per type as construct, which places the object in memory of this
// size. An invalid type still gets a nonzero size, and construct then returns null for it. Types 4
// and 5 share one class.
uint32_t CBillboardAccessoryCreator::getAccessorySize(const S_SHADER_ACCESSORY_RECORD* record) const {
    int32_t type = 0;
    if (!validType(record, &type))
        return sizeof(CNoRotationBillboardAccessoryImplement);
    switch (type) {
    case 0:
        return sizeof(CSpriteAccessoryImplement);
    case 1:
        return sizeof(CBillboardAccessoryImplement);
    case 2:
        return sizeof(CEyeOrientBillboardAccessoryImplement);
    case 3:
        return sizeof(CSpriteShadowAccessoryImplement);
    case 4:
    case 5:
        return sizeof(CBillboardShadowAccessoryImplement);
    case 6:
        return sizeof(CSpriteShadowTypeCAccessoryImplement);
    case 7:
        return sizeof(CBillboardShadowTypeCAccessoryImplement);
    case 8:
        return sizeof(CEyeOrientBillboardShadowTypeCAccessoryImplement);
    case 9:
        return sizeof(CNoRotationBillboardAccessoryImplement);
    case 10:
        return sizeof(CSpriteWithRollAccessoryImplement);
    default:
        return sizeof(CBillboardWithRollAccessoryImplement);
    }
}

// Returns null for null memory, for a missing or out-of-range "Type", and when readOptions refuses
// the record. The memory is never freed here.
CShaderAccessory* CBillboardAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                        const CShaderFile*) {
    int32_t type = 0;
    if (memory == nullptr || !validType(record, &type))
        return nullptr;
    switch (type) {
    case 0:
        return buildVariant<CSpriteAccessoryImplement>(memory, record);
    case 1:
        return buildVariant<CBillboardAccessoryImplement>(memory, record);
    case 2:
        return buildVariant<CEyeOrientBillboardAccessoryImplement>(memory, record);
    case 3:
        return buildVariant<CSpriteShadowAccessoryImplement>(memory, record);
    case 4:
    case 5:
        // One class serves both types, so the type is passed on to the constructor.
        return buildVariant<CBillboardShadowAccessoryImplement>(memory, record, type);
    case 6:
        return buildVariant<CSpriteShadowTypeCAccessoryImplement>(memory, record);
    case 7:
        return buildVariant<CBillboardShadowTypeCAccessoryImplement>(memory, record);
    case 8:
        return buildVariant<CEyeOrientBillboardShadowTypeCAccessoryImplement>(memory, record);
    case 9:
        return buildVariant<CNoRotationBillboardAccessoryImplement>(memory, record);
    case 10:
        return buildVariant<CSpriteWithRollAccessoryImplement>(memory, record);
    // validType has already bounded the type, so this is reached only by values from 11 up to
    // kTypeCount - 1.
    default:
        return buildVariant<CBillboardWithRollAccessoryImplement>(memory, record);
    }
}

} // namespace vxgl
