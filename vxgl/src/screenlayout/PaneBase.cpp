// The pane base: placement, matrices, alpha, visibility, bindings and release.
#include "screenlayout/PaneBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/TextureStage.h"
#include "vxgl/math/Quaternion.h"

namespace vxgl::scl {

namespace {

// Carries a pane from local placement through world matrices to draw state, and feeds animation
// curves into it. Setters change values and mark flags; updateTree later rebuilds stale matrices
// and passes the change to the children, after which updateDrawStateTree derives alpha, depth key
// and the rotated flag. applyAnimation writes through the same fields and flags, so it belongs
// before both. A pane holds counted references to its children and curves and a circular one to
// its layout, given back by releaseResources; the link to its parent is uncounted.
constexpr float kPaneRadiansToDegrees = 57.29578f;
constexpr double kPaneVisibilityBias = 0.000011920928955078125;

// A NaN difference compares false, so it counts as no change.
bool paneValueDiffers(float a, float b) { return std::fabs(a - b) > kLayoutTolerance; }

// A curve value truncated to an integer. NaN and values outside the 32-bit range (a damaged
// curve) give INT32_MIN, the processor's answer, instead of an undefined conversion.
int32_t paneTruncate(double value) {
    // The lower bound lies one below INT32_MIN because -2147483648.5 still truncates into range.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return int32_t(value);
}

// Clamps to 0 through 1 before scaling and truncates, so 0.5 becomes 127.
uint8_t paneColourByte(double value) {
    const double scaled = value * 255.0;
    if (scaled <= 0.0)
        return 0;
    if (scaled >= 255.0)
        return 255;
    return uint8_t(scaled);
}

} // namespace

int32_t animationGroupOfKind(int32_t kind) {
    // The layout system's table of the group each of the 57 kinds belongs to.
    return getAnimationTargetKind(kind);
}

CPaneBase::CPaneBase(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, uint8_t kind, Matrix4* world,
                     Matrix4* local, bool growable, uint8_t partCount, CLayout* layout) {
    // Bit 0 of the library-wide default mask record turns the shader parameters on for every pane.
    m_maskFlags = getLayoutDefaultMask().maskFlags & 1u;
    m_maskIndex = -1;
    // Must precede the assignments below, which it would otherwise wipe out.
    resetFields();
    m_owner = owner;
    m_name = name;
    m_kind = kind;
    m_partCount = partCount;
    m_world = world;
    m_local = local;
    // The matrices are storage handed in by the creator and may be null; the methods that use them
    // test for that.
    if (m_world != nullptr)
        *m_world = Matrix4::identity();
    if (m_local != nullptr)
        *m_local = Matrix4::identity();
    // Assigns the whole word, so the other flags start cleared. setFlag calls must come after it.
    m_flags = 1u << kFlagTextureEvents;
    if (growable)
        setFlag(kFlagGrowable, true);
    if (owner.shared != nullptr)
        setFlag(kFlagOwnerCounted, true);
    // Without this flag releaseResources gives back no child, curve or layout, and destroySelf
    // returns no memory.
    setFlag(kFlagFactoryMade, true);
    if (layout != nullptr)
        setLayout(layout);
}

CPaneBase::~CPaneBase() {
    releaseResources();
    m_maskFlags = 0;
    m_maskIndex = -1;
    // Releases the container storage that is left; the references inside were given back above.
    m_children.release();
    m_bindings.release();
}

// Leaves m_flags and the two containers alone, which is why releaseResources can still test flags
// in a second call, made by the destructor.
void CPaneBase::resetFields() {
    m_name = nullptr;
    m_listNode = nullptr;
    m_parent = nullptr;
    m_layout = nullptr;
    m_world = nullptr;
    m_local = nullptr;
    std::memset(m_rotation, 0, sizeof(m_rotation));
    m_size[0] = m_size[1] = 0;
    m_scale[0] = m_scale[1] = 1.0f;
    m_worldScale[0] = m_worldScale[1] = 1.0f;
    m_listIndex = -1;
    m_origin = 0x11;
    // Both nibbles at 1 mean the centre, for which anchorOffset gives zero.
    m_anchor = 0x11;
    m_depthKey = 0.0f;
    m_kind = KIND_RESET;
    m_effectiveAlpha = 255;
    m_partCount = 0;
}

// Gives back children, curves, the shared container block and the layout, then resets the fields.
// A second call finds empty containers and null pointers, so no reference is given back twice.
void CPaneBase::releaseResources() {
    if (testFlag(kFlagFactoryMade)) {
        for (uint32_t i = 0; i < m_children.getCount(); ++i) {
            CPaneBase* child = m_children[i];
            // The slot is emptied before the release, so nothing run by the child's teardown finds
            // it here.
            m_children[i] = nullptr;
            if (child != nullptr)
                child->release();
        }
        m_children.clear();
        for (uint32_t i = 0; i < m_bindings.getCount(); ++i)
            if (m_bindings[i].curve != nullptr)
                m_bindings[i].curve->release();
        m_bindings.clear();
        // A pane that cannot grow keeps both containers in one block. They let go of it first,
        // then it is freed once, through the allocator prepareContainers recorded in m_children.
        if (!testFlag(kFlagGrowable) && m_fixedBlock != nullptr) {
            prvt::CMemoryAllocatorRes* holder = m_children.getPreferredRes();
            m_children.release();
            m_bindings.release();
            if (holder != nullptr)
                holder->getAllocator()->free(m_fixedBlock);
            m_fixedBlock = nullptr;
        }
        if (CLayout* layout = m_layout) {
            // Cleared before the release, so the pane no longer names the layout while its
            // reference goes.
            m_layout = nullptr;
            layout->releaseCircularRef();
        }
    }
    const prvt::S_OBJECT_MEMORY_OWNER owner = m_owner;
    resetFields();
    m_owner = owner;
}

void CPaneBase::destroySelf() {
    // The flag and the owner are read before the destructor ends the object. A pane not made by
    // the factory is destroyed, but its memory is left to whoever holds it.
    const bool factoryMade = testFlag(kFlagFactoryMade);
    prvt::S_OBJECT_MEMORY_OWNER owner = m_owner;
    this->~CPaneBase();
    if (factoryMade)
        owner.giveBack(this);
}

void CPaneBase::setVertexColourTree(uint32_t corner, uint32_t colour) {
    setVertexColour(corner, colour);
    for (uint32_t i = 0; i < m_children.getCount(); ++i)
        m_children[i]->setVertexColourTree(corner, colour);
}

// A hidden ancestor hides the whole subtree, so the walk goes up to the root. Alpha plays no part.
bool CPaneBase::isVisibleInTree() const {
    for (const CPaneBase* pane = this; pane != nullptr; pane = pane->m_parent)
        if (pane->testFlag(kFlagHidden))
            return false;
    return true;
}

// The translation lives in row 3 of the local matrix and nowhere else. Without a matrix the result
// is a default-constructed vector.
S_FLOAT_VECTOR4 CPaneBase::getPosition() const {
    S_FLOAT_VECTOR4 position;
    if (m_local != nullptr) {
        position.x = m_local->at(3, 0);
        position.y = m_local->at(3, 1);
        position.z = m_local->at(3, 2);
    }
    return position;
}

void CPaneBase::setPosition(const S_FLOAT_VECTOR4& position) {
    if (m_local == nullptr)
        return;
    // A change within tolerance on all three axes is dropped, which spares the subtree an update.
    if (!paneValueDiffers(position.x, m_local->at(3, 0)) && !paneValueDiffers(position.y, m_local->at(3, 1)) &&
        !paneValueDiffers(position.z, m_local->at(3, 2)))
        return;
    m_local->setTranslation(Vector3(position.x, position.y, position.z));
    // The matrix already holds the new translation, so the local matrix stays valid and only the
    // world position is out of date.
    setFlag(kFlagTranslationChanged, true);
}

// Angles are in degrees. Only the first three are compared, so a call that changes rotation[3]
// alone has no effect.
void CPaneBase::setRotation(const float rotation[4]) {
    if (!paneValueDiffers(rotation[0], m_rotation[0]) && !paneValueDiffers(rotation[1], m_rotation[1]) &&
        !paneValueDiffers(rotation[2], m_rotation[2]))
        return;
    std::memcpy(m_rotation, rotation, sizeof(m_rotation));
    // The matrix is not rebuilt here; rebuildLocalMatrix does it once, however many setters ran
    // before.
    setFlag(kFlagLocalValid, false);
}

void CPaneBase::setScale(float x, float y) {
    if (!paneValueDiffers(x, m_scale[0]) && !paneValueDiffers(y, m_scale[1]))
        return;
    m_scale[0] = x;
    m_scale[1] = y;
    setFlag(kFlagLocalValid, false);
}

S_FLOAT_VECTOR4 CPaneBase::getWorldPosition() {
    if (!hasParentLink() || m_world == nullptr)
        return getPosition();
    // Brings this pane and its ancestors up to date first, so the call can change matrices and
    // flags all the way up the tree.
    updateWorldMatrix(nullptr);
    S_FLOAT_VECTOR4 position;
    position.x = m_world->at(3, 0);
    position.y = m_world->at(3, 1);
    position.z = m_world->at(3, 2);
    position.w = 1.0f;
    return position;
}

// Takes a circular reference but does not release a layout already set, so the pane must have
// none.
void CPaneBase::setLayout(CLayout* layout) {
    if (layout != nullptr)
        layout->addCircularRef();
    m_layout = layout;
}

// Tests the count as well, because holding the pointer does not prove that the layout still has
// ordinary references.
bool CPaneBase::hasLiveLayout() const { return m_layout != nullptr && m_layout->getRefCount() > 0; }

void CPaneBase::rebuildLocalMatrix() {
    if (testFlag(kFlagLocalValid) || m_local == nullptr)
        return;
    Quaternion rotation;
    eulerDegreesToQuaternion(&rotation, m_rotation);
    // Composing overwrites m_local, the only place the position is kept, so it is read out first
    // and put back.
    const Vector3 translation = m_local->translation();
    Matrix4::composeScaleRotationTranslation(m_local, Vector3(m_scale[0], m_scale[1], 1.0f), rotation, translation);
    setFlag(kFlagLocalValid, true);
    // The world matrix was built from the old local one. The pending translation is cleared next
    // because the coming full rebuild includes it.
    setFlag(kFlagWorldValid, false);
    setFlag(kFlagTranslationChanged, false);
}

// Offset from the parent's centre to the anchor point, with y pointing up. For a parent of 200 by
// 100, a high nibble of 0 gives x = -100 and 2 gives 100; a low nibble of 0 gives y = 50 and 2
// gives -50.
void CPaneBase::anchorOffset(const CPaneBase* parent, float* x, float* y) const {
    const float w = parent->m_size[0];
    const float h = parent->m_size[1];
    const uint8_t horizontal = m_anchor >> 4;
    const uint8_t vertical = m_anchor & 0x0F;
    *x = horizontal == 0 ? -w / 2.0f : horizontal == 2 ? w / 2.0f : 0.0f;
    *y = vertical == 0 ? h / 2.0f : vertical == 2 ? -h / 2.0f : 0.0f;
}

// Returns true when the world matrix changed, which updateTree uses to notify the children. There
// are two paths: a full matrix product, and a cheaper one that recomputes only the translation
// row.
bool CPaneBase::updateWorldMatrix(const Matrix4* extra) {
    if (m_world == nullptr || m_local == nullptr)
        return false;
    // Has to run before the flags are read, since a rebuild clears kFlagWorldValid.
    rebuildLocalMatrix();
    const bool moved = testFlag(kFlagTranslationChanged);
    // The translation path holds only under an unrotated parent, where scaling and adding suffice.
    // A rotated parent, a pane that asks for full rebuilds or an extra matrix needs the product.
    const bool full = !testFlag(kFlagWorldValid) || (moved && testFlag(kFlagFullRebuild)) ||
                      (moved && m_parent != nullptr && m_parent->testFlag(kFlagRotated)) || extra != nullptr;
    if (full) {
        Matrix4 world = *m_local;
        if (m_parent != nullptr) {
            // Recurses to the root, so the parent's matrix is current before it is used. A parent
            // must have a world matrix if its child has one.
            m_parent->updateWorldMatrix(nullptr);
            float ax = 0.0f, ay = 0.0f;
            anchorOffset(m_parent, &ax, &ay);
            Matrix4 anchor;
            Matrix4::makeTranslation(&anchor, Vector3(ax, ay, 0.0f));
            // Vectors are rows here, so the factors apply left to right: own placement, anchor
            // shift, then the parent's world.
            Matrix4::multiply(&world, world, anchor);
            Matrix4::multiply(&world, world, *m_parent->m_world);
            // A root never computes m_worldScale, which happens only under a parent, so its own
            // m_scale stands in.
            const float* parentScale = m_parent->m_parent != nullptr ? m_parent->m_worldScale : m_parent->m_scale;
            m_worldScale[0] = m_scale[0] * parentScale[0];
            m_worldScale[1] = m_scale[1] * parentScale[1];
        }
        // Applied last, in world space, and not remembered: each call that wants it must pass it
        // again.
        if (extra != nullptr)
            Matrix4::multiply(&world, world, *extra);
        *m_world = world;
        setFlag(kFlagTranslationChanged, false);
        setFlag(kFlagWorldValid, true);
        return true;
    }
    // Nothing is pending, and false keeps the children from being invalidated.
    if (!moved)
        return false;
    if (m_parent != nullptr) {
        m_parent->updateWorldMatrix(nullptr);
        float ax = 0.0f, ay = 0.0f;
        anchorOffset(m_parent, &ax, &ay);
        const Matrix4& parentWorld = *m_parent->m_world;
        const float* parentScale = m_parent->m_parent != nullptr ? m_parent->m_worldScale : m_parent->m_scale;
        // With anchor -100, local x 30, parent scale 2 and parent x 400 the result is -70 * 2 +
        // 400 = 260. Rotation and scale rows stay as they are.
        m_world->at(3, 0) = (ax + m_local->at(3, 0)) * parentScale[0] + parentWorld.at(3, 0);
        m_world->at(3, 1) = (ay + m_local->at(3, 1)) * parentScale[1] + parentWorld.at(3, 1);
        // Depth is not scaled, because rebuildLocalMatrix always composes with a z scale of 1.
        m_world->at(3, 2) = m_local->at(3, 2) + parentWorld.at(3, 2);
    } else {
        m_world->setTranslation(m_local->translation());
    }
    // kFlagTranslationChanged stays set on this path, so updateTree can still see that only the
    // position moved.
    return true;
}

void CPaneBase::updateTree(const Matrix4* extra) {
    // Read after the update: a full rebuild clears bit 4, so its children rebuild whole; only a
    // translation-only update hands them the translation fast path.
    const bool changed = updateWorldMatrix(extra);
    const bool moved = testFlag(kFlagTranslationChanged);
    setFlag(kFlagTranslationChanged, false);
    const bool visible = isVisibleInTree();
    for (uint32_t i = 0; i < m_children.getCount(); ++i) {
        CPaneBase* child = m_children[i];
        // Hands the children the cheapest sufficient mark: a new translation if only the position
        // changed, an invalid world matrix otherwise.
        if (changed) {
            if (moved)
                child->setFlag(kFlagTranslationChanged, true);
            else
                child->setFlag(kFlagWorldValid, false);
        }
        // In a hidden tree, a child with just a pending translation is left alone and keeps its
        // flag until a later pass. The extra matrix is not passed down, being part of this pane's
        // world matrix already.
        if (visible || !child->testFlag(kFlagWorldValid))
            child->updateTree(nullptr);
    }
}

void CPaneBase::updateDrawState(const Vector3* eye) {
    // A pane without blend information keeps the effective alpha it had.
    if (S_BLEND_INFO* blend = getBlendInfo(0)) {
        // The parent's alpha multiplies in only when the parent asks for it: 128 under a parent of
        // 128 gives 64 after truncation.
        if (m_parent != nullptr && m_parent->testFlag(kFlagAlphaToChildren))
            m_effectiveAlpha = uint8_t((m_parent->m_effectiveAlpha / 255.0f) * (blend->alpha / 255.0f) * 255.0f);
        else
            m_effectiveAlpha = blend->alpha;
    }
    if (m_world != nullptr) {
        // With an eye point the key is the distance to it. Without one it is the negated z, so a
        // smaller z gives a larger key, and sortChildrenByDepth puts larger keys first.
        if (eye != nullptr) {
            const float dx = m_world->at(3, 0) - (*eye)[0];
            const float dy = m_world->at(3, 1) - (*eye)[1];
            const float dz = m_world->at(3, 2) - (*eye)[2];
            m_depthKey = std::sqrt(dx * dx + dy * dy + dz * dz);
        } else {
            m_depthKey = -m_world->at(3, 2);
        }
    }
    // A rotation anywhere above also counts, because the flag is inherited through the parent.
    // updateWorldMatrix reads it on the parent to rule out the translation path.
    const bool rotated = std::fabs(m_rotation[0]) > kLayoutTolerance || std::fabs(m_rotation[1]) > kLayoutTolerance ||
                         std::fabs(m_rotation[2]) > kLayoutTolerance ||
                         (m_parent != nullptr && m_parent->testFlag(kFlagRotated));
    setFlag(kFlagRotated, rotated);
    setFlag(kFlagOffered, false);
}

void CPaneBase::updateDrawStateTree(const Vector3* eye) {
    // The pane goes before its children, which read its effective alpha and rotated flag.
    updateDrawState(eye);
    for (uint32_t i = 0; i < m_children.getCount(); ++i)
        m_children[i]->updateDrawStateTree(eye);
}

// Appends the child, takes a reference to it and returns it, or null when nothing was attached.
// The child must not sit under another parent, since no old list is updated. With keepPlacement
// its local values are recomputed so that it stays where it was on screen.
CPaneBase* CPaneBase::attachTo(CPaneBase* parent, CPaneBase* child, bool keepPlacement) {
    if (parent == nullptr || child == nullptr || parent == child)
        return nullptr;
    // A full fixed container is refused here, before keepPlacement has altered the child.
    if (parent->m_children.getMode() != prvt::S_SCL_ARRAY_EX<CPaneBase*>::kModeAllocated &&
        parent->m_children.isFull())
        return nullptr;
    // The child's local matrix is taken as its world placement, which holds for a pane without a
    // parent.
    if (keepPlacement && child->m_local != nullptr && parent->m_world != nullptr) {
        if (!parent->testFlag(kFlagWorldValid))
            parent->updateWorldMatrix(nullptr);
        if (!child->testFlag(kFlagWorldValid))
            child->updateWorldMatrix(nullptr);
        child->rebuildLocalMatrix();
        float ax = 0.0f, ay = 0.0f;
        child->anchorOffset(parent, &ax, &ay);
        Matrix4 m;
        Matrix4::makeTranslation(&m, Vector3(ax, ay, 0.0f));
        Matrix4::multiply(&m, m, *parent->m_world);
        Matrix4 inverse;
        // A parent scaled to zero has no inverse. The child is then still attached, with its local
        // values unchanged.
        if (Matrix4::inverse(&inverse, m)) {
            Matrix4 l;
            // Solves local * anchor * parentWorld = old placement for local. With the parent at x
            // 400, scale 2 and no anchor shift, a child at 500 gets a local x of 50.
            Matrix4::multiply(&l, *child->m_local, inverse);
            const Vector3 translation = l.translation();
            l.setTranslation(Vector3(0.0f, 0.0f, 0.0f));
            float scale[3];
            for (int r = 0; r < 3; ++r) {
                const float x = l.at(r, 0), y = l.at(r, 1), z = l.at(r, 2);
                // Row lengths are the scales, and dividing them out leaves the pure rotation that
                // toEulerAngles needs. A row of length zero is left alone to avoid dividing by
                // zero.
                scale[r] = std::sqrt(x * x + y * y + z * z);
                if (scale[r] != 0.0f)
                    for (int c = 0; c < 3; ++c)
                        l.at(r, c) /= scale[r];
            }
            Vector3 angles;
            Matrix4::toEulerAngles(&angles, l);
            const float degrees[4] = {angles[0] * kPaneRadiansToDegrees, angles[1] * kPaneRadiansToDegrees,
                                      angles[2] * kPaneRadiansToDegrees, 0.0f};
            S_FLOAT_VECTOR4 position;
            position.x = translation[0];
            position.y = translation[1];
            position.z = translation[2];
            // The setters mark what is out of date, so the next update rebuilds the matrices. The
            // z scale is dropped, as a pane has two scales only.
            child->setPosition(position);
            child->setRotation(degrees);
            child->setScale(scale[0], scale[1]);
        }
    }
    const uint32_t before = parent->m_children.getCount();
    parent->m_children.add(child);
    // An unchanged count means the container could not take the child, so neither the reference
    // nor the parent link is made.
    if (parent->m_children.getCount() == before)
        return nullptr;
    child->addRef();
    child->m_parent = parent;
    return child;
}

// Returns a pointer into the container, good only until the bindings change. The pair of kind and
// part acts as the key; setBinding keeps it unique by replacing a match.
const CPaneBase::S_ANIMATION_BOUND_INFO* CPaneBase::findBindingRecord(int32_t kind, int32_t part) const {
    for (uint32_t i = 0; i < m_bindings.getCount(); ++i)
        if (m_bindings[i].kind == kind && m_bindings[i].part == part)
            return &m_bindings[i];
    return nullptr;
}

bool CPaneBase::findBinding(int32_t kind, int32_t part) const { return findBindingRecord(kind, part) != nullptr; }

// Adds no reference to the curve. A binding whose group the pane does not support for that part is
// reported as null, even though its record exists.
CFunctionCurve* CPaneBase::getBoundCurve(int32_t kind, int32_t part) const {
    if (!supportsAnimationGroup(part, animationGroupOfKind(kind)))
        return nullptr;
    const S_ANIMATION_BOUND_INFO* binding = findBindingRecord(kind, part);
    return binding != nullptr ? binding->curve : nullptr;
}

// Takes over one reference from the caller, who must have added it beforehand.
void CPaneBase::setBinding(int32_t kind, CFunctionCurve* curve, int32_t part) {
    for (uint32_t i = 0; i < m_bindings.getCount(); ++i) {
        S_ANIMATION_BOUND_INFO& binding = m_bindings[i];
        if (binding.kind == kind && binding.part == part) {
            CFunctionCurve* old = binding.curve;
            // The new curve is stored before the old one is released. Binding the same curve again
            // only drops the surplus reference.
            binding.curve = curve;
            if (old != nullptr)
                old->release();
            return;
        }
    }
    const uint32_t before = m_bindings.getCount();
    m_bindings.add(S_ANIMATION_BOUND_INFO{curve, part, int16_t(kind)});
    // A full fixed bindings container drops the binding: give its reference back.
    if (m_bindings.getCount() == before && curve != nullptr)
        curve->release();
}

bool CPaneBase::bindCurve(int32_t kind, CFunctionCurve* curve, bool overwrite, int32_t part) {
    // A negative group marks an unknown kind. Rejecting these arguments before addRef means no
    // reference has to be undone.
    if (animationGroupOfKind(kind) < 0 || curve == nullptr || part < 0 || part >= m_partCount)
        return false;
    if (!overwrite && findBinding(kind, part))
        return false;
    // This reference passes to setBinding; the caller keeps its own.
    curve->addRef();
    setBinding(kind, curve, part);
    return true;
}

// Copies the bindings of one part, kind by kind, either sharing the curves or cloning them. True
// means at least one was bound.
bool CPaneBase::copyBindings(CPaneBase* source, bool overwrite, bool share, int32_t part) {
    if (source == nullptr)
        return false;
    bool bound = false;
    for (int32_t kind = 0; kind < kAnimationKindCount; ++kind) {
        if (source->findBindingRecord(kind, part) == nullptr)
            continue;
        if (!overwrite && findBinding(kind, part))
            continue;
        CFunctionCurve* curve = source->getBoundCurve(kind, part);
        if (curve == nullptr)
            continue;
        if (share) {
            // Sharing needs a new reference for setBinding to take over; a clone is handed over
            // with the one it comes with.
            curve->addRef();
        } else {
            // Cloning needs this pane's layout for memory. Returning false here or after a failed
            // clone leaves the kinds bound so far in place.
            if (m_layout == nullptr)
                return false;
            // The clone lives in this pane's layout, not in the source's.
            prvt::S_FUNCTION_CURVE_MAKER maker;
            maker.init(&m_layout->getObjectMemory());
            curve = maker.cloneFunctionCurve(curve, m_layout->getAllocatorRes());
            maker.clear();
            if (curve == nullptr)
                return false;
        }
        setBinding(kind, curve, part);
        bound = true;
    }
    return bound;
}

// Writes one curve value to the field its kind names. Position, rotation and scale go through the
// same tolerance test and flags as the setters, so unchanged values cost no rebuild.
void CPaneBase::applyAnimationValue(int32_t part, int32_t group, int32_t kind, double value) {
    // The kind must belong to the group, because the cases below turn it into array indices by
    // subtraction without further checks.
    if (part < 0 || part >= m_partCount || animationGroupOfKind(kind) != group)
        return;
    const float f = float(value);
    switch (group) {
    case 0:
        // Kinds 0 to 2 are the translation, 3 to 5 the rotation in degrees, and the rest the two
        // scales.
        if (kind <= 2) {
            if (m_local != nullptr && paneValueDiffers(f, m_local->at(3, kind))) {
                m_local->at(3, kind) = f;
                setFlag(kFlagTranslationChanged, true);
            }
        } else if (kind <= 5) {
            if (paneValueDiffers(f, m_rotation[kind - 3])) {
                m_rotation[kind - 3] = f;
                setFlag(kFlagLocalValid, false);
            }
        } else if (paneValueDiffers(f, m_scale[kind - 6])) {
            m_scale[kind - 6] = f;
            setFlag(kFlagLocalValid, false);
        }
        break;
    case 1:
        // Sizes are whole numbers here: 100.7 becomes 100.
        m_size[kind - 8] = int16_t(paneTruncate(value));
        break;
    case 2:
        if (kind <= 11) {
            if (S_BLEND_INFO* blend = getBlendInfo(uint32_t(part))) {
                if (kind == 10)
                    blend->alpha = paneColourByte(value);
                else
                    blend->alphaTestReference = paneColourByte(value);
            }
        } else if (uint32_t* colours = getInterpolationColours(uint32_t(part))) {
            // Four channels per colour: kind 17 gives index 1 and channel 1.
            const int32_t index = (kind - 12) / 4;
            setColorChannel(&colours[index], uint32_t((kind - 12) % 4), paneColourByte(value));
        }
        break;
    case 3: {
        // Kind 26 gives corner 1 and channel 2.
        const uint32_t corner = uint32_t(kind - 20) / 4;
        // A curve drives a single channel, so the colour is read, changed in that byte and written
        // back.
        uint32_t colour = getVertexColour(corner);
        setColorChannel(&colour, uint32_t(kind - 20) % 4, paneColourByte(value));
        setVertexColour(corner, colour);
        break;
    }
    case 4:
        // Kinds from 55 on are the indirect texture scale. Below that there are five kinds per
        // stage from 36: kind 43 is stage 1, entry 2, the u scale.
        if (kind >= 55) {
            if (float* scale = getIndirectTextureScale(uint32_t(part)))
                scale[kind - 55] = f;
        } else if (S_TEXTURE_STAGE* stage = getTextureStage(uint32_t(kind - 36) / 5, uint32_t(part))) {
            // Five values per stage: translation u and v, scale u and v, rotation in degrees.
            S_TEXTURE_STAGE_TRANSFORM& transform = stage->transform;
            float* const targets[5] = {&transform.translateU, &transform.translateV, &transform.scaleU,
                                       &transform.scaleV, &transform.rotationDegrees};
            *targets[(kind - 36) % 5] = f;
        }
        break;
    case 5:
        // The stage's property binds the pattern's texture and tells the pane, which remaps the
        // corners when a sprite-sheet sub-texture comes or goes.
        if (CTextureStageMinConfigProperty* property = getTextureStageProperty(uint32_t(kind - 51), uint32_t(part)))
            property->applyPattern(value);
        break;
    case 6:
        // The small bias lifts values that rounding left just under a whole number, so 0.99999
        // still shows the pane.
        setVisible(uint8_t(paneTruncate(value + kPaneVisibilityBias)) != 0);
        break;
    default:
        break;
    }
}

// Evaluates the bound curves at a frame for the groups that are switched on. The twelve switches
// fold into seven groups: entries 4 to 7 share group 4 and entries 8 to 10 share group 5, so those
// two need a finer test in the loop.
void CPaneBase::applyAnimation(double frame, const bool enables[12]) {
    bool groups[7];
    groups[0] = enables[0];
    groups[1] = enables[1];
    groups[2] = enables[2];
    groups[3] = enables[3];
    groups[4] = enables[4] || enables[5] || enables[6] || enables[7];
    groups[5] = enables[8] || enables[9] || enables[10];
    groups[6] = enables[11];
    for (uint32_t i = 0; i < m_bindings.getCount(); ++i) {
        const S_ANIMATION_BOUND_INFO binding = m_bindings[i];
        const int32_t group = animationGroupOfKind(binding.kind);
        if (group < 0 || !groups[group])
            continue;
        if (group == 4) {
            // Kind 43 belongs to stage 1 and so looks at enables[5]; the indirect scale has its
            // own switch.
            const bool enabled = binding.kind >= 55 ? enables[7] : enables[4 + (binding.kind - 36) / 5];
            if (!enabled)
                continue;
        }
        // One switch per stage: kind 52 looks at enables[9].
        if (group == 5 && !enables[8 + (binding.kind - 51)])
            continue;
        // An empty curve leaves the field at its present value.
        if (binding.curve == nullptr || binding.curve->getKeyCount() == 0)
            continue;
        applyAnimationValue(binding.part, group, binding.kind, binding.curve->evaluate(frame));
    }
}

// Moves the corners from the old element's rectangle to the new one's. They are first taken back
// to the full 0 to 1 range, then mapped into the new rectangle; the other order would mix the two.
void CPaneBase::remapTexCoords(const prvt::S_LAYOUT_TEXELEM* newElement, const prvt::S_LAYOUT_TEXELEM* oldElement,
                               uint32_t stage, uint32_t part) {
    if (newElement == oldElement)
        return;
    const CSpriteSheetSubTexture* oldSub = oldElement != nullptr ? oldElement->subTexture() : nullptr;
    const CSpriteSheetSubTexture* newSub = newElement != nullptr ? newElement->subTexture() : nullptr;
    // A sub-texture marked for no remapping has left the coordinates alone, so it is treated like
    // a plain texture.
    if (oldSub != nullptr && oldSub->isNoRemap())
        oldSub = nullptr;
    if (newSub != nullptr && newSub->isNoRemap())
        newSub = nullptr;
    // Two plain textures use the same coordinates.
    if (oldSub == nullptr && newSub == nullptr)
        return;
    for (uint32_t corner = 0; corner < 4; ++corner) {
        float u = 0.0f, v = 0.0f;
        if (!getTexCoord(stage, corner, part, &u, &v))
            continue;
        if (oldSub != nullptr)
            oldSub->mapFromSheet(&u, &v);
        if (newSub != nullptr)
            newSub->mapToSheet(&u, &v);
        setTexCoord(stage, corner, u, v, part);
    }
}

// Called when a stage property changes its texture, to keep the corners in step. Both routes end
// in remapTexCoords, one with elements from the property, the other with ids looked up in the
// layout.
void CPaneBase::onTextureStageChanged(const char* propertyName, uint32_t stage, int32_t part, const void* oldValue,
                                      const void* newValue) {
    if (propertyName == nullptr || !testFlag(kFlagTextureEvents) || part < 0 || part >= m_partCount ||
        stage >= getTextureStageCount(uint32_t(part)))
        return;
    if (std::strcmp(propertyName, "TextureHandle") == 0) {
        // The values address the property's old and new element pointers.
        using ElementSlot = const prvt::S_LAYOUT_TEXELEM* const*;
        const prvt::S_LAYOUT_TEXELEM* newElement = newValue != nullptr ? *static_cast<ElementSlot>(newValue) : nullptr;
        const prvt::S_LAYOUT_TEXELEM* oldElement = oldValue != nullptr ? *static_cast<ElementSlot>(oldValue) : nullptr;
        // An element of another layout is ignored.
        if (newElement != nullptr && newElement->owner != m_layout)
            return;
        remapTexCoords(newElement, oldElement, stage, uint32_t(part));
    } else if (std::strcmp(propertyName, "TextureHandleByID") == 0 && m_layout != nullptr) {
        // A missing value stands for id -1, which passes the range test below.
        const int32_t oldId = oldValue != nullptr ? *static_cast<const int32_t*>(oldValue) : -1;
        const int32_t newId = newValue != nullptr ? *static_cast<const int32_t*>(newValue) : -1;
        if (newId >= int32_t(m_layout->getTextureCount()))
            return;
        prvt::S_LAYOUT_TEXELEM* resolved = m_layout->getTextureElement(newId);
        remapTexCoords(resolved, m_layout->getTextureElement(oldId), stage, uint32_t(part));
        // The property unbound itself when it asked; it now holds the element of the new id,
        // without a second remap.
        if (CTextureStageMinConfigProperty* property = getTextureStageProperty(stage, uint32_t(part))) {
            // Storing the element can report back to this method, which returns at once while the
            // flag is off.
            setFlag(kFlagTextureEvents, false);
            property->setTextureHandle(resolved);
            setFlag(kFlagTextureEvents, true);
        }
    }
}

void CPaneBase::applySubTextureCoords() {
    // Every stage bound to a sub-texture that the renderer does not map takes its rectangle now
    // that the layout's textures have arrived. Panes without stages answer no stage count.
    for (uint32_t part = 0; part < m_partCount; ++part) {
        const uint32_t stages = getTextureStageCount(part);
        for (uint32_t stage = 0; stage < stages; ++stage) {
            const CTextureStageMinConfigProperty* property = getTextureStageProperty(stage, part);
            const prvt::S_LAYOUT_TEXELEM* element = property != nullptr ? property->getTextureHandle() : nullptr;
            const CSpriteSheetSubTexture* sub = element != nullptr ? element->subTexture() : nullptr;
            if (sub == nullptr || sub->isNoRemap())
                continue;
            for (uint32_t corner = 0; corner < 4; ++corner) {
                float u = 0.0f, v = 0.0f;
                if (!getTexCoord(stage, corner, part, &u, &v))
                    continue;
                // Maps whatever coordinates are there now, so running this twice on the same
                // binding would map them twice.
                sub->mapToSheet(&u, &v);
                setTexCoord(stage, corner, u, v, part);
            }
        }
    }
}

bool CPaneBase::reserveChildren(uint32_t n) {
    // Summed in 64 bits so a large n cannot wrap and pass the capacity test.
    const uint64_t wanted = uint64_t(m_children.getCount()) + n;
    if (wanted <= m_children.getCapacity())
        return true;
    // Capacity is checked again, so true means that n more children really fit.
    return m_children.reserve(wanted) && m_children.getCapacity() >= wanted;
}

// Puts larger depth keys first, meaning the farthest when an eye point was given. The keys must
// come from a recent updateDrawState, and the stable sort leaves panes of equal depth in their
// present order.
void CPaneBase::sortChildrenByDepth() {
    CPaneBase** children = m_children.data();
    if (children == nullptr || m_children.getCount() < 2)
        return;
    // The layout list's comparison: keys within the tolerance count as equal.
    std::stable_sort(children, children + m_children.getCount(), [](const CPaneBase* a, const CPaneBase* b) {
        return a->m_depthKey - b->m_depthKey > kLayoutTolerance;
    });
}

// Sets up storage for children and bindings. A growable pane lets each container allocate for
// itself; any other gets one block that never grows, which is why attachTo and setBinding have to
// deal with a full container.
bool CPaneBase::prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                                  uint32_t bindingCapacity) {
    if (testFlag(kFlagGrowable)) {
        m_children.setAllocator(resource);
        m_bindings.setAllocator(resource);
        m_children.reserve(childCapacity);
        m_bindings.reserve(bindingCapacity);
    } else {
        // Children come first, then bindings, then padding to 16 bytes so the extra part starts
        // aligned. With 8-byte pointers and 16-byte bindings, 3 children and 2 bindings take 24 +
        // 32 = 56, rounded up to 64.
        const uint64_t containerBytes =
            (uint64_t(childCapacity) * sizeof(CPaneBase*) + uint64_t(bindingCapacity) * sizeof(S_ANIMATION_BOUND_INFO) +
             15u) & ~uint64_t(15);
        const uint64_t bytes = containerBytes + getExtraContainerBytes();
        // The pane's own resource is preferred, with the global one as fallback. If no bytes are
        // wanted there is no holder and no block.
        prvt::CMemoryAllocatorRes* holder =
            bytes != 0 ? pickAllocatorResForSize(resource, prvt::sclGetGlobalAllocatorRes(), bytes) : nullptr;
        if (bytes != 0) {
            if (holder == nullptr)
                return false;
            m_fixedBlock = holder->getAllocator()->allocateAlignedZero(bytes, 16, prvt::layoutAllocTag());
            if (m_fixedBlock == nullptr)
                return false;
        }
        auto* block = static_cast<uint8_t*>(m_fixedBlock);
        // Records who made the block, so releaseResources can free it through the same allocator.
        m_children.setAllocatorRefOnly(holder);
        m_children.attachBuffer(block, uint64_t(childCapacity) * sizeof(CPaneBase*));
        m_bindings.attachBuffer(block != nullptr ? block + uint64_t(childCapacity) * sizeof(CPaneBase*) : nullptr,
                                uint64_t(bindingCapacity) * sizeof(S_ANIMATION_BOUND_INFO));
        // Extra bytes were part of the total, so the block exists whenever this branch runs.
        if (getExtraContainerBytes() != 0)
            onExtraContainerBytes(block + containerBytes);
    }
    // Reached only on success; a failed block allocation returns with both flags unset.
    setFlag(kFlagPrepared, true);
    setFlag(kFlagStoragePrepared, true);
    return true;
}

} // namespace vxgl::scl
