/* swap_timer: an LD_PRELOAD shim for bench/compare. It wraps SDL_GL_SwapWindow and
 * SDL_RenderPresent (SDL's 2D renderer swaps inside the library, out of the shim's reach) and writes one line to the file
 * named by SWAP_TIMER_OUT:
 *   first=<ns> last=<ns> swaps=<n> median_frame_ns=<ns>
 * (CLOCK_MONOTONIC when the first and the last present returned; the median time between
 * presents over the second half of the run), so every program is timed the same way, from
 * outside, without changes of its own. With SWAP_TIMER_STAMPS naming a file, every present's
 * return time goes there too, one per line (ns), for the frame intervals of a whole run. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long first_ns, last_ns;
static long swaps;
enum { kMaxSwaps = 200000 };
static long long stamps[kMaxSwaps];

static int compare(const void* a, const void* b) {
  long long x = *(const long long*)a, y = *(const long long*)b;
  return x < y ? -1 : x > y;
}

/* Median of the intervals between presents in the second half of the run. */
static long long median_frame(void) {
  long n = swaps < kMaxSwaps ? swaps : kMaxSwaps;
  long from = n / 2;
  if (n - from < 2) return 0;
  static long long d[kMaxSwaps];
  long m = 0;
  for (long i = from + 1; i < n; ++i) d[m++] = stamps[i] - stamps[i - 1];
  qsort(d, m, sizeof d[0], compare);
  return d[m / 2];
}

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void report(void) {
  const char* path = getenv("SWAP_TIMER_OUT");
  if (path == NULL || swaps == 0) return;
  FILE* f = fopen(path, "w");
  if (f == NULL) return;
  fprintf(f, "first=%lld last=%lld swaps=%ld median_frame_ns=%lld\n", first_ns, last_ns, swaps,
          median_frame());
  fclose(f);
  const char* all = getenv("SWAP_TIMER_STAMPS");
  if (all == NULL || (f = fopen(all, "w")) == NULL) return;
  for (long i = 0; i < swaps && i < kMaxSwaps; ++i) fprintf(f, "%lld\n", stamps[i]);
  fclose(f);
}

static void presented(void) {
  last_ns = now_ns();
  if (swaps < kMaxSwaps) stamps[swaps] = last_ns;
  if (swaps++ == 0) {
    first_ns = last_ns;
    atexit(report);
  }
  /* Written at the first presents too, so a program that dies without exiting still reports
   * them (one that leaves by _exit reports through the wrappers below). */
  if (swaps <= 2) report();
}

void SDL_GL_SwapWindow(void* window) {
  static void (*real)(void*) = NULL;
  if (real == NULL) {
    real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (real == NULL) abort();
  }
  real(window);
  presented();
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*) = NULL;
  if (real == NULL) {
    real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (real == NULL) abort();
  }
  real(renderer);
  presented();
}

/* A program that leaves by _exit or _Exit (skipping atexit) reports its last present first. */
__attribute__((noreturn)) static void leave(const char* name, int status) {
  void (*real)(int) = (void (*)(int))dlsym(RTLD_NEXT, name);
  report();
  if (real == NULL) abort();
  real(status);
  abort();
}

void _exit(int status) { leave("_exit", status); }

void _Exit(int status) { leave("_Exit", status); }
