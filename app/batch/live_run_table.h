#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/batch/run_table.h"
#include "sim/error.h"

namespace norvo {

// A sweep's runs.csv kept current as its runs finish, so that a process
// killed outright (SIGKILL, the OOM killer) leaves a table of every run
// that had finished more than about a second before, in whole rows.
//
// The file is published whole (PublishedFile) in (folder, seed) order when
// the rows have doubled since it last was, and between two publications
// the rows that finished since are appended to it, in the order they
// finished, at most every kInterval: the rows are formatted about three
// times in all, however many there are, and the file is never read back.
// Finish publishes the whole table in (folder, seed) order, the bytes of
// RunsCsv. One thread uses it.
class LiveRunTable {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a finished row may wait before it goes to the file.
  static constexpr std::chrono::milliseconds kInterval{500};

  // Room is made for `runs` rows at once: a table too large for the
  // memory throws std::bad_alloc here, before any run.
  LiveRunTable(std::filesystem::path file, std::size_t runs);
  ~LiveRunTable();
  LiveRunTable(const LiveRunTable&) = delete;
  LiveRunTable& operator=(const LiveRunTable&) = delete;

  // A finished run's row; `place` is the run's place in (folder, seed)
  // order.
  void Add(std::size_t place, RunRow row);
  // Brings the file up to date when a row has waited kInterval; cheap
  // otherwise. A failure here is not told: Finish tells its own.
  void Keep(Clock::time_point now);
  // The whole table published in (folder, seed) order; the error
  // (kWrite, "cannot write runs.csv: ...") or none.
  std::optional<Error> Finish();

 private:
  std::optional<Error> Publish();
  void Append();
  void CloseAppend();

  std::filesystem::path file_;
  // Every row added, with its place; sorted by place at each publication.
  std::vector<std::pair<std::size_t, RunRow>> rows_;
  // The lines of the rows added since the file was last brought up to date.
  std::string pending_;
  std::size_t rowsAtPublication_ = 0;
  // The published file, open for appending; -1 when there is none.
  int appendFd_ = -1;
  Clock::time_point lastWrite_{};
};

}  // namespace norvo
