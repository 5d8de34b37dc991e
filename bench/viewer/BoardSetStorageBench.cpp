// The largest board set the settings keep (16 MiB compact, as the import
// may bring it) through the settings file: written whole at every change of
// the boards, read and restored at every start.
#include "app/settings/SettingsFileFormat.h"
#include "viewer/whiteboard/WhiteboardBoardSet.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>

#include <vector>

namespace {

using quenwick::viewer::WhiteboardBoard;

// The size comes from serializing the whole set, so each call costs as much as a full write. Title
// and form match those in LargestSettings, which makes the size measured here the size that is
// stored.
qsizetype CompactSize(const std::vector<WhiteboardBoard>& boards)
{
    return quenwick::viewer::SerializeWhiteboardBoardSet(boards, QStringLiteral("Persistent whiteboards"),
                                                         quenwick::viewer::WhiteboardDocumentForm::Compact)
        .size();
}

// The caller's value is advanced in place, so the next stroke carries on the number sequence
// instead of repeating the same points.
quenwick::viewer::WhiteboardItem Stroke(double& value)
{
    quenwick::viewer::WhiteboardItem stroke;
    stroke.type = QStringLiteral("pen");
    stroke.width = 1.0;
    stroke.height = 1.0;
    stroke.color = QColor(QStringLiteral("#ff336699"));
    stroke.strokeWidth = 3.0;
    stroke.fontSize = 0.05;
    for (int point = 0; point < 16384; ++point) {
        // Multiplying and keeping only the fraction holds value in [0, 1) and fills its decimals.
        // From 0.1234567890123 it goes to about 0.1998, 0.3232, 0.5230 and 0.8462, then 1.3692
        // drops its whole part and becomes 0.3692.
        value = value * 1.61803398875 - double(int(value * 1.61803398875));
        stroke.points.append(QPointF(value, 1.0 - value));
    }
    return stroke;
}

// Strokes of 16384 full-precision points each, as many as the limit takes.
std::vector<WhiteboardBoard> LargestBoardSet()
{
    constexpr qint64 kLimit = quenwick::viewer::kWhiteboardMaximumBoardSetBytes;
    WhiteboardBoard board;
    board.id = QStringLiteral("b");
    board.name = QStringLiteral("Large");
    board.mapKey = QStringLiteral("key");
    board.mapName = QStringLiteral("Map");
    board.projectionVersion = 1;
    double value = 0.1234567890123;
    board.items.append(Stroke(value));
    std::vector<WhiteboardBoard> boards{board};
    const qsizetype oneStroke = CompactSize(boards);
    boards[0].items.append(Stroke(value));
    // The growth from a second stroke leaves out the fixed cost of the board around the strokes,
    // which oneStroke includes.
    const qsizetype perStroke = CompactSize(boards) - oneStroke;
    // Two strokes are already in, so counting starts at 2 and ends with 1 + (kLimit - oneStroke) /
    // perStroke strokes. With a limit of 100, a first size of 12 and 10 per stroke, that is 9
    // strokes and a size of 92.
    for (qsizetype count = 2; count < (kLimit - oneStroke) / perStroke + 1; ++count) {
        boards[0].items.append(Stroke(value));
    }
    // Strokes differ in length once written as text, so the estimate can overshoot; whole strokes
    // are dropped until the set fits.
    while (CompactSize(boards) > kLimit) {
        boards[0].items.removeLast();
    }
    return boards;
}

// The restore benchmark looks the boards up under this same key, so the two must change together.
QSettings::SettingsMap LargestSettings()
{
    return {{QStringLiteral("paths/packsDirectory"), QStringLiteral("/games/Packs")},
            {QStringLiteral("whiteboards/boardsV2"),
             quenwick::viewer::SerializeWhiteboardBoardSet(LargestBoardSet(), QStringLiteral("Persistent whiteboards"),
                                                           quenwick::viewer::WhiteboardDocumentForm::Compact)}};
}

void BM_SettingsFileWriteOfTheLargestBoardSet(benchmark::State& state)
{
    const QSettings::SettingsMap settings = LargestSettings();
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new buffer for each pass makes every write start from empty, and its growth is part of
        // the time measured.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!quenwick::app::WriteSettingsFile(buffer, settings)) {
            state.SkipWithError("the write failed");
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            return;
        }
        bytes = buffer.size();
    }
    state.counters["file MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_SettingsFileWriteOfTheLargestBoardSet)->Unit(benchmark::kMillisecond);

// The start's share: the file parsed, the set read into boards.
void BM_SettingsFileRestoreOfTheLargestBoardSet(benchmark::State& state)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    quenwick::app::WriteSettingsFile(buffer, LargestSettings());
    // The file is built once before the loop, so only parsing and restoring are timed.
    const QByteArray file = buffer.data();
    for (auto _ : state) {
        QSettings::SettingsMap settings;
        quenwick::app::ParseSettingsText(file, settings);
        std::vector<WhiteboardBoard> boards;
        QString error;
        if (!quenwick::viewer::ParseWhiteboardBoardSet(settings.value(QStringLiteral("whiteboards/boardsV2")).toByteArray(),
                                                       &boards, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(boards.data());
    }
    state.counters["file MB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_SettingsFileRestoreOfTheLargestBoardSet)->Unit(benchmark::kMillisecond);

}  // namespace
