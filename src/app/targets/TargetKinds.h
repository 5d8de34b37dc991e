#pragma once

#include "app/targets/TargetDocument.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QVector3D>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quenwick::app {

// Where the camera goes to frame a target: its centre, and a size the view
// keeps its distance from.
struct TargetFocus {
    QVector3D center;
    QVector3D size;
};

// One kind of target the search page edits and the viewport draws. A new
// kind is one row in targetKinds() plus its own files: its model, its editor
// and settings page, and its evaluation target.
struct TargetKind {
    QString id;
    // The evaluation target that measures this kind; the selected target's
    // `evaluationKeys` are copied into its settings.
    QString evaluationTargetId;
    std::vector<QString> evaluationKeys;
    // The copies are stored only where the model does not store its list
    // with the same numbers.
    bool persistEvaluationCopy = true;
    // The search controller's property that holds the model, where the
    // controller has one; every model is also its targetModel(id).
    QString modelProperty;
    // The viewport's editor, relative to the window's QML folder, and the
    // name its scenes carry there.
    QString editorSource;
    QString sceneName;
    // What a press and a drag on the editor's models do, relative to the
    // window's QML folder.
    QString interactionSource;
    // In the window's words, for what a load left out.
    QString one;
    QString many;
    qsizetype maximumCount = 0;

    // Made from the evaluation target's stored settings.
    std::function<std::unique_ptr<QObject>(const QVariantMap& seedSettings)> makeModel;
    std::function<void(QObject& model, bool enabled)> setEditingEnabled;
    std::function<TargetLoadReport(const QObject& model)> loadReport;
    std::function<QVariantMap(const QObject& model)> selectedTarget;
    // Calls `changed` on `context`'s thread each time the selection or the
    // selected target changes.
    std::function<void(QObject& model, QObject* context, std::function<void()> changed)> onSelectedTargetChanged;
    // What frames the selected target; nothing when the record lacks it.
    std::function<std::optional<TargetFocus>(const QVariantMap& selected)> focusOf;
    // Hands an edit of the evaluation target's settings page on to the
    // selected target; a key the kind does not keep is ignored.
    std::function<void(QObject& model, const QString& key, const QString& value)> applySetting;
};

// Every kind, in the order the window lists them.
const std::vector<TargetKind>& targetKinds();

// Null for an unknown id.
const TargetKind* findTargetKind(const QString& id);

// The kind the evaluation target measures; null for a target that measures
// no kind.
const TargetKind* targetKindMeasuredBy(const QString& evaluationTargetId);

}  // namespace quenwick::app
