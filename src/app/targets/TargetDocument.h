#pragma once

#include <QtCore/QAnyStringView>
#include <QtCore/QJsonArray>
#include <QtCore/QString>

#include <vector>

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
    // The entries past those.
    qsizetype beyondLimit = 0;
};

// What a model's load left out of what was stored. A load writes nothing:
// the stored document stays as it is until the first edit.
struct TargetLoadReport {
    bool unreadableDocument = false;
    qsizetype unreadableTargets = 0;
    qsizetype targetsBeyondLimit = 0;

    bool leftSomethingOut() const { return unreadableDocument || unreadableTargets > 0 || targetsBeyondLimit > 0; }
};

// One kind of target in the window's words ("cuboid", "cuboids").
struct TargetKindLoad {
    QString one;
    QString many;
    qsizetype maximumCount = 0;
    TargetLoadReport report;
};

// One message for the window's status that says what each load left out;
// empty when nothing was.
QString describeTargetLoads(const std::vector<TargetKindLoad>& loads);

// No targets when the key is missing, or when what is stored is not a JSON
// object of version 1 (then marked unreadable).
StoredTargetDocument readTargetDocument(QAnyStringView key, qsizetype maximumCount);

void writeTargetDocument(QAnyStringView key, const QString& selectedId, const QJsonArray& targets);

}  // namespace quenwick::app
