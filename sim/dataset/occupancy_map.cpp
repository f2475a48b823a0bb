#include "sim/dataset/occupancy_map.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "sim/full_precision.h"

namespace norvo {
namespace {

constexpr double kMargin = 1.0;

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

// Marks cells of `map`, given in world coordinates clamped to the grid.
class Raster {
 public:
  explicit Raster(OccupancyMap& map) : map_(map) {}

  int Column(double x) const { return Clamp(std::floor((x - map_.originX) / map_.resolution), map_.width); }
  int Row(double y) const { return Clamp(std::floor((y - map_.originY) / map_.resolution), map_.height); }
  double Left(int i) const { return map_.originX + i * map_.resolution; }
  double Bottom(int j) const { return map_.originY + j * map_.resolution; }

  void Mark(int i, int j) { map_.occupied[static_cast<std::size_t>(j) * map_.width + i] = 1; }
  void MarkColumn(int i, double yLow, double yHigh) {
    for (int j = Row(yLow); j <= Row(yHigh); ++j) Mark(i, j);
  }

  // Every cell the segment passes through: column by column, the cells
  // between the segment's lowest and highest y within the column.
  void Segment(double xa, double ya, double xb, double yb) {
    if (xa > xb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
    const int first = Column(xa);
    const int last = Column(xb);
    if (xa == xb) {
      MarkColumn(first, std::min(ya, yb), std::max(ya, yb));
      return;
    }
    for (int i = first; i <= last; ++i) {
      const double t0 = std::clamp((Left(i) - xa) / (xb - xa), 0.0, 1.0);
      const double t1 = std::clamp((Left(i + 1) - xa) / (xb - xa), 0.0, 1.0);
      const double y0 = ya + (yb - ya) * t0;
      const double y1 = ya + (yb - ya) * t1;
      MarkColumn(i, std::min(y0, y1), std::max(y0, y1));
    }
  }

  // Every cell the circle's boundary passes through: those whose nearest
  // point is within the radius and whose farthest corner is not.
  void Circle(double cx, double cy, double r) {
    const double rr = r * r;
    for (int i = Column(cx - r); i <= Column(cx + r); ++i) {
      const double left = Left(i) - cx;
      const double right = Left(i + 1) - cx;
      const double nearX = left > 0.0 ? left : right < 0.0 ? right : 0.0;
      const double farX = std::max(std::fabs(left), std::fabs(right));
      for (int j = Row(cy - r); j <= Row(cy + r); ++j) {
        const double bottom = Bottom(j) - cy;
        const double top = Bottom(j + 1) - cy;
        const double nearY = bottom > 0.0 ? bottom : top < 0.0 ? top : 0.0;
        const double farY = std::max(std::fabs(bottom), std::fabs(top));
        if (nearX * nearX + nearY * nearY <= rr && rr <= farX * farX + farY * farY) Mark(i, j);
      }
    }
  }

 private:
  static int Clamp(double cell, int count) {
    return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(count - 1)));
  }

  OccupancyMap& map_;
};

// The cells a map of `extent` has each way at `resolution`, as
// BuildOccupancyMap counts them.
struct Grid {
  double columns = 0.0;
  double rows = 0.0;

  bool Fits() const { return columns * rows <= kMaxMapCells; }
};

Grid GridOf(const PlaneBounds& extent, double resolution) {
  const double originX = extent.minX - kMargin;
  const double originY = extent.minY - kMargin;
  return {std::max(1.0, std::ceil((extent.maxX + kMargin - originX) / resolution)),
          std::max(1.0, std::ceil((extent.maxY + kMargin - originY) / resolution))};
}

// A resolution of two significant figures at which a map of `extent` has
// at most kMaxMapCells cells, the smallest such; none where no finite one
// does (an extent wider than the largest double).
std::optional<double> CoarsestNeeded(const PlaneBounds& extent) {
  const double largest = std::numeric_limits<double>::max();
  if (!GridOf(extent, largest).Fits()) return std::nullopt;
  // The cells fall as the resolution grows, and positive doubles are
  // ordered as their bits: halving the bits between one that fails and
  // one that fits finds the smallest that fits.
  std::uint64_t fails = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::denorm_min());
  std::uint64_t fits = std::bit_cast<std::uint64_t>(largest);
  while (fits - fails > 1) {
    const std::uint64_t middle = fails + (fits - fails) / 2;
    (GridOf(extent, std::bit_cast<double>(middle)).Fits() ? fits : fails) = middle;
  }
  const double least = std::bit_cast<double>(fits);
  // Rounded up to two figures, read from their text so that it prints as
  // two figures; log10's rounding may land a figure low or high, hence the
  // checks.
  const int exponent = static_cast<int>(std::floor(std::log10(least)));
  for (int figures = 9; figures <= 100; ++figures) {
    const std::string text = std::to_string(figures / 10) + "." + std::to_string(figures % 10) + "e" +
                             std::to_string(exponent);
    double shown = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), shown);
    if (std::isfinite(shown) && shown >= least && GridOf(extent, shown).Fits()) return shown;
  }
  return least;
}

}  // namespace

