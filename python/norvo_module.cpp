// The compiled part of the Python package norvo (norvo._core): scenarios,
// runs, a stepping simulation and noise-free ranges on the simulation core
// and the views, as numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "display/views.h"
#include "python/array_input.h"
#include "python/column_view.h"
#include "python/constructed_caster.h"
#include "python/occupancy_bindings.h"
#include "python/odometry_bindings.h"
#include "python/out_of_memory.h"
#include "python/range_bindings.h"
#include "python/range_query.h"
#include "python/recorded_run.h"
#include "python/scenario_value.h"
#include "python/stepped_run.h"
#include "sim/file_error.h"
#include "sim/full_precision.h"
#include "sim/noise_generator.h"
#include "sim/run_setup.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_writer.h"
#include "sim/simulation_run.h"
#ifdef NORVO_WITH_BAG
#include "bag/bag_writer.h"
#endif

namespace py = pybind11;
using namespace pybind11::literals;

namespace norvo {
namespace {

constexpr const char* kCirclesShape = "an (n, 3) array of cx, cy, r";
constexpr const char* kWallsShape = "an (m, 4) array of xa, ya, xb, yb";
constexpr const char* kCommandShape = "('u', u1, u2, duration) or ('g', x, y, reach)";

// A scenario as Python holds it: never changed after it is made, so that
// the range search built for it on first use stays valid.
class PyScenario {
 public:
  explicit PyScenario(Scenario scenario) : scenario_(std::move(scenario)) {}

  const Scenario& scenario() const { return scenario_; }
  // Returns the index that ranges() and nearest() of the Python class share, built by the first
  // call that needs it. The pointer is set only once the build has come back, so a build that
  // throws leaves it null and the next call tries again. It takes no lock of its own; the bindings
  // below call it while they hold the GIL.
  const RangeQuery& ranges() const {
    if (!ranges_) {
      const auv& world = scenario_.world;
      ranges_ = NamingOutOfMemory(
          [&] {
            return "for the range index of " + std::to_string(world.xa.size()) + " walls and " +
                   std::to_string(world.cx.size()) + " circles";
          },
          [&] { return std::make_unique<RangeQuery>(world); });
    }
    return *ranges_;
  }

