// Lays out the chart: title, legend, then a 2 x 3 grid of panels with their
// own linear axes, since rates of different tests differ by orders of
// magnitude.
#include "results/writing/svg_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "results/model/concat.hpp"
#include "results/model/printable.hpp"
#include "results/model/summary.hpp"
#include "results/reading/number.hpp"
#include "results/writing/display.hpp"
#include "results/writing/svg_style.hpp"

namespace results {

namespace {

// Page and panel geometry, in pixels.
constexpr double margin = 20;
constexpr double title_height = 56;
constexpr double legend_row = 20;
constexpr double panel_width = 420;
constexpr double panel_height = 270;
constexpr double plot_left = 75;  // room for tick labels and the axis title
constexpr double plot_top = 40;   // room for the panel title
constexpr double plot_width = 320;
constexpr double plot_height = 180;

// A part of every panel: the bars of one scope.
struct ScopePart {
  Scope scope;
  std::string label;
};

// The parts the groups' runs call for: a thread run's single thread and
// overall sum; an MPI run's process 0 alone, the sum of all processes'
// rates and their aggregate rate. Charts of both kinds name both.
std::vector<ScopePart> scope_parts(const std::vector<Group>& groups) {
  bool threads = false, processes = false;
  for (const Run* run : all_runs(groups)) (run->processes ? processes : threads) = true;
  if (!processes) return {{Scope::single, "single thread"}, {Scope::overall, "overall"}};
  if (!threads) {
    return {{Scope::single, "process 0 alone"},
            {Scope::overall, "all processes: sum of rates"},
            {Scope::aggregate, "all processes: aggregate"}};
  }
  return {{Scope::single, "single thread / process 0 alone"},
          {Scope::overall, "overall / all processes: sum of rates"},
          {Scope::aggregate, "all processes: aggregate"}};
}

// A part's label under the axis, on two lines when it has two halves
// ("all processes:" above "sum of rates"); the separator stays on the first.
std::array<std::string, 2> label_lines(const std::string& label) {
  for (std::string_view separator : {" / ", ": "}) {
    std::size_t at = label.find(separator);
    if (at == std::string::npos) continue;
    std::size_t split = at + separator.size();
    std::string first = label.substr(0, split);
    while (!first.empty() && first.back() == ' ') first.pop_back();
    return {first, label.substr(split)};
  }
  return {label, ""};
}

Quantity rate_quantity(Test test) {
  return is_file_handling(test) ? Quantity::files_per_second : Quantity::bytes_per_second;
}

const char* report_unit(Test test) { return is_file_handling(test) ? "files/sec" : "MB/sec"; }

// A figure in the report's unit, as it printed it.
double shown_value(const Figure& figure) {
  return is_file_handling(figure.key.test)
             ? figure.value
             : figure.megabytes.value_or(figure.value / bytes_per_megabyte);
}

// Far above any real rate, and low enough that no axis or coordinate
// computed from it can overflow.
constexpr double max_drawable = 1e300;

// Why a rate in the report's unit cannot be drawn as a bar; null when it can.
const char* undrawable_reason(double value) {
  if (std::isnan(value)) return "not a number";
  if (std::isinf(value)) return "infinite";
  if (value < 0) return "negative";
  if (value > max_drawable) return "too large to draw";
  return nullptr;
}

// The group's drawable values of a rate, in the report's unit, summarized.
std::optional<Summary> group_rate(const Group& group, Test test, Scope scope) {
  std::vector<double> values;
  for (const Run& run : group.runs) {
    const Figure* figure = run.find(FigureKey{test, scope, -1, rate_quantity(test)});
    if (figure == nullptr) continue;
    const double value = shown_value(*figure);
    if (undrawable_reason(value) == nullptr) values.push_back(value);
  }
  if (values.empty()) return std::nullopt;
  return summarize(values);
}

// A panel's unit: the report's, or a multiple of it for large rates.
struct PanelUnit {
  double factor;  // report units per panel unit
  const char* name;
};
constexpr PanelUnit byte_units[] = {{1, "MB/sec"}, {1024, "GB/sec"}, {1048576, "TB/sec"}};
constexpr PanelUnit file_units[] = {
    {1, "files/sec"}, {1e3, "thousand files/sec"}, {1e6, "million files/sec"}};

// The largest unit in which the largest value is at least 1.
PanelUnit panel_unit(Test test, double largest) {
  std::span<const PanelUnit> units = is_file_handling(test)
                                         ? std::span<const PanelUnit>(file_units)
                                         : std::span<const PanelUnit>(byte_units);
  PanelUnit chosen = units.front();
  for (const PanelUnit& unit : units) {
    if (largest >= unit.factor) chosen = unit;
  }
  return chosen;
}

struct Axis {
  double step;
  int ticks;
  double top() const { return step * ticks; }
};

// Ticks 1, 2 or 5 times a power of ten apart in the unit shown, about four
// of them, up to a little above the largest value so that its label fits.
Axis value_axis(double largest) {
  double top = largest * 1.2;
  if (!(top > 0) || !std::isfinite(top)) return Axis{largest > 0 ? largest : 1, 1};
  double rough = top / 4;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  // Far below 1e-300 the power of ten underflows: use one tick.
  if (!(power > 0)) return Axis{largest, 1};
  double step = 10 * power;
  for (double factor : {5.0, 2.0, 1.0}) {
    if (factor * power >= rough) step = factor * power;
  }
  return Axis{step, std::max(1, static_cast<int>(std::ceil(top / step)))};
}

// Tick and bar labels: four significant digits in the panel's unit.
std::string scaled_label(double value, const PanelUnit& unit) {
  return format_significant(value / unit.factor, 4);
}

// "Bulk write, overall, [2] runs/tmpfs: 5 runs, 1 thread, n=5: median 397.402
// MB/sec (minimum 390.1, maximum 402.3)"; values as the report printed them.
std::string hover_text(Test test, const std::string& scope, std::size_t index, const Group& group,
                       const Summary& s) {
  std::string text = concat({test_title(test), ", ", scope, ", [", std::to_string(index + 1), "] ",
                             group_caption(group), ", n=", std::to_string(s.n), ": "});
  if (s.n == 1) {
    return concat({text, format_significant(s.median, 6), " ", report_unit(test)});
  }
  return concat({text, "median ", format_significant(s.median, 6), " ", report_unit(test),
                 " (minimum ", format_significant(s.minimum, 6), ", maximum ",
                 format_significant(s.maximum, 6), ")"});
}

void write_panel(std::ostream& out, const std::vector<Group>& groups,
                 const std::vector<ScopePart>& scopes, Test test, double left, double top) {
  // rates[g][scope]: the group's summary, if it has the figure.
  std::vector<std::vector<std::optional<Summary>>> rates(
      groups.size(), std::vector<std::optional<Summary>>(scopes.size()));
  double largest = 0;
  for (std::size_t g = 0; g < groups.size(); g++) {
    for (std::size_t k = 0; k < scopes.size(); k++) {
      rates[g][k] = group_rate(groups[g], test, scopes[k].scope);
      if (rates[g][k]) largest = std::max(largest, rates[g][k]->maximum);
    }
  }
  PanelUnit unit = panel_unit(test, largest);
  // The axis is laid out in the unit shown, so that its ticks are round there.
  Axis axis = value_axis(largest / unit.factor);
  axis.step *= unit.factor;
  double x0 = left + plot_left;
  double y0 = top + plot_top + plot_height;  // the baseline
  // Values are at most the axis top, so the fraction is within [0, 1].
  auto y_of = [&](double value) { return y0 - plot_height * (value / axis.top()); };

  out << "<g class=\"panel\" data-test=\"" << test_name(test) << "\">\n";
  out << "<text class=\"panel-title\" x=\"" << px(x0 + plot_width / 2) << "\" y=\"" << px(top + 20)
      << "\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">" << test_title(test)
      << "</text>\n";
  for (int i = 0; i <= axis.ticks; i++) {
    double y = y_of(i * axis.step);
    out << "<line x1=\"" << px(x0) << "\" y1=\"" << px(y) << "\" x2=\"" << px(x0 + plot_width)
        << "\" y2=\"" << px(y) << "\" stroke=\"#dddddd\"/>\n";
    out << "<text x=\"" << px(x0 - 6) << "\" y=\"" << px(y + 4)
        << "\" text-anchor=\"end\" font-size=\"11\">" << scaled_label(i * axis.step, unit)
        << "</text>\n";
  }
  double mid_y = top + plot_top + plot_height / 2;
  out << "<text class=\"axis-title\" x=\"" << px(left + 16) << "\" y=\"" << px(mid_y)
      << "\" transform=\"rotate(-90 " << px(left + 16) << ' ' << px(mid_y)
      << ")\" text-anchor=\"middle\" font-size=\"12\">" << unit.name << "</text>\n";

  double scope_width = plot_width / static_cast<double>(scopes.size());
  double bar_width = std::min(32.0, (scope_width - 30) / static_cast<double>(groups.size()));
  for (std::size_t k = 0; k < scopes.size(); k++) {
    double scope_left = x0 + k * scope_width;
    double bars_left = scope_left + (scope_width - bar_width * groups.size()) / 2;
    for (std::size_t g = 0; g < groups.size(); g++) {
      double x = bars_left + g * bar_width;
      const std::optional<Summary>& rate = rates[g][k];
      if (!rate) {
        out << "<text class=\"missing\" x=\"" << px(x + bar_width / 2) << "\" y=\"" << px(y0 - 4)
            << "\" text-anchor=\"middle\" font-size=\"9\" fill=\"#777777\">n/a</text>\n";
        continue;
      }
      double y = y_of(rate->median);
      out << "<rect class=\"bar\" data-group=\"" << g + 1 << "\" data-scope=\""
          << scope_name(scopes[k].scope) << "\" x=\"" << px(x + 1) << "\" y=\"" << px(y)
          << "\" width=\"" << px(std::max(1.0, bar_width - 2)) << "\" height=\"" << px(y0 - y)
          << "\" fill=\"" << palette[g % palette.size()] << "\"><title>"
          << xml_text(hover_text(test, scopes[k].label, g, groups[g], *rate))
          << "</title></rect>\n";
      double label_y = y - 3;
      if (rate->n > 1) {
        double mid_x = x + bar_width / 2;
        double low = y_of(rate->minimum), high = y_of(rate->maximum);
        out << "<path class=\"whisker\" data-group=\"" << g + 1 << "\" data-scope=\""
            << scope_name(scopes[k].scope) << "\" d=\"M" << px(mid_x) << ' ' << px(low) << "V"
            << px(high) << "M" << px(mid_x - 4) << ' ' << px(low) << "H" << px(mid_x + 4) << "M"
            << px(mid_x - 4) << ' ' << px(high) << "H" << px(mid_x + 4)
            << "\" stroke=\"#333333\" fill=\"none\"/>\n";
      }
      // Upward from the top of the bar, beside the whisker, on a white halo
      // so that grid lines and the whisker do not cross its digits.
      double label_x = x + bar_width / 2 + (rate->n > 1 ? std::min(12.0, bar_width / 2 + 2) : 4);
      out << "<text class=\"value\" x=\"" << px(label_x) << "\" y=\"" << px(label_y)
          << "\" transform=\"rotate(-90 " << px(label_x) << ' ' << px(label_y)
          << ")\" font-size=\"10\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\">"
          << scaled_label(rate->median, unit) << "</text>\n";
    }
    const std::array<std::string, 2> lines = label_lines(scopes[k].label);
    out << "<text class=\"scope\" x=\"" << px(scope_left + scope_width / 2) << "\" y=\""
        << px(y0 + 16) << "\" text-anchor=\"middle\" font-size=\"12\">" << xml_text(lines[0]);
    if (!lines[1].empty()) {
      out << " <tspan x=\"" << px(scope_left + scope_width / 2) << "\" dy=\"14\">"
          << xml_text(lines[1]) << "</tspan>";
    }
    out << "</text>\n";
  }
  out << "<line class=\"axis\" x1=\"" << px(x0) << "\" y1=\"" << px(y0) << "\" x2=\""
      << px(x0 + plot_width) << "\" y2=\"" << px(y0) << "\" stroke=\"#333333\"/>\n";
  out << "<line class=\"axis\" x1=\"" << px(x0) << "\" y1=\"" << px(top + plot_top) << "\" x2=\""
      << px(x0) << "\" y2=\"" << px(y0) << "\" stroke=\"#333333\"/>\n";
  out << "</g>\n";
}

// At most this many notes are written under the chart; all go to the caller.
constexpr std::size_t max_notes_shown = 20;
constexpr double note_row = 16;

}  // namespace

std::vector<std::string> undrawable_figures(const std::vector<Group>& groups) {
  std::vector<std::string> notes;
  const std::vector<ScopePart> scopes = scope_parts(groups);
  for (Test test : all_tests) {
    for (const ScopePart& scope : scopes) {
      for (std::size_t g = 0; g < groups.size(); g++) {
        for (const Run& run : groups[g].runs) {
          const Figure* figure = run.find(FigureKey{test, scope.scope, -1, rate_quantity(test)});
          if (figure == nullptr) continue;
          const double value = shown_value(*figure);
          if (const char* reason = undrawable_reason(value)) {
            notes.push_back(
                concat({test_title(test), ", ", scope.label, ", [", std::to_string(g + 1), "] ",
                        printable(run.source), ": ", format_significant(value, 6), " ",
                        report_unit(test), " (", reason, ") is left out of the chart"}));
          }
        }
      }
    }
  }
  return notes;
}

void write_svg(std::ostream& out, const std::vector<Group>& groups) {
  // A group's legend entry, and a second line with its environment when
  // it was recorded.
  double legend_rows = 0;
  for (const Group& group : groups) legend_rows += group_environment(group) ? 2 : 1;
  double legend_height = legend_row * legend_rows + 10;
  const std::vector<std::string> notes = undrawable_figures(groups);
  const std::size_t notes_shown = std::min(notes.size(), max_notes_shown + 1);
  double width = 2 * margin + 2 * panel_width;
  double panels_top = margin + title_height + legend_height;
  double notes_top = panels_top + 3 * panel_height;
  double height = notes_top + note_row * static_cast<double>(notes_shown) + margin;

  write_svg_head(out, width, height, margin, "ulvane-yelb: rates per test (higher is better)");
  out << "<text class=\"note\" x=\"" << px(margin) << "\" y=\"" << px(margin + 40)
      << "\" font-size=\"12\">Bars at the median of each group, whiskers from its minimum to "
         "its maximum. MB = 1048576 bytes as the report counts them; GB = 1024 MB, TB = 1024 "
         "GB.</text>\n";
  double y = margin + title_height;
  for (std::size_t g = 0; g < groups.size(); g++) {
    out << "<rect class=\"legend\" x=\"" << px(margin) << "\" y=\"" << px(y) << "\" width=\"14\" "
        << "height=\"14\" fill=\"" << palette[g % palette.size()] << "\"/>\n"
        << "<text x=\"" << px(margin + 20) << "\" y=\"" << px(y + 12) << "\" font-size=\"13\">["
        << g + 1 << "] " << xml_text(group_caption(groups[g])) << "</text>\n";
    y += legend_row;
    if (const Environment* environment = group_environment(groups[g])) {
      out << "<text class=\"environment\" x=\"" << px(margin + 20) << "\" y=\"" << px(y + 10)
          << "\" font-size=\"11\" fill=\"#555555\">"
          << xml_text(excerpt(environment_line(*environment), 150)) << "</text>\n";
      y += legend_row;
    }
  }
  const std::vector<ScopePart> scopes = scope_parts(groups);
  for (std::size_t i = 0; i < all_tests.size(); i++) {
    double left = margin + panel_width * static_cast<double>(i % 2);
    double top = panels_top + panel_height * static_cast<double>(i / 2);
    write_panel(out, groups, scopes, all_tests[i], left, top);
  }
  for (std::size_t i = 0; i < notes_shown; i++) {
    const std::string text = i < max_notes_shown
                                 ? notes[i]
                                 : concat({"and ", std::to_string(notes.size() - max_notes_shown),
                                           " more figures left out (listed on standard error)"});
    out << "<text class=\"left-out\" x=\"" << px(margin) << "\" y=\""
        << px(notes_top + note_row * static_cast<double>(i) + 12)
        << "\" font-size=\"11\" fill=\"#777777\">" << xml_text(text) << "</text>\n";
  }
  out << "</svg>\n";
}

}  // namespace results
