// The progress words: one cache line of their own, so that reading them
// once a second never touches a line a timed span writes. They start in
// the program's own memory and move to a shared page when the status line
// is shown, whose process reads them there.
#include "status/progress.hpp"

#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <new>

namespace {
struct alignas(64) progress_words {
  // test | team << 8, stored last when a test begins.
  std::atomic<std::uint32_t> test_and_team{progress_idle};
  std::atomic<std::int64_t> started_ns{0};
  std::atomic<std::int32_t> done[2] = {0, 0};
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(sizeof(progress_words) <= 4096);

progress_words own_words;
// Set before any test begins, read by the run's threads only after that.
progress_words* words = &own_words;
}  // namespace

bool progress_share_with_children() {
  if (words != &own_words) return true;
  // Lock-free atomics are address-free, so two processes can share them.
  void* page = ::mmap(nullptr, sizeof(progress_words), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return false;
  words = new (page) progress_words();
  return true;
}

std::int64_t progress_clock_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void progress_begin(progress_test test, std::int32_t team) {
  words->test_and_team.store(progress_idle, std::memory_order_release);
  words->done[0].store(0, std::memory_order_relaxed);
  words->done[1].store(0, std::memory_order_relaxed);
  words->started_ns.store(progress_clock_ns(), std::memory_order_relaxed);
  const auto width = static_cast<std::uint32_t>(team < 0 ? 0 : team);
  words->test_and_team.store(test | width << 8, std::memory_order_release);
}

void progress_end() { words->test_and_team.store(progress_idle, std::memory_order_release); }

void progress_span_done(int span) {
  words->done[span == 0 ? 0 : 1].fetch_add(1, std::memory_order_relaxed);
}

progress_snapshot progress_now() {
  progress_snapshot p;
  const std::uint32_t word = words->test_and_team.load(std::memory_order_acquire);
  const std::uint32_t test = word & 0xFF;
  p.test = test < progress_test_count ? static_cast<progress_test>(test) : progress_idle;
  p.team = static_cast<std::int32_t>(word >> 8);
  p.started_ns = words->started_ns.load(std::memory_order_relaxed);
  p.first_done = words->done[0].load(std::memory_order_relaxed);
  p.second_done = words->done[1].load(std::memory_order_relaxed);
  return p;
}
