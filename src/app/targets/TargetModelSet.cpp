/*
 * Builds one model per target kind in the constructor and from then on pairs the two by position:
 * row n of models_ belongs to row n of targetKinds(). A lookup by kind id walks both side by side,
 * and bulk operations go through forEach, which hands a kind's own callbacks the model of the same
 * row. The list of models is filled once and not altered later, so the pairing holds for the life
 * of the set.
 */
#include "app/targets/TargetModelSet.h"

#include <QtQml/QQmlEngine>

namespace quenwick::app {

TargetModelSet::TargetModelSet(const SeedSettings& seedOf)
{
    for (const TargetKind& kind : targetKinds()) {
        // The seed is looked up by evaluation target, not by kind id, so kinds measured by the
        // same evaluation target start from the same settings.
        models_.push_back(kind.makeModel(seedOf(kind.evaluationTargetId)));
        // Handed to QML by id, yet never QML's to collect.
        QQmlEngine::setObjectOwnership(models_.back().get(), QQmlEngine::CppOwnership);
    }
}

QObject* TargetModelSet::modelOf(const QString& kindId) const
{
    for (std::size_t row = 0; row < models_.size(); ++row) {
        if (targetKinds()[row].id == kindId) {
            return models_[row].get();
        }
    }
    return nullptr;
}

void TargetModelSet::forEach(const std::function<void(const TargetKind& kind, QObject& model)>& visit) const
{
    for (std::size_t row = 0; row < models_.size(); ++row) {
        visit(targetKinds()[row], *models_[row]);
    }
}

std::vector<TargetKindLoad> TargetModelSet::loads() const
{
    std::vector<TargetKindLoad> loads;
    forEach([&loads](const TargetKind& kind, const QObject& model) {
        loads.push_back({kind.one, kind.many, kind.maximumCount, kind.loadReport(model)});
    });
    return loads;
}

void TargetModelSet::setEditingEnabled(bool enabled) const
{
    forEach([enabled](const TargetKind& kind, QObject& model) { kind.setEditingEnabled(model, enabled); });
}

void TargetModelSet::applySetting(const QString& evaluationTargetId, const QString& key, const QString& value) const
{
    forEach([&](const TargetKind& kind, QObject& model) {
        // The walk goes on after a match, so each kind that shares the evaluation target gets the
        // edit.
        if (kind.evaluationTargetId == evaluationTargetId) {
            kind.applySetting(model, key, value);
        }
    });
}

std::optional<TargetFocus> TargetModelSet::focusOf(const QString& kindId) const
{
    const TargetKind* kind = findTargetKind(kindId);
    const QObject* model = modelOf(kindId);
    if (kind == nullptr || model == nullptr) {
        return std::nullopt;
    }
    return kind->focusOf(kind->selectedTarget(*model));
}

}  // namespace quenwick::app
