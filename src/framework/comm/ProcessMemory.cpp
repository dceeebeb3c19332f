#include "ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zq {

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // A long list reads tens of megabytes at a time (the engine's result, the rows kept from
    // it) and frees them when it is closed or read again. By default the C library returns
    // such memory to the system, and the next read takes every page back through a page fault:
    // on the 100,000-part stock list that costs about as much as parsing the rows. Up to 256 MiB
    // freed stays with the program; blocks below 32 MiB (the library's own ceiling for this
    // threshold) come from the heap, so they are reused too.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

} // namespace zq
