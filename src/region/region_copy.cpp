#include "region/region_copy.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define KX_STREAMING_COPY 1
#include <emmintrin.h>
#endif

namespace kx {

namespace {

#if defined(KX_STREAMING_COPY)
constexpr size_t kLine = 64;
constexpr size_t kVector = 16;

// Every x64 processor has SSE2. An x86 build may run on one without it, so
// it is compiled for SSE2 in this function alone and used only where the
// processor says it has it.
bool HasSse2() {
#if defined(__SSE2__)
  return true;
#else
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2");
#endif
}

// Copies whole 64-byte lines to a 16-byte aligned destination with
// non-temporal stores; returns the bytes copied.
__attribute__((target("sse2"))) size_t StreamLines(uint8_t* destination, const uint8_t* source,
                                                   size_t length) {
  size_t done = 0;
  for (; done + kLine <= length; done += kLine) {
    for (size_t part = 0; part < kLine; part += kVector) {
      const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + done + part));
      _mm_stream_si128(reinterpret_cast<__m128i*>(destination + done + part), value);
    }
  }
  // The streamed stores are ordered before whatever this thread writes next
  // (the queue links, then the lock's release).
  _mm_sfence();
  return done;
}
#endif

}  // namespace

void CopyIntoRegion(uint8_t* destination, const uint8_t* source, size_t length) {
  // An empty packet's bytes may have no storage at all.
  if (length == 0) {
    return;
  }
#if defined(KX_STREAMING_COPY)
  if (length >= kStreamingCopyBytes && HasSse2()) {
    const size_t head = (kVector - reinterpret_cast<uintptr_t>(destination) % kVector) % kVector;
    std::memcpy(destination, source, head);
    const size_t streamed = StreamLines(destination + head, source + head, length - head);
    const size_t tail = head + streamed;
    std::memcpy(destination + tail, source + tail, length - tail);
    return;
  }
#endif
  std::memcpy(destination, source, length);
}

}  // namespace kx
