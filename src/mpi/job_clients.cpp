// The orders and the joint blocks over MPI: every exchange outside the
// timed spans, each waited for with sleeps between its tests.
#include "mpi/job_clients.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>

#include "comparing/signals.hpp"
#include "mpi/cell_lists.hpp"
#include "mpi/gather.hpp"
#include "mpi/joint_block.hpp"
#include "mpi/quiet_wait.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"

namespace {

using compare::blocks::Order;

// Between the tests of a wait that ends a block or starts the next: short,
// as the next block waits on it; a sleep still gives the processor back.
constexpr long pause_ns = 100000;
constexpr std::size_t text_size = 512;        // a gathered text, its NUL included
constexpr std::size_t max_path_bytes = 8192;  // a work path broadcast
constexpr int span_fields = 7;
constexpr int joint_fields = 6;

// A span as it travels to process 0, and the joint block back: numbers
// and a text, the text's first byte telling a text from none.
struct SpanMessage {
  double fields[span_fields];
  char text[text_size];
};
struct JointMessage {
  double fields[joint_fields];
  char text[text_size + 64];  // the text, with the process and host before it
};

template <std::size_t N>
void mark_text(char (&slot)[N], const std::string& text) {
  if (text.empty()) return;
  slot[0] = '+';
  std::strncpy(slot + 1, text.c_str(), N - 2);
  slot[N - 1] = '\0';
}

template <std::size_t N>
std::optional<std::string> marked_text(char (&slot)[N]) {
  slot[N - 1] = '\0';  // whatever was sent, it ends in its slot
  if (slot[0] != '+') return std::nullopt;
  return std::string(slot + 1);
}

// A text from process 0 to every process, cut to limit bytes.
void broadcast_text(MPI_Comm comm, std::string& text, std::size_t limit, const RequestWait& wait) {
  std::uint64_t length = std::min<std::uint64_t>(text.size(), limit);
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Ibcast(&length, 1, MPI_UINT64_T, 0, comm, &request);
  if (!wait(request)) length = 0;
  length = std::min<std::uint64_t>(length, limit);
  text.resize(length);
  if (length == 0) return;
  MPI_Ibcast(text.data(), static_cast<int>(length), MPI_CHAR, 0, comm, &request);
  if (!wait(request)) text.clear();
}

// A block that could not be joined.
engine::JointBlock interrupted_block() {
  engine::JointBlock joint;
  joint.interrupted = true;
  return joint;
}

}  // namespace

JobClients::JobClients(MPI_Comm comm, std::vector<engine::PlannedFigure> plan)
    : comm_(comm), plan_(std::move(plan)) {
  MPI_Comm_rank(comm_, &rank_);
  MPI_Comm_size(comm_, &size_);
  hosts_ = gather_host_names(comm_);
}

JobClients::~JobClients() { close_places(); }

bool JobClients::wait(MPI_Request& request, long pause) {
  if (broken_) return false;
  // A process told to end gives the others a moment: when they do not
  // answer (one is gone, and Open MPI sends SIGKILL a second after its
  // SIGTERM), it stops waiting, so that process 0 can still summarise.
  if (!wait_quietly_unless(request, pause, compare::interrupted_now, 0.3)) broken_ = true;
  return !broken_;
}

compare::blocks::Order JobClients::receive_order() {
  std::int64_t fields[4] = {};
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Ibcast(fields, 4, MPI_INT64_T, 0, comm_, &request);
  // Between figures process 0 may measure alone for a long while.
  if (!wait(request, rank_ == 0 ? pause_ns : 4 * pause_ns)) fields[0] = Order::finish;
  Order order;
  order.kind = fields[0] >= Order::open_places && fields[0] <= Order::finish
                   ? static_cast<Order::Kind>(fields[0])
                   : Order::finish;
  order.figure = static_cast<std::int32_t>(fields[1]);
  order.number = static_cast<std::int32_t>(fields[2]);
  order.count = fields[3];
  return order;
}

