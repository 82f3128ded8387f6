// Which writer each output option selects.
#include "results/writing/formats.hpp"

#include "results/writing/csv_writer.hpp"
#include "results/writing/json_writer.hpp"
#include "results/writing/table_writer.hpp"

namespace results {

namespace {

constexpr OutputFormat formats[] = {
    {"", "The runs side by side", write_table},
    {"--csv", "Write one CSV record per figure", write_csv},
    {"--json", "Write one JSON object per figure", write_json},
};

}  // namespace

std::span<const OutputFormat> output_formats() { return formats; }

}  // namespace results
