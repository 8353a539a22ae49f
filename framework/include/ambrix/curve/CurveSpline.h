// A natural cubic spline through a few points with strictly increasing x: the smooth segments of
// envelopes. Points live inside the object, so building one allocates nothing.
#pragma once

namespace ambrix {

class CurveSpline {
public:
    static constexpr int kMaxPoints = 16;

    // Answers false when the spline is full.
    bool addPoint(float x, float y);
    int pointCount() const { return m_count; }
    // Solves for the second derivatives (zero at both ends). Answers false for fewer than three
    // points or x values that do not strictly increase; evaluate must not be used then.
    bool prepare();
    // The value at x; outside the points the first or last segment is extended.
    float evaluate(float x) const;

private:
    float m_x[kMaxPoints] = {};
    float m_y[kMaxPoints] = {};
    // Second derivatives divided by 6.
    float m_z[kMaxPoints] = {};
    int m_count = 0;
};

} // namespace ambrix
