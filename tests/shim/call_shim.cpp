// A preloadable library that watches the file calls of a benchmark run.
//
// ULVANE_SHIM_REPORT=path  counts, per scratch file, the opens, creations,
//                          removals and writes the run makes, and writes
//                          them to path at exit.
// ULVANE_SHIM_FAIL=prefix  makes every open and removal of a file whose
//                          name starts with prefix fail with EACCES, without
//                          touching the disk, so a run with any thread
//                          count finishes quickly while its results file
//                          is still written. The descriptor -1 of a refused
//                          open is then closed without a system call too
//                          (EBADF, as the kernel would answer).
// ULVANE_SHIM_FAIL_CYCLES=1 makes the file-handling cycles fail alone: every
//                          open with O_CREAT (the descriptor cycles) and
//                          every removal of a ".tmp" scratch name, and every
//                          stream open of one until its descriptor cycles
//                          have begun (the stream cycles come first). The
//                          transfer tests then really write and read, and a
//                          run takes as long as they do.
// ULVANE_SHIM_FAIL_WRITES=1 refuses every open of a scratch name for writing
//                          and every removal, so files placed beforehand
//                          are read as they are.
// ULVANE_SHIM_FAIL_AFTER_DESCRIPTORS=w|r once a ".tmp" scratch name's
//                          descriptor cycles have begun, every stream open
//                          of it for writing (w) or for reading (r) fails
//                          with EMFILE, as when the open-file limit is
//                          lowered after the file cycles: the first open
//                          that fails is then the byte-wise write's (w) or
//                          the byte-wise read's (r), made before its timed
//                          calls.
// ULVANE_SHIM_FAIL_REMOVALS=tmp|copy every removal of a ".tmp" scratch
//                          name (tmp) or of a bulk write's copy (copy) that
//                          was opened since the last removal of it asked
//                          for fails with EPERM, without touching the disk,
//                          as in a directory made append-only: a cycle's
//                          or a block's removal fails, the one that tidies
//                          up after it does not.
// ULVANE_SHIM_FAIL_MKDIR=name makes every mkdir or mkdirat of a path whose
//                          last part is name fail with EROFS, as a file
//                          system remounted read-only answers.
// ULVANE_SHIM_LOG=path     records, in the order they are made, the opens
//                          of scratch files for writing (O) and for
//                          reading (I), their writes (W) and reads (R) and
//                          their removals (D), one "kind id" line each,
//                          written to path at exit: the order of a team's
//                          calls.
// ULVANE_SHIM_SLOW=prefix  every open or removal of a file whose name
//                          starts with prefix sleeps 20 ms first: one
//                          thread's work made slower than the others'.
// ULVANE_SHIM_ADDRESS_SPACE=N limits the address space (RLIMIT_AS, as
//                          ulimit -v) to what the process uses when the
//                          shim loads plus N bytes.
// ULVANE_SHIM_PAUSE=ms     the first stream open of a scratch file sleeps
//                          this many milliseconds, so that the first test
//                          of a run lasts at least that long (an MPI
//                          process's names, with its rank, too: each
//                          process pauses once, in the first test it runs).
// ULVANE_SHIM_THREADS=path at the end of that pause, writes to path how many
//                          threads the process has (the entries of
//                          /proc/self/task): a test's view of the process
//                          in the middle of its first timed test.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int max_threads = 128;
constexpr int name_ids = 2 + 2 * max_threads;  // single .tmp, single copy, per-thread pairs
constexpr int max_fds = 1 << 16;

enum Counter { fopen_write, fopen_read, open_create, removal, byte_write, block_write, counters };

std::atomic<long> counts[name_ids][counters];
std::atomic<int> fd_names[max_fds];

const char* report_path = nullptr;
const char* fail_prefix = nullptr;
std::size_t fail_prefix_length = 0;
bool fail_cycles = false;
bool fail_writes = false;
char fail_after_descriptors = 0;  // 'w', 'r' or 0
int fail_removals = -1;           // 0: the ".tmp" names, 1: the copies, -1: none
std::atomic<bool> opened_since_removal[name_ids];
std::atomic<bool> cycles_begun[name_ids];  // a descriptor cycle opened the name
long pause_ms = 0;
std::atomic<bool> paused{false};
const char* threads_path = nullptr;
const char* fail_mkdir = nullptr;
const char* log_path = nullptr;
const char* slow_name = nullptr;

// The calls ULVANE_SHIM_LOG records, in fixed memory.
struct Event {
  char kind;
  short id;
};
constexpr int max_events = 1 << 20;
Event events[max_events];
std::atomic<int> next_event{0};

