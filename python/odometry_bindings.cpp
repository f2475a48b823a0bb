/*
 * Exposes the odometry motion model to Python: noisy odometry as columns or as single steps, and
 * the split and composition of motions as array functions. AlphasFrom turns the odometry= argument
 * into four checked noise parameters. DefineOdometry builds both classes from the one list of
 * column names, so property i, its docstring and its stored value share an index. motion_split and
 * motion_apply both go through Broadcast and ThreeOfSix and differ only in the lambda that maps
 * six numbers to three.
 */
#include "python/odometry_bindings.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <string>

#include "python/array_input.h"
#include "python/broadcast_input.h"
#include "python/column_view.h"
#include "sim/full_precision.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace norvo {
namespace {

// Shared by the type, length and value errors below, so that they describe the argument in the
// same words.
constexpr const char* kAlphasShape = "(a1, a2, a3, a4), four finite numbers of 0 or more";

constexpr const char* kOdometryDoc = R"(Noisy odometry of a run's steps, as float64 columns, one entry per step.

The columns of the program's odometry.csv (--odometry), the same doubles:
k and t = k * dt; rot1, trans and rot2, the true motion of step k split by
the odometry motion model (a turn towards the direction of travel, a
translation, a turn to the new heading; trans < 0 for a motion backwards);
rot1_noisy, trans_noisy and rot2_noisy, those with the model's Gaussian
noise; x_noisy, y_noisy and theta_noisy, the noisy parts integrated from
the start pose, after step k. Angles in radians, lengths in world units.)";

constexpr const char* kSplitDoc = R"(Splits motions from pose 0 to pose 1 as the odometry motion model does.

The program's own split, so that the results are those of odometry.csv to
the bit: a turn rot1 towards the direction of travel (within a quarter
turn: a motion backwards has a negative trans), the translation trans and
the turn rot2 to the final heading. Without a translation rot1 is 0.

Parameters
----------
x0, y0, theta0 : array_like of float
    The poses before: position in world units, heading in radians.
x1, y1, theta1 : array_like of float
    The poses after. The six broadcast against each other as a numpy
    ufunc's operands do.

Returns
-------
rot1, trans, rot2 : ndarray of float64
    Of the broadcast shape (numpy scalars for scalar operands): radians,
    world units, radians.)";

constexpr const char* kApplyDoc = R"(Applies motions (rot1, trans, rot2) to poses: the inverse of motion_split.

Turns by rot1, goes trans along the new heading, turns by rot2: the
program's own composition, with which it integrates the noisy odometry.

Parameters
----------
x, y, theta : array_like of float
    The poses before: world units, radians.
rot1, trans, rot2 : array_like of float
    The motions: radians, world units, radians. The six broadcast against
    each other as a numpy ufunc's operands do.

Returns
-------
x, y, theta : ndarray of float64
    The poses after, of the broadcast shape (numpy scalars for scalar
    operands). theta is not wrapped.)";

// What each column holds, in the order of OdometryColumns::kNames.
constexpr std::array<const char*, OdometryColumns::kCount> kColumnDocs = {
    "The step's number, from 1.",
    "k * dt, the time at the end of the step, in seconds.",
    "The true turn towards the direction of travel, in radians, within a quarter turn.",
    "The true translation, in world units; negative for a motion backwards.",
    "The true turn to the new heading, in radians.",
    "rot1 with the odometry noise, in radians.",
    "trans with the odometry noise, in world units.",
    "rot2 with the odometry noise, in radians.",
    "x of the noisy parts integrated from the start pose, after the step, in world units.",
    "y of the noisy parts integrated from the start pose, after the step, in world units.",
    "The heading of the noisy parts integrated from the start pose, in radians, not wrapped.",
};

