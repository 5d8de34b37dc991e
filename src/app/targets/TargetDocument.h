#pragma once

#include <QtCore/QAnyStringView>
#include <QtCore/QJsonArray>
#include <QtCore/QString>

// The stored form of a target list: one compact JSON object
// {"version": 1, "selectedId", "targets": [...]} under one settings key.
namespace quenwick::app {

struct StoredTargetDocument {
    // Something is stored that is not a version 1 document: damaged, or
    // written by a later version. It is kept until the user's first edit.
    bool unreadable = false;
    QString selectedId;
    // At most the first entries a model accepts; later ones are ignored.
    QJsonArray targets;
};

// No targets when the key is missing, or when what is stored is not a JSON
// object of version 1 (then marked unreadable).
StoredTargetDocument readTargetDocument(QAnyStringView key, qsizetype maximumCount);

void writeTargetDocument(QAnyStringView key, const QString& selectedId, const QJsonArray& targets);

}  // namespace quenwick::app