 private:
  // Declared ahead of ranges_, so it is destroyed after the index that was built from its world.
  // Keep this order, and hand out no non-const reference: a changed world would no longer match
  // the index or the hash.
  Scenario scenario_;
  mutable std::unique_ptr<const RangeQuery> ranges_;
};

// Sets the Python exception first and throws second: error_already_set takes up whatever exception
// is set at the moment it is constructed. The GIL must be held, so code that runs without it keeps
// its error in a variable and calls this once the GIL is back, as to_bag does.
[[noreturn]] void ThrowOSError(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

// An Error as the Python exception of its kind, with its message: a file
// that cannot be read or written, or a folder another run writes into, is
// an OSError, memory that ran out a
// MemoryError, anything else a RuntimeError.
[[noreturn]] void ThrowError(const Error& error) {
  switch (error.kind) {
    case ErrorKind::kRead:
    case ErrorKind::kWrite:
    case ErrorKind::kLocked:
      ThrowOSError(error.message);
    case ErrorKind::kOutOfMemory:
      PyErr_SetString(PyExc_MemoryError, error.message.c_str());
      throw py::error_already_set();
    case ErrorKind::kOther:
      break;
  }
  PyErr_SetString(PyExc_RuntimeError, error.message.c_str());
  throw py::error_already_set();
}

// A str, bytes or path-like as the bytes of its file name, which need not
// be UTF-8. A NUL would end the name that the system sees, and an empty
// name is no folder; each is a ValueError, as the command line refuses it.
std::filesystem::path AsPath(const py::object& path, const char* what) {
  // os.fsencode raises TypeError for what is no path. On POSIX it turns the surrogates by which
  // Python stands for undecodable bytes back into those bytes, so a name from os.listdir comes
  // through as it is on disk. The string takes the length of the bytes object, so a NUL inside it
  // is kept for the test below instead of cutting the name short.
  const std::string name = py::bytes(py::module_::import("os").attr("fsencode")(path));
  if (name.empty()) throw py::value_error(std::string(what) + " must not be empty; '.' is the current folder");
  if (name.find('\0') != std::string::npos) {
    throw py::value_error(std::string(what) + " holds a NUL byte: " + std::string(py::repr(path)));
  }
  return std::filesystem::path(name);
}

// --- arrays out ---------------------------------------------------------

py::array_t<double> Column(const std::vector<double>& values) {
  // No base object is passed, so pybind11 copies the values and the array may outlive the vector.
  // ColumnView is the counterpart that shares the memory.
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// Lays columns side by side in a new array: two circles give shape (2, 3), and cell (1, 2) is the
// second circle's r. There must be at least one column, and each must be as long as the first,
// whose length sets the number of rows. Empty columns give (0, 3), not (0,), which TableColumns
// takes back as no rows.
py::array_t<double> Table(const std::vector<const std::vector<double>*>& columns) {
  const auto rows = static_cast<py::ssize_t>(columns.front()->size());
  const auto width = static_cast<py::ssize_t>(columns.size());
  py::array_t<double> table({rows, width});
  auto cells = table.mutable_unchecked<2>();
  for (py::ssize_t column = 0; column < width; ++column) {
    for (py::ssize_t row = 0; row < rows; ++row) cells(row, column) = (*columns[column])[row];
  }
  return table;
}

// The kind is the line's first byte, whatever it is: a str of that one
// code point (Latin-1), which save() writes back as the same byte.
py::object CommandTuple(const controller& commands, std::size_t i) {
  const py::str kind = py::reinterpret_steal<py::str>(PyUnicode_DecodeLatin1(&commands.kinds[i], 1, nullptr));
  return py::make_tuple(kind, commands.p1[i], commands.p2[i], commands.p3[i]);
}

py::list Commands(const controller& commands) {
  py::list list;
  for (std::size_t i = 0; i < commands.kinds.size(); ++i) list.append(CommandTuple(commands, i));
  return list;
}

// --- arrays in ----------------------------------------------------------

auv WorldFrom(py::handle start, py::handle circles, py::handle walls) {
  auv world;
  // The conversion gives a C-ordered float64 array, so once the shape is known to be (4,) the four
  // numbers lie next to each other at data()[0] to data()[3]. A single number or a nested [[x, y,
  // theta, v]] has another shape and is refused.
  const DoubleArray state = AsDoubleArray(start, "start", "(x, y, theta, v)");
  if (state.ndim() != 1 || state.shape(0) != 4) {
    throw py::value_error("start must be (x, y, theta, v), shape (4,); got shape " + ShapeText(state));
  }
  world.x = state.data()[0];
  world.y = state.data()[1];
  world.theta = state.data()[2];
  world.v = state.data()[3];
  // TableColumns returns exactly as many columns as the width asked for, even for None, so c[2]
  // and w[3] exist and can be moved out. The columns of one table have one length, the rule that
  // WorldFromState checks for pickled worlds.
  auto c = TableColumns(circles, "circles", 3, kCirclesShape);
  world.cx = std::move(c[0]);
  world.cy = std::move(c[1]);
  world.r = std::move(c[2]);
  auto w = TableColumns(walls, "walls", 4, kWallsShape);
  world.xa = std::move(w[0]);
  world.ya = std::move(w[1]);
  world.xb = std::move(w[2]);
  world.yb = std::move(w[3]);
  return world;
}

// Turns Python's list of 4-tuples into four parallel lists, kinds, p1, p2 and p3, where entry i of
// each belongs to command i. Errors name the place, such as commands[2][1]. If a command is
// refused, the exception drops the whole list, so a partly filled one is never returned.
controller CommandsFrom(py::handle commands) {
  controller list;
  if (commands.is_none()) return list;
  if (!py::isinstance<py::sequence>(commands) || py::isinstance<py::str>(commands)) {
    throw py::type_error(std::string("commands must be a list of ") + kCommandShape);
  }
  const py::sequence items = py::reinterpret_borrow<py::sequence>(commands);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string name = "commands[" + std::to_string(i) + "]";
    const py::object item = items[i];
    if (!py::isinstance<py::sequence>(item) || py::isinstance<py::str>(item)) {
      throw py::type_error(name + " must be " + kCommandShape);
    }
    const py::sequence fields = py::reinterpret_borrow<py::sequence>(item);
    if (fields.size() != 4) {
      throw py::value_error(name + " must be " + kCommandShape + ", 4 items; got " + std::to_string(fields.size()));
    }
    const py::object kindObject = fields[0];
    if (!py::isinstance<py::str>(kindObject)) throw py::type_error(name + "[0], the kind, must be 'u' or 'g'");
    // The kind is one byte of a line, as the loader gives it: one
    // character of code point 0 to 255. One other than 'u' is a go-to, as
    // in controller.txt, and told as --check tells it.
    const py::str kind = py::reinterpret_borrow<py::str>(kindObject);
    const Py_ssize_t length = PyUnicode_GetLength(kind.ptr());
    // The character is read only when there is exactly one; other lengths leave 0 here and are
    // refused by the length test. A code of 256 or more is refused too, since the cast to char
    // below would keep just its low byte: the euro sign, 8364, would turn into 172.
    const Py_UCS4 code = length == 1 ? PyUnicode_ReadChar(kind.ptr(), 0) : 0;
    if (length != 1 || code > 255) {
      throw py::value_error(name + ": the kind " + std::string(py::repr(kind)) +
                            " is not one character of code point 0 to 255; expected " + kCommandShape);
    }
    if (code != 'u' && !IsGoTo(static_cast<char>(code))) {
      const std::string warning = name + ": kind " + std::string(py::repr(kind)) +
                                  " is not u or g: taken as a go-to and not drawn";
      // PyErr_WarnEx returns nonzero when the caller's warning filters turn the warning into an
      // exception. That exception is then set and has to be thrown on; going on with it pending
      // could make a later Python call fail in an unrelated place.
      if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1) != 0) throw py::error_already_set();
    }
    list.kinds.push_back(static_cast<char>(code));
    list.p1.push_back(AsDouble(fields[1], name + "[1]"));
    list.p2.push_back(AsDouble(fields[2], name + "[2]"));
    list.p3.push_back(AsDouble(fields[3], name + "[3]"));
  }
  return list;
}

// A whole number that `allowed` takes, the run setup's check of the
// setting `name`: TypeError for what is none, ValueError saying what it
// `needs` for one it refuses. `none` is what the message adds when None
// is allowed too.
long long WholeNumberFrom(py::handle value, const char* name, std::string_view needs, bool (*allowed)(long long),
                          const char* none = "") {
  const std::string range = std::string(name) + " must be " + std::string(needs) + none;
  // PyNumber_Index takes an int, a numpy integer and other objects with __index__, and True counts
  // as 1. A float is refused even when it is whole, so 3.0 is a TypeError rather than being cut to
  // 3.
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) {
    PyErr_Clear();
    throw py::type_error(range + "; got " + std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  }
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  // overflow is tested first: when it is not 0 the number is just -1 and says nothing of the
  // value. For 2**70 the test stops there, and the message shows the Python int itself, in full.
  if (overflow != 0 || !allowed(number)) {
    throw py::value_error(range + "; got " + std::string(py::str(index)));
  }
  return number;
}

// The cast loses nothing as long as SeedAllowed admits 0 to 4294967295 and no more, which is what
// fits in 32 bits. Widening that check would make distinct seeds start the same noise here.
std::uint32_t SeedFrom(py::handle seed) {
  return static_cast<std::uint32_t>(WholeNumberFrom(seed, "seed", kSeedNeeds, SeedAllowed));
}

RunSettings SettingsFrom(double rangeNoise) {
  if (!RangeNoiseAllowed(rangeNoise)) {
    throw py::value_error("range_noise must be " + std::string(kRangeNoiseNeeds) + "; got " +
                          FullPrecision(rangeNoise));
  }
  RunSettings settings;
  settings.rangeNoise = rangeNoise;
  return settings;
}

std::optional<long long> MaxStepsFrom(py::handle maxSteps) {
  if (maxSteps.is_none()) return std::nullopt;
  return WholeNumberFrom(maxSteps, "max_steps", kMaxStepsNeeds, MaxStepsAllowed, ", or None");
}

// --- pickling -----------------------------------------------------------

// A state that pickle hands back is checked for what the core relies on:
// lists of one group of one length, counts within them.
void RequireState(bool holds, const char* what) {
  // Throws a ValueError that goes on with `what`, as in "not the state of a pickled norvo.Run: its
  // columns differ in length". The condition is evaluated before the call, so it must not read an
  // item whose presence the same call is meant to check.
  if (!holds) throw py::value_error(std::string("not the state of a pickled norvo.") + what);
}

// (x, y, theta, v).
py::tuple StateTuple(const RobotState& state) { return py::make_tuple(state.x, state.y, state.theta, state.v); }

// The order here is read back by index in WorldFromState: 0 and 1 are the counts, 2 to 5 the
// walls, 6 to 8 the circles and 9 the start state. The two functions have to change together. A
// reordering would make stored pickles fail to load or, between two lists of one length, swap them
// silently.
py::tuple WorldState(const auv& world) {
  return py::make_tuple(world.wallCount(), world.circleCount(), world.xa, world.ya, world.xb, world.yb, world.cx, world.cy,
                        world.r, py::make_tuple(world.x, world.y, world.theta, world.v));
}

auv WorldFromState(const py::tuple& state) {
  auv world;
  // The counts, kept in the state as the lists' lengths, are checked
  // against them; a count below the circles' may come from a file.
  const int wallCount = state[0].cast<int>();
  const int circleCount = state[1].cast<int>();
  world.xa = state[2].cast<std::vector<double>>();
  world.ya = state[3].cast<std::vector<double>>();
  world.xb = state[4].cast<std::vector<double>>();
  world.yb = state[5].cast<std::vector<double>>();
  world.cx = state[6].cast<std::vector<double>>();
  world.cy = state[7].cast<std::vector<double>>();
  world.r = state[8].cast<std::vector<double>>();
  const auto pose = state[9].cast<std::tuple<double, double, double, double>>();
  std::tie(world.x, world.y, world.theta, world.v) = pose;
  const std::size_t walls = world.xa.size();
  const std::size_t circles = world.cx.size();
  // Table, for one, takes its row count from the first column, so a state with 3 entries in xa and
  // 2 in yb would be read past the end of yb if it got through.
  RequireState(world.ya.size() == walls && world.xb.size() == walls && world.yb.size() == walls &&
                   world.cy.size() == circles && world.r.size() == circles &&
                   wallCount == static_cast<int>(walls) && circleCount <= static_cast<int>(circles),
               "Scenario: its world's lists do not match");
  return world;
}

// The items are the world, the commands and the findings, in the order that ScenarioFromState
// reads. The kinds go out as bytes, not as a str: they can be any byte a file held and need not be
// valid UTF-8, which the cast of a std::string to str would demand.
py::tuple ScenarioState(const Scenario& scenario) {
  const controller& c = scenario.commands;
  py::list findings;
  for (const Finding& finding : scenario.findings) findings.append(py::make_tuple(finding.file, finding.line, finding.what));
  return py::make_tuple(WorldState(scenario.world),
                        py::make_tuple(c.elapsed, c.current, c.count(), c.p1, c.p2, c.p3, py::bytes(c.kinds.data(), c.kinds.size())),
                        findings);
}

Scenario ScenarioFromState(const py::tuple& state) {
  Scenario scenario;
  scenario.world = WorldFromState(state[0].cast<py::tuple>());
  const py::tuple c = state[1].cast<py::tuple>();
  controller& commands = scenario.commands;
  commands.elapsed = c[0].cast<double>();
  commands.current = c[1].cast<int>();
  // The count, kept as the list's length, is checked against it.
  const int commandCount = c[2].cast<int>();
  commands.p1 = c[3].cast<std::vector<double>>();
  commands.p2 = c[4].cast<std::vector<double>>();
  commands.p3 = c[5].cast<std::vector<double>>();
  const std::string kinds = c[6].cast<std::string>();
  commands.kinds.assign(kinds.begin(), kinds.end());
  const std::size_t count = commands.kinds.size();
  RequireState(commands.p1.size() == count && commands.p2.size() == count && commands.p3.size() == count &&
                   commands.current >= 0 && commandCount <= static_cast<int>(count),
               "Scenario: its command lists do not match");
  for (const py::handle finding : state[2].cast<py::list>()) {
    const auto [file, line, what] = finding.cast<std::tuple<std::string, int, std::string>>();
    scenario.findings.push_back(Finding{file, line, what});
  }
  return scenario;
}

// Builds new arrays on each call, so a change to a picture does not reach the record. Two kinds of
// None are told apart: the whole result is None when the record has no views at all, a single
// entry is None when that view was never drawn.
py::object ViewsObject(const RecordedRun& record) {
  if (!record.views) return py::none();
  py::list views;
  for (const auto& pixels : *record.views) {
    if (!pixels) {
      views.append(py::none());
      continue;
    }
    py::array_t<std::uint8_t> picture({Views::kSize, Views::kSize, 3});
    // Copies as many bytes as the vector holds into an array of 353 x 353 x 3 = 373,827, so each
    // view must have exactly that size. RecordFromState checks it for pickled records.
    std::copy(pixels->begin(), pixels->end(), picture.mutable_data());
    views.append(picture);
  }
  return py::tuple(views);
}

// Columns are packed as numpy arrays, which pickle as one block of bytes rather than one object
// per number, and a view as one bytes object or None. The odometry is the last item:
// RecordFromState accepts a state that ends before it as a run without odometry, and reads the
// others by position.
py::tuple RecordState(const RecordedRun& record) {
  py::list columns;
  for (const auto& column : record.steps.columns) columns.append(Column(column));
  py::object views = py::none();
  if (record.views) {
    py::list pictures;
    for (const auto& pixels : *record.views) {
      pictures.append(pixels ? py::object(py::bytes(reinterpret_cast<const char*>(pixels->data()), pixels->size()))
                             : py::object(py::none()));
    }
    views = py::tuple(pictures);
  }
  py::object odometry = py::none();
  if (record.steps.odometry) {
    py::list odometryColumns;
    for (const auto& column : record.steps.odometry->columns) odometryColumns.append(Column(column));
    odometry = py::tuple(odometryColumns);
  }
  return py::make_tuple(WorldState(record.start), record.settings.dt, record.settings.rangeNoise, py::tuple(columns),
                        record.outcome, StateTuple(record.finalState), views, odometry);
}

RecordedRun RecordFromState(const py::tuple& state) {
  RecordedRun record;
  record.start = WorldFromState(state[0].cast<py::tuple>());
  record.settings.dt = state[1].cast<double>();
  record.settings.rangeNoise = state[2].cast<double>();
  const py::tuple columns = state[3].cast<py::tuple>();
  // Each column is compared with the first, which passes against itself and sets the length for
  // the rest. A tuple with fewer than kCount columns raises at columns[i]. AsDoubleArray converts
  // other arrays of real numbers too, so the state need not hold float64 arrays exactly.
  for (int i = 0; i < StepColumns::kCount; ++i) {
    const DoubleArray column = AsDoubleArray(columns[i], "column", "of steps");
    record.steps.columns[i].assign(column.data(), column.data() + column.size());
    RequireState(record.steps.columns[i].size() == record.steps.columns[0].size(), "Run: its columns differ in length");
  }
  record.outcome = state[4].cast<std::string>();
  const auto s = state[5].cast<std::tuple<double, double, double, double>>();
  record.finalState = RobotState{{std::get<0>(s), std::get<1>(s), std::get<2>(s)}, std::get<3>(s)};
  if (!state[6].is_none()) {
    ViewPixels pixels;
    const py::tuple pictures = state[6].cast<py::tuple>();
    for (int i = 0; i < 4; ++i) {
      if (pictures[i].is_none()) continue;
      const std::string bytes = pictures[i].cast<std::string>();
      // The size is checked before the bytes are taken over, because ViewsObject copies them into
      // an array of fixed size without asking again. A None leaves the entry empty, as for a view
      // that was never drawn.
      RequireState(bytes.size() == std::size_t{Views::kSize} * Views::kSize * 3, "Run: a view is not 353 x 353 x 3");
      pixels[i] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    record.views = std::move(pixels);
  }
  // A state of seven items has no odometry. The step columns must have been read by now: the
  // length of each odometry column is checked against record.steps.size(), since row i of both
  // describes the same step.
  if (state.size() > 7 && !state[7].is_none()) {
    const py::tuple odometryColumns = state[7].cast<py::tuple>();
    RequireState(odometryColumns.size() == OdometryColumns::kCount, "Run: its odometry has not its columns");
    auto odometry = std::make_shared<OdometryColumns>();
    for (int i = 0; i < OdometryColumns::kCount; ++i) {
      const DoubleArray column = AsDoubleArray(odometryColumns[i], "column", "of odometry");
      odometry->columns[i].assign(column.data(), column.data() + column.size());
      RequireState(odometry->columns[i].size() == record.steps.size(), "Run: its odometry differs in length");
    }
    record.steps.odometry = std::move(odometry);
  }
  return record;
}

// For a long run without the GIL: takes it to run Python's signal handlers
// (on the main thread; elsewhere nothing is pending), and says whether one
// raised, as Ctrl-C's KeyboardInterrupt does. The exception stays set for
// the caller to raise once the run has ended.
bool SignalReceived() {
  const py::gil_scoped_acquire acquire;
  return PyErr_CheckSignals() != 0;
}

// --- the stepping simulation ---------------------------------------------

struct PySample {
  // Held by value together with its time and odometry, so a sample keeps its numbers when the
  // simulation goes on. Step() fills t as k * dt, and leaves odometry empty for a simulation
  // without odometry.
  StepSample step;
  double t = 0.0;
  std::optional<OdometryRow> odometry;
};

// The scenario that `object` holds, shared; one never initialised is
// refused as every use of it is. Defined after the casters.
std::shared_ptr<PyScenario> SharedScenario(const py::handle& object);

// A SteppedRun for Python, with the scenario it runs on and the seed it was made with. Step and
// Steps move the same run on and can be mixed: after steps(10) has made its ten, a step() returns
// k = 11. Copy and the pickle functions carry over the whole state, so that a copy gives the same
// samples as its origin from there on; a new member that affects the steps has to go into both.
class PySimulation {
 public:
  PySimulation(const std::shared_ptr<PyScenario>& scenario, std::uint32_t seed, RunSettings settings,
               std::optional<OdometryAlphas> odometry)
      : scenario_(scenario), madeWith_(seed), run_(ScenarioOf(scenario), seed, settings, odometry) {}
  // Takes over a run that may be under way, for Copy and FromPickleState. madeWith comes
  // separately from the run's own seed, because the two differ after a reset with another seed.
  PySimulation(const std::shared_ptr<PyScenario>& scenario, std::uint32_t madeWith, SteppedRun run)
      : scenario_(scenario), madeWith_(madeWith), run_(std::move(run)) {}

  // A copy that goes on as this one does.
  std::unique_ptr<PySimulation> Copy() {
    const std::lock_guard lock(mutex_);
    // run_ is copied into the parameter and moved on from there, while the scenario is shared,
    // which is enough as it never changes. The new object gets a mutex of its own.
    return std::make_unique<PySimulation>(scenario_, madeWith_, run_);
  }

  PySample Step(std::optional<double> u1, std::optional<double> u2) {
    if (u1.has_value() != u2.has_value()) throw py::value_error("step() takes both u1 and u2, or neither");
    const std::lock_guard lock(mutex_);
    PySample sample;
    if (u1) {
      sample.step = run_.StepWith(*u1, *u2);
    } else {
      // Just the list's own step is refused here; given inputs are used even after the list is
      // done. Throwing before Step() leaves the run and its noise where they were.
      if (run_.run().CommandsDone()) {
        throw py::value_error("the command list is done: there is no step to make (steer it with step(u1, u2))");
      }
      sample.step = run_.Step();
    }
    // A product and not a running sum, so rounding errors do not pile up over a long run. It need
    // not be a tidy decimal: step 3 at dt = 0.1 gives 0.30000000000000004.
    sample.t = static_cast<double>(sample.step.k) * run_.run().dt();
    if (run_.lastOdometry()) sample.odometry = OdometryRow{*run_.lastOdometry()};
    return sample;
  }

  StepColumns Steps(long long count) {
    if (count < 0) throw py::value_error("steps(n) needs n of 0 or more; got " + std::to_string(count));
    StepColumns columns;
    {
      // From here to the end of the block Python may be touched only by taking the GIL back, as
      // SignalReceived does. A signal ends the run early and leaves its exception set; that is
      // looked for after the block, because raising it needs the GIL. The columns gathered are
      // then not returned, though the simulation stays at the step it reached.
      py::gil_scoped_release release;
      const std::lock_guard lock(mutex_);
      const auto what = [&] {
        return "after " + std::to_string(columns.size()) + " of the " + std::to_string(count) + " steps asked";
      };
      NamingOutOfMemory(what, [&] { run_.Steps(count, SignalReceived, columns); });
    }
    // The steps made stay made; the signal's exception is raised.
    if (PyErr_Occurred()) throw py::error_already_set();
    return columns;
  }

  void Reset(const py::object& seed) {
    // SeedFrom runs before the reset, so a bad seed raises and leaves the run as it was. madeWith_
    // is not changed by a given seed: made with 1, then reset(7), then reset(), the simulation is
    // back at 1.
    const std::uint32_t s = seed.is_none() ? madeWith_ : SeedFrom(seed);
    const std::lock_guard lock(mutex_);
    run_.Reset(s);
  }

  std::string LogText() {
    // In this order the thread waits for the mutex without the GIL, and on return gives up the
    // mutex before it takes the GIL back. The result is a std::string because no Python object can
    // be made in here; the binding turns it into bytes.
    const py::gil_scoped_release release;
    const std::lock_guard lock(mutex_);
    return run_.LogText();
  }

  // The run between steps, for reading under its lock.
  template <typename Reader>
  auto Read(const Reader& read) {
    // The plain auto return gives a copy of what the reader returns, never a reference into the
    // run, which would be used after the lock is gone. The cast to const keeps readers from moving
    // the run on.
    const std::lock_guard lock(mutex_);
    return read(static_cast<const SimulationRun&>(run_.run()));
  }

  // (scenario, seed made with, this run's seed, dt, range noise, the run's
  // state, the steered steps as (k, u1, u2), the odometry's (a1, a2, a3,
  // a4) or None).
  py::tuple PickleState() {
    const std::lock_guard lock(mutex_);
    // State() gives the run as plain values, among them the noise generator's state, so the next
    // draws after unpickling are those that would have come here.
    const RunState s = run_.run().State();
    py::list steered;
    // The steered steps are kept because the command list cannot tell their inputs: the log is
    // made again from the start and needs them, with k to say where each belongs.
    for (const SteppedRun::Steered& step : run_.steered()) steered.append(py::make_tuple(step.k, step.u1, step.u2));
    return py::make_tuple(py::cast(scenario_), madeWith_, run_.seed(), run_.settings().dt, run_.settings().rangeNoise,
                          py::make_tuple(s.x, s.y, s.theta, s.v, s.current, s.elapsed, s.noise.State(), s.steps, s.u1,
                                         s.u2, s.d),
                          steered, run_.odometryAlphas() ? py::cast(*run_.odometryAlphas()) : py::none());
  }

  static std::unique_ptr<PySimulation> FromPickleState(const py::tuple& state) {
    RequireState(state.size() == 8, "Simulation: not 8 items");
    const std::shared_ptr<PyScenario> scenario = SharedScenario(state[0]);
    RunSettings settings;
    settings.dt = state[3].cast<double>();
    settings.rangeNoise = state[4].cast<double>();
    const py::tuple r = state[5].cast<py::tuple>();
    RequireState(r.size() == 11, "Simulation: its run's state is not 11 items");
    RunState s;
    s.x = r[0].cast<double>();
    s.y = r[1].cast<double>();
    s.theta = r[2].cast<double>();
    s.v = r[3].cast<double>();
    s.current = r[4].cast<int>();
    s.elapsed = r[5].cast<double>();
    s.noise = NoiseGenerator::FromState(r[6].cast<std::uint32_t>());
    s.steps = r[7].cast<long long>();
    s.u1 = r[8].cast<double>();
    s.u2 = r[9].cast<double>();
    s.d = r[10].cast<double>();
    std::vector<SteppedRun::Steered> steered;
    for (const py::handle step : state[6].cast<py::list>()) {
      const auto [k, u1, u2] = step.cast<std::tuple<long long, double, double>>();
      steered.push_back(SteppedRun::Steered{k, u1, u2});
    }
    try {
      return std::make_unique<PySimulation>(
          scenario, state[1].cast<std::uint32_t>(),
          SteppedRun(ScenarioOf(scenario), state[2].cast<std::uint32_t>(), settings, s, std::move(steered),
                     AlphasFrom(state[7])));
    } catch (const std::invalid_argument& error) {
      throw py::value_error(std::string("not the state of a pickled norvo.Simulation: ") + error.what());
    }
  }

 private:
  // The scenario, kept alive by the run that shares it.
  static std::shared_ptr<const Scenario> ScenarioOf(const std::shared_ptr<PyScenario>& scenario) {
    // The aliasing constructor: the result points at the Scenario inside and counts as an owner of
    // the whole PyScenario. Nothing is copied, and the scenario lives on while a run uses it, even
    // after Python has dropped its last reference.
    return std::shared_ptr<const Scenario>(scenario, &scenario->scenario());
  }

  std::shared_ptr<PyScenario> scenario_;
  // The seed that reset() without an argument goes back to. The seed of the run now under way is
  // run_.seed().
  std::uint32_t madeWith_;
  SteppedRun run_;
  // Steps(n) runs without the GIL: another thread's step waits for it.
  std::mutex mutex_;
};

// Pickle's protocols 0 and 1 would reduce an object through copyreg,
// which instantiates pybind11's own base class and aborts the interpreter.
// Protocol 2 and above reduce as they would without this.
void RefuseOldPickleProtocols(const py::object& cls) {
  // Assigned to the class from outside, with is_method so that Python binds self when it is looked
  // up on an instance. copy.copy and copy.deepcopy ask for protocol 4, so they are not refused.
  cls.attr("__reduce_ex__") = py::cpp_function(
      [](const py::object& self, int protocol) -> py::object {
        if (protocol < 2) {
          throw py::type_error(std::string(py::str(self.get_type().attr("__name__"))) +
                               " pickles with protocol 2 or higher; got protocol " + std::to_string(protocol));
        }
        // Goes to object's method by name. Looking __reduce_ex__ up on self would find this very
        // function and call it without end.
        return py::module_::import("builtins").attr("object").attr("__reduce_ex__")(self, protocol);
      },
      py::name("__reduce_ex__"), py::is_method(cls), "protocol"_a,
      "Reduces the object for pickle and copy with protocol 2 or above; TypeError for 0 and 1.");
}

// What each of StepColumns::kNames holds, entry by entry.
constexpr const char* kColumnDocs[] = {
    "The steps' numbers k, from 1: float64, shape (n,), read-only.",
    "k * dt, the time at the end of each step in the run's time unit: float64, shape (n,), read-only.",
    "x after each step's motion, in world units: float64, shape (n,), read-only.",
    "y after each step's motion, in world units: float64, shape (n,), read-only.",
    "The heading after each step's motion, in radians from +x towards +y: float64, shape (n,), read-only.",
    "The speed after each step's motion, in world units per time unit: float64, shape (n,), read-only.",
    "The input u1 that the step after each applies (the heading turns at u2 - u1 radians per time unit, the "
    "speed tends to u1 + u2): float64, shape (n,), read-only.",
    "The input u2 that the step after each applies: float64, shape (n,), read-only.",
    "The range measured at (mx, my), noise included, in world units: float64, shape (n,), read-only.",
    "x where each step measured d, before its motion, in world units: float64, shape (n,), read-only.",
    "y where each step measured d, before its motion, in world units: float64, shape (n,), read-only.",
    "The heading before each step's motion (the previous row's theta, the start's for k = 1), in radians: "
    "float64, shape (n,), read-only.",
};
// DefineColumns reads kColumnDocs[i] for each column, so with a missing entry it would read past
// the end. The count is all that is checked; the order has to be kept in step with
// StepColumns::kNames by hand.
static_assert(std::size(kColumnDocs) == StepColumns::kCount, "one description a column");

// The float fields of a Sample after k and t, in the order of a Run's
// columns, with what each holds.
struct SampleField {
  const char* name;
  // A plain function pointer, which a lambda without captures converts to, so that the table can
  // be constexpr. The same table serves the properties of Sample and its repr.
  double (*value)(const StepSample&);
  const char* doc;
};
constexpr SampleField kSampleFields[] = {
    {"x", [](const StepSample& s) { return s.after.x; }, "x after the step's motion, a float in world units."},
    {"y", [](const StepSample& s) { return s.after.y; }, "y after the step's motion, a float in world units."},
    {"theta", [](const StepSample& s) { return s.after.theta; },
     "The heading after the step's motion, a float in radians from +x towards +y."},
    {"v", [](const StepSample& s) { return s.after.v; },
     "The speed after the step's motion, a float in world units per time unit."},
    {"u1", [](const StepSample& s) { return s.u1; },
     "The input u1 that the next step applies, a float (the heading turns at u2 - u1 radians per time unit, the "
     "speed tends to u1 + u2)."},
    {"u2", [](const StepSample& s) { return s.u2; }, "The input u2 that the next step applies, a float."},
    {"d", [](const StepSample& s) { return s.d; },
     "The range measured at (mx, my), its noise included, a float in world units."},
    {"mx", [](const StepSample& s) { return s.before.x; },
     "x where d was measured, before the step's motion, a float in world units."},
    {"my", [](const StepSample& s) { return s.before.y; },
     "y where d was measured, before the step's motion, a float in world units."},
    {"theta_before", [](const StepSample& s) { return s.before.theta; },
     "The heading before the step's motion, a float in radians from +x towards +y."},
};
// Run at compile time. The 2 stands for k and t, which lead the columns and are no entries of
// kSampleFields: 10 fields and 2 make the 12 columns, and field 0, x, is held against column 2.
// The count is compared first, which keeps i + 2 within kNames.
constexpr bool SampleFieldsAreColumns() {
  if (std::size(kSampleFields) + 2 != StepColumns::kCount) return false;
  for (std::size_t i = 0; i < std::size(kSampleFields); ++i) {
    if (std::string_view(kSampleFields[i].name) != StepColumns::kNames[i + 2]) return false;
  }
  return true;
}
static_assert(SampleFieldsAreColumns(), "a Sample's fields after k and t are a Run's columns after k and t");

// Gives Run and Steps the same properties. columnsOf takes the Python object and must return a
// reference to columns that this object owns: ColumnView shares their memory and keeps only self
// alive, so a column of a temporary would dangle.
template <typename Class, typename Columns>
void DefineColumns(Class& cls, Columns columnsOf) {
  for (int i = 0; i < StepColumns::kCount; ++i) {
    cls.def_property_readonly(
        StepColumns::kNames[i],
        [i, columnsOf](py::object self) { return ColumnView(columnsOf(self).columns[i], self); }, kColumnDocs[i]);
  }
  cls.def_property_readonly(
      "odometry", [columnsOf](py::object self) { return columnsOf(self).odometry; },
      "With odometry=(a1, a2, a3, a4), the Odometry of the same steps; else None.");
  cls.def("__len__", [columnsOf](py::object self) { return columnsOf(self).size(); }, "The number of steps, n.");
}

}  // namespace
}  // namespace norvo

