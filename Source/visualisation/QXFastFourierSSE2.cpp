// The SSE2 kernel set: passes two butterflies at a time, lengths up to 16 in
// registers (QXFastFourierSSE.h).

#if defined(__x86_64__) || defined(__i386__)
#include "QXFastFourierSSE.h"

namespace qx::fft {

namespace {

using TSSE2Pass = sse::TLeafPass<sse::TOps>;

const TFFTKernelSet kSSE2{"sse2", Forward<TSSE2Pass>, Inverse<TSSE2Pass>};

}  // namespace

const TFFTKernelSet* SSE2Kernels() { return &kSSE2; }

}  // namespace qx::fft

#else

#include "QXFastFourierKernels.h"

namespace qx::fft {
const TFFTKernelSet* SSE2Kernels() { return nullptr; }
}  // namespace qx::fft

#endif
