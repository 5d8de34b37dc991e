/*
 * Builds made-up runs for the viewer tests in two forms, viewer frames and search samples. For the
 * same count and step both have the same times, x positions and steering, so a test may use either
 * for the same drive. The rest gives debugger tool paths that lead nowhere, and a temporary
 * directory with files that exist but cannot be parsed as replays.
 */
#include "RunFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace quenwick::test {

viewer::RaceViewerFrame FrameAt(std::int64_t timeMs, float x, float y, float z)
{
    viewer::RaceViewerFrame frame;
    frame.timeMs = timeMs;
    frame.position = {x, y, z};
    return frame;
}

namespace run_fixtures_detail {

float SteeringAt(int index, int frameCount)
{
    // Spreads the steering evenly: five frames get -1, -0.5, 0, 0.5 and 1. Fewer than two frames
    // would divide by zero, so they steer straight.
    return frameCount < 2 ? 0.0f : -1.0f + 2.0f * static_cast<float>(index) / static_cast<float>(frameCount - 1);
}

}  // namespace run_fixtures_detail

viewer::RaceViewerFrames StraightRun(int frameCount, float step)
{
    viewer::RaceViewerFrames frames;
    for (int index = 0; index < frameCount; ++index) {
        viewer::RaceViewerFrame frame = FrameAt(10 * index, step * static_cast<float>(index));
        frame.steering = run_fixtures_detail::SteeringAt(index, frameCount);
        frame.accelerate = index % 2 == 0 ? 1.0f : 0.0f;
        frame.brake = index % 3 == 0 ? 1.0f : 0.0f;
        // The step is covered in 10 ms, so a hundred of them make the distance per second.
        frame.linearSpeed = {step * 100.0f, 0.0f, 0.0f};
        frames.push_back(frame);
    }
    return frames;
}

SearchTimeline StraightTimeline(int frameCount, float step)
{
    SearchTimeline samples;
    for (int index = 0; index < frameCount; ++index) {
        SearchTimelineSample sample;
        sample.timeMs = static_cast<std::uint64_t>(10 * index);
        sample.position = {step * static_cast<float>(index), 0.0f, 0.0f};
        sample.steering = run_fixtures_detail::SteeringAt(index, frameCount);
        sample.wheelContact = {true, true, true, true};
        sample.wheelHasSurface = {true, true, true, true};
        sample.cameraSupportUp = {0.0f, 1.0f, 0.0f};
        samples.push_back(sample);
    }
    return samples;
}

viewer::SimulationDebuggerTools ToolsWithoutDebugger()
{
    const QString nowhere = QStringLiteral("/nonexistent/quenwick-tests");
    return {nowhere, nowhere, nowhere, nowhere, nowhere};
}

UnloadableMapFiles::UnloadableMapFiles()
{
    // Made up front, so packsDirectory() only has to name it.
    QDir(directory_.path()).mkdir(QStringLiteral("Packs"));
}

QString UnloadableMapFiles::packsDirectory() const
{
    return directory_.filePath(QStringLiteral("Packs"));
}

QString UnloadableMapFiles::replay(const QString& fileName) const
{
    const QString path = directory_.filePath(fileName);
    QFile file(path);
    // An existing file is left as it is, so asking again for the same name returns the same path
    // without rewriting it.
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        file.write("not a replay");
    }
    return path;
}

}  // namespace quenwick::test
