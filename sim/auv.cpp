#include "sim/auv.h"

#include <cmath>
#include <cstdio>

#include "sim/input_file.h"
#include "sim/main_window_state.h"
#include "sim/range_sensor.h"
#include "sim/scan_integer.h"

namespace norvo {

auv::auv() : auv("auv.txt") {}

auv::auv(const std::string& fileName) {
  InputFile file(fileName);
  char line[kLineBufferSize];

  // Values a line does not supply keep those of the previous line of its
  // section; the first line of a section starts from 0.
  if (file.NextDataLine(line) != nullptr) {
    std::sscanf(line, "%lf%lf%lf%lf", &x, &y, &theta, &v);
  }
  if (file.NextDataLine(line) != nullptr) {
    ScanInteger(line, nbCircles);
  }

  double circle[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < nbCircles; ++i) {
    if (file.NextDataLine(line) == nullptr) {
      nbCircles = static_cast<int>(cx.size());
      break;
    }
    std::sscanf(line, "%lf%lf%lf", &circle[0], &circle[1], &circle[2]);
    cx.push_back(circle[0]);
    cy.push_back(circle[1]);
    r.push_back(circle[2]);
  }

  double wall[4] = {0.0, 0.0, 0.0, 0.0};
  while (file.NextDataLine(line) != nullptr) {
    std::sscanf(line, "%lf%lf%lf%lf", &wall[0], &wall[1], &wall[2], &wall[3]);
    xa.push_back(wall[0]);
    ya.push_back(wall[1]);
    xb.push_back(wall[2]);
    yb.push_back(wall[3]);
  }
  nbWalls = static_cast<int>(xa.size());
  file.CheckRead();
}

void auv::Step(double& d, double u1, double u2) {
  d = MeasureRange(x, y, xa, ya, xb, yb, cx, cy, r);
  Form1->UpdateViews(x, y, d);

  // Every right-hand side uses the values from the start of the step.
  const double dt = Form1->dt;
  const double newX = x + std::cos(theta) * v * dt;
  const double newY = y + std::sin(theta) * v * dt;
  const double newTheta = theta + (u2 - u1) * dt;
  const double newV = v + (u1 + u2 - v) * dt;
  x = newX;
  y = newY;
  theta = newTheta;
  v = newV;
}

}  // namespace norvo
