#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <optional>

#include "python/constructed_caster.h"
#include "python/odometry_columns.h"
#include "sim/dataset/odometry.h"

namespace norvo {

// The odometry of one step, as a Sample carries it.
struct OdometryRow {
  OdometryColumns::Row values{};
};

// `odometry=` of a run: None for none, else (a1, a2, a3, a4), four finite
// numbers of 0 or more, as --odometry takes them.
std::optional<OdometryAlphas> AlphasFrom(pybind11::handle odometry);

// The Odometry and OdometryStep classes, motion_split and motion_apply.
void DefineOdometry(pybind11::module_& m);

}  // namespace norvo

// Every translation unit that binds or takes these classes sees their
// casters before their first use.
template <>
class pybind11::detail::type_caster<norvo::OdometryColumns> : public norvo::ConstructedCaster<norvo::OdometryColumns> {};
template <>
class pybind11::detail::type_caster<norvo::OdometryRow> : public norvo::ConstructedCaster<norvo::OdometryRow> {};
