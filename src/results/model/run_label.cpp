// Builds a run's short label from its stamp, its name and its thread count.
#include "results/model/run_label.hpp"

#include "results/model/printable.hpp"

namespace results {

namespace {

// " on HOST, HOST2" naming each distinct host of an MPI run once, in rank
// order; empty when no host was told.
std::string hosts_text(const std::vector<std::string>& hosts) {
  std::vector<std::string_view> distinct;
  for (const std::string& host : hosts) {
    if (host.empty()) continue;
    bool seen = false;
    for (std::string_view known : distinct) seen = seen || known == host;
    if (!seen) distinct.push_back(host);
  }
  std::string text;
  for (std::string_view host : distinct) {
    text += text.empty() ? " on " : ", ";
    text += printable(host);
  }
  return text;
}

}  // namespace

std::string run_label(const Run& run) {
  std::string label;
  if (run.stamp) {
    label = run.stamp->time;
    if (label.size() > 10 && label[10] == 'T') label[10] = ' ';
    if (!run.stamp->zone.empty()) {
      label += ' ';
      label += printable(run.stamp->zone);
    }
  } else {
    std::string_view source = run.source;
    label = printable(source.substr(source.rfind('/') + 1));
  }
  if (run.processes) {
    label += ", ";
    label += std::to_string(*run.processes);
    label += *run.processes == 1 ? " process" : " processes";
    label += hosts_text(run.hosts);
  } else if (run.threads) {
    label += ", ";
    label += std::to_string(*run.threads);
    label += *run.threads == 1 ? " thread" : " threads";
  }
  return label;
}

}  // namespace results
