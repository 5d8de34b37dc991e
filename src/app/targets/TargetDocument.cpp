#include "app/targets/TargetDocument.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>

namespace quenwick::app {

namespace target_document_detail {

constexpr int kVersion = 1;

}  // namespace target_document_detail

StoredTargetDocument readTargetDocument(QAnyStringView key, qsizetype maximumCount)
{
    const QSettings settings;
    if (!settings.contains(key)) {
        return {};
    }
    const QJsonObject document = QJsonDocument::fromJson(settings.value(key).toByteArray()).object();
    if (document.value(QStringLiteral("version")).toInt(0) != target_document_detail::kVersion) {
        return {true, {}, {}};
    }
    StoredTargetDocument stored{false, document.value(QStringLiteral("selectedId")).toString(), {}};
    const QJsonArray targets = document.value(QStringLiteral("targets")).toArray();
    for (qsizetype index = 0; index < targets.size() && index < maximumCount; ++index) {
        stored.targets.append(targets.at(index));
    }
    return stored;
}

void writeTargetDocument(QAnyStringView key, const QString& selectedId, const QJsonArray& targets)
{
    const QJsonObject document{{QStringLiteral("version"), target_document_detail::kVersion},
                               {QStringLiteral("selectedId"), selectedId},
                               {QStringLiteral("targets"), targets}};
    QSettings settings;
    settings.setValue(key, QJsonDocument(document).toJson(QJsonDocument::Compact));
}

}  // namespace quenwick::app
