// Thread counts: the request, the cap and the runtime's thread limit.
#include "common/thread_count.hpp"

#include <cctype>
#include <limits>

namespace {

constexpr std::int64_t beyond_any_cap = std::numeric_limits<std::int64_t>::max();

const char* skip_space(const char* p) {
  while (std::isspace(static_cast<unsigned char>(*p))) p++;
  return p;
}

// A decimal count at text, with white space before and after it and a '+'
// sign, as strtoul takes it, saturating rather than wrapping; end is
// where reading stopped. -1 when no digit comes first.
std::int64_t read_count(const char* text, const char*& end) {
  const char* p = skip_space(text);
  if (*p == '+') p++;
  if (*p < '0' || *p > '9') {
    end = text;
    return -1;
  }
  std::int64_t count = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    count = count > (beyond_any_cap - 9) / 10 ? beyond_any_cap : count * 10 + (*p - '0');
  end = skip_space(p);
  return count;
}

// The first count of an OMP_NUM_THREADS list, -1 when it names none.
std::int64_t first_listed_count(const char* num_threads) {
  if (num_threads == nullptr) return -1;
  const char* end = nullptr;
  const std::int64_t count = read_count(num_threads, end);
  return *end == '\0' || *end == ',' ? count : -1;  // else not a count the runtime takes either
}

}  // namespace

std::int64_t requested_threads(std::int32_t runtime_maximum, const char* num_threads) {
  const std::int64_t asked = first_listed_count(num_threads);
  if (asked > std::numeric_limits<std::int32_t>::max()) return asked;
  if (runtime_maximum <= 0) return asked > 0 ? asked : beyond_any_cap;
  return runtime_maximum;
}

std::int32_t team_size(std::int64_t requested, std::int64_t thread_limit) {
  std::int32_t size =
      requested > max_team || requested < 1 ? max_team : static_cast<std::int32_t>(requested);
  if (thread_limit >= 1 && thread_limit < size) size = static_cast<std::int32_t>(thread_limit);
  return size;
}

thread_count count_threads(std::int32_t runtime_maximum, const char* num_threads,
                           std::int64_t thread_limit) {
  thread_count count;
  count.requested = requested_threads(runtime_maximum, num_threads);
  count.team = team_size(count.requested, thread_limit);
  return count;
}

thread_count expected_thread_count(const char* num_threads, const char* thread_limit,
                                   long processors) {
  constexpr std::int64_t int_max = std::numeric_limits<std::int32_t>::max();
  // The runtime's maximum: a count it can hold, else its default, the
  // processors (a larger count is wrapped, and requested_threads reads it
  // back from the text).
  const std::int64_t asked = first_listed_count(num_threads);
  std::int64_t maximum = processors > 0 ? processors : 1;
  if (asked >= 1 && asked <= int_max) maximum = asked;
  if (maximum > int_max) maximum = int_max;
  // The limit: one count and nothing else; 0 and what cannot be read are
  // no limit.
  std::int64_t limit = 0;
  if (thread_limit != nullptr) {
    const char* end = nullptr;
    const std::int64_t read = read_count(thread_limit, end);
    if (read >= 1 && *end == '\0') limit = read;
  }
  return count_threads(static_cast<std::int32_t>(maximum), num_threads, limit);
}
