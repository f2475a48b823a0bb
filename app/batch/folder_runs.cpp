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
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/batch/folder_run.h"
#include "app/batch/live_run_table.h"
#include "app/batch/progress_line.h"
#include "app/batch/run_plan.h"
#include "app/batch/run_table.h"
#include "app/batch/standard_output.h"
#include "app/common/exit_status.h"
#include "app/common/report_error.h"
#include "app/common/scenario_folder.h"
#include "app/common/stop_signals.h"
#include "sim/folder_lock.h"
#include "sim/out_of_memory.h"

namespace norvo {
namespace {

using Clock = std::chrono::steady_clock;

// How often the progress line is redrawn while folders run.
constexpr std::chrono::milliseconds kProgressInterval{100};

// One run, as its thread leaves it for the printing thread.
struct FolderJob {
  PlannedRun plan;
  std::size_t place = 0;  // in the plan
  // Written by the run's thread as it goes; read by the printing thread.
  std::atomic<long long> steps{0};
  std::atomic<bool> started{false};
  Clock::time_point startTime;  // set before `started`
  // Set by the run's thread before `finished`, then only read.
  RunOutput output{RunOutput::Mode::kKept};
  RunSummary summary;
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

// The plan's runs and the hand-over between their threads and the one that
// prints. A run's job is made when a thread takes it and dropped once it is
// printed, so that only the runs between the printed and the taken ones
// are held.
class FolderPool {
 public:
  FolderPool(const CommandLine& commandLine, const RunPlan& plan, const FolderRunner& runner)
      : plan_(plan), runner_(runner) {
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(commandLine.jobs), plan.size());
    // A thread that cannot be had (a memory limit, a limit on processes)
    // leaves the runs to those started before it.
    try {
      threads_.reserve(wanted);
      while (threads_.size() < wanted) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error& error) {
      threadError_ = error.code().message();
    } catch (const std::bad_alloc&) {
      threadError_ = "out of memory";
    }
  }
  FolderPool(const FolderPool&) = delete;
  FolderPool& operator=(const FolderPool&) = delete;

  // Waits for every thread to end: a run goes on to its end (or its stop)
  // first. Every run taken is then finished.
  void Join() {
    for (std::jthread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  std::size_t threads() const { return threads_.size(); }
  // Why fewer threads than wanted were started; empty when all were.
  const std::string& threadError() const { return threadError_; }

  std::size_t size() const { return plan_.size(); }
  // Runs taken by a thread so far; none is taken after a stop signal or
  // once a job could not be made.
  std::size_t Taken() {
    const std::lock_guard lock(mutex_);
    return next_;
  }
  // Whether a run's job could not be made for want of memory.
  bool OutOfMemory() const { return outOfMemory_.load(); }

  bool Finished(std::size_t i) {
    const std::lock_guard lock(mutex_);
    return FinishedLocked(i);
  }
  // The places of the runs finished since the last call, in the order
  // they finished; each is held until it is released.
  std::vector<std::size_t> TakeFinished() {
    const std::lock_guard lock(mutex_);
    return std::exchange(finishedSince_, {});
  }
  // Waits until run `i` has finished or `until` has come.
  void WaitFinished(std::size_t i, Clock::time_point until) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, until, [&] { return FinishedLocked(i); });
  }
  // Precondition: Finished(i) and every run before `i` released.
  FolderJob& job(std::size_t i) {
    const std::lock_guard lock(mutex_);
    return *window_[i - released_];
  }
  // Drops the first job held, run `i`, once it is printed.
  void Release(std::size_t i) {
    const std::lock_guard lock(mutex_);
    if (window_.empty() || i != released_) return;
    releasedSteps_ += window_.front()->steps.load(std::memory_order_relaxed);
    window_.pop_front();
    ++released_;
  }

  Progress Now() {
    const std::lock_guard lock(mutex_);
    Progress progress;
    progress.total = static_cast<int>(size());
    progress.done = static_cast<int>(released_);
    // Finished runs keep their steps in the sum.
    progress.steps = releasedSteps_;
    const auto now = Clock::now();
    for (const std::unique_ptr<FolderJob>& job : window_) {
      const long long steps = job->steps.load(std::memory_order_relaxed);
      progress.steps += steps;
      if (job->finished.load()) {
        ++progress.done;
      } else if (job->started.load()) {
        ++progress.running;
        const double seconds = std::chrono::duration<double>(now - job->startTime).count();
        if (seconds > 0.0) progress.stepsPerSecond += static_cast<double>(steps) / seconds;
      }
    }
    return progress;
  }

 private:
  bool FinishedLocked(std::size_t i) const {
    return i >= released_ && i < next_ && window_[i - released_]->finished.load();
  }

  // The next run's job, or none when every run is taken or the job could
  // not be made.
  FolderJob* Take() {
    const std::lock_guard lock(mutex_);
    if (next_ >= size() || outOfMemory_.load()) return nullptr;
    try {
      auto job = std::make_unique<FolderJob>();
      job->plan = plan_.Run(next_);
      job->place = next_;
      window_.push_back(std::move(job));
    } catch (const std::bad_alloc&) {
      outOfMemory_.store(true);
      return nullptr;
    }
    ++next_;
    return window_.back().get();
  }

  void Work() {
    while (StopSignals::Received() == 0) {
      FolderJob* taken = Take();
      if (taken == nullptr) return;
      FolderJob& job = *taken;
      job.startTime = Clock::now();
      job.started.store(true);
      job.status = Run(job);
      // The folder's scenario goes with its last run.
      if (job.plan.options.scenario) job.plan.options.scenario->RunEnded();
      job.plan.options.scenario.reset();
      {
        const std::lock_guard lock(mutex_);
        job.finished.store(true);
        finishedSince_.push_back(job.place);
      }
      changed_.notify_all();
    }
  }

