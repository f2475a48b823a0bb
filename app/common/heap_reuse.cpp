#include "app/common/heap_reuse.h"

#include <cstdlib>  // defines __GLIBC__ with the C library's version

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace norvo {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Setting either turns off glibc's own raising of them as large blocks
  // are freed, which depends on the order of the frees.
  mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
#endif
}

}  // namespace norvo
