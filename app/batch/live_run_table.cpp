#include "app/batch/live_run_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "sim/output_file.h"

namespace norvo {

LiveRunTable::LiveRunTable(std::filesystem::path file, std::size_t runs) : file_(std::move(file)) {
  rows_.reserve(runs);
}

LiveRunTable::~LiveRunTable() { CloseAppend(); }

void LiveRunTable::Add(std::size_t place, RunRow row) {
  AppendRunsCsvLine(pending_, row);
  rows_.emplace_back(place, std::move(row));
}

void LiveRunTable::Keep(Clock::time_point now) {
  if (pending_.empty() || now - lastWrite_ < kInterval) return;
  lastWrite_ = now;
  // Doubling: the rows of all the publications together are at most twice
  // the last one's. After a failure the rows wait for the next doubling.
  if (rows_.size() >= 2 * rowsAtPublication_) {
    Publish();
  } else if (appendFd_ >= 0) {
    Append();
  }
}

std::optional<Error> LiveRunTable::Finish() {
  CloseAppend();
  return Publish();
}

std::optional<Error> LiveRunTable::Publish() {
  CloseAppend();
  pending_.clear();
  // The rows mostly come in order already: a stable sort of them is quick.
  std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text = kRunsCsvHeader;
  for (const auto& [place, row] : rows_) AppendRunsCsvLine(text, row);
  rowsAtPublication_ = rows_.size();
  if (std::optional<Error> error = WriteWholeFile(file_, text)) return error;
  // What finishes from now on is appended to the file just published; a
  // file put in its place meanwhile (not a regular one) is not written.
  const int fd = open(file_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    appendFd_ = fd;
  } else if (fd >= 0) {
    close(fd);
  }
  return std::nullopt;
}

void LiveRunTable::Append() {
  struct stat status {};
  if (fstat(appendFd_, &status) != 0) {
    CloseAppend();
    return;
  }
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t written = write(appendFd_, pending_.data() + done, pending_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A full disk: the rows that did not all go are cut off again, and
      // the next publication (or Finish) tries the whole table.
      [[maybe_unused]] const int cut = ftruncate(appendFd_, status.st_size);
      CloseAppend();
      return;
    }
    done += static_cast<std::size_t>(written);
  }
  pending_.clear();
}

void LiveRunTable::CloseAppend() {
  if (appendFd_ >= 0) close(appendFd_);
  appendFd_ = -1;
}

}  // namespace norvo
