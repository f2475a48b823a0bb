#include "app/batch/run_table.h"

#include <cerrno>
#include <cstdio>

#include "sim/file_error.h"
#include "sim/output_file.h"
#include "sim/full_precision.h"

namespace norvo {
namespace {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

const char* OutcomeName(const RunRecord& record) { return record.end ? NameOf(*record.end).runsCsv : "failed"; }

}  // namespace

void AppendRunsCsvLine(std::string& text, const RunRow& row) {
  text += CsvField(row.folder) + ',' + std::to_string(row.seed) + ',';
  AppendFullPrecision(text, row.rangeNoise);
  text += ',' + std::to_string(row.record.steps) + ',' + OutcomeName(row.record);
  const std::array<double, 4> state =
      row.record.finalState ? StateNumbers(*row.record.finalState) : std::array<double, 4>{};
  for (const double value : state) {
    text += ',';
    if (row.record.finalState) AppendFullPrecision(text, value);
  }
  text += ',' + CsvField(row.record.error) + '\n';
}

std::string RunsCsv(const std::vector<RunRow>& rows) {
  std::string text = kRunsCsvHeader;
  for (const RunRow& row : rows) AppendRunsCsvLine(text, row);
  return text;
}

std::optional<std::string> WriteRunsCsv(const std::filesystem::path& file, const std::vector<RunRow>& rows) {
  return WriteWholeFile(file, RunsCsv(rows));
}

std::string FolderName(const std::string& dir) {
  std::filesystem::path path = std::filesystem::path(dir.empty() ? "." : dir).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    std::filesystem::path whole = absolute;
    if (!whole.has_filename()) whole = whole.parent_path();
    name = whole.filename().string();
  }
  // The root folder has no name of its own.
  return name.empty() ? "root" : name;
}

}  // namespace norvo
