// Fixed malloc thresholds for the URL benchmarks' processes.
//
// glibc's malloc serves a block above its mmap threshold with mmap of its own and unmaps it on
// free, and it moves that threshold up (to 32 MiB at most) each time such a block is freed; freed
// memory at the top of the heap goes back to the system above the trim threshold. The buffers of
// the 1 MB inputs fall on either side of those thresholds from run to run, which moved their
// times by up to 2x. Fixing both (which also stops the threshold from moving) keeps every buffer
// of these benchmarks on the heap, in every process and round alike.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bench_url {

inline constexpr int mmap_threshold_mib = 32;  // the most glibc accepts on 64-bit systems
inline constexpr int trim_threshold_mib = 128;

// Sets both thresholds for this process; what it set, as the benchmarks print it.
inline const char* fix_malloc_thresholds() {
#if defined(__GLIBC__)
  if (mallopt(M_MMAP_THRESHOLD, mmap_threshold_mib << 20) == 1 && mallopt(M_TRIM_THRESHOLD, trim_threshold_mib << 20) == 1)
    return "glibc malloc, mmap threshold 32 MiB and trim threshold 128 MiB, fixed";
  return "glibc malloc: thresholds not fixed (mallopt failed)";
#else
  return "malloc: thresholds left as they are (not glibc)";
#endif
}

}  // namespace bench_url