// Converts and checks one parameter. The name counts from 0 as Python indexing does, so a1 is
// reported as odometry[0].
double Alpha(py::handle value, int i) {
  const std::string name = "odometry[" + std::to_string(i) + "]";
  const double alpha = AsDouble(value, name);
  // Zero is accepted, and so is negative zero, which compares equal to it; NaN, infinities and
  // negative numbers are refused.
  if (!std::isfinite(alpha) || !(alpha >= 0.0)) {
    throw py::value_error("odometry must be " + std::string(kAlphasShape) + "; " + name + " is " + FullPrecision(alpha));
  }
  return alpha;
}

// The three results of `each` at every point of six broadcast operands, as
// three arrays of their shape; without the GIL.
template <typename Each>
py::tuple ThreeOfSix(const BroadcastDoubles& in, const Each& each) {
  // Creating arrays needs the GIL, so all three results exist before it is released.
  std::array<py::array_t<double>, 3> results = {in.Result(), in.Result(), in.Result()};
  std::array<double*, 3> out{};
  // Raw pointers are taken up front because the loop below must not go through the Python array
  // objects.
  for (std::size_t j = 0; j < 3; ++j) out[j] = results[j].mutable_data();
  std::array<const double*, 6> operands{};
  // These pointers belong to `in`, which the caller must keep alive until the loop ends.
  for (std::size_t j = 0; j < 6; ++j) operands[j] = in[j];
  const long long count = in.size();
  {
    // `each` runs without the GIL, so it may compute on plain doubles but must not create, read or
    // release a Python object.
    py::gil_scoped_release release;
    for (long long i = 0; i < count; ++i) {
      // Gathers the i-th entry of every operand, so `each` sees one point with its six values in
      // the order in which the operands were given to Broadcast.
      std::array<double, 6> values{};
      for (std::size_t j = 0; j < 6; ++j) values[j] = operands[j][i];
      const std::array<double, 3> result = each(values);
      for (std::size_t j = 0; j < 3; ++j) out[j][i] = result[j];
    }
  }
  // The GIL is held again here, as building the tuple requires. UfuncResult gives the numpy
  // scalars that the docstrings promise for scalar operands.
  return py::make_tuple(UfuncResult(results[0]), UfuncResult(results[1]), UfuncResult(results[2]));
}

}  // namespace

// None gives an empty optional, which differs from four zeros: those are valid parameters and come
// back as a value.
std::optional<OdometryAlphas> AlphasFrom(py::handle odometry) {
  if (odometry.is_none()) return std::nullopt;
  // A str is excluded by name because it is a sequence as well: "1234" would otherwise pass the
  // length check and fail later, on its first character.
  if (!py::isinstance<py::sequence>(odometry) || py::isinstance<py::str>(odometry)) {
    throw py::type_error(std::string("odometry must be None or ") + kAlphasShape);
  }
  const py::sequence values = py::reinterpret_borrow<py::sequence>(odometry);
  // A sequence of the wrong length is a ValueError, while an object that is no sequence at all is
  // a TypeError.
  if (values.size() != 4) {
    throw py::value_error(std::string("odometry must be ") + kAlphasShape + "; got " + std::to_string(values.size()) +
                          " items");
  }
  OdometryAlphas alphas{};
  // Stops at the first bad item, so the error names the lowest index that fails.
  for (int i = 0; i < 4; ++i) alphas[i] = Alpha(values[i], i);
  return alphas;
}

