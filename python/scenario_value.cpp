/*
 * Compares, hashes and describes scenarios by the content of their world and command list.
 * SameScenario and ScenarioHash both work on the raw bytes of the numbers rather than on their
 * numeric values, which keeps the two consistent. A field added to the hash must therefore be
 * compared as well, or equal scenarios could hash differently.
 */
#include "python/scenario_value.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "sim/full_precision.h"

namespace norvo {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Lengths are compared first, so memcmp never reads past the shorter list. Two empty lists skip
// it, since their data() may be null, which memcmp doesn't allow even for zero bytes.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// A view into the list's own storage, valid while the list lives unchanged. Overload resolution
// prefers this form for vectors; the general one below would view the vector object itself,
// pointers included.
template <typename Value>
std::string_view Bytes(const std::vector<Value>& values) {
  return {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(Value)};
}

// Takes a reference so that the view points at the caller's value and not at a local copy.
template <typename Value>
std::string_view Bytes(const Value& value) {
  return {reinterpret_cast<const char*>(&value), sizeof value};
}

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

bool SameScenario(const Scenario& a, const Scenario& b) {
  const auv& p = a.world;
  const auv& q = b.world;
  const controller& c = a.commands;
  const controller& d = b.commands;
  return SameBits(p.x, q.x) && SameBits(p.y, q.y) && SameBits(p.theta, q.theta) && SameBits(p.v, q.v) &&
         SameBits(p.xa, q.xa) && SameBits(p.ya, q.ya) && SameBits(p.xb, q.xb) && SameBits(p.yb, q.yb) &&
         SameBits(p.cx, q.cx) && SameBits(p.cy, q.cy) && SameBits(p.r, q.r) && c.current == d.current &&
         SameBits(c.elapsed, d.elapsed) && c.kinds == d.kinds && SameBits(c.p1, d.p1) && SameBits(c.p2, d.p2) &&
         SameBits(c.p3, d.p3);
}

// The command position and elapsed time are left out: scenarios that differ only there share a
// hash, and SameScenario tells them apart.
std::size_t ScenarioHash(const Scenario& scenario) {
  const auv& w = scenario.world;
  const controller& c = scenario.commands;
  const std::string_view parts[] = {Bytes(w.x),  Bytes(w.y),  Bytes(w.theta), Bytes(w.v),     Bytes(w.xa),
                                    Bytes(w.ya), Bytes(w.xb), Bytes(w.yb),    Bytes(w.cx),    Bytes(w.cy),
                                    Bytes(w.r),  Bytes(c.kinds), Bytes(c.p1), Bytes(c.p2),    Bytes(c.p3)};
  // Each round mixes in the hash so far, so the order of the parts counts: swapping xa and ya
  // gives other input to the mixing.
  std::size_t hash = 0;
  for (const std::string_view part : parts) {
    // boost::hash_combine's mixing.
    hash ^= std::hash<std::string_view>{}(part) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  }
  return hash;
}

std::string ScenarioText(const Scenario& scenario) {
  const auv& w = scenario.world;
  return "<norvo.Scenario start=(" + FullPrecision(w.x) + ", " + FullPrecision(w.y) + ", " + FullPrecision(w.theta) +
         ", " + FullPrecision(w.v) + "), " + Counted(w.cx.size(), "circle", "circles") + ", " +
         Counted(w.xa.size(), "wall", "walls") + ", " + Counted(scenario.commands.kinds.size(), "command", "commands") +
         ">";
}

}  // namespace norvo