  // An exception that left a thread would end the whole program.
  int Run(FolderJob& job) {
    std::string error;
    try {
      return runner_(job.plan.dir, job.plan.options, job.output, &job.steps, &job.summary);
    } catch (const std::bad_alloc& thrown) {
      error = OutOfMemoryMessage(thrown);
    } catch (const std::exception& thrown) {
      error = thrown.what();
    } catch (...) {
      error = "the run failed";
    }
    job.output.Err(ErrorLine(error));
    job.summary.end.reset();
    job.summary.error = std::move(error);
    return kExitFileError;
  }

  const RunPlan& plan_;
  const FolderRunner& runner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_: the jobs of runs released_ to next_ - 1, in order, and
  // the steps of the released ones.
  std::deque<std::unique_ptr<FolderJob>> window_;
  std::size_t released_ = 0;
  std::vector<std::size_t> finishedSince_;
  std::size_t next_ = 0;
  long long releasedSteps_ = 0;
  std::atomic<bool> outOfMemory_{false};
  std::string threadError_;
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

}  // namespace

int WriteRunTable(const std::filesystem::path& out, const std::vector<RunRow>& rows) {
  if (const std::optional<Error> error = CreateFolder(out)) {
    ReportError(error->message);
    return kExitFileError;
  }
  if (const std::optional<Error> problem = WriteRunsCsv(out / "runs.csv", rows)) {
    ReportError(problem->message);
    return kExitFileError;
  }
  return kExitOk;
}

int RunFolders(const CommandLine& commandLine, const FolderRunner& runner) {
  bool enterable = true;
  for (const std::string& dir : commandLine.dirs) {
    if (const std::optional<Error> problem = CannotEnter(dir)) {
      ReportError(problem->message);
      enterable = false;
    }
  }
  if (!enterable) return kExitUsage;
  const RunPlan plan = PlanRuns(commandLine);
  if (plan.error) {
    ReportError(plan.error->message);
    return kExitUsage;
  }
  // OUT once, before the runs: what stops it would stop every one of them.
  // OUT gets runs.csv; each run locks its own folder below it.
  FolderLock lock;
  if (commandLine.out) {
    if (const std::optional<Error> refused = TakeOutputFolder(*commandLine.out, lock)) {
      ReportError(refused->message);
      return kExitFileError;
    }
  }
  // The table's rows, held from the start so that a sweep too large for
  // the memory stops before its first run rather than after hours.
  std::optional<LiveRunTable> table;
  try {
    if (commandLine.out) table.emplace(std::filesystem::path(*commandLine.out) / "runs.csv", plan.size());
  } catch (const std::bad_alloc&) {
    ReportError("out of memory planning " + std::to_string(plan.size()) + " runs");
    return kExitFileError;
  }

  ShareOneArenaUnderAMemoryLimit();
  const StopSignals stopSignals;
  ProgressLine progressLine(STDERR_FILENO);
  int worst = kExitOk;
  std::size_t taken = 0;
  bool outOfMemory = false;
  {
    FolderPool pool(commandLine, plan, runner);
    if (pool.threads() == 0) {
      ReportError("cannot start a thread for the runs: " + pool.threadError());
      return kExitFileError;
    }
    if (!pool.threadError().empty()) {
      ReportError("--jobs " + std::to_string(commandLine.jobs) + ": " + std::to_string(pool.threads()) +
                  " threads could be started (" + pool.threadError() + "); the runs go on with those");
    }
    // The rows of the runs finished so far, in whatever order they finish.
    const auto keepTable = [&pool, &table] {
      if (!table) return;
      for (const std::size_t place : pool.TakeFinished()) {
        const FolderJob& job = pool.job(place);
        table->Add(place, RunRow{job.plan.folderName, job.plan.options.seed, job.plan.options.rangeNoise, job.summary});
      }
      table->Keep(LiveRunTable::Clock::now());
    };
    for (std::size_t i = 0; i < pool.size(); ++i) {
      while (!pool.Finished(i)) {
        // After a stop no thread takes another run; once they have all
        // ended, a run not finished was never taken, nor any after it.
        if ((StopSignals::Received() != 0 || pool.OutOfMemory()) && i >= pool.Taken()) {
          pool.Join();
          break;
        }
        progressLine.Show(pool.Now());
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
      // Before it is released: its row is the table's.
      keepTable();
      pool.Release(i);
    }
    pool.Join();
    keepTable();
    taken = pool.Taken();
    outOfMemory = pool.OutOfMemory();
  }
  progressLine.Erase();
  if (table) {
    if (const std::optional<Error> error = table->Finish()) {
      ReportError(error->message);
      worst = std::max(worst, kExitFileError);
    }
  }

  const std::string notRun = plan.RunsFrom(taken);
  if (outOfMemory) {
    ReportError("out of memory starting run " + std::to_string(taken + 1) + " of " + std::to_string(plan.size()) +
                "; not run: " + notRun);
    worst = std::max(worst, kExitFileError);
  }
  const int stopSignal = StopSignals::Received();
  if (stopSignal != 0) {
    if (!notRun.empty() && !outOfMemory) {
      ReportError(std::string("stopped by ") + StopSignalName(stopSignal) + "; not run: " + notRun);
    }
    worst = std::max(worst, StopStatus(stopSignal));
  }
  return worst;
}

}  // namespace norvo
