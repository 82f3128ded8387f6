// Summing per-thread slots up to the runtime's maximum thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <vector>

#include "phases/multi/multi.hpp"
#include "state/state.hpp"

namespace {

// Restores the runtime's thread count after a test changes it.
struct ThreadCountGuard {
  int saved = omp_get_max_threads();
  ~ThreadCountGuard() { omp_set_num_threads(saved); }
};

TEST(ThreadSlots, SumsSlotsBelowTheMaximumOntoTheTotal) {
  ThreadCountGuard guard;
  std::vector<double> slots(slot_count, 0.0);
  for (int i = 0; i < slot_count; i++) slots[i] = i + 1;
  const struct {
    int maximum;
    double start, expected;
  } cases[] = {{1, 0, 1}, {3, 0, 6}, {3, 10, 16}, {128, 0, 128 * 129 / 2}};
  for (const auto& c : cases) {
    omp_set_num_threads(c.maximum);
    double total = c.start;
    add_thread_slots(total, slots.data());
    EXPECT_EQ(total, c.expected) << c.maximum;
  }
}

TEST(ThreadSlots, NeverReadsPastTheSlotArrays) {
  // A runtime may report more threads than there are slots (a nested
  // thread list in OMP_NUM_THREADS does); the sum stops at the last slot.
  ThreadCountGuard guard;
  std::vector<double> slots(slot_count, 1.0);
  omp_set_num_threads(slot_count + 500);
  double total = 0;
  add_thread_slots(total, slots.data());
  EXPECT_EQ(total, slot_count);
}

TEST(ThreadSlots, UnusedSlotsAddNothing) {
  ThreadCountGuard guard;
  std::vector<double> slots(slot_count, 0.0);
  slots[0] = 5;
  slots[1] = 7;
  omp_set_num_threads(4);  // threads 2 and 3 never stored a rate
  double total = 0;
  add_thread_slots(total, slots.data());
  EXPECT_EQ(total, 12);
}

}  // namespace
