// The engine's row kernels built as the Avx2 form alone (see KernelForms.h).
#define TARNWICK_NO_CLONES
#define kernels kernels_avx2
#include "engine/EngineKernels.cpp"
#undef kernels

#include "KernelForms.h"

namespace tarnwick::testing {

KernelForm Avx2Kernels() {
    namespace k = tarnwick::kernels_avx2;
    return {k::FirstBytesRow,  k::MinMaxRow,     k::GammaMinMaxRow,     k::ContourRow,
            k::FilterRow,      k::FilterMaskRow, k::CompareContoursRow, k::CompareMaskContoursRow,
            k::CompareLumaRow, k::CountNonZeros};
}

}  // namespace tarnwick::testing
