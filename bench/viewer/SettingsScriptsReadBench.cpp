// The start's read of the settings file when both scripts are as large as
// the window keeps them (16 MiB each), in the forms whose escaped text is
// longest: ordinary lines, line breaks only, and control characters between
// hex digits, each written by the settings file's own writer.
#include "app/settings/SettingsFileFormat.h"
#include "app/validation/SearchRequestValidation.h"
#include "inputs/script/DebuggerInputScript.h"
#include "search/condition/CompileConditionScript.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>

namespace {

constexpr qsizetype kScriptUnits = qsizetype{16} << 20;

QString Script(int form)
{
    switch (form) {
    case 0: {
        const QString line = QStringLiteral("0.00 press up\n");
        return line.repeated(kScriptUnits / line.size());
    }
    case 1:
        return QString(kScriptUnits, u'\n');
    default:
        return QStringLiteral("\x1f"
                              "a")
            .repeated(kScriptUnits / 2);
    }
}

bool CheckDebuggerInputScriptFails(const QString& script)
{
    return quenwick::CheckDebuggerInputScript(script.toStdString(), quenwick::app::kValidationTickMs).has_value();
}

void BM_SettingsFileReadOfTheLargestScripts(benchmark::State& state)
{
    const QString script = Script(static_cast<int>(state.range(0)));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    quenwick::app::WriteSettingsFile(buffer, {{QStringLiteral("inputs/baseScript"), script},
                                              {QStringLiteral("search/conditionScript"), script}});
    const QByteArray file = buffer.data();
    for (auto _ : state) {
        QSettings::SettingsMap settings;
        quenwick::app::ParseSettingsText(file, settings);
        if (settings.value(QStringLiteral("search/conditionScript")).toString().size() != script.size()) {
            state.SkipWithError("the script did not read back whole");
            return;
        }
    }
    state.counters["file MB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_SettingsFileReadOfTheLargestScripts)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("lines_breaks_controls")
    ->Unit(benchmark::kMillisecond);

// What the start does with a stored base script: the bound and the check
// that gives the message under the editor (a line per event is 1.2 million
// events), next to reading its events, which only a search's start does.
void BM_StartCheckOfTheLargestBaseScript(benchmark::State& state)
{
    const QString script = Script(static_cast<int>(state.range(0)));
    const bool readable = state.range(0) != 2;
    for (auto _ : state) {
        if (!quenwick::app::isWithinScriptBound(script) ||
            CheckDebuggerInputScriptFails(script) == readable) {
            state.SkipWithError("the script did not check");
            return;
        }
    }
}
BENCHMARK(BM_StartCheckOfTheLargestBaseScript)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("lines_breaks_controls")
    ->Unit(benchmark::kMillisecond);

// The condition script is compiled at the start's validation; a script of
// line breaks only compiles to nothing.
void BM_StartCompileOfTheLargestConditionScript(benchmark::State& state)
{
    const std::string script = QString(kScriptUnits, u'\n').toStdString();
    for (auto _ : state) {
        const quenwick::ConditionScriptCompilation compiled = quenwick::CompileConditionScript(script, {});
        if (compiled.error || compiled.condition) {
            state.SkipWithError("the script did not compile to nothing");
            return;
        }
    }
}
BENCHMARK(BM_StartCompileOfTheLargestConditionScript)->Unit(benchmark::kMillisecond);

void BM_EventsOfTheLargestBaseScript(benchmark::State& state)
{
    const QString script = Script(0);
    for (auto _ : state) {
        const quenwick::DebuggerInputScriptParseResult parsed = quenwick::ParseDebuggerInputScript(script.toStdString());
        benchmark::DoNotOptimize(parsed.events.data());
    }
}
BENCHMARK(BM_EventsOfTheLargestBaseScript)->Unit(benchmark::kMillisecond);

}  // namespace
