/*
 * Turns runs into CSV text. AppendRunsCsvLine alone formats a row; RunsCsv puts the header before
 * such lines, and WriteRunsCsv passes the whole text to WriteWholeFile. A row appended on its own
 * therefore has the same bytes as in the full table.
 */
#include "app/batch/run_table.h"

#include <cerrno>
#include <cstdio>

#include "app/common/scenario_folder.h"
#include "sim/file_error.h"
#include "sim/full_precision.h"
#include "sim/output_file.h"

namespace norvo {
namespace {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // A quote inside the field is doubled: a"b becomes "a""b".
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// A summary with no end set counts as failed.
const char* OutcomeName(const RunSummary& summary) { return summary.end ? NameOf(*summary.end).runsCsv : "failed"; }

}  // namespace

void AppendRunsCsvLine(std::string& text, const RunRow& row) {
  text += CsvField(row.folder) + ',' + std::to_string(row.seed) + ',';
  AppendFullPrecision(text, row.rangeNoise);
  text += ',' + std::to_string(row.summary.steps) + ',' + OutcomeName(row.summary);
  const std::array<double, 4> state =
      row.summary.finalState ? StateNumbers(*row.summary.finalState) : std::array<double, 4>{};
  // Without a final state the four values are left out but their commas are still written, so the
  // row keeps its ten columns.
  for (const double value : state) {
    text += ',';
    if (row.summary.finalState) AppendFullPrecision(text, value);
  }
  text += ',' + CsvField(row.summary.error) + '\n';
}

std::string RunsCsv(const std::vector<RunRow>& rows) {
  std::string text = kRunsCsvHeader;
  for (const RunRow& row : rows) AppendRunsCsvLine(text, row);
  return text;
}

std::optional<Error> WriteRunsCsv(const std::filesystem::path& file, const std::vector<RunRow>& rows) {
  return WriteWholeFile(file, RunsCsv(rows));
}

std::string FolderName(const std::string& dir) {
  const std::string name = NormalFolder(ScenarioFolder(dir)).filename().string();
  // The root folder has no name of its own.
  return name.empty() || name == "." || name == ".." ? "root" : name;
}

}  // namespace norvo