void DefineOdometry(py::module_& m) {
  py::class_<OdometryColumns, std::shared_ptr<OdometryColumns>> odometry(m, "Odometry", kOdometryDoc);
  for (int i = 0; i < OdometryColumns::kCount; ++i) {
    // The index is captured by value because the getter outlives the loop. It takes the Python
    // object itself, since ColumnView is handed both the column and the object that owns it.
    odometry.def_property_readonly(
        OdometryColumns::kNames[i],
        [i](py::object self) { return ColumnView(self.cast<const OdometryColumns&>().columns[i], self); },
        // pybind11 keeps a copy of a property's docstring.
        (std::string("float64 array, one entry per step: ") + kColumnDocs[i]).c_str());
  }
  odometry.def("__len__", &OdometryColumns::size, "The number of steps.")
      .def("__repr__", [](const OdometryColumns& o) { return "<norvo.Odometry of " + std::to_string(o.size()) + " steps>"; });
  // The cast of the vector makes a list; the tuple around it keeps callers from changing the names
  // in place.
  m.attr("ODOMETRY_COLUMNS") =
      py::tuple(py::cast(std::vector<std::string>(OdometryColumns::kNames.begin(), OdometryColumns::kNames.end())));

  py::class_<OdometryRow> row(m, "OdometryStep", R"(The odometry of one step, as a Sample carries it.

Its fields are those of an Odometry row, as floats: k, t, rot1, trans,
rot2, rot1_noisy, trans_noisy, rot2_noisy, x_noisy, y_noisy, theta_noisy.)");
  // Uses the same names and order as the columns above, but each getter returns one double by
  // value, so no owner has to be passed along.
  for (int i = 0; i < OdometryColumns::kCount; ++i) {
    row.def_property_readonly(
        OdometryColumns::kNames[i], [i](const OdometryRow& r) { return r.values[i]; }, kColumnDocs[i]);
  }
  row.def("__repr__", [](const OdometryRow& r) {
    std::string text = "OdometryStep(";
    for (int i = 0; i < OdometryColumns::kCount; ++i) {
      // Entry 0 is k, a step number stored as a double, so it is printed as an integer: 3.0 gives
      // "k=3". The other fields go through FullPrecision, and a comma precedes every field but the
      // first.
      text += std::string(i == 0 ? "" : ", ") + OdometryColumns::kNames[i] + "=" +
              (i == 0 ? std::to_string(static_cast<long long>(r.values[i])) : FullPrecision(r.values[i]));
    }
    return text + ")";
  });

  m.def(
      "motion_split",
      [](py::object x0, py::object y0, py::object theta0, py::object x1, py::object y1, py::object theta1) {
        // The order of this list fixes the meaning of v below: v[0] to v[2] are the pose before
        // and v[3] to v[5] the pose after. The temporary that Broadcast returns lives until the
        // whole return expression is done, so its pointers stay valid throughout ThreeOfSix.
        return ThreeOfSix(Broadcast({{x0, "x0"}, {y0, "y0"}, {theta0, "theta0"}, {x1, "x1"}, {y1, "y1"}, {theta1, "theta1"}}),
                          [](const std::array<double, 6>& v) {
                            const OdometryIncrement increment =
                                IncrementBetween(Pose{v[0], v[1], v[2]}, Pose{v[3], v[4], v[5]});
                            return std::array<double, 3>{increment.rot1, increment.trans, increment.rot2};
                          });
      },
      "x0"_a, "y0"_a, "theta0"_a, "x1"_a, "y1"_a, "theta1"_a, kSplitDoc);

  m.def(
      "motion_apply",
      [](py::object x, py::object y, py::object theta, py::object rot1, py::object trans, py::object rot2) {
        // Same layout as in motion_split, except that v[3] to v[5] hold the motion rot1, trans,
        // rot2 instead of a second pose. A change to this order must be made in the lambda too.
        return ThreeOfSix(Broadcast({{x, "x"}, {y, "y"}, {theta, "theta"}, {rot1, "rot1"}, {trans, "trans"}, {rot2, "rot2"}}),
                          [](const std::array<double, 6>& v) {
                            const Pose pose =
                                ApplyIncrement(Pose{v[0], v[1], v[2]}, OdometryIncrement{v[3], v[4], v[5]});
                            return std::array<double, 3>{pose.x, pose.y, pose.theta};
                          });
      },
      "x"_a, "y"_a, "theta"_a, "rot1"_a, "trans"_a, "rot2"_a, kApplyDoc);
}

}  // namespace norvo
