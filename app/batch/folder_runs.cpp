#include "app/batch/folder_runs.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/batch/exit_status.h"
#include "app/batch/folder_run.h"
#include "app/batch/live_run_table.h"
#include "app/batch/progress_line.h"
#include "app/batch/quoted_name.h"
#include "app/batch/report_error.h"
#include "app/batch/run_plan.h"
#include "app/batch/run_table.h"
#include "app/batch/standard_output.h"
#include "app/batch/stop_signals.h"
#include "sim/folder_lock.h"

namespace norvo {
namespace {

using Clock = std::chrono::steady_clock;

// How often the progress line is redrawn while folders run.
constexpr std::chrono::milliseconds kProgressInterval{100};

// One run, as its thread leaves it for the printing thread.
struct FolderJob {
  PlannedRun plan;
  // Written by the run's thread as it goes; read by the printing thread.
  std::atomic<long long> steps{0};
  std::atomic<bool> started{false};
  Clock::time_point startTime;  // set before `started`
  // Set by the run's thread before `finished`, then only read.
  RunOutput output{RunOutput::Mode::kKept};
  RunRecord record;
  int status = kExitOk;
  std::atomic<bool> finished{false};
};

// Every line of `text` after "DIR: ", a last unfinished one completed.
std::string Prefixed(const std::string& dir, const std::string& text) {
  std::string lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines += dir;
    lines += ": ";
    lines.append(text, at, end - at);
    lines += '\n';
    at = end + 1;
  }
  return lines;
}

// The folders' runs and the hand-over between their threads and the one
// that prints.
class FolderPool {
 public:
  FolderPool(const CommandLine& commandLine, std::vector<PlannedRun> runs, const FolderRunner& runner)
      : runner_(runner) {
    jobs_.reserve(runs.size());
    for (PlannedRun& run : runs) {
      jobs_.push_back(std::make_unique<FolderJob>());
      jobs_.back()->plan = std::move(run);
    }
    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(commandLine.jobs), jobs_.size());
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  FolderPool(const FolderPool&) = delete;
  FolderPool& operator=(const FolderPool&) = delete;

  // Waits for every thread to end: a run goes on to its end (or its stop)
  // first. Every folder taken is then finished.
  void Join() {
    for (std::jthread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  std::size_t size() const { return jobs_.size(); }
  FolderJob& job(std::size_t i) { return *jobs_[i]; }
  // Folders taken by a thread so far; none is taken after a stop signal.
  std::size_t Taken() const { return std::min(next_.load(), jobs_.size()); }

  bool Finished(std::size_t i) const { return jobs_[i]->finished.load(); }
  // The places of the runs finished since the last call, in the order
  // they finished.
  std::vector<std::size_t> TakeFinished() {
    const std::lock_guard lock(mutex_);
    return std::exchange(finishedSince_, {});
  }
  // Waits until folder `i` has finished or `until` has come.
  void WaitFinished(std::size_t i, Clock::time_point until) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, until, [&] { return Finished(i); });
  }

 private:
  void Work() {
    while (StopSignals::Received() == 0) {
      const std::size_t i = next_.fetch_add(1);
      if (i >= jobs_.size()) return;
      FolderJob& job = *jobs_[i];
      job.startTime = Clock::now();
      job.started.store(true);
      job.status = Run(job);
      // The folder's scenario goes with its last run.
      job.plan.options.scenario.reset();
      {
        const std::lock_guard lock(mutex_);
        job.finished.store(true);
        finishedSince_.push_back(i);
      }
      changed_.notify_all();
    }
  }

  // An exception that left a thread would end the whole program.
  int Run(FolderJob& job) {
    try {
      return runner_(job.plan.dir, job.plan.options, job.output, &job.steps, &job.record);
    } catch (const std::exception& error) {
      job.output.Err(ErrorLine(error.what()));
      job.record.outcome = RunRecord::Outcome::kFailed;
      job.record.error = error.what();
    } catch (...) {
      job.output.Err(ErrorLine("the run failed"));
      job.record.outcome = RunRecord::Outcome::kFailed;
      job.record.error = "the run failed";
    }
    return kExitFileError;
  }

  const FolderRunner& runner_;
  std::vector<std::unique_ptr<FolderJob>> jobs_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> finishedSince_;  // under mutex_
  // Last: they go first, joined, before what they work on.
  std::vector<std::jthread> threads_;
};

// Under an address space limit (ulimit -v) the threads share the one
// malloc arena of the program's start. A thread's arena of its own
// reserves 64 MB or more, and where the limit refuses that, glibc falls
// back to a system call for every allocation of the thread: its run would
// crawl instead of failing alone with "out of memory".
void ShareOneArenaUnderAMemoryLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 1);
}

