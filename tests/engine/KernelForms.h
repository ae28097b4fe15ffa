// The engine's row kernels in the two forms the program may run, each built on its own for the
// test: the portable baseline and AVX2. In the program one of them is picked at load time by
// the processor, so without this a machine only ever tests one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::testing {

struct KernelForm {
    void (*FirstBytesRow)(const std::uint8_t*, std::uint8_t*, int, int);
    void (*MinMaxRow)(const std::uint8_t*, std::size_t, std::uint8_t&, std::uint8_t&);
    void (*GammaMinMaxRow)(std::uint8_t*, std::size_t, const std::uint8_t*, std::uint8_t&,
                           std::uint8_t&);
    void (*ContourRow)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, int, int);
    bool (*FilterRow)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                      int, int);
    bool (*FilterMaskRow)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                          std::uint8_t*, int, int);
    void (*CompareContoursRow)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                               std::size_t);
    void (*CompareMaskContoursRow)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                                   std::size_t);
    void (*CompareLumaRow)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::size_t,
                           int);
    std::int64_t (*CountNonZeros)(const std::uint8_t*, std::size_t);
};

KernelForm BaselineKernels();
KernelForm Avx2Kernels();

}  // namespace tarnwick::testing
