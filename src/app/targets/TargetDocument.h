#pragma once

#include <QtCore/QAnyStringView>
#include <QtCore/QJsonArray>
#include <QtCore/QString>

// The stored form of a target list: one compact JSON object
// {"version": 1, "selectedId", "targets": [...]} under one settings key.
namespace quenwick::app {

struct StoredTargetDocument {
    QString selectedId;
    // At most the first entries a model accepts; later ones are ignored.
    QJsonArray targets;
};

// Empty when the key is missing, the text is not a JSON object, or its
// version is not 1.
StoredTargetDocument readTargetDocument(QAnyStringView key, qsizetype maximumCount);

void writeTargetDocument(QAnyStringView key, const QString& selectedId, const QJsonArray& targets);

}  // namespace quenwick::app
