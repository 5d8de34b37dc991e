#pragma once

#include "app/targets/TargetDocument.h"
#include "app/targets/TargetKinds.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quenwick::app {

// One model per row of targetKinds(), in its order, made from the stored
// settings of the evaluation target that measures the kind, and what the
// search controller does to all of them at once. The models have no parent:
// the set owns them, and QML never does.
class TargetModelSet {
public:
    using SeedSettings = std::function<QVariantMap(const QString& evaluationTargetId)>;

    explicit TargetModelSet(const SeedSettings& seedOf);

    // Null for an unknown id.
    QObject* modelOf(const QString& kindId) const;

    // The model of that type; one kind per model type.
    template <class Model>
    Model* typed() const
    {
        for (const std::unique_ptr<QObject>& model : models_) {
            if (auto* found = qobject_cast<Model*>(model.get())) {
                return found;
            }
        }
        return nullptr;
    }

    // Calls `visit` with every kind and its model, in the kinds' order.
    void forEach(const std::function<void(const TargetKind& kind, QObject& model)>& visit) const;

    // What each kind's load left out, for the start's notice.
    std::vector<TargetKindLoad> loads() const;
    void setEditingEnabled(bool enabled) const;
    // Hands a settings-page edit of that evaluation target to the selected
    // target of the kinds it measures.
    void applySetting(const QString& evaluationTargetId, const QString& key, const QString& value) const;
    // Nothing for an unknown kind or a selected target that cannot be framed.
    std::optional<TargetFocus> focusOf(const QString& kindId) const;

private:
    std::vector<std::unique_ptr<QObject>> models_;
};

}  // namespace quenwick::app
