// Lays out the chart: title, legend, then a 2 x 3 grid of panels with their
// own linear axes, since rates of different tests differ by orders of
// magnitude.
#include "results/writing/svg_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "results/model/run_label.hpp"
#include "results/reading/number.hpp"
#include "results/writing/display.hpp"

namespace results {

namespace {

constexpr std::array<const char*, 10> palette{"#4e79a7", "#f28e2b", "#e15759", "#76b7b2",
                                              "#59a14f", "#edc948", "#b07aa1", "#ff9da7",
                                              "#9c755f", "#bab0ac"};

// Page and panel geometry, in pixels.
constexpr double margin = 20;
constexpr double title_height = 40;
constexpr double legend_row = 20;
constexpr double panel_width = 420;
constexpr double panel_height = 270;
constexpr double plot_left = 75;  // room for tick labels and the axis title
constexpr double plot_top = 40;   // room for the panel title
constexpr double plot_width = 320;
constexpr double plot_height = 180;

struct Group {
  Scope scope;
  const char* label;
};
constexpr std::array<Group, 2> groups{Group{Scope::single, "single thread"},
                                      Group{Scope::overall, "overall"}};

std::string px(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

Quantity rate_quantity(Test test) {
  return is_file_handling(test) ? Quantity::files_per_second : Quantity::bytes_per_second;
}

const char* report_unit(Test test) { return is_file_handling(test) ? "files/sec" : "MB/sec"; }

// A run's rate in the report's unit, if it has a finite one.
std::optional<double> shown_rate(const Run& run, Test test, Scope scope) {
  const Figure* figure = run.find(FigureKey{test, scope, -1, rate_quantity(test)});
  if (figure == nullptr || !std::isfinite(figure->value)) return std::nullopt;
  double value = figure->value;
  return is_file_handling(test) ? value : value / bytes_per_megabyte;
}

struct Axis {
  double step;
  int ticks;
  double top() const { return step * ticks; }
};

// Ticks 1, 2, 2.5 or 5 times a power of ten apart, about four of them, up
// to a little above the largest value so that its label fits.
Axis value_axis(double largest) {
  double top = largest * 1.2;
  if (!(top > 0) || !std::isfinite(top)) return Axis{largest > 0 ? largest : 1, 1};
  double rough = top / 4;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  // Far below 1e-300 the power of ten underflows: use one tick.
  if (!(power > 0)) return Axis{largest, 1};
  double step = 10 * power;
  for (double factor : {5.0, 2.5, 2.0, 1.0}) {
    if (factor * power >= rough) step = factor * power;
  }
  return Axis{step, std::max(1, static_cast<int>(std::ceil(top / step)))};
}

// Tick labels with SI prefixes: 250k, 1.5M.
std::string tick_label(double value) {
  const char* suffix = "";
  double scaled = value;
  if (std::fabs(value) >= 1e12) {
    scaled = value / 1e12;
    suffix = "T";
  } else if (std::fabs(value) >= 1e9) {
    scaled = value / 1e9;
    suffix = "G";
  } else if (std::fabs(value) >= 1e6) {
    scaled = value / 1e6;
    suffix = "M";
  } else if (std::fabs(value) >= 1e3) {
    scaled = value / 1e3;
    suffix = "k";
  }
  return format_significant(scaled, 4) + suffix;
}

void write_panel(std::ostream& out, const std::vector<Run>& runs, Test test, double left,
                 double top) {
  double largest = 0;
  for (const Run& run : runs) {
    for (const Group& group : groups) {
      if (auto rate = shown_rate(run, test, group.scope)) largest = std::max(largest, *rate);
    }
  }
  Axis axis = value_axis(largest);
  double x0 = left + plot_left;
  double y0 = top + plot_top + plot_height;  // the baseline
  auto y_of = [&](double value) { return y0 - plot_height * value / axis.top(); };

  out << "<g class=\"panel\" data-test=\"" << test_name(test) << "\">\n";
  out << "<text class=\"panel-title\" x=\"" << px(x0 + plot_width / 2) << "\" y=\"" << px(top + 20)
      << "\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">" << test_title(test)
      << "</text>\n";
  for (int i = 0; i <= axis.ticks; i++) {
    double y = y_of(i * axis.step);
    out << "<line x1=\"" << px(x0) << "\" y1=\"" << px(y) << "\" x2=\"" << px(x0 + plot_width)
        << "\" y2=\"" << px(y) << "\" stroke=\"#dddddd\"/>\n";
    out << "<text x=\"" << px(x0 - 6) << "\" y=\"" << px(y + 4)
        << "\" text-anchor=\"end\" font-size=\"11\">" << tick_label(i * axis.step) << "</text>\n";
  }
  double mid_y = top + plot_top + plot_height / 2;
  out << "<text class=\"axis-title\" x=\"" << px(left + 16) << "\" y=\"" << px(mid_y)
      << "\" transform=\"rotate(-90 " << px(left + 16) << ' ' << px(mid_y)
      << ")\" text-anchor=\"middle\" font-size=\"12\">" << report_unit(test) << "</text>\n";

  double group_width = plot_width / groups.size();
  double bar_width = std::min(32.0, (group_width - 30) / static_cast<double>(runs.size()));
  for (std::size_t g = 0; g < groups.size(); g++) {
    double group_left = x0 + g * group_width;
    double bars_left = group_left + (group_width - bar_width * runs.size()) / 2;
    for (std::size_t r = 0; r < runs.size(); r++) {
      double x = bars_left + r * bar_width;
      std::optional<double> rate = shown_rate(runs[r], test, groups[g].scope);
      if (!rate) {
        out << "<text class=\"missing\" x=\"" << px(x + bar_width / 2) << "\" y=\"" << px(y0 - 4)
            << "\" text-anchor=\"middle\" font-size=\"9\" fill=\"#777777\">n/a</text>\n";
        continue;
      }
      double y = y_of(*rate);
      out << "<rect class=\"bar\" data-run=\"" << r + 1 << "\" data-scope=\""
          << scope_name(groups[g].scope) << "\" x=\"" << px(x + 1) << "\" y=\"" << px(y)
          << "\" width=\"" << px(std::max(1.0, bar_width - 2)) << "\" height=\"" << px(y0 - y)
          << "\" fill=\"" << palette[r % palette.size()] << "\"><title>"
          << xml_text(run_label(runs[r])) << ": " << format_significant(*rate, 6) << ' '
          << report_unit(test) << "</title></rect>\n";
      double label_x = x + bar_width / 2 + 3;
      out << "<text class=\"value\" x=\"" << px(label_x) << "\" y=\"" << px(y - 3)
          << "\" transform=\"rotate(-90 " << px(label_x) << ' ' << px(y - 3)
          << ")\" font-size=\"10\">" << tick_label(*rate) << "</text>\n";
    }
    out << "<text x=\"" << px(group_left + group_width / 2) << "\" y=\"" << px(y0 + 18)
        << "\" text-anchor=\"middle\" font-size=\"12\">" << groups[g].label << "</text>\n";
  }
  out << "<line class=\"axis\" x1=\"" << px(x0) << "\" y1=\"" << px(y0) << "\" x2=\""
      << px(x0 + plot_width) << "\" y2=\"" << px(y0) << "\" stroke=\"#333333\"/>\n";
  out << "<line class=\"axis\" x1=\"" << px(x0) << "\" y1=\"" << px(top + plot_top) << "\" x2=\""
      << px(x0) << "\" y2=\"" << px(y0) << "\" stroke=\"#333333\"/>\n";
  out << "</g>\n";
}

}  // namespace

void write_svg(std::ostream& out, const std::vector<Run>& runs) {
  double legend_height = legend_row * static_cast<double>(runs.size()) + 10;
  double width = 2 * margin + 2 * panel_width;
  double panels_top = margin + title_height + legend_height;
  double height = panels_top + 3 * panel_height + margin;

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << px(width) << "\" height=\""
      << px(height) << "\" viewBox=\"0 0 " << px(width) << ' ' << px(height)
      << "\" font-family=\"sans-serif\">\n"
      << "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << px(margin) << "\" y=\"" << px(margin + 20)
      << "\" font-size=\"18\" font-weight=\"bold\">ulvane-yelb: rates per test (higher is "
         "better)</text>\n";
  for (std::size_t r = 0; r < runs.size(); r++) {
    double y = margin + title_height + legend_row * static_cast<double>(r);
    out << "<rect class=\"legend\" x=\"" << px(margin) << "\" y=\"" << px(y) << "\" width=\"14\" "
        << "height=\"14\" fill=\"" << palette[r % palette.size()] << "\"/>\n"
        << "<text x=\"" << px(margin + 20) << "\" y=\"" << px(y + 12) << "\" font-size=\"13\">["
        << r + 1 << "] " << xml_text(run_label(runs[r])) << "</text>\n";
  }
  for (std::size_t i = 0; i < all_tests.size(); i++) {
    double left = margin + panel_width * static_cast<double>(i % 2);
    double top = panels_top + panel_height * static_cast<double>(i / 2);
    write_panel(out, runs, all_tests[i], left, top);
  }
  out << "</svg>\n";
}

}  // namespace results
