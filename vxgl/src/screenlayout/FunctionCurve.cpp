// Animation curves of layouts: key lookup, the three segment kinds and the Bezier time solve.
#include "screenlayout/FunctionCurve.h"

#include <cmath>
#include <new>

#include "screenlayout/LayoutUtils.h"

namespace vxgl::scl {

namespace {

// Evaluates keyed animation curves and manages the memory behind their keys. evaluate clamps the
// frame, finds the keys around it and hands them to interpolate, which for a Bezier segment first
// solves for the parameter at that frame and then computes the value there. The result is held
// within the curve's bounds. Keys must stand in ascending frame order, because the search stops at
// the first later one. allocateKeys comes before the keys are added, as in cloneFunctionCurve, and
// clear gives the memory back.
constexpr double kCurveEpsilon = 1.1920928955078125e-05;
constexpr float kScaleThreshold = 1.1920929e-05f;
// One and two thirds of a full turn in radians, the spacing of the three angles that yield the
// real roots of a cubic.
constexpr double kThirdTurn = 2.0943951023931953;
constexpr double kTwoThirdsTurn = 4.1887902047863905;

bool inUnitRange(double root) {
    return root >= 0.0 && root <= 1.0;
}

// The smaller of two roots in 0..1; fallback when neither is.
double smallerRootInRange(double r1, double r2, double fallback) {
    const bool in1 = inUnitRange(r1);
    const bool in2 = inUnitRange(r2);
    if (in1 && in2)
        return r1 < r2 ? r1 : r2;
    if (in1)
        return r1;
    if (in2)
        return r2;
    return fallback;
}

// The parameter g of the Bezier (P0, P1, P2, P3) in frames whose frame is t.
double solveBezierTime(double p0, double p1, double p2, double p3, double t) {
    // Rewrites the Bezier as k3 g^3 + k2 g^2 + k1 g + k0 = 0. Evenly spaced frames 0, 10, 20, 30
    // at t = 15 give k3 = k2 = 0, k1 = 30, k0 = -15, so the linear case below answers 0.5.
    const double k3 = p3 - 3.0 * p2 + 3.0 * p1 - p0;
    const double k2 = 3.0 * p2 - 6.0 * p1 + 3.0 * p0;
    const double k1 = 3.0 * p1 - 3.0 * p0;
    const double k0 = p0 - t;
    // Near-zero leading coefficients are sorted out first, since each later formula divides by the
    // highest one. If even k1 vanishes, all four frames coincide and 0 is returned.
    if (std::fabs(k3) <= kCurveEpsilon) {
        if (std::fabs(k2) <= kCurveEpsilon)
            return std::fabs(k1) <= kCurveEpsilon ? 0.0 : -k0 / k1;
        const double disc = k1 * k1 - 4.0 * k2 * k0;
        if (disc < 0.0)
            return 0.0;
        const double s = std::sqrt(disc);
        return smallerRootInRange((-k1 + s) / (2.0 * k2), (-k1 - s) / (2.0 * k2), 1.0);
    }
    // The discriminant of the cubic: near zero means a repeated root, positive three distinct real
    // roots, negative a single one.
    const double disc = 18.0 * k3 * k2 * k1 * k0 - 4.0 * k2 * k2 * k2 * k0 + k2 * k2 * k1 * k1 -
                        4.0 * k3 * k1 * k1 * k1 - 27.0 * k3 * k3 * k0 * k0;
    const double q = 2.0 * k2 * k2 * k2 - 9.0 * k3 * k2 * k1 + 27.0 * k3 * k3 * k0;
    if (std::fabs(disc) <= kCurveEpsilon) {
        const double m = std::cbrt(-4.0 * q);
        // The first candidate is the simple root, the second the repeated one.
        return smallerRootInRange((2.0 * m - 2.0 * k2) / (6.0 * k3), (-m - 2.0 * k2) / (6.0 * k3), 1.0);
    }
    // Trigonometric solution after substituting g = y - b / 3, which removes the square term.
    // Frames 0, 0, 30, 30 at t = 15 give b = -1.5, p = 0.75, qq = 0 and w = 1; the roots are about
    // 1.37, -0.37 and 0.5, and only 0.5 lies in range.
    if (disc > 0.0) {
        const double b = k2 / k3;
        const double p = b * b / 3.0 - k1 / k3;
        if (p <= 0.0)
            return 0.0;
        const double qq = k0 / k3 - (k1 / k3) * b / 3.0 + 2.0 * b * b * b / 27.0;
        const double w = 2.0 * std::sqrt(p / 3.0);
        const double k = -3.0 * qq / (p * w);
        // acos is defined only from -1 to 1.
        if (k < -1.0 || k > 1.0)
            return 0.0;
        const double theta = std::acos(k);
        double best = 0.0;
        bool found = false;
        for (double added : {0.0, kThirdTurn, kTwoThirdsTurn}) {
            const double root = w * std::cos(theta / 3.0 + added) - b / 3.0;
            if (inUnitRange(root) && (!found || root < best)) {
                best = root;
                found = true;
            }
        }
        return best;
    }
    // Cardano's formula for the single real root. The result may lie outside 0..1; interpolate
    // clamps it.
    const double m = 3.0 * k3 * std::sqrt(-3.0 * disc);
    return (std::cbrt(4.0 * (m - q)) + std::cbrt(4.0 * (-q - m)) - 2.0 * k2) / (6.0 * k3);
}

} // namespace

CFunctionCurve::CFunctionCurve(const prvt::S_OBJECT_MEMORY_OWNER& owner, uint8_t keyStorage)
    : m_owner(owner), m_keyStorage(keyStorage) {}

CFunctionCurve::~CFunctionCurve() {
    clear();
}

void CFunctionCurve::destroySelf() {
    // Copied out because the member does not survive the destructor, while the memory can be given
    // back only afterwards.
    prvt::S_OBJECT_MEMORY_OWNER owner = m_owner;
    this->~CFunctionCurve();
    owner.giveBack(this);
}

// Growable curves just reserve room. The others get one zeroed buffer of n keys, and later calls
// change nothing until clear has run. If no resource or memory is found, the curve is left without
// a buffer and no error is reported.
void CFunctionCurve::allocateKeys(prvt::CMemoryAllocatorRes* resource, uint32_t n) {
    if (m_keyStorage == kKeysGrowable) {
        m_keys.setAllocator(resource);
        m_keys.reserve(n);
        return;
    }
    if (n == 0 || m_fixedKeys != nullptr)
        return;
    const uint64_t bytes = uint64_t(n) * sizeof(S_KEY_DATA);
    prvt::CMemoryAllocatorRes* holder =
        pickAllocatorResForSize(resource, prvt::sclGetSharedLayoutAllocatorRes(), bytes);
    if (holder == nullptr)
        return;
    m_fixedKeys = holder->getAllocator()->allocateZero(bytes, prvt::layoutAllocTag());
    if (m_fixedKeys == nullptr)
        return;
    // Holds the resource for as long as its buffer is in use; clear gives up this reference after
    // freeing the buffer.
    holder->addRef();
    m_fixedKeysRes = holder;
    m_keys.attachBuffer(m_fixedKeys, bytes);
}

// The kind of segment is taken from k0, and the value runs from k0's leaving value to k1's
// arriving value. Returns false only for an unknown kind, leaving both outputs untouched.
bool CFunctionCurve::interpolate(const S_KEY_DATA& k0, const S_KEY_DATA& k1, double t, double* g,
                                 double* value) {
    const double f0 = k0.frame;
    const double f1 = k1.frame;
    const double v0 = k0.leavingValue;
    const double v3 = k1.arrivingValue;
    // These two exits also cover keys on the same frame, so the linear case never divides by zero.
    if (t <= f0) {
        *g = 0.0;
        *value = v0;
        return true;
    }
    if (t >= f1) {
        *g = 1.0;
        *value = v3;
        return true;
    }
    switch (k0.interpolation) {
    case kInterpolationConstant:
        *g = 0.0;
        *value = v0;
        return true;
    case kInterpolationLinear: {
        const double u = (t - f0) / (f1 - f0);
        *g = u;
        *value = (1.0 - u) * v0 + u * v3;
        return true;
    }
    case kInterpolationBezier: {
        // The offsets are relative to their own key: outgoing ones count from k0, incoming ones
        // from k1.
        double s = solveBezierTime(f0, f0 + double(k0.outFrameOffset), f1 + double(k1.inFrameOffset), f1, t);
        if (s >= 1.0)
            s = 1.0;
        else if (s <= 0.0)
            s = 0.0;
        // The value uses the same parameter as the frame. With both value offsets zero and values
        // 0 and 100, s = 0.25 gives 0.140625 * 100 + 0.015625 * 100 = 15.625, a slow start
        // compared with the 25 of a straight line.
        const double r = 1.0 - s;
        const double v1 = v0 + double(k0.outValueOffset);
        const double v2 = v3 + double(k1.inValueOffset);
        *g = s;
        *value = r * r * r * v0 + 3.0 * r * r * s * v1 + 3.0 * r * s * s * v2 + s * s * s * v3;
        return true;
    }
    default:
        return false;
    }
}

double CFunctionCurve::evaluate(double frame) const {
    double t = double(float(frame));
    if (t < 0.0)
        t = 0.0;
    else if (t > m_endFrame)
        t = m_endFrame;
    double value = m_defaultValue;
    const uint32_t count = m_keys.getCount();
    if (count != 0) {
        // Finds the first key strictly later than t, so a key exactly at t becomes the start of
        // the segment. With keys at 0, 10, 10 and 20, t = 10 picks the second key at 10 and
        // returns its leaving value.
        uint32_t next = 0;
        while (next < count && !(double(m_keys[next].frame) > t))
            ++next;
        if (next == 0) {
            value = m_keys[0].leavingValue;
        } else if (next == count) {
            value = m_keys[count - 1].arrivingValue;
        } else {
            double g = 0.0;
            if (!interpolate(m_keys[next - 1], m_keys[next], t, &g, &value))
                value = 0.0;
        }
    }
    // The default value and the 0 of an unknown segment kind pass through the bounds as well.
    // After clear both bounds are 0, so the curve yields 0 until they are set again.
    if (value >= m_upperBound)
        return m_upperBound;
    if (value <= m_lowerBound)
        return m_lowerBound;
    return value;
}

// Scales values and value offsets together, which keeps the shape of Bezier segments. Frames,
// frame offsets, the default value and the bounds stay as they are, and so do values too close to
// zero to exceed the threshold.
void CFunctionCurve::scaleValues(float factor) {
    auto scale = [factor](float& value) {
        if (std::fabs(value) > kScaleThreshold)
            value *= factor;
    };
    for (uint32_t i = 0; i < m_keys.getCount(); ++i) {
        S_KEY_DATA& key = m_keys[i];
        scale(key.leavingValue);
        scale(key.arrivingValue);
        scale(key.outValueOffset);
        scale(key.inValueOffset);
    }
}

void CFunctionCurve::clear() {
    m_endFrame = m_defaultValue = m_lowerBound = m_upperBound = 0.0f;
    // The key array lets go of the buffer before it is freed, and the buffer is freed before the
    // resource whose allocator owns it is released. Resetting the pointers makes a second call,
    // such as the destructor's, free nothing twice.
    m_keys.clear();
    m_keys.release();
    if (m_fixedKeys != nullptr)
        m_fixedKeysRes->getAllocator()->free(m_fixedKeys);
    m_fixedKeys = nullptr;
    prvt::sclReleaseRes(m_fixedKeysRes);
    m_fixedKeysRes = nullptr;
}

namespace prvt {

CFunctionCurve* S_FUNCTION_CURVE_MAKER::createFunctionCurve(uint8_t keyStorage) {
    return objectAllocator != nullptr ? objectAllocator->constructObject<CFunctionCurve>(keyStorage)
                                      : nullptr;
}

// Makes an independent copy with the same kind of key storage, its keys placed in memory from
// resource. Null comes back for a null source or when the object cannot be made.
CFunctionCurve* S_FUNCTION_CURVE_MAKER::cloneFunctionCurve(const CFunctionCurve* source,
                                                           CMemoryAllocatorRes* resource) {
    if (source == nullptr)
        return nullptr;
    CFunctionCurve* curve = createFunctionCurve(source->getKeyStorage());
    if (curve == nullptr)
        return nullptr;
    // Room for the full count has to exist before the first addKey, since a fixed buffer does not
    // grow.
    curve->allocateKeys(resource, source->getKeyCount());
    for (uint32_t i = 0; i < source->getKeyCount(); ++i)
        curve->addKey(*source->getKey(i));
    curve->setEndFrame(source->getEndFrame());
    curve->setDefaultValue(source->getDefaultValue());
    curve->setLowerBound(source->getLowerBound());
    curve->setUpperBound(source->getUpperBound());
    return curve;
}

} // namespace prvt

} // namespace vxgl::scl