void PlaneBounds::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (empty) {
    minX = maxX = x;
    minY = maxY = y;
    empty = false;
    return;
  }
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

PlaneBounds ItemBounds(const auv& world, std::vector<std::string>* leftOut) {
  PlaneBounds extent;
  const auto leave = [leftOut](const char* kind, std::size_t i) {
    if (leftOut != nullptr) leftOut->push_back(kind + std::to_string(i + 1));
  };
  for (std::size_t i = 0; i < world.xa.size(); ++i) {
    if (!Finite({world.xa[i], world.ya[i], world.xb[i], world.yb[i]})) {
      leave("wall ", i);
      continue;
    }
    extent.Add(world.xa[i], world.ya[i]);
    extent.Add(world.xb[i], world.yb[i]);
  }
  for (std::size_t i = 0; i < world.cx.size(); ++i) {
    const double reach = std::fabs(world.r[i]);
    if (!Finite({world.cx[i], world.cy[i], world.r[i]}) || !Finite({world.cx[i] - reach, world.cx[i] + reach,
                                                                    world.cy[i] - reach, world.cy[i] + reach})) {
      leave("circle ", i);
      continue;
    }
    extent.Add(world.cx[i] - reach, world.cy[i] - reach);
    extent.Add(world.cx[i] + reach, world.cy[i] + reach);
  }
  return extent;
}

MapBuild BuildOccupancyMap(const auv& world, const PlaneBounds& track, double resolution) {
  MapBuild build;
  OccupancyMap map;
  map.resolution = resolution;
  PlaneBounds extent = track;
  // Minima and maxima are exact: the order of the additions changes nothing.
  const PlaneBounds items = ItemBounds(world, &map.leftOut);
  if (!items.empty) {
    extent.Add(items.minX, items.minY);
    extent.Add(items.maxX, items.maxY);
  }
  if (extent.empty) extent.Add(0.0, 0.0);
  map.originX = extent.minX - kMargin;
  map.originY = extent.minY - kMargin;
  const Grid grid = GridOf(extent, resolution);
  if (!grid.Fits()) {
    std::string& message = build.error.message;
    message = "the map would have " + FullPrecision(grid.columns) + " x " + FullPrecision(grid.rows) +
              " cells, more than 100000000; ";
    const std::optional<double> coarser = CoarsestNeeded(extent);
    message += coarser ? "choose a coarser --map-resolution (" + FullPrecision(*coarser) + " or more)"
                       : "the world is too large to map";
    return build;
  }
  map.width = static_cast<int>(grid.columns);
  map.height = static_cast<int>(grid.rows);
  const std::size_t cells = static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height);
  try {
    map.occupied.assign(cells, 0);
  } catch (const std::bad_alloc&) {
    build.error = Error{ErrorKind::kOutOfMemory, {}, "out of memory for " + std::to_string(cells) + " cells"};
    return build;
  }

  Raster raster(map);
  for (std::size_t i = 0; i < world.xa.size(); ++i) {
    if (Finite({world.xa[i], world.ya[i], world.xb[i], world.yb[i]})) {
      raster.Segment(world.xa[i], world.ya[i], world.xb[i], world.yb[i]);
    }
  }
  for (std::size_t i = 0; i < world.cx.size(); ++i) {
    const double reach = std::fabs(world.r[i]);
    if (world.r[i] >= 0.0 && Finite({world.cx[i] - reach, world.cx[i] + reach, world.cy[i] - reach,
                                     world.cy[i] + reach})) {
      raster.Circle(world.cx[i], world.cy[i], world.r[i]);
    }
  }
  build.map = std::move(map);
  return build;
}

std::string PgmBytes(const OccupancyMap& map) {
  std::string bytes = "P5\n" + std::to_string(map.width) + " " + std::to_string(map.height) + "\n255\n";
  bytes.reserve(bytes.size() + map.occupied.size());
  for (int j = map.height - 1; j >= 0; --j) {
    for (int i = 0; i < map.width; ++i) bytes += static_cast<char>(map.Occupied(i, j) ? 0 : 254);
  }
  return bytes;
}

std::string MapYaml(const OccupancyMap& map, const std::string& image) {
  return "image: " + image + "\nresolution: " + FullPrecision(map.resolution) + "\norigin: [" +
         FullPrecision(map.originX) + ", " + FullPrecision(map.originY) +
         ", 0]\nnegate: 0\noccupied_thresh: 0.65\nfree_thresh: 0.196\nmode: trinary\n";
}

}  // namespace norvo