Progress ProgressOf(FolderPool& pool) {
  Progress progress;
  progress.total = static_cast<int>(pool.size());
  const auto now = Clock::now();
  for (std::size_t i = 0; i < pool.size(); ++i) {
    FolderJob& job = pool.job(i);
    const long long steps = job.steps.load(std::memory_order_relaxed);
    // Finished folders keep their steps in the sum.
    progress.steps += steps;
    if (job.finished.load()) {
      ++progress.done;
    } else if (job.started.load()) {
      ++progress.running;
      const double seconds = std::chrono::duration<double>(now - job.startTime).count();
      if (seconds > 0.0) progress.stepsPerSecond += static_cast<double>(steps) / seconds;
    }
  }
  return progress;
}

}  // namespace

int WriteRunTable(const std::filesystem::path& out, const std::vector<RunRow>& rows) {
  if (const std::optional<std::string> error = CreateFolder(out)) {
    ReportError(*error);
    return kExitFileError;
  }
  if (const std::optional<std::string> problem = WriteRunsCsv(out / "runs.csv", rows)) {
    ReportError(*problem);
    return kExitFileError;
  }
  return kExitOk;
}

int RunFolders(const CommandLine& commandLine, const FolderRunner& runner) {
  bool enterable = true;
  for (const std::string& dir : commandLine.dirs) {
    if (const auto problem = CannotEnter(dir)) {
      ReportError(*problem);
      enterable = false;
    }
  }
  if (!enterable) return kExitUsage;
  RunPlan plan = PlanRuns(commandLine);
  if (plan.error) {
    ReportError(*plan.error);
    return kExitUsage;
  }
  // OUT gets runs.csv; each run locks its own folder below it.
  FolderLock lock;
  if (commandLine.out) {
    std::optional<std::string> refused = CreateFolder(*commandLine.out);
    if (!refused) refused = lock.Take(*commandLine.out, QuotedName(*commandLine.out));
    if (refused) {
      ReportError(*refused);
      return kExitFileError;
    }
  }
  std::optional<LiveRunTable> table;
  if (commandLine.out) table.emplace(std::filesystem::path(*commandLine.out) / "runs.csv");

  ShareOneArenaUnderAMemoryLimit();
  const StopSignals stopSignals;
  ProgressLine progressLine(STDERR_FILENO);
  int worst = kExitOk;
  std::size_t taken = 0;
  std::vector<std::string> notRunLabels;
  {
    FolderPool pool(commandLine, std::move(plan.runs), runner);
    // The rows of the runs finished so far, in whatever order they finish.
    const auto keepTable = [&pool, &table] {
      if (!table) return;
      for (const std::size_t place : pool.TakeFinished()) {
        const FolderJob& job = pool.job(place);
        table->Add(place, RunRow{job.plan.folderName, job.plan.options.seed, job.plan.options.rangeNoise, job.record});
      }
      table->Keep(LiveRunTable::Clock::now());
    };
    for (std::size_t i = 0; i < pool.size(); ++i) {
      keepTable();
      while (!pool.Finished(i)) {
        // After a stop no thread takes another folder; once they have all
        // ended, a folder not finished was never taken, nor any after it.
        if (StopSignals::Received() != 0 && i >= pool.Taken()) {
          pool.Join();
          break;
        }
        progressLine.Show(ProgressOf(pool));
        pool.WaitFinished(i, Clock::now() + kProgressInterval);
        keepTable();
      }
      if (!pool.Finished(i)) break;
      FolderJob& job = pool.job(i);
      progressLine.Erase();
      if (!job.output.out().empty()) WriteStandardOutput(Prefixed(job.plan.label, job.output.out()));
      const std::string errors = Prefixed(job.plan.label, job.output.err());
      std::fwrite(errors.data(), 1, errors.size(), stderr);
      worst = std::max(worst, job.status);
    }
    pool.Join();
    keepTable();
    taken = pool.Taken();
    for (std::size_t i = taken; i < pool.size(); ++i) notRunLabels.push_back(pool.job(i).plan.label);
  }
  progressLine.Erase();
  if (table) {
    if (const std::optional<std::string> error = table->Finish()) {
      ReportError(*error);
      worst = std::max(worst, kExitFileError);
    }
  }

  const int stopSignal = StopSignals::Received();
  if (stopSignal != 0) {
    std::string notRun;
    for (const std::string& label : notRunLabels) notRun += (notRun.empty() ? "" : ", ") + label;
    if (!notRun.empty()) {
      ReportError(std::string("stopped by ") + StopSignalName(stopSignal) + "; not run: " + notRun);
    }
    worst = std::max(worst, StopStatus(stopSignal));
  }
  return worst;
}

}  // namespace norvo