void JobClients::order(const Order& order) {
  if (finished_) return;
  std::int64_t fields[4] = {order.kind, order.figure, order.number, order.count};
  MPI_Request request = MPI_REQUEST_NULL;
  if (!broken_) MPI_Ibcast(fields, 4, MPI_INT64_T, 0, comm_, &request);
  const bool told = wait(request);  // false once given up, and from then on
  if (order.kind == Order::finish) {
    order_finished();
  } else if (told && order.kind == Order::begin_figure && order.figure >= 0 &&
             static_cast<std::size_t>(order.figure) < plan_.size() &&
             plan_[static_cast<std::size_t>(order.figure)].threads > 0) {
    // The clocks compared again before every all-clients figure.
    clock_ = measure_clock_offset(comm_);
  }
}

void JobClients::order_finished() {
  finished_ = true;
  close_places();
  if (broken_) return;
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Ibarrier(comm_, &request);
  wait(request, 1000000);
}

void JobClients::finish() { order({Order::finish}); }

std::string JobClients::open_places(const std::vector<std::string>& labels,
                                    const std::vector<std::string>& work) {
  close_places();
  const std::string name = results::concat({"p", std::to_string(rank_)});
  for (std::size_t i = 0; i < labels.size() && i < work.size(); i++) {
    const int parent = ::open(work[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parent < 0) {
      return results::concat({results::printable(labels[i]), ": cannot open ",
                              results::printable(work[i]), " (", std::strerror(errno),
                              "): the directory is not the one process 0 sees at that path"});
    }
    std::string problem;
    int fd = -1;
    if (::mkdirat(parent, name.c_str(), 0700) != 0 ||
        (fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) <
            0) {
      problem = results::concat({results::printable(labels[i]), ": cannot create ",
                                 results::printable(results::concat({work[i], "/", name})), ": ",
                                 std::strerror(errno)});
    }
    ::close(parent);
    if (!problem.empty()) return problem;
    places_.push_back({labels[i], results::concat({work[i], "/", name}), fd});
  }
  return "";
}

void JobClients::close_places() {
  for (engine::Place& place : places_) {
    if (place.fd >= 0) ::close(place.fd);
    // Empty once its blocks are gone; what is left is found when process
    // 0 removes the work subdirectories.
    ::rmdir(place.work.c_str());
  }
  places_.clear();
}

std::string JobClients::places(const std::vector<std::string>& labels,
                               const std::vector<std::string>& work,
                               std::vector<engine::Place>& own) {
  order({Order::open_places});
  std::uint64_t count = labels.size();
  MPI_Bcast(&count, 1, MPI_UINT64_T, 0, comm_);
  const RequestWait waiter = [this](MPI_Request& request) { return wait(request); };
  for (std::size_t i = 0; i < labels.size(); i++) {
    std::string label = labels[i], path = work[i];
    broadcast_text(comm_, label, max_path_bytes, waiter);
    broadcast_text(comm_, path, max_path_bytes, waiter);
  }
  std::string problem = agree(open_places(labels, work));
  own = places_;
  return problem;
}

void JobClients::start_together() {
  if (broken_) return;
  // Polled without a pause, so that the spans start together; a signal
  // still ends the wait when the others do not come.
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Ibarrier(comm_, &request);
  wait(request, 0);
}

engine::JointBlock JobClients::end_together(const engine::OwnSpan& own) {
  // One gather and one broadcast a block: every process's span and its
  // failure text in one message, the joint block and its failure in one.
  // The processes run one program on one kind of host, so the messages
  // travel as bytes.
  SpanMessage mine{};
  const double fields[span_fields] = {
      own.start + clock_.offset,        own.end + clock_.offset, own.seconds, own.rate,
      static_cast<double>(own.outcome), clock_.uncertainty,      own.count};
  std::copy(std::begin(fields), std::end(fields), mine.fields);
  mark_text(mine.text, own.failure);
  std::vector<SpanMessage> all(rank_ == 0 ? static_cast<std::size_t>(size_) : 0);
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Igather(&mine, sizeof mine, MPI_BYTE, all.data(), sizeof mine, MPI_BYTE, 0, comm_, &request);
  if (!wait(request)) return interrupted_block();
  JointMessage message{};
  if (rank_ == 0) {
    std::vector<SpanRecord> spans;
    std::vector<std::optional<std::string>> failures;
    for (SpanMessage& m : all) {
      const double* f = m.fields;
      // An outcome code or a count from elsewhere is checked before it is
      // trusted.
      const bool known = f[4] >= static_cast<double>(outcome_not_run) &&
                         f[4] < static_cast<double>(outcome_count) && f[6] == own.count;
      const test_outcome outcome =
          known ? static_cast<test_outcome>(static_cast<int>(f[4])) : outcome_read_failed;
      spans.push_back(SpanRecord{f[0], f[1], f[2], f[3], outcome, f[5]});
      failures.push_back(marked_text(m.text));
    }
    const engine::JointBlock joint = join_spans(spans, own.count, failures, hosts_);
    const double joined[joint_fields] = {
        joint.seconds,           joint.rate,
        joint.rate_sum,          static_cast<double>(joint.last_rank),
        joint.slowest_to_median, joint.clock_uncertainty};
    std::copy(std::begin(joined), std::end(joined), message.fields);
    mark_text(message.text, joint.failure);
  }
  MPI_Ibcast(&message, sizeof message, MPI_BYTE, 0, comm_, &request);
  if (!wait(request)) return interrupted_block();
  engine::JointBlock joint;
  joint.seconds = message.fields[0];
  joint.rate = message.fields[1];
  joint.rate_sum = message.fields[2];
  joint.last_rank = static_cast<int>(message.fields[3]);
  joint.slowest_to_median = message.fields[4];
  joint.clock_uncertainty = message.fields[5];
  joint.failure = marked_text(message.text).value_or("");
  return joint;
}

std::string JobClients::agree(const std::string& problem) {
  if (broken_) return problem;
  const std::vector<std::optional<std::string>> texts =
      gather_texts(comm_, problem.empty() ? std::nullopt : std::optional<std::string>(problem),
                   [this](MPI_Request& request) { return wait(request); });
  JointMessage message{};
  for (std::size_t r = 0; r < texts.size(); r++) {
    if (texts[r]) {
      mark_text(message.text, results::concat({process_on_host(r, hosts_), ": ", *texts[r]}));
      break;
    }
  }
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Ibcast(&message, sizeof message, MPI_BYTE, 0, comm_, &request);
  if (!wait(request)) return problem;
  return marked_text(message.text).value_or("");
}

bool JobClients::any_interrupted(bool own) {
  // The signal itself travels, so that process 0 tells a signal only
  // another process took as its own: it raises it on itself, and the
  // comparison then ends as it ends on a signal of process 0's.
  if (broken_) return true;
  int mine = own ? (compare::interruption() != 0 ? compare::interruption() : SIGTERM) : 0;
  int any = 0;
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Iallreduce(&mine, &any, 1, MPI_INT, MPI_MAX, comm_, &request);
  if (!wait(request)) return true;
  if (rank_ == 0 && any != 0 && !own) {
    std::raise(any);
    compare::take_pending_signals();
  }
  return any != 0;
}

void JobClients::merge_latency(RoundHistograms& round,
                               std::vector<std::pair<std::string, RoundHistograms>>& per_host) {
  if (broken_) return;
  const std::vector<std::uint64_t> mine = pack_cells(round);
  int length = static_cast<int>(mine.size());
  std::vector<int> lengths(rank_ == 0 ? static_cast<std::size_t>(size_) : 0);
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Igather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, comm_, &request);
  if (!wait(request)) return;
  std::vector<int> offsets(lengths.size());
  std::size_t total = 0;
  for (std::size_t r = 0; r < lengths.size(); r++) {
    offsets[r] = static_cast<int>(total);
    total += static_cast<std::size_t>(std::max(lengths[r], 0));
  }
  std::vector<std::uint64_t> all(total);
  MPI_Igatherv(mine.data(), length, MPI_UINT64_T, all.data(), lengths.data(), offsets.data(),
               MPI_UINT64_T, 0, comm_, &request);
  if (!wait(request) || rank_ != 0) return;
  // Each host's processes' cells apart, by host name; process 0's own
  // cells are in round already, each other's are added to both.
  per_host.clear();
  auto host_of = [&](std::size_t r) -> RoundHistograms& {
    const std::string& host = r < hosts_.size() ? hosts_[r] : hosts_.front();
    for (auto& [name, histograms] : per_host) {
      if (name == host) return histograms;
    }
    RoundHistograms empty(round.size());
    for (std::size_t p = 0; p < round.size(); p++) empty[p].resize(round[p].size());
    return per_host.emplace_back(host, std::move(empty)).second;
  };
  RoundHistograms& first = host_of(0);
  for (std::size_t p = 0; p < round.size(); p++) {
    for (std::size_t c = 0; c < round[p].size(); c++) first[p][c].merge(round[p][c]);
  }
  const std::span<const std::uint64_t> gathered(all);
  for (std::size_t r = 1; r < lengths.size(); r++) {
    const std::span<const std::uint64_t> cells = gathered.subspan(
        static_cast<std::size_t>(offsets[r]), static_cast<std::size_t>(std::max(lengths[r], 0)));
    add_cells(round, cells);
    add_cells(host_of(r), cells);
  }
  std::sort(per_host.begin(), per_host.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

int JobClients::follow_orders(double block_seconds) {
  std::unique_ptr<engine::FigureBlocks> blocks;
  for (;;) {
    const Order order = receive_order();
    switch (order.kind) {
      case Order::open_places: {
        std::uint64_t count = 0;
        MPI_Bcast(&count, 1, MPI_UINT64_T, 0, comm_);
        std::vector<std::string> labels, work;
        const RequestWait waiter = [this](MPI_Request& request) { return wait(request); };
        for (std::uint64_t i = 0; i < count && i < 4096; i++) {
          std::string label, path;
          broadcast_text(comm_, label, max_path_bytes, waiter);
          broadcast_text(comm_, path, max_path_bytes, waiter);
          labels.push_back(std::move(label));
          work.push_back(std::move(path));
        }
        agree(open_places(labels, work));
        break;
      }
      case Order::begin_figure: {
        blocks.reset();
        if (order.figure < 0 || static_cast<std::size_t>(order.figure) >= plan_.size()) break;
        const engine::PlannedFigure& figure = plan_[static_cast<std::size_t>(order.figure)];
        if (figure.threads == 0) break;  // one client: process 0 alone
        clock_ = measure_clock_offset(comm_);
        blocks = std::make_unique<engine::FigureBlocks>(
            places_, *figure.test, 0, block_seconds, compare::interrupted_now,
            figure.kind == engine::FigureKind::latency, this);
        break;
      }
      case Order::calibrate:
      case Order::round:
      case Order::resume:
        if (!blocks) {
          // Orders out of step with the figure cannot be followed safely.
          MPI_Abort(comm_, 1);
        }
        if (order.kind == Order::calibrate) {
          blocks->calibrate();
        } else if (order.kind == Order::round) {
          blocks->round(order.number);
        } else {
          blocks->resume(order.count, order.number);
        }
        break;
      case Order::finish: {
        blocks.reset();
        order_finished();
        // A signal is this process's ending too, as process 0's is its.
        const int signal = compare::interruption();
        return signal != 0 ? 128 + signal : 0;
      }
    }
  }
}
