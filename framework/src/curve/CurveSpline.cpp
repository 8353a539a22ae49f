// Natural cubic spline: a tridiagonal solve for the second derivatives, then the cubic of the
// segment holding x.
#include "ambrix/curve/CurveSpline.h"

namespace ambrix {

bool CurveSpline::addPoint(float x, float y) {
    if (m_count >= kMaxPoints)
        return false;
    m_x[m_count] = x;
    m_y[m_count] = y;
    ++m_count;
    return true;
}

bool CurveSpline::prepare() {
    int n = m_count;
    if (n < 3)
        return false;
    for (int k = 0; k + 1 < n; ++k)
        if (!(m_x[k] < m_x[k + 1]))
            return false;
    float h[kMaxPoints];
    float s[kMaxPoints];
    for (int k = 0; k + 1 < n; ++k) {
        h[k] = m_x[k + 1] - m_x[k];
        s[k] = (m_y[k + 1] - m_y[k]) / h[k];
    }
    float u[kMaxPoints];
    float v[kMaxPoints];
    u[1] = 2.0f * (m_x[2] - m_x[0]);
    v[1] = s[1] - s[0];
    for (int k = 2; k <= n - 2; ++k) {
        float m = h[k - 1] / u[k - 1];
        u[k] = 2.0f * (m_x[k + 1] - m_x[k - 1]) - h[k - 1] * m;
        v[k] = (s[k] - s[k - 1]) - v[k - 1] * m;
    }
    m_z[0] = 0.0f;
    m_z[n - 1] = 0.0f;
    for (int k = n - 2; k >= 1; --k)
        m_z[k] = (v[k] - h[k] * m_z[k + 1]) / u[k];
    return true;
}

float CurveSpline::evaluate(float x) const {
    // First index lo with x <= x_lo, by bisection; n - 1 when x lies beyond every point.
    int lo = 0;
    int hi = m_count - 1;
    if (!(x <= m_x[hi])) {
        lo = hi;
    } else {
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (x <= m_x[mid])
                hi = mid;
            else
                lo = mid + 1;
        }
    }
    int b = lo > 0 ? lo - 1 : 0;
    int a = lo > 0 ? lo : 1;
    float span = m_x[a] - m_x[b];
    float w = x - m_x[b];
    return m_y[b] + w * ((m_y[a] - m_y[b]) / span - (2.0f * m_z[b] + m_z[a]) * span) + 3.0f * m_z[b] * w * w +
           (m_z[a] - m_z[b]) * w * w * w / span;
}

} // namespace ambrix
