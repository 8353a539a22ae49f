// Poses a chain of bones of one model along the recent path of a node of another object: every
// frame the target node's world matrix is recorded, and bone k takes the matrix the target had
// k x spacing seconds ago (interpolated between the two samples around that time), times a fixed
// offset, so the chain trails behind the target. The history keeps only the path the chain needs.
// Each character makes one with an empty bone list, which never poses anything.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/model/ModelObject.h"

namespace ambrix {
class AXNode;
}

class CharaFollowNode {
public:
    struct Bone {
        std::string name;
        int32_t boneId = 0;
    };
    // What the model reads to replace a bone's matrix.
    struct BoneRecord {
        int16_t boneId = 0;
        int16_t kind = kRecordKind;
        const Matrix4* matrix = nullptr;
    };
    struct Sample {
        float dt = 0.0f;
        Matrix4 matrix;
    };
    static constexpr int16_t kRecordKind = 3;
    static constexpr float kDefaultSpacing = 0.1f;

    CharaFollowNode(vxgl::CModelObject* model, std::vector<Bone> bones);
    virtual ~CharaFollowNode();
    CharaFollowNode(const CharaFollowNode&) = delete;
    CharaFollowNode& operator=(const CharaFollowNode&) = delete;

    // Sorts the bones by name and starts every output at the model's current matrix of its bone.
    void initialize();
    // Empties the history; with a node, its current world matrix becomes the only sample.
    void setTarget(ambrix::AXNode* node);
    void setSpacing(float seconds) { m_spacing = seconds; }
    void setOffsetTranslation(const Vector3& v) { m_offsetTranslation = v; }
    // X, Y, Z angles in radians.
    void setOffsetRotation(const Vector3& angles) { m_offsetRotation = angles; }
    void setOffsetScale(const Vector3& v) { m_offsetScale = v; }
    // Records a sample and poses the bones; nothing without a target or bones. Always true.
    bool update(float dt);

    ambrix::AXNode* getTarget() const { return m_target; }
    const std::vector<Bone>& getBones() const { return m_bones; }
    const std::vector<Matrix4>& getOutputs() const { return m_outputs; }
    const std::deque<Sample>& getHistory() const { return m_history; }
    const std::vector<BoneRecord>& getBoneRecords() const { return m_boneRecords; }
    float getSpacing() const { return m_spacing; }

private:
    Matrix4 sampleTarget() const;
    Matrix4 offsetMatrix() const;

    ambrix::AXNode* m_target = nullptr;
    std::vector<Matrix4> m_outputs;
    std::vector<Bone> m_bones;
    std::deque<Sample> m_history;
    float m_spacing = kDefaultSpacing;
    Vector3 m_offsetTranslation{0.0f, 0.0f, 0.0f};
    Vector3 m_offsetScale{1.0f, 1.0f, 1.0f};
    Vector3 m_offsetRotation{0.0f, 0.0f, 0.0f};
    vxgl::CModelObject* m_model;
    std::vector<BoneRecord> m_boneRecords;
    // The records in the form the model applies them.
    std::vector<vxgl::CModelObject::BoneMatrixOperation> m_operations;
};
