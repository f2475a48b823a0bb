#include "sim/controller.h"

#include <cmath>
#include <cstdio>

#include "sim/input_file.h"
#include "sim/main_window_state.h"
#include "sim/scan_integer.h"

namespace norvo {

controller::controller() : controller("controller.txt") {}

controller::controller(const std::string& fileName) {
  InputFile file(fileName);
  char line[kLineBufferSize];

  if (file.NextDataLine(line) != nullptr) {
    ScanInteger(line, count);
  }
  // Values a command line does not supply keep those of the previous one;
  // the first command line starts from 0 (and the kind from '\0').
  char kind = '\0';
  double values[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    if (file.NextDataLine(line) == nullptr) {
      count = static_cast<int>(kinds.size());
      break;
    }
    std::sscanf(line, "%c%lf%lf%lf", &kind, &values[0], &values[1], &values[2]);
    kinds.push_back(kind);
    p1.push_back(values[0]);
    p2.push_back(values[1]);
    p3.push_back(values[2]);
  }
  file.CheckRead();
}

void controller::Update(double& u1, double& u2, double x, double y, double theta) {
  if (kinds[current] == 'u') {
    elapsed = elapsed + Form1->dt;
    u1 = p1[current];
    u2 = p2[current];
    if (elapsed > p3[current]) {
      elapsed = 0.0;
      current = current + 1;
    }
    return;
  }

  const double dx = p1[current] - x;
  const double dy = p2[current] - y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  const double cross = std::cos(theta) * dy - std::sin(theta) * dx;
  const double side = cross >= 0.0 ? 1.0 : -1.0;
  // The square of p3 meets the plain distance: p3 is not a radius.
  if (p3[current] * p3[current] > distance + 0.001) {
    u1 = 0.0;
    u2 = 0.0;
    current = current + 1;
    return;
  }
  u1 = 0.1 - 0.1 * side;
  u2 = 0.1 + 0.1 * side;
}

}  // namespace norvo
