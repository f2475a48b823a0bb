#pragma once

#include <vector>

#include "sim/run_setup.h"

namespace norvo {

class NoiseGenerator;

using List = std::vector<double>;

// Range from (x, y) to the nearest wall segment or circle boundary, plus a
// uniform noise of 32768 equally spaced steps from -width/2 to +width/2,
// both included: (k / 32767 - 0.5) * width for one draw k from `noise`.
// +infinity in a world without walls and circles.
double MeasureRange(double x, double y, const List& xa, const List& ya, const List& xb, const List& yb,
                    const List& cx, const List& cy, const List& r, NoiseGenerator& noise,
                    double width = kRangeNoiseWidth);

// The range before its noise: the smaller of MinWallDistance and
// MinCircleDistance (the circles' on a tie); +infinity without walls and
// circles.
double NearestRange(double x, double y, const List& xa, const List& ya, const List& xb, const List& yb,
                    const List& cx, const List& cy, const List& r);

// The noise of one measurement: (k / 32767 - 0.5) * width for one draw k
// from `noise`.
double RangeNoise(NoiseGenerator& noise, double width = kRangeNoiseWidth);

// Smallest distance from (x, y) to a wall; +infinity without walls.
double MinWallDistance(double x, double y, const List& xa, const List& ya, const List& xb, const List& yb);

// Distance from P to the segment AB; a segment with A == B is the point A.
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by);

// A point of the plane, in world units.
struct PlanePoint {
  double x = 0.0;
  double y = 0.0;
};

// The point of the segment AB nearest to P, in the case and from the
// operands that DistanceToSegment takes: the foot of the perpendicular
// within the segment, else the nearer end (B on a tie); A when A == B.
PlanePoint ClosestPointOnSegment(double px, double py, double ax, double ay, double bx, double by);

// Smallest distance from (x, y) to a circle's boundary; +infinity without circles.
double MinCircleDistance(double x, double y, const List& cx, const List& cy, const List& r);

// | |P - C| - radius |: the inside of a circle is free space, so the centre
// is at distance `radius`.
double DistanceToCircle(double px, double py, double centreX, double centreY, double radius);

// The point of the circle's boundary nearest to P: the centre plus
// `radius` along the direction from the centre to P, which for a negative
// radius is the far side, at the distance DistanceToCircle gives. At the
// centre itself every point is as near; it is the one at +x.
PlanePoint ClosestPointOnCircle(double px, double py, double centreX, double centreY, double radius);

// Smallest entry; +infinity for an empty list.
double MinOfList(const List& values);

double Dot(double a1, double a2, double b1, double b2);

}  // namespace norvo
