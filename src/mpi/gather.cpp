// Gathers of fixed-size values to process 0.
#include "mpi/gather.hpp"

#include <unistd.h>

#include <array>
#include <cstring>

namespace {
constexpr int record_fields = 6;
constexpr std::size_t text_size = 512;  // bytes of a gathered text, its NUL included

int rank_of(MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  return rank;
}

int size_of(MPI_Comm comm) {
  int size = 1;
  MPI_Comm_size(comm, &size);
  return size;
}

bool wait_blocking(MPI_Request& request) {
  MPI_Wait(&request, MPI_STATUS_IGNORE);
  return true;
}

// A fixed-size, NUL-terminated buffer of every process's text, on process
// 0; empty when wait gave up.
std::vector<char> gather_fixed(MPI_Comm comm, const char* own, const RequestWait& wait) {
  std::array<char, text_size> mine{};
  std::strncpy(mine.data(), own, mine.size() - 1);
  std::vector<char> all;
  if (rank_of(comm) == 0) all.resize(text_size * static_cast<std::size_t>(size_of(comm)));
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Igather(mine.data(), static_cast<int>(text_size), MPI_CHAR, all.data(),
              static_cast<int>(text_size), MPI_CHAR, 0, comm, &request);
  if (!wait(request)) return {};
  // Whatever another process sent, each text ends within its slot.
  for (std::size_t end = text_size - 1; end < all.size(); end += text_size) all[end] = '\0';
  return all;
}

// A host name as a report word: printable, no spaces, never empty.
std::string report_word(const char* text) {
  std::string word;
  for (const char* p = text; *p != '\0'; p++) {
    const auto c = static_cast<unsigned char>(*p);
    word += c > 0x20 && c < 0x7f ? *p : '?';
  }
  return word.empty() ? "?" : word;
}
}  // namespace

std::vector<SpanRecord> gather_records(MPI_Comm comm, const SpanRecord& own) {
  const double mine[record_fields] = {own.start,
                                      own.end,
                                      own.spent,
                                      own.result,
                                      static_cast<double>(own.outcome),
                                      own.clock_uncertainty};
  const bool root = rank_of(comm) == 0;
  const int size = size_of(comm);
  std::vector<double> all(root ? static_cast<std::size_t>(size) * record_fields : 0);
  MPI_Gather(mine, record_fields, MPI_DOUBLE, all.data(), record_fields, MPI_DOUBLE, 0, comm);
  std::vector<SpanRecord> records;
  if (!root) return records;
  for (int r = 0; r < size; r++) {
    const double* f = &all[static_cast<std::size_t>(r) * record_fields];
    // An outcome code from elsewhere is checked before it is trusted.
    const double code = f[4];
    const test_outcome outcome =
        code >= static_cast<double>(outcome_not_run) && code < static_cast<double>(outcome_count)
            ? static_cast<test_outcome>(static_cast<int>(code))
            : outcome_read_failed;
    records.push_back(SpanRecord{f[0], f[1], f[2], f[3], outcome, f[5]});
  }
  return records;
}

std::vector<std::string> gather_host_names(MPI_Comm comm) {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const std::vector<char> all = gather_fixed(comm, host, wait_blocking);
  std::vector<std::string> hosts;
  for (std::size_t at = 0; at < all.size(); at += text_size) hosts.push_back(report_word(&all[at]));
  return hosts;
}

std::vector<std::optional<std::string>> gather_texts(MPI_Comm comm,
                                                     const std::optional<std::string>& own) {
  return gather_texts(comm, own, wait_blocking);
}

std::vector<std::optional<std::string>> gather_texts(MPI_Comm comm,
                                                     const std::optional<std::string>& own,
                                                     const RequestWait& wait) {
  // The first byte tells a text from none, so an empty text still counts.
  const std::string marked = own ? "+" + *own : std::string();
  const std::vector<char> all = gather_fixed(comm, marked.c_str(), wait);
  std::vector<std::optional<std::string>> texts;
  for (std::size_t at = 0; at < all.size(); at += text_size) {
    if (all[at] == '+') {
      texts.emplace_back(&all[at + 1]);
    } else {
      texts.emplace_back(std::nullopt);
    }
  }
  return texts;
}
