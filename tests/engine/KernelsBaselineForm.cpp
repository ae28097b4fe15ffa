// The engine's row kernels built as the Baseline form alone (see KernelForms.h).
#define TARNWICK_NO_CLONES
#define kernels kernels_baseline
#include "engine/EngineKernels.cpp"
#undef kernels

#include "KernelForms.h"

namespace tarnwick::testing {

KernelForm BaselineKernels() {
    namespace k = tarnwick::kernels_baseline;
    return {k::FirstBytesRow,  k::MinMaxRow,     k::GammaMinMaxRow,     k::ContourRow,
            k::FilterRow,      k::FilterMaskRow, k::CompareContoursRow, k::CompareMaskContoursRow,
            k::CompareLumaRow, k::CountNonZeros};
}

}  // namespace tarnwick::testing
