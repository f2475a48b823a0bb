#pragma once

namespace norvo {

// Lets the C library keep the memory a run frees for the next run of the
// process, instead of handing it back to the system and taking it again.
// A run's views are a few pictures of about half a megabyte each: left to
// the library's own limits they are mapped and unmapped run by run, and
// every page is faulted in anew, the more so as threads run side by side.
// Blocks from kMmapThresholdBytes up are still mapped on their own and
// given back when freed; at most kTrimThresholdBytes of free memory is
// kept at the top of a heap. Process-wide: for the program's main only,
// never for a library loaded into another program. Does nothing where the
// C library has no such settings.
void KeepFreedMemoryForReuse();

inline constexpr int kMmapThresholdBytes = 4 << 20;
inline constexpr int kTrimThresholdBytes = 32 << 20;

}  // namespace norvo
