// The engine's row kernels built as the AVX2 form alone (see KernelForms.h).
#define kernels kernels_avx2
#define TARNWICK_KERNEL_NAMESPACE kernels_avx2
#define TARNWICK_KERNEL_FORM Avx2Kernels
#include "KernelForm.inc"
