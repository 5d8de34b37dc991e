#pragma once

#include "search/records/SearchBackend.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>

// The four simulation backends as the user chooses and stores them; the id
// is the only text form, matched exactly.
namespace quenwick::app {

QString simulationBackendId(SearchBackend backend);

std::optional<SearchBackend> simulationBackendFromId(const QString& id);

// One map {"id", "label", "description"} per backend, in enumeration order.
QVariantList simulationBackendOptions();

}  // namespace quenwick::app