using fopen_fn = FILE* (*)(const char*, const char*);
using open_fn = int (*)(const char*, int, ...);
using openat_fn = int (*)(int, const char*, int, ...);
using path_fn = int (*)(const char*);
using close_fn = int (*)(int);
using write_fn = ssize_t (*)(int, const void*, size_t);
using writev_fn = ssize_t (*)(int, const struct iovec*, int);
using mkdir_fn = int (*)(const char*, mode_t);
using read_fn = ssize_t (*)(int, void*, size_t);
using mkdirat_fn = int (*)(int, const char*, mode_t);

template <typename F>
F next(const char* symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

// 0: data-x86-64-Linux.tmp, 1: data-x86-64-Linux, 2 + 2n: thread n's .tmp,
// 3 + 2n: thread n's copy; -1 for every other name.
int name_id(const char* path) {
  if (path == nullptr) return -1;
  const char* stem = "data-x86-64-Linux";
  const std::size_t stem_length = std::strlen(stem);
  if (std::strncmp(path, stem, stem_length) != 0) return -1;
  const char* rest = path + stem_length;
  if (*rest == '\0') return 1;
  if (std::strcmp(rest, ".tmp") == 0) return 0;
  if (*rest != '-') return -1;
  char* end = nullptr;
  const long n = std::strtol(rest + 1, &end, 10);
  if (end == rest + 1 || n < 0 || n >= max_threads) return -1;
  if (*end == '\0') return 3 + 2 * static_cast<int>(n);
  if (std::strcmp(end, ".tmp") == 0) return 2 + 2 * static_cast<int>(n);
  return -1;
}

bool failing(const char* path) {
  return fail_prefix != nullptr && path != nullptr &&
         std::strncmp(path, fail_prefix, fail_prefix_length) == 0;
}

// The ".tmp" names are those of the file-handling cycles (even ids).
bool cycle_name(int id) { return id >= 0 && id % 2 == 0; }

// Whether an open of path with these flags is refused by the cycle or
// write modes; an O_CREAT open of a cycle name starts its descriptor cycles.
bool refused_open(const char* path, int flags) {
  const int id = name_id(path);
  if (id < 0) return false;
  if (fail_cycles && cycle_name(id) && (flags & O_CREAT)) {
    cycles_begun[id].store(true, std::memory_order_relaxed);
    return true;
  }
  return fail_writes && (flags & (O_WRONLY | O_RDWR | O_CREAT));
}

bool refused_stream_open(const char* path, const char* mode) {
  const int id = name_id(path);
  if (id < 0) return false;
  if (fail_cycles && cycle_name(id) && !cycles_begun[id].load(std::memory_order_relaxed))
    return true;
  return fail_writes && std::strpbrk(mode, "wa+") != nullptr;
}

// Marks the start of a name's descriptor cycles (an O_CREAT open of a
// ".tmp" name) for ULVANE_SHIM_FAIL_AFTER_DESCRIPTORS.
void note_descriptor_open(const char* path, int flags) {
  const int id = name_id(path);
  if (fail_after_descriptors != 0 && cycle_name(id) && (flags & O_CREAT))
    cycles_begun[id].store(true, std::memory_order_relaxed);
}

// Whether a stream open of path is refused with EMFILE: a write (w) or a
// read (r) once the name's descriptor cycles have begun.
bool out_of_descriptors(const char* path, const char* mode) {
  const int id = name_id(path);
  if (fail_after_descriptors == 0 || !cycle_name(id) ||
      !cycles_begun[id].load(std::memory_order_relaxed))
    return false;
  const bool writes = std::strpbrk(mode, "wa+") != nullptr;
  return fail_after_descriptors == 'w' ? writes : !writes;
}

// Notes a successful open of a scratch name for ULVANE_SHIM_FAIL_REMOVALS.
void note_opened(int id) {
  if (id >= 0) opened_since_removal[id].store(true, std::memory_order_relaxed);
}

// Whether a removal of path is refused with EPERM: of the kind of name
// chosen, opened since the last removal asked for. Every removal asked
// for starts the name afresh.
bool refused_opened_removal(const char* path) {
  const int id = name_id(path);
  if (fail_removals < 0 || id < 0) return false;
  const bool opened = opened_since_removal[id].exchange(false, std::memory_order_relaxed);
  return opened && id % 2 == fail_removals;
}

bool refused_removal(const char* path) {
  const int id = name_id(path);
  return (fail_cycles && cycle_name(id)) || (fail_writes && id >= 0);
}

// What the process's address space holds now (VmSize), in bytes; 0 if unknown.
unsigned long long address_space_in_use() {
  static const fopen_fn real_fopen = next<fopen_fn>("fopen");
  FILE* status = real_fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  unsigned long long kib = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmSize: %llu kB", &kib) == 1) break;
  std::fclose(status);
  return kib * 1024;
}

void count(int id, Counter c) {
  if (id >= 0) counts[id][c].fetch_add(1, std::memory_order_relaxed);
}

void log_event(char kind, int id) {
  if (log_path == nullptr || id < 0) return;
  const int at = next_event.fetch_add(1, std::memory_order_relaxed);
  if (at < max_events) events[at] = {kind, static_cast<short>(id)};
}

int fd_id(int fd) {
  return fd >= 0 && fd < max_fds ? fd_names[fd].load(std::memory_order_relaxed) : -1;
}

// Sleeps 20 ms when the file's name starts with the slow prefix.
void slow_down(const char* path) {
  if (slow_name == nullptr || path == nullptr) return;
  const char* slash = std::strrchr(path, '/');
  if (std::strncmp(slash == nullptr ? path : slash + 1, slow_name, std::strlen(slow_name)) != 0)
    return;
  timespec left{0, 20000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void remember(int fd, int id) {
  if (fd >= 0 && fd < max_fds) fd_names[fd].store(id, std::memory_order_relaxed);
}

__attribute__((constructor)) void start() {
  for (auto& id : fd_names) id.store(-1, std::memory_order_relaxed);
  report_path = std::getenv("ULVANE_SHIM_REPORT");
  fail_prefix = std::getenv("ULVANE_SHIM_FAIL");
  if (fail_prefix != nullptr) fail_prefix_length = std::strlen(fail_prefix);
  fail_cycles = std::getenv("ULVANE_SHIM_FAIL_CYCLES") != nullptr;
  fail_writes = std::getenv("ULVANE_SHIM_FAIL_WRITES") != nullptr;
  for (auto& begun : cycles_begun) begun.store(false, std::memory_order_relaxed);
  if (const char* kind = std::getenv("ULVANE_SHIM_FAIL_AFTER_DESCRIPTORS"))
    fail_after_descriptors = kind[0];
  if (const char* kind = std::getenv("ULVANE_SHIM_FAIL_REMOVALS"))
    fail_removals = std::strcmp(kind, "copy") == 0 ? 1 : 0;
  for (auto& opened : opened_since_removal) opened.store(false, std::memory_order_relaxed);
  if (const char* margin = std::getenv("ULVANE_SHIM_ADDRESS_SPACE")) {
    const unsigned long long in_use = address_space_in_use();
    const rlim_t limit = in_use + std::strtoull(margin, nullptr, 10);
    const struct rlimit bound = {limit, limit};
    if (in_use == 0 || setrlimit(RLIMIT_AS, &bound) != 0) {
      std::fprintf(stderr, "call shim: cannot limit the address space\n");
      std::_Exit(125);
    }
  }
  if (const char* pause = std::getenv("ULVANE_SHIM_PAUSE"))
    pause_ms = std::strtol(pause, nullptr, 10);
  threads_path = std::getenv("ULVANE_SHIM_THREADS");
  fail_mkdir = std::getenv("ULVANE_SHIM_FAIL_MKDIR");
  log_path = std::getenv("ULVANE_SHIM_LOG");
  slow_name = std::getenv("ULVANE_SHIM_SLOW");
}

// Writes the number of the process's threads to threads_path.
void record_threads() {
  if (threads_path == nullptr) return;
  int threads = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') threads++;
    closedir(tasks);
  }
  static const fopen_fn real_fopen = next<fopen_fn>("fopen");
  if (FILE* out = real_fopen(threads_path, "w")) {
    std::fprintf(out, "%d\n", threads);
    std::fclose(out);
  }
}

// Whether path names a scratch file of the benchmark or of an MPI process.
bool scratch_name(const char* path) {
  return path != nullptr &&
         (name_id(path) >= 0 || std::strncmp(path, "data-x86-64-Linux-rank-",
                                             std::strlen("data-x86-64-Linux-rank-")) == 0);
}

// The first time a scratch file is opened, sleeps for the pause asked.
void pause_once(const char* path) {
  if (pause_ms <= 0 || !scratch_name(path) || paused.exchange(true)) return;
  timespec left{pause_ms / 1000, (pause_ms % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  record_threads();
}

void write_log() {
  if (log_path == nullptr) return;
  static const fopen_fn real_fopen = next<fopen_fn>("fopen");
  FILE* out = real_fopen(log_path, "w");
  if (out == nullptr) return;
  const int recorded = std::min(next_event.load(), max_events);
  for (int i = 0; i < recorded; i++) std::fprintf(out, "%c %d\n", events[i].kind, events[i].id);
  std::fclose(out);
}

__attribute__((destructor)) void finish() {
  write_log();
  if (report_path == nullptr) return;
  static const fopen_fn real_fopen = next<fopen_fn>("fopen");
  FILE* out = real_fopen(report_path, "w");
  if (out == nullptr) return;
  std::fprintf(out, "id fopen_write fopen_read open_create remove write_1 write_n\n");
  for (int id = 0; id < name_ids; id++) {
    std::fprintf(out, "%d", id);
    for (int c = 0; c < counters; c++) std::fprintf(out, " %ld", counts[id][c].load());
    std::fprintf(out, "\n");
  }
  std::fclose(out);
}

FILE* watched_fopen(fopen_fn real, const char* path, const char* mode) {
  pause_once(path);
  slow_down(path);
  if (failing(path) || refused_stream_open(path, mode)) {
    errno = EACCES;
    return nullptr;
  }
  if (out_of_descriptors(path, mode)) {
    errno = EMFILE;
    return nullptr;
  }
  FILE* file = real(path, mode);
  const int id = name_id(path);
  count(id, mode[0] == 'r' ? fopen_read : fopen_write);
  if (file != nullptr) {
    note_opened(id);
    remember(fileno(file), id);
    log_event(mode[0] == 'r' && mode[1] != '+' ? 'I' : 'O', id);
  }
  return file;
}

int watched_open(const char* path, int fd, int flags) {
  const int id = name_id(path);
  if (flags & O_CREAT) count(id, open_create);
  remember(fd, id);
  note_descriptor_open(path, flags);
  if (fd >= 0) note_opened(id);
  if (fd >= 0) log_event((flags & (O_WRONLY | O_RDWR | O_CREAT)) ? 'O' : 'I', id);
  return fd;
}

void count_write(int fd, Counter c) {
  if (fd >= 0 && fd < max_fds) count(fd_names[fd].load(std::memory_order_relaxed), c);
  log_event('W', fd_id(fd));
}

// The result of a refused call: -1 with EACCES.
int refuse() {
  errno = EACCES;
  return -1;
}

int watched_removal(path_fn real, const char* path) {
  if (failing(path) || refused_removal(path)) return refuse();
  if (refused_opened_removal(path)) {
    errno = EPERM;
    return -1;
  }
  slow_down(path);
  count(name_id(path), removal);
  log_event('D', name_id(path));
  return real(path);
}

// Whether a mkdir of path is refused: its last part is the name given.
bool refused_mkdir(const char* path) {
  if (fail_mkdir == nullptr || path == nullptr) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash == nullptr ? path : slash + 1, fail_mkdir) == 0;
}

mode_t mode_argument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

FILE* fopen(const char* path, const char* mode) {
  static const fopen_fn real = next<fopen_fn>("fopen");
  return watched_fopen(real, path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  static const fopen_fn real = next<fopen_fn>("fopen64");
  return watched_fopen(real, path, mode);
}

int open(const char* path, int flags, ...) {
  static const open_fn real = next<open_fn>("open");
  slow_down(path);
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return failing(path) || refused_open(path, flags)
             ? refuse()
             : watched_open(path, real(path, flags, mode), flags);
}

int open64(const char* path, int flags, ...) {
  static const open_fn real = next<open_fn>("open64");
  slow_down(path);
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return failing(path) || refused_open(path, flags)
             ? refuse()
             : watched_open(path, real(path, flags, mode), flags);
}

int openat(int dir, const char* path, int flags, ...) {
  static const openat_fn real = next<openat_fn>("openat");
  slow_down(path);
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return failing(path) || refused_open(path, flags)
             ? refuse()
             : watched_open(path, real(dir, path, flags, mode), flags);
}

int remove(const char* path) {
  static const path_fn real = next<path_fn>("remove");
  return watched_removal(real, path);
}

int unlink(const char* path) {
  static const path_fn real = next<path_fn>("unlink");
  return watched_removal(real, path);
}

int close(int fd) {
  static const close_fn real = next<close_fn>("close");
  if (fd < 0 && (fail_prefix != nullptr || fail_cycles || fail_writes)) {
    errno = EBADF;
    return -1;
  }
  return real(fd);
}

ssize_t write(int fd, const void* data, size_t length) {
  static const write_fn real = next<write_fn>("write");
  count_write(fd, length == 1 ? byte_write : block_write);
  return real(fd, data, length);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  static const writev_fn real = next<writev_fn>("writev");
  count_write(fd, block_write);
  return real(fd, parts, count);
}

ssize_t read(int fd, void* data, size_t length) {
  static const read_fn real = next<read_fn>("read");
  log_event('R', fd_id(fd));
  return real(fd, data, length);
}

int mkdir(const char* path, mode_t mode) {
  static const mkdir_fn real = next<mkdir_fn>("mkdir");
  if (refused_mkdir(path)) {
    errno = EROFS;
    return -1;
  }
  return real(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
  static const mkdirat_fn real = next<mkdirat_fn>("mkdirat");
  if (refused_mkdir(path)) {
    errno = EROFS;
    return -1;
  }
  return real(dir, path, mode);
}

}  // extern "C"