// These specialisations must come before anything makes the compiler use the general caster for
// the classes, so they stand between the classes and the code that casts to them, outside norvo
// because a specialisation belongs in a namespace that encloses the template's. A newly bound
// class needs a line here as well; without it an instance made by __new__ alone would not be
// refused.
template <>
class pybind11::detail::type_caster<norvo::PyScenario> : public norvo::ConstructedCaster<norvo::PyScenario> {};
template <>
class pybind11::detail::type_caster<norvo::RecordedRun> : public norvo::ConstructedCaster<norvo::RecordedRun> {};
template <>
class pybind11::detail::type_caster<norvo::StepColumns> : public norvo::ConstructedCaster<norvo::StepColumns> {};
template <>
class pybind11::detail::type_caster<norvo::PySample> : public norvo::ConstructedCaster<norvo::PySample> {};
template <>
class pybind11::detail::type_caster<norvo::PySimulation> : public norvo::ConstructedCaster<norvo::PySimulation> {};

namespace norvo {
namespace {

// Cast first as a reference, through the caster that refuses an instance
// never initialised: pybind11's cast to the holder would not ask.
std::shared_ptr<PyScenario> SharedScenario(const py::handle& object) {
  object.cast<const PyScenario&>();
  return object.cast<std::shared_ptr<PyScenario>>();
}

}  // namespace
}  // namespace norvo

