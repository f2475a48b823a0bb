// The views with many targets against every operation drawn in turn: the
// targets' layer, which recolours only what a move of the current command
// changes, must leave the very pixels and canvas states of DrawWorld drawn
// in full.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "display/image_control.h"
#include "display/repere.h"
#include "display/views.h"
#include "sim/controller.h"
#include "sim/scenario/auv_file.h"
#include "sim/step_sample.h"

namespace norvo {
namespace {

// The four views drawn by the plain functions, each operation in turn.
class EagerReference {
 public:
  EagerReference()
      : images_{ImageControl(Views::kSize, Views::kSize), ImageControl(Views::kSize, Views::kSize),
                ImageControl(Views::kSize, Views::kSize), ImageControl(Views::kSize, Views::kSize)} {
    for (int i = 0; i < Views::kCount; ++i) frames_[i] = repere(images_[i], -10, 10, -10, 10);
  }

  // Drawing every target at every step would make the test slow, so view
  // 3 is drawn again only when the command moves (the same DrawWorld over
  // itself changes no pixel and leaves the same canvas), and view 2, which
  // each step clears, paints only on the steps whose pictures are
  // compared (`paint`); its canvas follows every step.
  void Step(const auv& world, const controller& commands, const StepSample& step, bool paint) {
    DrawWorld(world, commands, step.command, frames_[0], false);
    DrawRangeDisc(frames_[0], step.before.x, step.before.y, step.d);
    images_[1].canvas().paints = paint;
    frames_[1].Clear();
    DrawWorld(world, commands, step.command, frames_[1], true);
    DrawRangeDisc(frames_[1], step.before.x, step.before.y, step.d);
    images_[1].canvas().paints = true;
    if (step.command != lastCommand_) DrawWorld(world, commands, step.command, frames_[2], true);
    lastCommand_ = step.command;
    DrawWorld(world, commands, step.command, frames_[3], false);
    frames_[3].DrawDisk(step.before.x, step.before.y, kGrey, 2.0);
  }

  ImageControl& image(int i) { return images_[i]; }

 private:
  std::array<ImageControl, Views::kCount> images_;
  std::array<repere, Views::kCount> frames_;
  int lastCommand_ = -1;
};

struct ManyTargets {
  const char* name;
  std::string world;  // an auv.txt
  std::function<void(controller&, std::mt19937&)> fill;
};

void AddGoTo(controller& commands, double x, double y) {
  commands.kinds.push_back('g');
  commands.p1.push_back(x);
  commands.p2.push_back(y);
  commands.p3.push_back(1.0);
}

void AddConstant(controller& commands) {
  commands.kinds.push_back('u');
  commands.p1.push_back(0.1);
  commands.p2.push_back(0.1);
  commands.p3.push_back(0.3);
}

TEST(TargetsLayer, ManyTargetsGiveThePixelsAndCanvasesOfEveryOperationInTurn) {
  const std::string pool =
      "-8 -7 0.3 0\n4\n-4 2 1.5\n3 5 1\n5 -3 2\n0 -6 0.8\n"
      "-10 -10 10 -10\n10 -10 10 10\n10 10 -10 10\n-10 10 -10 -10\n-2 -2 2 -2\n-7 6 -3 8\n";
  const ManyTargets cases[] = {
      {"clustered, overlapping, on and past the edges, between constant commands", pool,
       [](controller& commands, std::mt19937& random) {
         std::normal_distribution<double> cluster(0.0, 0.4);
         std::uniform_real_distribution<double> anywhere(-10.6, 10.6);
         for (int i = 0; i < 500; ++i) {
           if (i % 9 == 4) AddConstant(commands);
           switch (i % 4) {
             case 0:
             case 1:
               AddGoTo(commands, 2.0 + cluster(random), -1.0 + cluster(random));
               break;
             case 2:
               AddGoTo(commands, i % 8 < 4 ? -10.0 : 9.97, anywhere(random));
               break;
             default:
               AddGoTo(commands, anywhere(random), anywhere(random));
           }
         }
         AddGoTo(commands, 2.0, -1.0);  // on top of the cluster, last
       }},
      {"some far outside the view, where the layer gives way to full drawing", pool,
       [](controller& commands, std::mt19937& random) {
         std::uniform_real_distribution<double> anywhere(-9.0, 9.0);
         for (int i = 0; i < 200; ++i) AddGoTo(commands, anywhere(random), anywhere(random));
         AddGoTo(commands, 1e6, -3.0);
         AddGoTo(commands, std::nan(""), 2.0);
       }},
      {"no obstacle: an infinite range, so no disc sets the pen between steps", "0 0 0 0\n0\n",
       [](controller& commands, std::mt19937& random) {
         std::uniform_real_distribution<double> anywhere(-9.5, 9.5);
         for (int i = 0; i < 300; ++i) AddGoTo(commands, anywhere(random), anywhere(random));
       }},
  };
  for (const ManyTargets& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(19);
    controller commands;
    c.fill(commands, random);
    const std::string file = ::testing::TempDir() + "/norvo-targets-auv.txt";
    {
      std::FILE* out = std::fopen(file.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      std::fwrite(c.world.data(), 1, c.world.size(), out);
      std::fclose(out);
    }
    const auv world = ReadAuvFile(std::filesystem::path(file));
    const bool infinite = world.circleCount() == 0 && world.wallCount() == 0;

    Views deferred;
    Views eager;
    deferred.Bind();
    eager.Bind();
    EagerReference reference;
    StepSample step;
    // The command moves on by at most one a step, as a run moves it, and
    // now and then stays for a few steps.
    int command = 0;
    for (int k = 1; command < commands.count(); ++k) {
      step.k = k;
      step.command = command;
      step.before.x = 7.0 * std::sin(k * 0.05);
      step.before.y = 7.0 * std::cos(k * 0.031);
      step.d = infinite ? INFINITY : 0.5 + std::fabs(std::sin(k * 0.2));
      // Pictures are compared in the middle of the run as well: a view on
      // screen is brought up to date at every frame.
      const bool compare = k % 97 == 0 || command + 1 == commands.count();
      deferred.UpdateViews(world, commands, step);
      eager.UpdateViewsEagerly(world, commands, step);
      reference.Step(world, commands, step, compare);
      for (int i = 0; i < Views::kCount; ++i) {
        ASSERT_EQ(deferred.images[i].canvas().SavedState(), reference.image(i).canvas().SavedState())
            << "view " << i + 1 << ", step " << k;
      }
      if (compare) {
        deferred.BringUpToDate();
        eager.BringUpToDate();
        for (int i = 0; i < Views::kCount; ++i) {
          ASSERT_TRUE(deferred.images[i].Picture() == reference.image(i).Picture()) << "view " << i + 1 << ", step " << k;
          ASSERT_TRUE(eager.images[i].Picture() == reference.image(i).Picture()) << "view " << i + 1 << ", step " << k;
        }
      }
      if (k % 3 != 0) ++command;
    }
  }
}

}  // namespace
}  // namespace norvo
