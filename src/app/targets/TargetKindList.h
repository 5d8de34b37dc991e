#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>

namespace quenwick::app {

// The kinds of target as QML reads them, so the viewport draws an editor
// for each kind and asks every kind's model whether it holds targets. Each
// entry: `id`, `modelProperty` (the search controller's property),
// `editorSource` and `interactionSource` (relative to the window's QML
// folder), `sceneName` and `evaluationTargetId`.
class TargetKindList final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)

public:
    explicit TargetKindList(QObject* parent = nullptr);

    QVariantList kinds() const { return kinds_; }

private:
    QVariantList kinds_;
};

}  // namespace quenwick::app