PYBIND11_MODULE(_core, m) {
  using namespace norvo;
  m.doc() = "The compiled part of norvo: scenarios, runs and ranges as numpy arrays (see the package norvo).";
  m.attr("__version__") = NORVO_VERSION;
  m.attr("RANGE_NOISE_LEVELS") = NoiseGenerator::kMax + 1;
  DefineOdometry(m);
  DefineOccupancy(m);
  m.attr("STEP_COLUMNS") = py::tuple(py::cast(std::vector<std::string>(StepColumns::kNames.begin(), StepColumns::kNames.end())));

  // Held by shared_ptr, not pybind11's usual unique_ptr, because each PySimulation shares the
  // scenario and SharedScenario casts to that very holder type.
  py::class_<PyScenario, std::shared_ptr<PyScenario>> scenario(m, "Scenario", R"(A robot's start state, its world of circles and walls, and its command list.

A value: never changed once made, equal to another made of the same
doubles bit for bit (a NaN equals itself; the findings are not compared),
hashable, and pickled with protocol 2 or above. Lengths are in world
units (the views show -10 to 10), angles in radians from +x towards +y,
times in the run's time unit (dt = 0.1 a step).

Parameters
----------
start : array_like of float, shape (4,)
    The robot's start state (x, y, theta, v): position, heading and
    speed along the heading.
circles : array_like of float, shape (n, 3), optional
    One circle a row: centre cx, cy and radius r. None or [] for none.
walls : array_like of float, shape (m, 4), optional
    One wall a row, the segment from (xa, ya) to (xb, yb). None or [] for
    none.
commands : list of tuple, optional
    ('u', u1, u2, duration): the inputs u1, u2 for duration; ('g', x, y,
    reach): steer to (x, y) until reach squared exceeds the distance plus
    0.001. Another kind of one byte (one character of code point 0 to 255)
    is a go-to that the views do not draw, with a UserWarning.

Raises
------
TypeError
    For what is no array of real numbers, or a command that is no tuple of
    a kind and three numbers.
ValueError
    For a wrong shape, or a kind that is not one byte.

See Also
--------
Scenario.load : reads a scenario folder as the program does.)");
  scenario
      .def(py::init([](py::object start, py::object circles, py::object walls, py::object commands) {
             return NamingOutOfMemory([] { return std::string("for the scenario's circles, walls and commands"); },
                                      [&] {
                                        Scenario s;
                                        s.world = WorldFrom(start, circles, walls);
                                        // CommandsFrom only reads the list. That matters for the
                                        // default, one list object made at import and used by
                                        // every call that leaves commands out.
                                        s.commands = CommandsFrom(commands);
                                        return std::make_shared<PyScenario>(std::move(s));
                                      });
           }),
           "start"_a = py::make_tuple(0.0, 0.0, 0.0, 0.0), "circles"_a = py::none(), "walls"_a = py::none(),
           "commands"_a = py::list(), "Builds a scenario from arrays; the class's docstring gives the parameters.")
      .def_static(
          "load",
          [](py::object folder) {
            ScenarioLoad load = LoadScenario(AsPath(folder, "folder"));
            // ThrowError does not return, so past this line the scenario is there to be moved out.
            // It relies on a load without a scenario carrying an error.
            if (!load.scenario) ThrowError(*load.error);
            return std::make_shared<PyScenario>(std::move(*load.scenario));
          },
          "folder"_a, R"(Reads folder/controller.txt and folder/auv.txt with the program's lenient readers.

Parameters
----------
folder : str, bytes or os.PathLike
    The scenario folder; its name need not be UTF-8.

Returns
-------
Scenario
    The scenario as a run of the program reads it; its findings list
    what the reading supplied, dropped or changed.

Raises
------
OSError
    When a file cannot be opened or read, with the program's message
    ("cannot open auv.txt: No such file or directory").
ValueError
    For an empty folder name or one holding a NUL byte.)")
      .def(
          "save",
          [](const PyScenario& self, py::object folder) {
            // Two failures are told apart: a FileError becomes the Python exception of its kind,
            // and an invalid_argument, as for a command kind that no line can hold, a ValueError.
            // What AsPath throws for a bad folder matches neither and goes on to Python unchanged.
            try {
              SaveScenario(self.scenario(), AsPath(folder, "folder"));
            } catch (const FileError& error) {
              ThrowError(error.error());
            } catch (const std::invalid_argument& error) {
              throw py::value_error(error.what());
            }
          },
          "folder"_a, R"(Writes folder/auv.txt and folder/controller.txt, which load reads back to an equal scenario.

Every double is written in its shortest text that reads back to the same
bits.

Parameters
----------
folder : str, bytes or os.PathLike
    An existing folder.

Returns
-------
None

Raises
------
OSError
    When a file cannot be written, naming it.
ValueError
    For an empty folder name, one holding a NUL byte, or a command kind
    that no line of controller.txt can hold (a line end, a NUL or '%').)")
      .def_property_readonly(
          "start", [](const PyScenario& self) { return StateTuple(self.scenario().world.state()); },
          "The start state (x, y, theta, v) as a tuple of floats: position in world units, heading in radians, "
          "speed in world units per time unit.")
      .def_property_readonly(
          "circles",
          [](const PyScenario& self) {
            const auv& w = self.scenario().world;
            // Table copies, so Python can write into the result without changing the scenario,
            // whose index and hash depend on it staying as it is.
            return Table({&w.cx, &w.cy, &w.r});
          },
          "The circles as a new float64 array of shape (n, 3): centre cx, cy and radius r, in world units, in file "
          "order.")
      .def_property_readonly(
          "walls",
          [](const PyScenario& self) {
            const auv& w = self.scenario().world;
            return Table({&w.xa, &w.ya, &w.xb, &w.yb});
          },
          "The walls as a new float64 array of shape (m, 4): the segment from (xa, ya) to (xb, yb), in world units, "
          "in file order.")
      .def_property_readonly(
          "commands", [](const PyScenario& self) { return Commands(self.scenario().commands); },
          "The command list as a new list of (kind, p1, p2, p3) tuples: the kind a one-character str ('u', 'g', or "
          "the byte a file held), then three floats.")
      .def_property_readonly(
          "findings",
          [](const PyScenario& self) {
            py::list findings;
            for (const Finding& f : self.scenario().findings) findings.append(py::make_tuple(f.file, f.line, f.what));
            return findings;
          },
          "What the lenient reading supplied, dropped or changed, as --check lists it: a new list of (file, line, "
          "message) tuples of str, int and str; empty for a scenario built from arrays.")
      .def(
          "ranges",
          [](const PyScenario& self, py::object xs, py::object ys, py::object threads) {
            return Ranges(self.ranges(), xs, ys, threads);
          },
          "xs"_a, "ys"_a, py::kw_only(), "threads"_a = py::none(), kRangesDoc)
      .def(
          "nearest",
          [](const PyScenario& self, py::object xs, py::object ys, py::object threads) {
            // Uses the same index as ranges(): whichever of the two is called first builds it.
            return Nearest(self.ranges(), xs, ys, threads);
          },
          "xs"_a, "ys"_a, py::kw_only(), "threads"_a = py::none(), kNearestDoc)
      .def(
          "occupancy",
          [](const PyScenario& self, py::object resolution, py::object track) {
            return ScenarioOccupancy(self.scenario(), resolution, track);
          },
          "resolution"_a = 0.05, "track"_a = py::none(), kOccupancyDoc)
      .def("bounds", [](const PyScenario& self) { return ScenarioBounds(self.scenario()); }, kBoundsDoc)
      .def(
          "__eq__",
          [](const PyScenario& self, const py::object& other) -> py::object {
            // NotImplemented, unlike False, lets Python ask the other operand and then fall back
            // on identity, so scenario == 3 is False without an error. An instance made without
            // __init__ passes this test and is refused by the cast in the next line.
            if (!py::isinstance<PyScenario>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(SameScenario(self.scenario(), other.cast<const PyScenario&>().scenario()));
          },
          "other"_a, "Whether other is a Scenario of the same doubles, bit for bit (findings aside).")
      .def(
          "__hash__", [](const PyScenario& self) { return ScenarioHash(self.scenario()); },
          "A hash of what == compares.")
      .def(
          "__repr__", [](const PyScenario& self) { return ScenarioText(self.scenario()); },
          "The start state and the numbers of circles, walls and commands.")
      .def(py::pickle([](const PyScenario& self) { return ScenarioState(self.scenario()); },
                      [](const py::tuple& state) { return std::make_shared<PyScenario>(ScenarioFromState(state)); }));

  py::class_<RecordedRun, std::shared_ptr<RecordedRun>> run(m, "Run", R"(One run's steps as float64 columns, how it ended, its log and its views.

Made by norvo.run. Each column is a read-only float64 array of shape (n,),
one entry per step, the columns of data.csv (--export csv) to the bit:
entry i is step k = i + 1, with x, y, theta, v after the step's motion,
u1 and u2 the inputs the next step applies, and d the range measured
before the motion, at (mx, my); t = k * dt. A Run pickles (protocol 2 or
above).)");
  // The return type is written out because a lambda without it would return a copy of the columns,
  // and the views would then point into a temporary.
  DefineColumns(run, [](const py::object& self) -> const StepColumns& { return self.cast<const RecordedRun&>().steps; });
  run.def_property_readonly("outcome", [](const RecordedRun& r) { return r.outcome; },
                            "How the run ended, a str: 'done' when the command list is done, 'max_steps' when "
                            "max_steps cut it short.")
      .def_property_readonly("steps", [](const RecordedRun& r) { return r.steps.size(); },
                             "The number of steps n, an int: the length of every column.")
      .def_property_readonly(
          "state",
          [](const RecordedRun& r) {
            return StateTuple(r.finalState);
          },
          "The robot's last state (x, y, theta, v) as a tuple of floats, as the last step left it (the start "
          "state for a run without steps).")
      .def_property_readonly("dt", [](const RecordedRun& r) { return r.settings.dt; },
                             "The time step, a float in the run's time unit (0.1).")
      .def_property_readonly("range_noise", [](const RecordedRun& r) { return r.settings.rangeNoise; },
                             "The width of the sensor's uniform noise, a float in world units.")
      .def("__repr__",
           [](const RecordedRun& r) {
             return "<norvo.Run of " + std::to_string(r.steps.size()) + " steps, " + r.outcome + ">";
           },
           "The number of steps and the outcome.")
      .def_property_readonly("views", [](const RecordedRun& r) { return ViewsObject(r); },
                             "With views=True, the four views as a tuple of four uint8 RGB arrays of shape (353, "
                             "353, 3), row 0 at the top, pixel for pixel the bitmaps Im1.bmp to Im4.bmp (None for "
                             "a view a run without steps never drew); else None.")
      .def(
          "log_bytes",
          [](const RecordedRun& r) {
            std::string text;
            {
              // The text is formatted without the GIL, so other Python threads can go on
              // meanwhile. The string is declared outside the block because py::bytes can be made
              // from it only once the GIL is held again.
              py::gil_scoped_release release;
              text = NamingOutOfMemory([&] { return "for the log of " + std::to_string(r.steps.size()) + " steps"; },
                                       [&] { return LogText(r); });
            }
            return py::bytes(text);
          },
          R"(The data.txt that the program writes for the same run.

Formatted when called, not during the run; the GIL is released.

Returns
-------
bytes
    The log: the world's header, then one line per step, with CR LF line
    ends.)")
      .def(
          "to_bag",
          [](const RecordedRun& r, py::object path) {
            // AsPath calls into Python, so it comes before the GIL is released. It runs in a build
            // without the bag support too, where a bad path is therefore still a ValueError.
            const std::filesystem::path file = AsPath(path, "path");
            std::optional<Error> error;
#ifdef NORVO_WITH_BAG
            {
              py::gil_scoped_release release;
              // The steps as the recorder hands them to the bag: what the
              // bag keeps of a step is its k, its pose and d.
              BagWriter bag(file, r.settings.dt);
              bag.Start(Pose{r.start.x, r.start.y, r.start.theta}, nullptr);
              const auto& c = r.steps.columns;
              for (std::size_t i = 0; i < r.steps.size(); ++i) {
                StepSample step;
                step.k = static_cast<long long>(c[StepColumns::Index("k")][i]);
                step.after.x = c[StepColumns::Index("x")][i];
                step.after.y = c[StepColumns::Index("y")][i];
                step.after.theta = c[StepColumns::Index("theta")][i];
                step.d = c[StepColumns::Index("d")][i];
                bag.Step(step, nullptr);
              }
              error = bag.Finish();
            }
#else
            static_cast<void>(file);
            error = Error{ErrorKind::kOther, {},
                          "to_bag needs the ROS bag support, which this norvo was built without "
                          "(librosbag-storage-dev and the ROS message packages)"};
#endif
            // Every kind of failure is an OSError here, also the kOther of a build without the bag
            // support, which ThrowError would make a RuntimeError.
            if (error) ThrowOSError(error->message);
          },
          "path"_a, R"(Writes the ROS 1 bag that --export bag writes for the same run (/ground_truth, /tf, /range).

The bag is published whole at path: written to a temporary file beside it
and renamed, so that a failure leaves what was there.

Parameters
----------
path : str, bytes or os.PathLike
    The bag file to write.

Returns
-------
None

Raises
------
OSError
    When the bag cannot be written, or the module was built without the
    ROS bag support.
ValueError
    For an empty path or one holding a NUL byte.)")
      .def(py::pickle([](const RecordedRun& r) { return RecordState(r); },
                      [](const py::tuple& state) { return std::make_shared<RecordedRun>(RecordFromState(state)); }));

  m.def(
      "run",
      [](const PyScenario& scenario, py::object seed, double rangeNoise, py::object maxSteps, bool views,
         py::object odometry) {
        // All arguments are converted and checked before the GIL is released, as that needs
        // Python, and before the run starts, so a bad max_steps or odometry costs no simulation.
        const std::uint32_t s = SeedFrom(seed);
        const RunSettings settings = SettingsFrom(rangeNoise);
        const std::optional<long long> limit = MaxStepsFrom(maxSteps);
        const std::optional<OdometryAlphas> alphas = AlphasFrom(odometry);
        auto record = std::make_shared<RecordedRun>();
        {
          // The run works on the scenario's data without the GIL; the scenario never changes, and
          // the call's argument keeps it alive. SignalReceived takes the GIL back for a moment
          // when it is called.
          py::gil_scoped_release release;
          *record = RecordRun(scenario.scenario().world, scenario.scenario().commands, NoiseGenerator(s), settings,
                              limit, views, SignalReceived);
          // From the recorded poses, as the program's recorder takes them.
          if (alphas) {
            const auto& c = record->steps.columns;
            const std::size_t steps = record->steps.size();
            record->steps.odometry = NamingOutOfMemory(
                [steps] { return "for the odometry of " + std::to_string(steps) + " steps"; }, [&] {
                  // The seed s starts the odometry noise as well as the range noise. The path
                  // begins at the record's start state, which is not a row of the columns: row 0
                  // is the state after step 1.
                  return std::make_shared<OdometryColumns>(
                      OdometryAlong(*alphas, s, record->start, settings.dt, c[StepColumns::Index("k")].data(),
                                    c[StepColumns::Index("x")].data(), c[StepColumns::Index("y")].data(),
                                    c[StepColumns::Index("theta")].data(), steps));
                });
          }
        }
        // A signal that cut the run short left its exception set. It is thrown here, with the GIL
        // held again, and the record made so far is dropped.
        if (PyErr_Occurred()) throw py::error_already_set();
        return record;
      },
      "scenario"_a, "seed"_a = kDefaultSeed, "range_noise"_a = kRangeNoiseWidth, "max_steps"_a = py::none(), "views"_a = false,
      "odometry"_a = py::none(), "The compiled run; norvo.run is the one to call, and documents it.");

  py::class_<PySample> sample(m, "Sample", R"(One step of a Simulation, as Simulation.step returns it.

The fields of a row of a Run: k and t, the pose and speed after the
step's motion, the inputs the next step applies, d measured at (mx, my)
before the motion; and command, the index of the command it ran under.)");
  sample.def_property_readonly("k", [](const PySample& s) { return s.step.k; }, "The step's number, an int from 1.")
      .def_property_readonly("t", [](const PySample& s) { return s.t; },
                             "k * dt, the time at the end of the step, a float in the run's time unit.");
  // k and t are bound by hand above, the first being an int and the second kept beside the step;
  // these fields come from the table, in the order of a Run's columns. The function pointer is
  // copied into each property, which is called long after the loop has ended.
  for (const SampleField& field : kSampleFields) {
    sample.def_property_readonly(
        field.name, [value = field.value](const PySample& s) { return value(s.step); }, field.doc);
  }
  sample
      .def_property_readonly("odometry", [](const PySample& s) { return s.odometry; },
                             "With odometry=(a1, a2, a3, a4), the step's OdometryStep; else None.")
      .def_property_readonly("command", [](const PySample& s) { return s.step.command; },
                             "The index of the command the step ran under, an int from 0.")
      .def(
          "__repr__",
          [](const PySample& s) {
            std::string text = "Sample(k=" + std::to_string(s.step.k) + ", t=" + FullPrecision(s.t);
            for (const SampleField& field : kSampleFields) {
              text += std::string(", ") + field.name + "=" + FullPrecision(field.value(s.step));
            }
            return text + ", command=" + std::to_string(s.step.command) + ")";
          },
          "Every field, each double in its shortest exact text.");

  py::class_<StepColumns> steps(m, "Steps", R"(Steps as float64 columns, as Simulation.steps returns them.

The columns of a Run (norvo.STEP_COLUMNS), each a read-only float64 array
of shape (n,), one entry per step made.)");
  // Here the Python object is the StepColumns itself, so its views keep the Steps alive; for a Run
  // they keep the Run. The reference return type is needed as it is there.
  DefineColumns(steps, [](const py::object& self) -> const StepColumns& { return self.cast<const StepColumns&>(); });

  py::class_<PySimulation>(m, "Simulation", R"(A run made one step at a time, for a filter that runs alongside the robot.

Its steps are those of norvo.run with the same arguments, bit for bit.
Steps from several threads take turns. A Simulation pickles and copies
(copy.copy, copy.deepcopy): the copy goes on to the samples, the odometry
and the log of the original, so a filter or a search can save a run and
go on from there.

Parameters
----------
scenario : Scenario
    What to run.
seed : int, optional
    The start of the range noise, from 0 to 4294967295, as the program's
    --seed (1, the program's run).
range_noise : float, optional
    The width of the sensor's uniform noise in world units, finite and not
    negative, as --range-noise (1e-6).
odometry : (a1, a2, a3, a4) of float, optional
    The odometry noise parameters of --odometry: each Sample and Steps
    then carries the odometry of its steps, as norvo.run's. None (the
    default) for none.)")
      .def(py::init([](const py::object& scenario, py::object seed, double rangeNoise, py::object odometry) {
             // The scenario comes as a plain object so that SharedScenario can refuse one that was
             // never initialised. A shared_ptr parameter would be loaded through the holder, which
             // does not ask.
             return std::make_unique<PySimulation>(SharedScenario(scenario), SeedFrom(seed), SettingsFrom(rangeNoise),
                                                   AlphasFrom(odometry));
           }),
           "scenario"_a, "seed"_a = kDefaultSeed, "range_noise"_a = kRangeNoiseWidth, "odometry"_a = py::none(),
           "Starts a run of the scenario; the class's docstring gives the parameters.")
      .def("step", &PySimulation::Step, "u1"_a = py::none(), "u2"_a = py::none(), R"(Makes one step.

Given u1 and u2, the step's motion applies them in place of the command
list's inputs, and the command list stays where it is (its command, its
time in a 'u' command and the inputs it gives next): a step given
sim.inputs moves, measures and is numbered as the list's own step would
be. Such a step may be made after the list is done.

Parameters
----------
u1, u2 : float, optional
    The inputs of this step (both or neither); None for the command
    list's.

Returns
-------
Sample
    The step made.

Raises
------
ValueError
    When the command list is done and no inputs are given, or only one
    of u1 and u2 is.)")
      .def("steps", &PySimulation::Steps, "n"_a, R"(Makes up to n steps, fewer when the command list is done first.

The GIL is released while it runs; Ctrl-C stops it within 65,536 steps,
keeping the steps made, and raises KeyboardInterrupt.

Parameters
----------
n : int
    The most steps to make, 0 or more.

Returns
-------
Steps
    The steps made, as columns of shape (made,).)")
      .def("reset", &PySimulation::Reset, "seed"_a = py::none(), R"(Starts the run again from the scenario's start.

Parameters
----------
seed : int, optional
    The start of the range noise (and of the odometry's noise); None for
    the seed the simulation was made with.

Returns
-------
None)")
      .def(
          "log_bytes", [](PySimulation& s) { return py::bytes(s.LogText()); }, R"(The data.txt of the steps so far.

Made again from the start, so it costs a run of that many steps; a
steered simulation keeps the inputs of its steered steps for it.

Returns
-------
bytes
    What the program writes as data.txt for the same steps.)")
      .def("__copy__", &PySimulation::Copy)
      .def("__deepcopy__", [](PySimulation& s, const py::object&) { return s.Copy(); }, "memo"_a)
      .def(py::pickle([](PySimulation& s) { return s.PickleState(); },
                      [](const py::tuple& state) { return PySimulation::FromPickleState(state); }))
      .def_property_readonly(
          "done", [](PySimulation& s) { return s.Read([](const SimulationRun& r) { return r.CommandsDone(); }); },
          "Whether the command list is done, a bool: then step() raises and steps(n) makes none.")
      .def_property_readonly("k", [](PySimulation& s) { return s.Read([](const SimulationRun& r) { return r.steps(); }); },
                             "The number of steps made so far, an int.")
      .def_property_readonly("state", [](PySimulation& s) { return s.Read([](const SimulationRun& r) { return StateTuple(r.robot().state()); }); },
                             "(x, y, theta, v) as the last step left them (the start state before any), a tuple of "
                             "floats.")
      .def_property_readonly("inputs", [](PySimulation& s) {
                               // Both inputs are read in one go under the lock, so they belong to
                               // the same step; two separate reads could fall on either side of
                               // another thread's step.
                               return s.Read([](const SimulationRun& r) { return py::make_tuple(r.u1(), r.u2()); });
                             }, "(u1, u2), the inputs the next step applies, a tuple of floats.")
      .def_property_readonly("command", [](PySimulation& s) {
                               return s.Read([](const SimulationRun& r) { return r.commands().current; });
                             }, "The index of the command the next step runs under, an int from 0.");

  // Last, so that it reaches every class above: pickles refuse the old
  // protocols, and the classes are norvo's, where the package holds them.
  for (const auto& item : m.attr("__dict__").cast<py::dict>()) {
    // The module's dict also holds functions, strings and numbers, which are passed over. The loop
    // sets attributes on the classes and leaves the dict itself unchanged, as it must while the
    // dict is walked.
    if (!py::isinstance<py::type>(item.second)) continue;
    const py::object cls = py::reinterpret_borrow<py::object>(item.second);
    RefuseOldPickleProtocols(cls);
    // Pickle stores a class as its module and name and imports it from there, so each class has to
    // be reachable under its own name in norvo for its pickles to load.
    cls.attr("__module__") = "norvo";
  }
}
