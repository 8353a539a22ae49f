// The interface through which objects follow an element of another: a bone of a model object,
// a camera or an effect.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"

namespace vxgl {

// Something other objects follow: the world matrix of an element (a bone of a model object, a
// camera, an effect). The interface's own operations write nothing and answer null.
class IModelAttachment {
public:
    virtual ~IModelAttachment() = default;
    // The element's world matrix into out; answers out, or null when nothing was written.
    virtual Matrix4* getWorldMatrix(int32_t id, Matrix4* out) { return nullptr; }
    // Its inverse into out.
    virtual Matrix4* getInverseWorldMatrix(int32_t id, Matrix4* out) { return nullptr; }
    // A product of m with the element's world matrix into out.
    virtual Matrix4* multiplyWorldMatrix(int32_t id, Matrix4* out, const Matrix4& m) { return nullptr; }
    // The element's rest-pose world matrix into out.
    virtual Matrix4* getBindPoseWorldMatrix(int32_t id, Matrix4* out) { return nullptr; }
    // The element's stored world matrix, or null when the implementation keeps none.
    virtual const Matrix4* getWorldMatrixPointer(int32_t id) { return nullptr; }
    // Whether the matrices can be read yet (a model still loading answers false).
    virtual bool isAttachmentReady() { return true; }

    // The world matrix by value: the identity when the element writes none.
    Matrix4 getWorldMatrix(int32_t id) {
        Matrix4 out = Matrix4::identity();
        getWorldMatrix(id, &out);
        return out;
    }
    const Matrix4* getWorldMatrixPtr(int32_t id) { return getWorldMatrixPointer(id); }
};

} // namespace vxgl
