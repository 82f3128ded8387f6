// Lays out the forest plot: title, legend, then a row per figure and
// directory on one logarithmic axis, so that 0.8 and 1.25 lie equally far
// from no change.
#include "results/writing/forest_svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "common/signal_names.hpp"
#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/reading/number.hpp"
#include "results/writing/blocks_words.hpp"
#include "results/writing/display.hpp"
#include "results/writing/latency_svg.hpp"
#include "results/writing/svg_style.hpp"

namespace results::blocks {

namespace {

// A figure's scope as its row's heading says it.
std::string_view scope_caption(Scope scope) {
  // The default takes every scope without a case, so a scope added to the enum reads "overall"
  // until it gets one.
  switch (scope) {
    case Scope::single:
      return "single thread";
    case Scope::one_client:
      return "one client";
    case Scope::all_clients:
      return "all clients";
    default:
      return "overall";
  }
}

// Page geometry, in pixels.
constexpr double margin = 20;
// Holds the title and the two note lines, whose baselines lie 40 and 56 below the margin; a third
// note needs more height here.
constexpr double title_height = 62;
constexpr double legend_row = 20;
// The page's width is the sum across: 20 + 250 + 380 + 14 + 400 + 20 = 1084 pixels.
constexpr double label_width = 250;  // the figures' names
constexpr double plot_width = 380;
constexpr double text_gap = 14;
constexpr double text_width = 400;  // the numbers and verdict
constexpr double row_height = 20;
constexpr double figure_gap = 8;
// Reserved above the rows for the upper tick labels, and again below them for the lower labels and
// the axis title, whose baseline is 34 under the plot.
constexpr double axis_height = 44;

// Ratios outside these are drawn at the edge, marked as cut.
constexpr double smallest_axis = 1e-3;
// The reciprocal of smallest_axis, so that the limits lie equally far from 1.
constexpr double largest_axis = 1e3;

// Maps a ratio to an x position. Both ends must be positive and low below high, or the logarithms
// and the division have no meaning. From 0.5 to 2, a ratio of 1 falls 190 pixels right of left,
// the middle of the plot.
struct Axis {
  double low, high;  // ratios at the ends, logarithmic between
  double left;       // x of low
  double x(double ratio) const {
    // A ratio beyond the ends is drawn at the edge rather than over the names or the text.
    const double clamped = std::clamp(ratio, low, high);
    return left +
           plot_width * (std::log(clamped) - std::log(low)) / (std::log(high) - std::log(low));
  }
};

// Ticks at ratios people read (0.5, 0.8, 1, 1.25, 2, ...), outward from no
// change, each far enough from the last for its label.
std::vector<double> ticks(const Axis& axis) {
  // Must stay in ascending order: the loop stops at the first step outside the axis. The ticks
  // below 1 are the reciprocals of these.
  static constexpr double steps[] = {1.02, 1.05, 1.1, 1.2, 1.25, 1.5, 2,   2.5, 3,
                                     4,    5,    10,  20,  50,   100, 200, 500, 1000};
  constexpr double min_distance = 48;
  std::vector<double> kept{1};
  for (bool up : {true, false}) {
    // Each direction measures its distances from 1 again. On an axis from 0.5 to 2, 1.02 to 1.1
    // lie too near to 1, 1.2 is 50 pixels away and kept, 1.25 is too near to 1.2, then 1.5 and 2
    // are kept.
    double last = 1;
    for (double step : steps) {
      const double tick = up ? step : 1 / step;
      if (tick < axis.low || tick > axis.high) break;
      if (std::abs(axis.x(tick) - axis.x(last)) < min_distance) continue;
      kept.push_back(tick);
      last = tick;
    }
  }
  return kept;
}

// The axis holds every drawable interval, no change and the margin.
Axis axis_for(const std::vector<FigureRow>& figures, double margin_ratio, double left) {
  // Starting from the margin keeps the whole band and the line at 1 on the axis even when no
  // figure has an estimate.
  double low = 1 / margin_ratio, high = margin_ratio;
  for (const FigureRow& figure : figures) {
    // An unbounded interval has no ends to draw and would spoil the range for the other rows.
    if (!figure.estimate || !figure.estimate->estimate.bounded) continue;
    for (double value : {figure.estimate->estimate.low, figure.estimate->estimate.high}) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  // Room of 5 percent first, then the limits, so that the limits hold whatever the data. The room
  // also keeps low and high apart when there is neither margin nor interval: 1 and 1 become about
  // 0.952 and 1.05.
  low = std::max(low / 1.05, smallest_axis);
  high = std::min(high * 1.05, largest_axis);
  return {low, high, left};
}

}  // namespace

void write_forest_svg(std::ostream& out, const BlocksComparison& comparison,
                      const BlocksAnalysis& analysis) {
  const std::vector<std::string>& directories = comparison.directories;
  // The directories beside the reference. The test keeps an empty list from wrapping the unsigned
  // subtraction round to a huge number.
  const std::size_t others = directories.size() > 1 ? directories.size() - 1 : 0;
  const std::vector<FigureRow>& figures = analysis.figures;
  // A margin that is zero, negative, infinite or nan draws no band; the ratio is then 1, which
  // leaves the axis as it is.
  const bool with_margin =
      comparison.settings.margin_percent > 0 && std::isfinite(comparison.settings.margin_percent);
  // The band runs from the reciprocal to the ratio: a margin of 25 percent gives 0.8 to 1.25,
  // equally wide on both sides of the line at 1.
  const double margin_ratio = with_margin ? 1 + comparison.settings.margin_percent / 100 : 1;

  // Null when the list of environments is shorter than that of the directories, or when this
  // directory's entry is empty.
  auto environment_of = [&](std::size_t i) -> const Environment* {
    return i < comparison.environments.size() && comparison.environments[i]
               ? &*comparison.environments[i]
               : nullptr;
  };
  // Must count as the legend loop below advances y: one row for the directory and one more for its
  // environment. Otherwise the legend runs into the plot.
  double legend_rows = 0;
  for (std::size_t i = 0; i < directories.size(); i++) legend_rows += environment_of(i) ? 2 : 1;
  const double legend_height = legend_row * legend_rows + 10;
  const double plot_left = margin + label_width;
  const double text_left = plot_left + plot_width + text_gap;
  const double width = text_left + text_width + margin;
  const double rows_top = margin + title_height + legend_height + axis_height;
  // One row per directory beside the reference, then the gap: two of them make 2 * 20 + 8 = 48
  // pixels.
  const double figure_height = row_height * static_cast<double>(others) + figure_gap;
  // With one directory alone (a latency comparison's) there is no ratio
  // to draw: the legend, then the latency chart.
  const double rows_height =
      others == 0 ? 0 : figure_height * static_cast<double>(all_tests.size() * 2);
  const latency::LatencyTable& latencies = analysis.latency;
  const double latency_top =
      others == 0 ? margin + title_height + legend_height : rows_top + rows_height + axis_height;
  // The page's size goes into the SVG's head, so every height has to be known before the first
  // element is written.
  const double height = latency_top + latency::latency_chart_height(latencies) + margin;
  const Axis axis = axis_for(figures, margin_ratio, plot_left);

  write_svg_head(out, width, height, margin,
                 "ulvane-yelb-compare: each directory's rate / [1]'s (paired blocks)");
  out << "<text class=\"note\" x=\"" << px(margin) << "\" y=\"" << px(margin + 40)
      << "\" font-size=\"12\">Dots at the ratio, bars over its interval; all " << analysis.family
      << " intervals hold together but for a chance of alpha = "
      << format_significant(comparison.settings.alpha, 6) << " (Bonferroni).</text>\n"
      << "<text class=\"note\" x=\"" << px(margin) << "\" y=\"" << px(margin + 56)
      << "\" font-size=\"12\">Right of the line: faster than [1]; left: slower."
      << (with_margin
              ? concat({" Grey band: within +-",
                        format_significant(comparison.settings.margin_percent, 6), "% (equal)."})
              : std::string())
      << (comparison.stopped_by
              ? concat({" Stopped by ", ::signal_name(*comparison.stopped_by), "."})
              : std::string())
      << "</text>\n";

  double y = margin + title_height;
  for (std::size_t i = 0; i < directories.size(); i++) {
    // The reference has a fixed dark grey and the others take the palette by index, starting over
    // at its end. The rows below use the same index, which is what ties a bar to its legend entry.
    // The label is shortened before it is escaped, so the cut can't split an entity such as &amp;.
    out << "<rect class=\"legend\" x=\"" << px(margin) << "\" y=\"" << px(y)
        << "\" width=\"14\" height=\"14\" fill=\""
        << (i == 0 ? "#333333" : palette[i % palette.size()]) << "\"/>\n"
        << "<text x=\"" << px(margin + 20) << "\" y=\"" << px(y + 12) << "\" font-size=\"13\">["
        << i + 1 << "] " << xml_text(excerpt(directories[i], 120)) << (i == 0 ? " (reference)" : "")
        << "</text>\n";
    y += legend_row;
    if (const Environment* environment = environment_of(i)) {
      out << "<text class=\"environment\" x=\"" << px(margin + 20) << "\" y=\"" << px(y + 10)
          << "\" font-size=\"11\" fill=\"#555555\">"
          << xml_text(excerpt(environment_line(*environment), 150)) << "</text>\n";
      y += legend_row;
    }
  }

  // Has to return before the rows: their loop advances by others and would never end at 0.
  if (others == 0) {
    latency::write_latency_chart(out, comparison, latencies, margin, latency_top,
                                 width - 2 * margin, analysis.host_latency);
    out << "</svg>\n";
    return;
  }
  // The margin's band and the line at no change, across every row.
  const double plot_top = rows_top - 6;
  const double plot_bottom = rows_top + rows_height;
  // SVG paints in document order, so the band comes first and the grid, bars and dots lie over it.
  if (with_margin) {
    const double left = axis.x(1 / margin_ratio), right = axis.x(margin_ratio);
    out << "<rect class=\"margin\" x=\"" << px(left) << "\" y=\"" << px(plot_top) << "\" width=\""
        << px(right - left) << "\" height=\"" << px(plot_bottom - plot_top)
        << "\" fill=\"#e8e8e8\"/>\n";
  }
  // The comparison with 1 is exact because ticks() puts in the literal 1 and its other values come
  // from steps of 1.02 or more.
  for (double tick : ticks(axis)) {
    const double x = axis.x(tick);
    out << "<line class=\"" << (tick == 1 ? "no-change" : "grid") << "\" x1=\"" << px(x)
        << "\" y1=\"" << px(plot_top) << "\" x2=\"" << px(x) << "\" y2=\"" << px(plot_bottom)
        << "\" stroke=\"" << (tick == 1 ? "#333333" : "#dddddd") << "\""
        << (tick == 1 ? " stroke-dasharray=\"4 3\"" : "") << "/>\n";
    for (double label_y : {plot_top - 8, plot_bottom + 16}) {
      out << "<text class=\"tick\" x=\"" << px(x) << "\" y=\"" << px(label_y)
          << "\" text-anchor=\"middle\" font-size=\"11\">" << format_significant(tick, 3)
          << "</text>\n";
    }
  }
  out << "<text class=\"axis-title\" x=\"" << px(plot_left + plot_width / 2) << "\" y=\""
      << px(plot_bottom + 34) << "\" text-anchor=\"middle\" font-size=\"12\">ratio to [1] "
      << "(logarithmic scale)</text>\n";

  double row_top = rows_top;
  // Takes the figures in runs of others rows, one run per test and scope, so the analysis must
  // list a figure's directories one after another and in their order. With three directories, rows
  // 0 and 1 are the first figure and rows 2 and 3 the second; the heading comes from the run's
  // first row.
  for (std::size_t first = 0; first < figures.size(); first += others) {
    const FigureRow& heading = figures[first];
    out << "<text class=\"figure\" x=\"" << px(margin) << "\" y=\""
        << px(row_top + row_height / 2 + 4) << "\" font-size=\"12\">"
        << xml_text(concat({test_title(heading.test), ", ", scope_caption(heading.scope)}))
        << "</text>\n";
    for (std::size_t i = 1; i < directories.size(); i++) {
      const FigureRow& figure = figures[first + i - 1];
      // The middle of the row: for the third directory, i = 2, it is row_top + 20 + 10.
      const double centre = row_top + row_height * static_cast<double>(i - 1) + row_height / 2;
      const char* colour = palette[i % palette.size()];
      // Null when the figure has no estimate: the row then gives the reason in grey and draws
      // neither bar nor dot.
      const FigureEstimate* at = figure.estimate ? &*figure.estimate : nullptr;
      std::string words;
      if (at == nullptr) {
        words =
            concat({"[", std::to_string(i + 1), "] ", missing_cell(figure, analysis.directories)});
      } else {
        const Estimate& e = at->estimate;
        const bool drawable = e.bounded;
        words =
            concat({"[", std::to_string(i + 1), "] ", bounded_text(e, e.ratio), " [",
                    bounded_text(e, e.low), ", ", bounded_text(e, e.high), "] ",
                    compact_verdict_cell(e, at->seconds_per_round, static_cast<int>(i + 1),
                                         RatioOf::rate, comparison.settings.precision_percent)});
        // An unbounded estimate still gets its words, with "-" for the numbers, but nothing on the
        // axis.
        if (drawable) {
          // The axis was widened to every bounded interval, so one passes its end only where the
          // limits of 0.001 and 1000 held the axis back. Its bar is dashed, to show that it goes
          // on.
          const bool cut = e.low < axis.low || e.high > axis.high;
          out << "<line class=\"interval\" x1=\"" << px(axis.x(e.low)) << "\" y1=\"" << px(centre)
              << "\" x2=\"" << px(axis.x(e.high)) << "\" y2=\"" << px(centre) << "\" stroke=\""
              << colour << "\" stroke-width=\"3\"" << (cut ? " stroke-dasharray=\"6 2\"" : "")
              << "/>\n"
              << "<circle class=\"ratio\" cx=\"" << px(axis.x(e.ratio)) << "\" cy=\"" << px(centre)
              << "\" r=\"5\" fill=\"" << colour << "\"><title>"
              << xml_text(concat({directories[i], ": ", words})) << "</title></circle>\n";
        }
      }
      // Shortened to 80 characters for the column; the dot's tooltip keeps the words in full.
      out << "<text class=\"estimate\" x=\"" << px(text_left) << "\" y=\"" << px(centre + 4)
          << "\" font-size=\"11\" fill=\"" << (at == nullptr ? "#777777" : "#222222") << "\">"
          << xml_text(excerpt(words, 80)) << "</text>\n";
    }
    // Moves by the same figure_height that rows_height was computed from, which keeps the last row
    // above the latency chart. The separator goes in the middle of the gap, 4 pixels above the
    // next figure.
    row_top += figure_height;
    out << "<line class=\"separator\" x1=\"" << px(margin) << "\" y1=\""
        << px(row_top - figure_gap / 2) << "\" x2=\"" << px(width - margin) << "\" y2=\""
        << px(row_top - figure_gap / 2) << "\" stroke=\"#f0f0f0\"/>\n";
  }
  latency::write_latency_chart(out, comparison, latencies, margin, latency_top, width - 2 * margin,
                               analysis.host_latency);
  out << "</svg>\n";
}

}  // namespace results::blocks
