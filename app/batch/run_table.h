#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/folder_run.h"
#include "sim/error.h"

namespace norvo {

// One row of runs.csv.
struct RunRow {
  // The scenario folder's name, as its runs' folder under --out has it.
  std::string folder;
  std::uint32_t seed = 0;
  double rangeNoise = 0.0;
  RunSummary summary;
};

// runs.csv: a header, then one line per row in the order given:
// folder,seed,range_noise,steps,outcome,x,y,theta,v,error with the reals in
// full precision, the outcome one of done, max-steps, stopped, failed, the
// final state empty for a run that never began, and a field that holds a
// comma, a quote or a line end quoted as CSV quotes it.
std::string RunsCsv(const std::vector<RunRow>& rows);
// Its header line and one row's line, each ended by '\n'.
inline constexpr char kRunsCsvHeader[] = "folder,seed,range_noise,steps,outcome,x,y,theta,v,error\n";
void AppendRunsCsvLine(std::string& text, const RunRow& row);

// Writes RunsCsv(rows) to `file`; the error (kWrite, "cannot write
// runs.csv: ...") when it cannot.
std::optional<Error> WriteRunsCsv(const std::filesystem::path& file, const std::vector<RunRow>& rows);

// The name a scenario folder's runs take under --out: the last part of its
// path ("examples/default/" gives "default"; "." the current directory's
// own name).
std::string FolderName(const std::string& dir);

}  // namespace norvo
