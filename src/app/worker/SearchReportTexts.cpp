/*
 * Builds the strings shown for a running search: a line for each stage, a tick count for sampling,
 * a rounded duration and a status of several lines. The functions keep no state, so the result
 * depends on the arguments alone. FormatSearchStatus uses FormatElapsedSeconds for the time since
 * the last improvement.
 */
#include "app/worker/SearchReportTexts.h"

#include "app/text/CompactNumber.h"
#include "search/text/DurationText.h"

#include <algorithm>

namespace quenwick::app {

namespace search_report_texts_detail {

// Both texts are read as Latin-1, so a literal with characters beyond it would come out garbled.
QString pick(bool condition, const char* yes, const char* no)
{
    return QLatin1String(condition ? yes : no);
}

}  // namespace search_report_texts_detail

// The backend is told by its exact id, and fastCuda matters only when that id is the CUDA one.
QString SearchStageText(SearchStage stage, const QString& backendId, bool fastCuda)
{
    using namespace search_report_texts_detail;
    const bool cuda = backendId == QLatin1String("cuda");
    const bool multiThreaded = backendId == QLatin1String("multi-threaded-cpu");
    switch (stage) {
    case SearchStage::OpeningPackDirectory:
        return QStringLiteral("Opening Packs directory...");
    case SearchStage::ReadingScenario:
        return QStringLiteral("Reading scenario file...");
    case SearchStage::CreatingSandbox:
        if (cuda) {
            return QStringLiteral("Initializing CUDA simulation...");
        }
        return pick(backendId == QLatin1String("optimized-cpu"), "Initializing optimized CPU simulation...",
                    "Initializing reference simulation...");
    case SearchStage::LoadingScenario:
        if (cuda) {
            return pick(fastCuda, "Loading the map and building the fast CUDA kernel...", "Loading the map onto CUDA...");
        }
        return QStringLiteral("Loading the map into the simulation...");
    case SearchStage::RestoringPreparedSandbox:
        return pick(cuda, "Restoring the prepared CUDA simulation...", "Restoring the prepared simulation...");
    case SearchStage::ApplyingBaseInputs:
        return pick(cuda, "Applying baseline inputs to CUDA...", "Applying the baseline input sequence...");
    case SearchStage::PreparingSearch:
        if (cuda) {
            return pick(fastCuda, "Preparing fast CUDA search...", "Preparing regular CUDA search...");
        }
        return pick(multiThreaded, "Starting independent optimized CPU workers...", "Preparing search components...");
    case SearchStage::EvaluatingBaseline:
        return pick(cuda, "Evaluating CUDA baseline...", "Evaluating baseline...");
    case SearchStage::CalibratingCuda:
        return QStringLiteral("Calibrating CUDA throughput...");
    case SearchStage::Searching:
        if (cuda) {
            return QStringLiteral("Searching on CUDA...");
        }
        return pick(multiThreaded, "Searching across optimized CPU workers...", "Searching...");
    case SearchStage::PreparingFinalSampling:
        return QStringLiteral("Preparing final best-run sampling...");
    // Sampling has counts to show, which SamplingProgressText puts into words; here it gets the
    // general text below. With no default label, a compiler can warn about a stage that has no
    // case.
    case SearchStage::SamplingBestRun:
        break;
    }
    return QStringLiteral("Preparing search...");
}

QString SamplingProgressText(std::uint64_t completed, std::uint64_t total, bool cuda)
{
    return (cuda ? QStringLiteral("Sampling best run on CUDA: %1 of %2 ticks")
                 : QStringLiteral("Sampling best run: %1 of %2 ticks"))
        .arg(completed)
        .arg(total);
}

QString FormatElapsedSeconds(std::int64_t nanoseconds)
{
    constexpr std::int64_t kSecond = 1'000'000'000;
    std::int64_t seconds = nanoseconds / kSecond;
    std::int64_t remainder = nanoseconds % kSecond;
    // Floor division, so a negative duration rounds like a positive one.
    if (remainder < 0) {
        remainder += kSecond;
        --seconds;
    }
    // Comparing the remainder with the distance to the next second finds the halfway case exactly,
    // in integers. 2.5 s stays at 2 and 3.5 s becomes 4; -2.5 s is floored to -3 with half a
    // second left, and as -3 is odd it goes up to -2.
    const std::int64_t toNext = kSecond - remainder;
    if (remainder > toNext || (remainder == toNext && seconds % 2 != 0)) {
        ++seconds;
    }
    return QString::fromStdString(FormatDurationMs(static_cast<double>(seconds) * 1000.0));
}

QString FormatSearchStatus(const SearchBestRun& best, const SearchRunCounts& counts, const QString& label)
{
    QString run;
    if (!best.fromIteration) {
        run = QStringLiteral("Baseline");
    } else if (best.iterationIndex) {
        // The index counts from 0, so index 0 is shown as iteration 1.
        run = QStringLiteral("Iteration #%1").arg(FormatCompactNumber(static_cast<double>(*best.iterationIndex + 1)));
    } else {
        run = QStringLiteral("Mutation");
    }
    QString lastImprovement = QStringLiteral("none");
    if (counts.timeToLastImprovementNs) {
        // Both times are measured on the run's own clock: 95 s elapsed with the last improvement
        // at 80 s gives 15 s. A difference below zero is shown as 0.
        const std::int64_t since = std::max<std::int64_t>(counts.elapsedNs - *counts.timeToLastImprovementNs, 0);
        lastImprovement = FormatElapsedSeconds(since) + QStringLiteral(" ago");
    }
    // All five values go into one arg call, so a "%2" inside the label or the score's description
    // stays as it is. Chained calls would take it for a placeholder.
    return QStringLiteral("%1: %2\n%3\nImprovements: %4\nLast improvement: %5")
        .arg(label, run, QString::fromStdString(best.score.description),
             FormatCompactNumber(static_cast<double>(counts.improvementCount)), lastImprovement);
}

}  // namespace quenwick::app
