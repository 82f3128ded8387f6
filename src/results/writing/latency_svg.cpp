// Lays out the latency panels three to a row; each has its own latency
// axis, from the fastest median to the slowest last point drawn.
#include "results/writing/latency_svg.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/reading/number.hpp"
#include "results/writing/display.hpp"
#include "results/writing/latency_summary.hpp"
#include "results/writing/svg_style.hpp"

namespace results::latency {

namespace {

// Draws the percentile curves as SVG, one panel for each combination of test, scope and call in
// the table. latency_chart_height tells the caller the room needed, and write_latency_chart fills
// it; both take their panels from panels_of and share the sizes below, so the reserved and the
// drawn heights agree. For each panel the chart first gathers the curves to fix the axis, then
// draws frame, grid and labels, then the lines in the order of the comparison's directories.
constexpr int per_row = 3;
// Holds the title and the note, whose baselines lie 18 and 36 below the top.
constexpr double heading_height = 46;
constexpr double panel_height = 190;
constexpr double panel_gap = 18;
constexpr double inner_left = 52;  // room for the latency labels
// Room for the tick labels at 14 and the axis title at 28 below the plot.
constexpr double inner_bottom = 34;
constexpr double inner_top = 24;

using Panel = std::tuple<Test, Scope, int>;

// Keeps the first appearance of each combination, so panels follow the table's order and several
// directories share one.
std::vector<Panel> panels_of(const LatencyTable& table) {
  std::vector<Panel> panels;
  for (const CallDistribution& d : table.distributions) {
    const Panel panel{d.test, d.scope, d.call};
    if (std::find(panels.begin(), panels.end(), panel) == panels.end()) panels.push_back(panel);
  }
  return panels;
}

// Nines: 0.5 -> 0.30, 0.9 -> 1, 0.99 -> 2, 0.9999 -> 4.
double nines(double p) { return -std::log10(1 - p); }

}  // namespace

// Seven panels need ceil(7 / 3) = 3 rows: 46 + 3 * (190 + 18) = 670. No panels give 0, matching
// write_latency_chart, which then draws nothing.
double latency_chart_height(const LatencyTable& table) {
  const auto panels = static_cast<double>(panels_of(table).size());
  if (panels == 0) return 0;
  return heading_height + std::ceil(panels / per_row) * (panel_height + panel_gap);
}

void write_latency_chart(std::ostream& out, const results::blocks::BlocksComparison& comparison,
                         const LatencyTable& table, double left, double top, double width,
                         std::span<const HostDistribution> hosts) {
  // The slowest host's distribution of a panel's call in a directory.
  auto slowest_of = [&](int call, Scope scope,
                        const std::string& directory) -> const HostDistribution* {
    for (const HostDistribution& host : hosts) {
      if (host.slowest && host.distribution.call == call && host.distribution.scope == scope &&
          host.distribution.directory == directory)
        return &host;
    }
    return nullptr;
  };
  const std::vector<Panel> panels = panels_of(table);
  if (panels.empty()) return;
  out << "<text class=\"latency-title\" x=\"" << px(left) << "\" y=\"" << px(top + 18)
      << "\" font-size=\"15\" font-weight=\"bold\">Latency per call, by percentile</text>\n"
      << "<text class=\"note\" x=\"" << px(left) << "\" y=\"" << px(top + 36)
      << "\" font-size=\"12\">Each call's time (microseconds, logarithmic) at the percentiles "
         "50 to 99.99, one line per directory"
      << (hosts.empty() ? "" : " (dashed: its slowest host, in the all-clients scope)")
      << "; a point is drawn with 10 / (1 - p) calls behind it.</text>\n";
  // Three panels have two gaps between them: a width of 936 leaves (936 - 36) / 3 = 300 for each.
  const double panel_width = (width - panel_gap * (per_row - 1)) / per_row;
  const double x_low = nines(0.5), x_high = nines(0.9999);
  for (std::size_t n = 0; n < panels.size(); n++) {
    const auto& [test, scope, call] = panels[n];
    // The remainder gives the column and the integer division the row: panel 4 stands in column 1
    // of row 1, both counted from 0.
    const double panel_left = left + static_cast<double>(n % per_row) * (panel_width + panel_gap);
    const double panel_top =
        top + heading_height + static_cast<double>(n / per_row) * (panel_height + panel_gap);
    const double plot_left = panel_left + inner_left;
    const double plot_right = panel_left + panel_width - 8;
    const double plot_top = panel_top + inner_top;
    const double plot_bottom = panel_top + panel_height - inner_bottom;
    // The axis spans the positive points; a point of 0 ns (or below, which
    // no distribution gives) has no place on a logarithmic axis and is
    // drawn on its floor, as the panel's title says.
    double low = 0, high = 0;
    bool at_floor = false;
    std::vector<const CallDistribution*> drawn;
    for (const CallDistribution& d : table.distributions) {
      if (d.test == test && d.scope == scope && d.call == call) drawn.push_back(&d);
    }
    // The slowest hosts' curves count towards the axis too, or their dashed lines could leave the
    // panel.
    for (const HostDistribution& host : hosts) {
      const CallDistribution& d = host.distribution;
      if (host.slowest && d.test == test && d.scope == scope && d.call == call) drawn.push_back(&d);
    }
    for (const CallDistribution* d : drawn) {
      for (const auto& [p, ns] : d->curve) {
        // Written as a negation so that NaN is caught as well; it would otherwise spoil low and
        // high.
        if (!(ns > 0)) {
          at_floor = true;
          continue;
        }
        // A low of 0 means that no positive point has been seen yet.
        low = low == 0 ? ns : std::min(low, ns);
        high = std::max(high, ns);
      }
    }
    // Fallbacks for an axis without points, or with a single value: the logarithms below need a
    // positive low, and the scale a range.
    if (!(low > 0)) low = 1;
    if (!(high > low)) high = low * 10;
    // Whole decades around the points, so that the ticks read 1, 10, 100.
    const double decade_low = std::floor(std::log10(low / 1000));
    // Points from 7400 to 146000 ns are 7.4 to 146 microseconds, so the decades run from 0 to 3
    // and the axis from 1 to 1000. At least one decade is kept because y_of divides by the
    // difference.
    const double decade_high = std::max(decade_low + 1, std::ceil(std::log10(high / 1000)));
    auto x_of = [&](double p) {
      // Equal steps in nines take equal widths: 0.9 lies at (1 - 0.30) / (4 - 0.30), about 19 % of
      // the way, and 0.99 at about 46 %. A p of 1 would be infinite.
      return plot_left + (plot_right - plot_left) * (nines(p) - x_low) / (x_high - x_low);
    };
    auto y_of = [&](double ns) {
      if (!(ns > 0) || !std::isfinite(ns)) return plot_bottom;
      const double decades = std::log10(ns / 1000);
      // SVG's y grows downwards, so larger latencies are subtracted from the bottom.
      return plot_bottom -
             (plot_bottom - plot_top) * (decades - decade_low) / (decade_high - decade_low);
    };
    out << "<text class=\"panel-title\" x=\"" << px(panel_left) << "\" y=\"" << px(panel_top + 14)
        << "\" font-size=\"12\">"
        << xml_text(concat({test_name(test), " ", scope_name(scope), ": ",
                            calls[static_cast<std::size_t>(call)].name,
                            calls[static_cast<std::size_t>(call)].kind == CallKind::bulk
                                ? " (one per block)"
                                : "",
                            at_floor ? " (0 ns drawn on the floor)" : ""}))
        << "</text>\n"
        << "<rect class=\"panel\" x=\"" << px(plot_left) << "\" y=\"" << px(plot_top)
        << "\" width=\"" << px(plot_right - plot_left) << "\" height=\""
        << px(plot_bottom - plot_top) << "\" fill=\"none\" stroke=\"#cccccc\"/>\n";
    for (double p : {0.5, 0.9, 0.99, 0.999, 0.9999}) {
      const double x = x_of(p);
      out << "<line class=\"grid\" x1=\"" << px(x) << "\" y1=\"" << px(plot_top) << "\" x2=\""
          << px(x) << "\" y2=\"" << px(plot_bottom) << "\" stroke=\"#eeeeee\"/>\n"
          << "<text class=\"tick\" x=\"" << px(x) << "\" y=\"" << px(plot_bottom + 14)
          << "\" text-anchor=\"middle\" font-size=\"10\">" << format_significant(p * 100, 6)
          << "</text>\n";
    }
    // The decades are whole numbers, which a double steps through exactly, so the top line is
    // reached. The factor 1000 turns microseconds into the nanoseconds that y_of and
    // microseconds_text take.
    for (double decade = decade_low; decade <= decade_high; decade++) {
      const double y = y_of(std::pow(10.0, decade) * 1000);
      out << "<line class=\"grid\" x1=\"" << px(plot_left) << "\" y1=\"" << px(y) << "\" x2=\""
          << px(plot_right) << "\" y2=\"" << px(y) << "\" stroke=\"#eeeeee\"/>\n"
          << "<text class=\"tick\" x=\"" << px(plot_left - 4) << "\" y=\"" << px(y + 3)
          << "\" text-anchor=\"end\" font-size=\"10\">"
          << microseconds_text(std::pow(10.0, decade) * 1000) << "</text>\n";
    }
    out << "<text class=\"axis-title\" x=\"" << px((plot_left + plot_right) / 2) << "\" y=\""
        << px(plot_bottom + 28) << "\" text-anchor=\"middle\" font-size=\"10\">percentile "
        << "(scale of nines); latency in microseconds</text>\n";
    // Going by the comparison's list, not the table's, gives a directory the same number and
    // colour in every panel.
    for (std::size_t i = 0; i < comparison.directories.size(); i++) {
      const CallDistribution* found = nullptr;
      for (const CallDistribution& d : table.distributions) {
        if (d.test == test && d.scope == scope && d.call == call &&
            d.directory == comparison.directories[i])
          found = &d;
      }
      // Without its own curve a directory gets no dashed host line either.
      if (found == nullptr || found->curve.empty()) continue;
      // The reference is always dark grey; the others take the palette by position and wrap around
      // past its end.
      const char* colour = i == 0 ? "#333333" : palette[i % palette.size()];
      out << "<polyline class=\"latency\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"2\" points=\"";
      for (const auto& [p, ns] : found->curve) out << px(x_of(p)) << ',' << px(y_of(ns)) << ' ';
      out << "\"><title>"
          << xml_text(
                 concat({"[", std::to_string(i + 1), "] ", excerpt(comparison.directories[i], 80)}))
          << "</title></polyline>\n";
      const HostDistribution* slowest = slowest_of(call, scope, comparison.directories[i]);
      if (slowest == nullptr || slowest->distribution.curve.empty()) continue;
      // The host's line shares its directory's colour and differs by its dashes and thinner
      // stroke.
      out << "<polyline class=\"latency-host\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\" points=\"";
      for (const auto& [p, ns] : slowest->distribution.curve)
        out << px(x_of(p)) << ',' << px(y_of(ns)) << ' ';
      out << "\"><title>"
          << xml_text(
                 concat({"[", std::to_string(i + 1), "] ", excerpt(comparison.directories[i], 80),
                         ": the slowest host, ", excerpt(slowest->host, 80)}))
          << "</title></polyline>\n";
    }
  }
}

}  // namespace results::latency
