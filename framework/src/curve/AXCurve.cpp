// The four curve instances the program uses, compiled once here.
#include "ambrix/curve/AXCurve.h"

namespace ambrix {

template class AXCurve<float>;
template class AXCurve<int32_t>;
template class AXCurve<Vector3>;
template class AXCurve<Vector4>;

} // namespace ambrix
