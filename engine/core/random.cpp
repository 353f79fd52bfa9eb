// Randomness: the C library's arc4random and lrand48 by default, or an installed source (a seeded
// generator in tests and repeatable runs).
#include "engine/core/random.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__) && defined(__GLIBC_PREREQ)
#if __GLIBC_PREREQ(2, 36)
#define PICNAME_HAVE_ARC4RANDOM 1
#endif
#elif defined(__APPLE__) || defined(__BIONIC__) || defined(__FreeBSD__) || defined(__OpenBSD__) || \
    defined(__NetBSD__)
#define PICNAME_HAVE_ARC4RANDOM 1
#endif

#if defined(__EMSCRIPTEN__)
// Declared by the browser C library only outside strict ISO mode.
extern "C" int getentropy(void* buffer, size_t length);
extern "C" long lrand48(void);
#endif

namespace engine {

namespace {

std::atomic<RandomSource*> gSource{nullptr};

uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

#if !defined(PICNAME_HAVE_ARC4RANDOM)
// 32 bits from the system's entropy: getentropy, else /dev/urandom, else (never expected) a
// clock-seeded generator so the call still answers.
uint32_t systemRandom32() {
  uint32_t v = 0;
  if (getentropy(&v, sizeof v) == 0) return v;
#if !defined(__EMSCRIPTEN__)
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ssize_t n = read(fd, &v, sizeof v);
    close(fd);
    if (n == static_cast<ssize_t>(sizeof v)) return v;
  }
#endif
  static std::atomic<uint64_t> counter{
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  uint64_t state = counter.fetch_add(0x9E3779B97F4A7C15ull);
  return static_cast<uint32_t>(splitmix64(state) >> 32);
}
#endif

}  // namespace

SeededRandomSource::SeededRandomSource(uint64_t seed) : state_(seed) {}

uint32_t SeededRandomSource::arc4random() {
  return static_cast<uint32_t>(splitmix64(state_) >> 32);
}

long SeededRandomSource::lrand48() { return static_cast<long>(splitmix64(state_) >> 33); }

void setRandomSource(RandomSource* source) { gSource.store(source); }

uint32_t randomArc4() {
  if (RandomSource* s = gSource.load()) return s->arc4random();
#if defined(PICNAME_HAVE_ARC4RANDOM)
  return ::arc4random();
#else
  return systemRandom32();
#endif
}

long randomLrand48() {
  if (RandomSource* s = gSource.load()) return s->lrand48();
  return ::lrand48();
}

}  // namespace engine
