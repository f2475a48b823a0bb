/*
 * Keeps one loaded scenario and carries it through runs, reloads and looks back at earlier steps.
 * Start, pause, step, stop, reload and open first ask control_, whose answer decides whether
 * anything happens. Start gives a WindowRun copies of the world, the command list and the noise;
 * EndRun takes the last two back, so that the next Start goes on from them. history_ records the
 * steps, and the timeline redraws an earlier one on replay_ in slices before atStep_ takes the
 * finished picture. EndRun has to follow a run's end, since it also releases the output folder's
 * lock.
 */
#include "app/window/window_session.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <system_error>
#include <utility>

#include "app/common/leniency_notes.h"
#include "app/common/output_folder.h"
#include "app/common/quoted_name.h"
#include "app/common/scenario_folder.h"
#include "app/window/window_run.h"
#include "app/window/world_preview.h"
#include "sim/dataset/trajectory_export.h"
#include "sim/file_error.h"
#include "sim/number_format.h"
#include "sim/output_file.h"
#include "sim/run_setup.h"

namespace norvo {
namespace {

// For text on the screen: the separators become the platform's own.
std::string NativePath(const std::filesystem::path& folder) {
  return QDir::toNativeSeparators(QString::fromStdString(folder.string())).toStdString();
}

// Throws, since the constructor's initialiser list has no other way to report a failed read; Load
// makes the same read and returns the message instead.
Scenario Loaded(const std::filesystem::path& folder) {
  ScenarioLoad load = LoadScenario(folder);
  if (!load.scenario) throw FileError(*load.error);
  return std::move(*load.scenario);
}

// An empty list does not count as done, though its current, 0, has reached its count, 0. With 3
// commands the list is done once current is 3.
bool ListDone(const controller& commands) { return commands.current >= commands.count() && commands.count() > 0; }

}  // namespace

// Loaded reads folder_, so folder_ has to be declared before scenario_ in the class: members are
// initialised in the order of their declaration.
WindowSession::WindowSession(const std::filesystem::path& folder, Pace pace)
    : folder_(NormalFolder(folder)), scenario_(Loaded(folder_)), pace_(pace) {
  // An interval of 0 fires whenever the event loop has no other events waiting, so a long redraw
  // gives way to input.
  timelineTimer_.setInterval(0);
  QObject::connect(&timelineTimer_, &QTimer::timeout, [this] {
    // About one frame's work at a time: the event loop turns in between.
    DrawTimelineSlice(std::chrono::steady_clock::now() + std::chrono::milliseconds(12));
  });
}

WindowSession::~WindowSession() {
  // Before the views and the noise that the run works on.
  run_.reset();
}

std::string WindowSession::ShownFolder() const { return NativePath(folder_); }

// A root folder such as "/" has no last part, so its whole path stands in for the name.
std::string WindowSession::Title() const {
  const std::string name = folder_.filename().string();
  return std::string("Form1 \u2014 ") + (name.empty() ? NativePath(folder_) : name);
}

// The run's robot also after the run has ended, since run_ is kept until the next Start or Load;
// without a run, the world as loaded.
const auv& WindowSession::robot() const { return run_ != nullptr ? run_->run().robot() : scenario_.world; }

const controller& WindowSession::commands() const {
  return run_ != nullptr ? run_->run().commands() : scenario_.commands;
}

std::vector<std::string> WindowSession::FindingLines() const { return norvo::FindingLines(scenario_.findings); }

std::optional<RunPosition> WindowSession::Position() const {
  if (run_ == nullptr) return std::nullopt;
  return run_->Position();
}

// Returns an empty Outcome when control_ refuses. The output folder, its lock and auv.txt are
// tried before the scenario or the history changes, so a Start that fails there leaves both as
// they were, though the last run is gone.
WindowSession::Outcome WindowSession::Start(RunHooks hooks) {
  if (control_.Apply(RunAction::kStart) != WindowTask::kStartRun) return {};
  notes_.clear();
  stopReason_.clear();
  lastRunFailed_ = false;
  runBitmapsReplacedBy_.reset();
  // The run of the last Start goes: it is over, and a new one replaces it.
  run_.reset();
  // control_ has already accepted kStart, so each failure below has to be reported to it as well.
  const auto fail = [this](const std::string& error) {
    control_.Apply(RunAction::kRunFailed);
    lastRunFailed_ = true;
    // Failed keeps its reason after the box is closed.
    notes_.push_back("error: " + error);
    return Outcome{true, error};
  };
  // The folder written into is this run's until it has saved its views;
  // another run writing into it (a batch run, another window) refuses this
  // Start.
  const std::filesystem::path out = OutputFolder();
  // An empty out_ stands for the scenario's own folder, which has just been read from; only a
  // chosen one may still have to be made.
  if (!out_.empty()) {
    if (const std::optional<Error> refused = CreateFolder(out)) return fail(refused->message);
  }
  if (const std::optional<Error> refused = folderLock_.Take(out, QuotedName(out.string()))) {
    return fail(refused->message);
  }
  // Every Start reads auv.txt again; controller.txt stays as loaded.
  WorldLoad world = LoadWorld(folder_);
  // The lock is held from here on, and no run will end to release it, so this failure has to give
  // it back itself.
  if (!world.world) {
    folderLock_.Release();
    return fail(world.error->message);
  }
  // Most often the world read again is the one the previews show: they
  // are drawn again only when it is not, and only once they can be seen.
  previewsStale_ = previewsStale_ || !SameWorldDrawn(*world.world, scenario_.world);
  // Only after the comparison above, which needs the world that the previews were drawn from.
  scenario_.world = std::move(*world.world);
  // Only auv.txt was read again: its old findings make way for the new ones, which would otherwise
  // pile up with every Start, and those of other files stay.
  std::erase_if(scenario_.findings, [](const Finding& finding) { return finding.file == "auv.txt"; });
  scenario_.findings.insert(scenario_.findings.begin(), world.findings.begin(), world.findings.end());
  // What was said of the next Start no longer holds once it ran.
  startNote_.clear();
  // Decided before the new run is made, while the command list and the history are still as the
  // last run left them.
  if (ListDone(scenario_.commands)) {
    startNote_ = "a second Start: the command list was done, so the log has its header only and the noise goes on";
  } else if (!history_.Empty()) {
    startNote_ = "a further Start: it goes on from where the last run left the command list and the noise";
  }
  CancelTimelineDrawing();
  shownAtStep_.reset();
  // Kept apart from seed_ and rangeNoise_, which may be set anew after the run while PlotTitle
  // still has to name the noise it was made with.
  runNoise_ = {seed_, rangeNoise_};
  // The steps go on the views as they stand: on the earlier runs' pictures.
  run_ = std::make_unique<WindowRun>(
      scenario_.world, scenario_.commands, noise_, out, views_, pace_,
      WindowRun::Hooks{std::move(hooks.frame), std::move(hooks.ended),
                       [this](const StepSample& step) { history_.Add(step, run_->run(), views_); }},
      RunSettings{kTimeStep, rangeNoise_});
  // Needs run_ to be set, and comes before the first step: WindowRun makes its steps from a timer,
  // so none can run until control is back in the event loop.
  history_.BeginRun(run_->run(), views_);
  // Each new WindowRun starts with this off, so the choice is passed on every time.
  run_->DrawEveryStepInFull(drawInFull_);
  return {true, std::nullopt};
}

// To be called once the run has ended, since Outcome() is empty until then. run_ itself stays, so
// that its robot, commands and position can still be shown.
std::vector<RunMessage> WindowSession::EndRun() {
  const StartOutcome& outcome = *run_->Outcome();
  // The next Start goes on from here: the command list as far as it got,
  // and the noise sequence.
  scenario_.commands = run_->run().commands();
  // Without this, the next Start would repeat the same noise instead of going on with the
  // sequence.
  noise_ = run_->run().noise();
  EndedRun ended;
  ended.run = outcome.run;
  ended.stoppedBy = stopReason_.empty() ? std::string("Stop") : stopReason_;
  ended.stepError = run_->StepError();
  ended.saveErrors = outcome.saveErrors;
  ended.current = commands().current;
  ended.count = commands().count();
  std::vector<RunMessage> messages = RunMessages(ended);
  // The log is closed and the views are saved.
  folderLock_.Release();
  lastRunFailed_ = AnyFailure(messages);
  // A failure outweighs how the run ended: a run stopped by hand whose views could not be saved is
  // reported as failed, not as stopped.
  if (lastRunFailed_) {
    control_.Apply(RunAction::kRunFailed);
  } else {
    control_.Apply(outcome.run.end == RunEnd::kStopped ? RunAction::kRunStopped : RunAction::kRunDone);
  }
  // Only the failures stay in the readout; the caller gets the full list.
  notes_.clear();
  for (const RunMessage& message : messages) {
    if (message.failure) notes_.push_back("error: " + message.line);
  }
  return messages;
}

// One action serves both ways: control_ answers with a pause or a resume according to its state.
WindowTask WindowSession::PauseOrResume() { return CarryOut(control_.Apply(RunAction::kPause)); }

WindowTask WindowSession::StepPaused() { return CarryOut(control_.Apply(RunAction::kStep)); }

// The reason has to be stored before CarryOut, because WindowRun::Stop calls the `ended` hook
// before it returns, and EndRun reads the reason. A refused stop leaves it alone.
WindowTask WindowSession::Stop(const std::string& reason) {
  const WindowTask task = control_.Apply(RunAction::kStop);
  if (task == WindowTask::kStopRun) stopReason_ = reason;
  return CarryOut(task);
}

// Pausing, resuming, stepping and stopping need run_ to exist. The tasks that do nothing here are
// carried out by Start, Reload and Open themselves.
WindowTask WindowSession::CarryOut(WindowTask task) {
  switch (task) {
    case WindowTask::kPauseRun:
      run_->Pause();
      break;
    case WindowTask::kResumeRun:
    case WindowTask::kStepRun:
      // The run goes on from its last step: the timeline follows it again.
      // The run's end, when a step finishes the command list, comes through
      // the `ended` hook.
      CancelTimelineDrawing();
      shownAtStep_.reset();
      if (task == WindowTask::kResumeRun) {
        run_->Resume();
      } else {
        run_->Step();
      }
      break;
    case WindowTask::kStopRun:
      run_->Stop();
      break;
    case WindowTask::kNone:
    case WindowTask::kStartRun:
    case WindowTask::kReload:
    case WindowTask::kOpenFolder:
      break;
  }
  return task;
}

// True when the click changed control_'s state; the task that Apply returns is not used.
bool WindowSession::BackgroundClick() {
  const WindowState before = control_.state();
  control_.Apply(RunAction::kBackgroundClick);
  return control_.state() != before;
}

// Load writes a note of its own, so the note here has to be set after it. When Load fails, the
// scenario, the views and the notes stay as they were.
WindowSession::Outcome WindowSession::Reload() {
  if (control_.Apply(RunAction::kReload) != WindowTask::kReload) return {};
  if (auto error = Load(folder_)) return {true, std::move(error)};
  startNote_ = "Reload: a fresh start, the views cleared and the noise from seed " + std::to_string(seed_) +
               ": Start makes the run of --batch";
  return {true, std::nullopt};
}

bool WindowSession::MayOpen() { return control_.Apply(RunAction::kOpen) == WindowTask::kOpenFolder; }

// Asks control_ again, so a caller may call MayOpen first, before it has a folder to pass.
WindowSession::Outcome WindowSession::Open(const std::filesystem::path& folder) {
  if (!MayOpen()) return {};
  return {true, Load(folder)};
}

// All that can fail comes before the first change, so an error leaves the session as it was.
// Returns the message, or nullopt once loaded. A chosen output folder stays chosen.
std::optional<std::string> WindowSession::Load(const std::filesystem::path& folder) {
  const std::filesystem::path absolute = NormalFolder(folder);
  if (auto problem = CannotEnter(absolute.string())) return problem->message;
  // As at start-up: controller.txt, then auv.txt; both read before either
  // replaces what is loaded.
  ScenarioLoad load = LoadScenario(absolute);
  if (!load.scenario) return load.error->message + " (folder " + QuotedName(NativePath(absolute)) + ")";
  // The old run refers to views_, so it goes before they are reset.
  run_.reset();
  FreshViews();
  // As the window started: the noise from its seed.
  noise_ = NoiseGenerator(seed_);
  folder_ = absolute;
  scenario_ = std::move(*load.scenario);
  startNote_ = "opened: fresh views, the noise from seed " + std::to_string(seed_);
  notes_.clear();
  lastRunFailed_ = false;
  control_.Apply(RunAction::kLoaded);
  return std::nullopt;
}

// The run's views, the two sets for the timeline and the history are cleared together, as the
// pictures are drawn from the recorded steps. The drawing is cancelled first, so that no slice
// goes on with a cleared history.
void WindowSession::FreshViews() {
  CancelTimelineDrawing();
  views_.Reset();
  replay_.Reset();
  atStep_.Reset();
  history_.Clear();
  shownAtStep_.reset();
  runBitmapsReplacedBy_.reset();
}

// Refused during a run, which saves its views at its end into the folder it was started with. The
// scenario's own folder is stored as an empty path, so that Start and Readout treat it as no
// choice.
bool WindowSession::SetOutputFolder(const std::filesystem::path& out) {
  if (IsRunning()) return false;
  out_ = out.empty() ? out : NormalFolder(out);
  if (out_ == folder_) out_.clear();
  return true;
}

// Nothing is checked during a run, since its folder was settled at Start.
std::optional<std::string> WindowSession::OutputProblem() const {
  if (IsRunning()) return std::nullopt;
  if (const std::optional<Error> problem = OutputFolderProblem(OutputFolder())) return problem->message;
  return std::nullopt;
}

void WindowSession::SetPace(Pace pace) {
  pace_ = pace;
  if (IsRunning()) run_->SetPace(pace_);
}

// For use between runs: Start copies noise_, and EndRun replaces it with the run's. Setting the
// same seed again still restarts the sequence.
void WindowSession::SetRangeNoise(std::uint32_t seed, double width) {
  noise_ = NoiseGenerator(seed);
  seed_ = seed;
  rangeNoise_ = width;
  // What the last start said of the noise no longer holds.
  if (!startNote_.empty()) startNote_ = "the noise starts from seed " + std::to_string(seed_) + " at the next Start";
}

// Both fields are checked before either is set, so one wrong field leaves the seed and the width
// unchanged.
std::optional<QString> WindowSession::SetRangeNoise(const QString& seed, const QString& width) {
  if (IsRunning()) return "The noise is set between runs.";
  // Every field that is wrong is named, one a line.
  QStringList wrong;
  const std::optional<std::uint32_t> parsedSeed = ParseSeed(seed.trimmed().toStdString());
  if (!parsedSeed) wrong << "The seed is " + QString::fromUtf8(kSeedNeeds) + ", not '" + seed + "'.";
  const std::optional<double> parsedWidth = ParseWidth(width.trimmed().toStdString());
  if (!parsedWidth) wrong << "The width is a finite number of 0 or more, not '" + width + "'.";
  if (!wrong.isEmpty()) return wrong.join("\n");
  SetRangeNoise(*parsedSeed, *parsedWidth);
  return std::nullopt;
}

// Draws nothing itself: it records the step, and the timer draws it. A newer request replaces the
// one being drawn, so quick moves do not queue up. Of 100 steps, a request for 150 becomes 100,
// which needs no redrawing as views_ already shows it, and one for -1 becomes 0.
WindowSession::TimelineRequest WindowSession::RequestStep(long long k) {
  if (history_.Empty()) return TimelineRequest::kNone;
  k = std::clamp<long long>(k, 0, history_.Steps());
  if (k == history_.Steps()) {
    CancelTimelineDrawing();
    shownAtStep_.reset();
    return TimelineRequest::kLastStep;
  }
  wantedStep_ = k;
  if (!timelineTimer_.isActive()) timelineTimer_.start();
  return TimelineRequest::kDrawing;
}

WindowSession::TimelineRequest WindowSession::MoveTimeline(TimelineMove move) {
  if (!TimelineMoves()) return TimelineRequest::kNone;
  // A twentieth of the run, but at least one step: 20 for 400 steps, and 1 for 12, where the
  // division gives 0.
  const long long page = std::max<long long>(1, RunSteps() / 20);
  switch (move) {
    case TimelineMove::kBack:
      return RequestStep(TimelineStep() - 1);
    case TimelineMove::kOn:
      return RequestStep(TimelineStep() + 1);
    case TimelineMove::kToStart:
      return RequestStep(0);
    case TimelineMove::kToEnd:
      return RequestStep(RunSteps());
    case TimelineMove::kPageBack:
      return RequestStep(TimelineStep() - page);
    case TimelineMove::kPageOn:
      return RequestStep(TimelineStep() + page);
  }
  return TimelineRequest::kNone;
}

// Without a deadline, this blocks until the wanted step is drawn; it returns at once when none is
// wanted.
void WindowSession::SettleTimeline() {
  while (!DrawTimelineSlice(std::nullopt)) {
  }
}

// Leaves shownAtStep_ alone, so a caller that goes back to the run's last step has to reset that
// too.
void WindowSession::CancelTimelineDrawing() {
  wantedStep_.reset();
  timelineTimer_.stop();
}

// True when nothing is left to draw. False leaves replay_ part of the way and the wanted step in
// place for the next slice, while atStep_ still holds the last finished picture.
bool WindowSession::DrawTimelineSlice(std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (!wantedStep_) {
    timelineTimer_.stop();
    return true;
  }
  const long long k = *wantedStep_;
  if (!history_.DrawTowards(replay_, k, deadline)) return false;
  // Clears wantedStep_, which is why its value was copied to k first.
  CancelTimelineDrawing();
  atStep_.Restore(replay_.Save());
  shownAtStep_ = k;
  // Step 0 is the state before the first step and has no sample, so its pose comes from the
  // recorded start and its position is a default one.
  if (k >= 1) {
    const StepSample& step = history_.DrawnSample();
    shownPose_ = {step.after, step.command};
    shownPosition_ = RunPosition{k, step.u1, step.u2, step.d};
  } else {
    const SimulationRun& start = history_.Drawn();
    shownPose_ = {start.robot().state(), start.commands().current};
    shownPosition_ = RunPosition{};
  }
  // Last, so that the callback finds the picture, the pose and the position all of the same step.
  if (timelineDrawn_) timelineDrawn_();
  return true;
}

// Also true while a run is paused, when its steps so far can be looked at.
bool WindowSession::TimelineMoves() const { return control_.state() != WindowState::kRunning && !history_.Empty(); }

// Whether going forward makes a new step rather than moves the timeline. Paused after 50 steps, it
// does at step 50, but from step 30 it only moves to 31.
bool WindowSession::ForwardIsStep() const {
  return IsRunning() && (control_.state() == WindowState::kRunning || TimelineStep() >= history_.Steps());
}

// shownPose_ holds good only while shownAtStep_ is set; otherwise the live robot and command are
// the ones shown.
WindowSession::StepShown WindowSession::AtShownStep() const {
  if (!shownAtStep_) return {robot().state(), commands().current};
  return shownPose_;
}

std::string WindowSession::Readout(bool withFolder) const {
  ReadoutInput input;
  input.noise = "seed " + std::to_string(seed_) + ", width " + RealText(rangeNoise_);
  input.state = control_.state();
  input.run = Position();
  input.pace = pace_.Label(kTimeStep);
  if (withFolder) input.folder = NativePath(folder_);
  input.notes = notes_;
  // The notes say how many lines; the findings themselves are in the
  // panel's text, so the note points there rather than at --check.
  const std::vector<std::string> leniency = LenientReadingNotesPointingAt(scenario_.findings, "the findings are below");
  input.notes.insert(input.notes.end(), leniency.begin(), leniency.end());
  // During a run the log's error is asked for directly; after it, notes_ holds the failures that
  // EndRun kept.
  if (IsRunning() && run_ != nullptr) {
    // Known as soon as the log fails, not only when the run ends.
    if (const auto logError = run_->LogError()) input.notes.push_back("error: " + logError->message + " (the run goes on)");
  } else if (ListDone(commands())) {
    input.notes.push_back("the command list is done: Start writes the log header only; Reload runs it again");
  }
  if (!startNote_.empty()) input.notes.push_back(startNote_);
  if (const std::optional<std::string> problem = OutputProblem()) {
    input.notes.push_back("error: " + *problem + ": Start could not save the run there; choose Output folder\u2026");
  } else if (!out_.empty()) {
    input.notes.push_back("writes into " + NativePath(out_));
  }
  if (runBitmapsReplacedBy_) {
    input.notes.push_back("Im1.bmp to Im4.bmp in the output folder hold the views of step " +
                          std::to_string(*runBitmapsReplacedBy_) + ", saved over the run's");
  }
  const double dt = run_ != nullptr ? run_->run().dt() : kTimeStep;
  // No earlier step is shown, so the live robot and command list are the right ones.
  if (!shownAtStep_) return ReadoutText(input, robot(), commands(), dt);
  // An earlier step: the pose after it, its inputs and range, its command.
  const long long k = *shownAtStep_;
  input.run = shownPosition_;
  input.notes.insert(input.notes.begin(), "timeline at step " + std::to_string(k) + " of " +
                                              std::to_string(history_.Steps()) +
                                              (runBitmapsReplacedBy_ ? "" : ": the saved bitmaps are the whole run's"));
  // The place after the first note exists, since the timeline's note was just put in front. This
  // shows while one earlier step is on view and another is being drawn.
  if (wantedStep_) input.notes.insert(input.notes.begin() + 1, "drawing step " + std::to_string(*wantedStep_));
  const StepShown shown = AtShownStep();
  // The command list is the current one, but its marked command is that of the shown step.
  return ReadoutText(input, shown.pose, commands(), shown.current, dt);
}

// Matters only while some view has no graphic of its own. A run that takes the list from command 0
// to 4 makes the previews stale even in an unchanged world.
bool WindowSession::PreviewsStale() const {
  return std::any_of(views_.images.begin(), views_.images.end(),
                     [](const ImageControl& image) { return !image.HasGraphic(); }) &&
         (previewsStale_ || scenario_.commands.current != previewCurrent_);
}

// To be called after the previews are drawn, or PreviewsStale goes on asking for them.
void WindowSession::MarkPreviewsDrawn() {
  previewsStale_ = false;
  previewCurrent_ = scenario_.commands.current;
}

// Step 37 gives "step-37" in the output folder; the folder is made only when saving.
std::filesystem::path WindowSession::ViewsFolderForShownStep() const {
  return OutputFolder() / ("step-" + std::to_string(TimelineStep()));
}

// Lists the files that a save there would replace. A folder that is missing or cannot be read
// gives an empty list, as the error code keeps exists from throwing.
std::vector<std::string> WindowSession::BitmapsIn(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (int i = 0; i < Views::kCount; ++i) {
    const std::string name = Views::BitmapName(i);
    std::error_code error;
    if (std::filesystem::exists(folder / name, error)) found.push_back(name);
  }
  return found;
}

// Makes only the last folder of the path, so its parent has to exist; a folder already there is no
// error.
std::optional<std::string> WindowSession::SaveViewsAtShownStep(const std::filesystem::path& folder) {
  std::error_code made;
  std::filesystem::create_directory(folder, made);
  if (made) return "cannot make the folder " + QuotedName(folder.string()) + ": " + made.message();
  Views::SavedBitmaps saved;
  try {
    // Before the test of shownAtStep_, which this may set: a step still being drawn is finished
    // and saved, not the one shown before it.
    SettleTimeline();
    if (shownAtStep_) {
      saved = atStep_.SaveBitmaps(folder);
    } else if (!history_.Empty()) {
      // The views as they stand, drawn again so that views_ is not touched.
      history_.DrawTowards(replay_, history_.Steps());
      saved = replay_.SaveBitmaps(folder);
    }
  } catch (const FileError& error) {
    return error.what();
  }
  std::error_code same;
  // Compares the folders themselves, not their spelling, so a link to the output folder counts
  // too. One bitmap written is enough, even if others failed.
  if (!saved.written.empty() && std::filesystem::equivalent(folder, OutputFolder(), same)) runBitmapsReplacedBy_ = ShownStep();
  if (saved.errors.empty()) return std::nullopt;
  std::string lines;
  for (const Error& error : saved.errors) lines += (lines.empty() ? "" : "\n") + error.message;
  return lines;
}

std::string WindowSession::PlotTitle(long long first, long long last) const {
  const std::string name = folder_.filename().string();
  const double dt = run_ != nullptr ? run_->run().dt() : kTimeStep;
  // While a run is kept, its own seed and width are named, not those set since for the next one.
  const auto [seed, width] = run_ != nullptr ? runNoise_ : std::pair{seed_, rangeNoise_};
  return (name.empty() ? NativePath(folder_) : name) + " \u00b7 range noise seed " + std::to_string(seed) +
         ", width " + RealText(width) + " \u00b7 steps " + std::to_string(first) + " to " +
         std::to_string(last) + " (t = " + RealText(static_cast<double>(first) * dt) + " to " +
         RealText(static_cast<double>(last) * dt) + ")";
}

// Builds the whole text in memory before writing it. With no steps recorded, the file holds the
// header only.
std::optional<std::string> WindowSession::ExportData(const std::filesystem::path& file) const {
  // The data set's data.csv: the same columns and numbers.
  std::string text = kDataCsvHeader;
  history_.ForEachStep([&text](const StepSample& step) { text += DataCsvLine(step, PoseTime(step.k, kTimeStep)); });
  if (const auto error = WriteWholeFile(file, text)) return error->message;
  return std::nullopt;
}

}  // namespace norvo
