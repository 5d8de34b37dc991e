/*
 * Converts a hand-filled sandbox state view with StateLineOf and compares the formatted text.
 * Going through FormatStateLine lets one string check every member that the conversion carries
 * over.
 */
#include "debug_worker/worker/DebugWorkerRun.h"

#include <gtest/gtest.h>

namespace state_line_of_test {

using namespace quenwick::debug_worker;

TEST(StateLineOf, CarriesTheViewsCarAndRaceWithTheHorizonArgument)
{
    vantorel::experimental::PhysicsSandboxStateView view;
    view.tick = 12;
    view.timeMs = 120;
    // Deliberately not the 5000 passed to StateLineOf below: the line must show the argument, not
    // the view's duration.
    view.durationMs = 4000;
    // The car's vectors hold 1 to 15 in turn, so a swapped vector or component changes the text.
    view.car.position = {1.0F, 2.0F, 3.0F};
    // The four numbers do not form a unit quaternion, so normalising them on the way would show.
    view.car.rotationX = 0.5F;
    view.car.rotationY = 0.25F;
    view.car.rotationZ = 0.125F;
    view.car.rotationW = 0.75F;
    view.car.linearSpeed = {4.0F, 5.0F, 6.0F};
    view.car.angularSpeed = {7.0F, 8.0F, 9.0F};
    view.car.force = {10.0F, 11.0F, 12.0F};
    view.car.torque = {13.0F, 14.0F, 15.0F};
    view.accelerate = 1.0F;
    view.brake = 0.5F;
    view.steering = -0.25F;
    view.checkpointsCollected = 1;
    view.checkpointsTotal = 2;
    view.completedLaps = 0;
    view.totalLaps = 3;
    view.raceCompleted = true;
    view.respawnCount = 4;
    // The stunts score stays unset, so the expected line ends after the finish time.
    view.finishTimeMs = 115;

    const WorkerStateLine line = StateLineOf(view, 5000);
    EXPECT_EQ(FormatStateLine(line),
              "@QUENWICK_STATE {\"tick\":12,\"timeMs\":120,\"horizonMs\":5000,\"position\":[1,2,3],"
              "\"rotation\":[0.5,0.25,0.125,0.75],\"linearSpeed\":[4,5,6],\"angularSpeed\":[7,8,9],"
              "\"force\":[10,11,12],\"torque\":[13,14,15],\"accelerate\":1,\"brake\":0.5,\"steering\":-0.25,"
              "\"checkpointsCollected\":1,\"checkpointsTotal\":2,\"completedLaps\":0,\"totalLaps\":3,"
              "\"raceCompleted\":true,\"respawnCount\":4,\"finishTimeMs\":115}\n");
}

}  // namespace state_line_of_test
