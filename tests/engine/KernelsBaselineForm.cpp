// The engine's row kernels built as the baseline form alone (see KernelForms.h).
#define kernels kernels_baseline
#define TARNWICK_KERNEL_NAMESPACE kernels_baseline
#define TARNWICK_KERNEL_FORM BaselineKernels
#include "KernelForm.inc"
