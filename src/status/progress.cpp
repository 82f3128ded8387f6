// The progress words: one cache line of their own, so that reading them
// once a second never touches a line a timed span writes. They start in
// the program's own memory and move to a shared page when the status line
// is shown, whose process reads them there.
#include "status/progress.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>

namespace {
struct alignas(64) progress_words {
  // test | runners << 8 | team << 9, stored last when a test begins.
  std::atomic<std::uint32_t> test_and_team{progress_idle};
  std::atomic<std::int64_t> started_ns{0};
  std::atomic<std::int32_t> done[2] = {0, 0};
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(sizeof(progress_words) <= 4096);

constexpr std::int32_t largest_team = (1 << 23) - 1;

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

void progress_begin(progress_test test, std::int32_t team, progress_runners runners) {
  words->test_and_team.store(progress_idle, std::memory_order_release);
  words->done[0].store(0, std::memory_order_relaxed);
  words->done[1].store(0, std::memory_order_relaxed);
  words->started_ns.store(progress_clock_ns(), std::memory_order_relaxed);
  const auto width = static_cast<std::uint32_t>(std::clamp(team, 0, largest_team));
  const auto who = static_cast<std::uint32_t>(runners == progress_processes ? 1 : 0);
  words->test_and_team.store(test | who << 8 | width << 9, std::memory_order_release);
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
  p.runners = (word >> 8 & 1) != 0 ? progress_processes : progress_threads;
  p.team = static_cast<std::int32_t>(word >> 9);
  p.started_ns = words->started_ns.load(std::memory_order_relaxed);
  p.first_done = words->done[0].load(std::memory_order_relaxed);
  p.second_done = words->done[1].load(std::memory_order_relaxed);
  return p;
}

progress_test progress_of(test_id test) {
  switch (test) {
    case test_stream_files:
      return progress_stream_files;
    case test_descriptor_files:
      return progress_descriptor_files;
    case test_bytewise_write:
      return progress_bytewise_write;
    case test_bytewise_read:
      return progress_bytewise_read;
    case test_bulk_read:
      return progress_bulk_read;
    case test_bulk_write:
      return progress_bulk_write;
    case test_count:
      break;
  }
  return progress_idle;
}
