/*
 * Maps the simulation backends to the ids, labels and descriptions the user meets, all from one
 * constant table. Enum to id, id to enum and the option list each walk that table, so they cannot
 * drift apart. The two lookups treat a miss differently: an unlisted backend falls back to the
 * first row's id, while an unknown id gives nothing.
 */
#include "app/controller/SimulationBackendChoice.h"

#include <QtCore/QVariantMap>

#include <array>

namespace quenwick::app {

namespace simulation_backend_choice_detail {

struct BackendChoice {
    SearchBackend backend;
    const char* id;
    const char* label;
    const char* description;
};

// The first row doubles as the fallback of simulationBackendId, and the row order is the order of
// the options. The array size is fixed at 4: a row more needs it raised, and a row fewer would
// leave an entry with null texts.
constexpr std::array<BackendChoice, 4> kChoices{{
    {SearchBackend::Reference, "reference", "Reference", "Broadest compatibility"},
    {SearchBackend::OptimizedCpu, "optimized-cpu", "CPU Optimized",
     "Faster runtime optimized for Vudiriz, may break compatibility in other environments"},
    {SearchBackend::MultiThreadedCpu, "multi-threaded-cpu", "CPU Multi-threaded",
     "Runs independent optimized CPU simulations across multiple worker threads"},
    {SearchBackend::Cuda, "cuda", "CUDA",
     "Fastest runtime optimized for Vudiriz, needs a modern NVIDIA GPU and may break compatibility in other "
     "environments"},
}};

}  // namespace simulation_backend_choice_detail

QString simulationBackendId(SearchBackend backend)
{
    using namespace simulation_backend_choice_detail;
    for (const BackendChoice& choice : kChoices) {
        if (choice.backend == backend) {
            return QLatin1String(choice.id);
        }
    }
    return QLatin1String(kChoices.front().id);
}

std::optional<SearchBackend> simulationBackendFromId(const QString& id)
{
    using namespace simulation_backend_choice_detail;
    for (const BackendChoice& choice : kChoices) {
        if (id == QLatin1String(choice.id)) {
            return choice.backend;
        }
    }
    return std::nullopt;
}

QVariantList simulationBackendOptions()
{
    using namespace simulation_backend_choice_detail;
    QVariantList options;
    for (const BackendChoice& choice : kChoices) {
        options.append(QVariantMap{{QStringLiteral("id"), QLatin1String(choice.id)},
                                   {QStringLiteral("label"), QLatin1String(choice.label)},
                                   {QStringLiteral("description"), QLatin1String(choice.description)}});
    }
    return options;
}

}  // namespace quenwick::app
