#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace quenwick::app {

// What the user composed for a search: the algorithm, the ordered modifier
// passes and the evaluation target, each with its settings as text. Every
// edit is checked against the registries, written to the settings at once
// and answered with whether anything changed; the store emits nothing, its
// owner turns a change into signals. Construction reads the stored
// composition and migrates older stored forms. Used on the GUI thread only.
class SearchConfigurationStore {
public:
    SearchConfigurationStore();

    QString searchAlgorithmId() const { return searchAlgorithmId_; }
    QString evaluationTargetId() const { return evaluationTargetId_; }
    QVariantMap searchAlgorithmSettings() const { return searchAlgorithmSettings_; }
    // Each pass a map {"id", "settings"}, first pass first.
    QVariantList modifierPasses() const { return modifierPasses_; }
    QVariantMap evaluationTargetSettings() const { return evaluationTargetSettings_; }

    // One map {"id", "label", "settingsComponent"} per registration, in
    // registry order.
    QVariantList searchAlgorithmOptions() const;
    QVariantList modifierOptions() const;
    QVariantList evaluationTargetOptions() const;

    // A target's settings as stored, whichever target is selected; empty for
    // an unregistered id.
    QVariantMap storedEvaluationTargetSettings(const QString& id) const;

    // An unregistered id is selected with empty settings; the request's
    // validation reports it.
    bool setSearchAlgorithmId(const QString& id);
    bool setEvaluationTargetId(const QString& id);
    bool setSearchAlgorithmSetting(const QString& key, const QString& value);
    // Without persisting, the value lives in memory only (for a target whose
    // settings mirror a target model that stores itself).
    bool setEvaluationTargetSetting(const QString& key, const QString& value, bool persist);

    bool addModifierPass(const QString& mutatorId);
    bool removeModifierPass(int index);
    bool moveModifierPass(int from, int to);
    // Another mutator starts from its own defaults; the same one (or an alias
    // of it) changes nothing.
    bool setModifierPassId(int index, const QString& mutatorId);
    bool setModifierPassSetting(int index, const QString& key, const QString& value);

    void saveModifierPasses() const;

private:
    void loadModifierPasses();

    QString searchAlgorithmId_;
    QString evaluationTargetId_;
    QVariantMap searchAlgorithmSettings_;
    QVariantList modifierPasses_;
    QVariantMap evaluationTargetSettings_;
};

}  // namespace quenwick::app
