#pragma once

#include "search/records/SearchTimelineSample.h"

#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

namespace quenwick::app {

// One improvement of a running search, on its way from the search thread to
// the viewer. Complete before it is shared and never changed after, so any
// thread may read it without a lock.
struct SearchImprovement {
    std::uint64_t searchId = 0;
    std::uint64_t improvementNumber = 0;
    QString packsDirectory;
    QString replayPath;
    QString backendId;
    SearchTimeline frames;
};

// The outcome of a successful search.
struct SearchCompletion {
    QString resultText;
    QString bestInputsText;
    QString packsDirectory;
    QString replayPath;
    QString backendId;
    vantorel::experimental::PhysicsSandboxInputEvents bestInputs;
    SearchTimeline frames;
};

using SearchImprovementPtr = std::shared_ptr<const SearchImprovement>;
using SearchCompletionPtr = std::shared_ptr<const SearchCompletion>;

// Lets both pointers travel through queued connections; call before the
// first such connection is made.
void RegisterSearchResultMetaTypes();

}  // namespace quenwick::app

Q_DECLARE_METATYPE(quenwick::app::SearchCompletionPtr)
Q_DECLARE_METATYPE(quenwick::app::SearchImprovementPtr)
