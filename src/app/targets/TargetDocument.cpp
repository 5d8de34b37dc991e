/*
 * Reads and writes a target list as a versioned JSON document in the application's settings, and
 * words what loading left out. Reading separates three outcomes: nothing stored, something stored
 * that is not version 1, and a list cut to the caller's maximum. The entries themselves are passed
 * on unchecked, as judging them is left to whoever loads the list.
 */
#include "app/targets/TargetDocument.h"

#include "app/settings/ApplicationSettings.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QStringList>

namespace quenwick::app {

namespace target_document_detail {

constexpr int kVersion = 1;

}  // namespace target_document_detail

StoredTargetDocument readTargetDocument(QAnyStringView key, qsizetype maximumCount)
{
    const QSettings settings;
    // A missing key is a normal first start, so it is not reported as unreadable.
    if (!settings.contains(key)) {
        return {};
    }
    const QJsonObject document = QJsonDocument::fromJson(settings.value(key).toByteArray()).object();
    // Damaged JSON and JSON that is not an object both become an empty object, whose missing
    // version reads as 0 and so fails here too.
    if (document.value(QStringLiteral("version")).toInt(0) != target_document_detail::kVersion) {
        return {true, {}, {}};
    }
    StoredTargetDocument stored{false, document.value(QStringLiteral("selectedId")).toString(), {}};
    const QJsonArray targets = document.value(QStringLiteral("targets")).toArray();
    for (qsizetype index = 0; index < targets.size() && index < maximumCount; ++index) {
        stored.targets.append(targets.at(index));
    }
    // With 12 entries stored and a maximum of 10, the loop keeps the first 10 and this gives 2.
    stored.beyondLimit = targets.size() - stored.targets.size();
    return stored;
}

QString describeTargetLoads(const std::vector<TargetKindLoad>& loads)
{
    QStringList parts;
    for (const TargetKindLoad& load : loads) {
        // Picks the singular for exactly one: "1 cuboid", but "3 cuboids".
        const auto counted = [&](qsizetype count) {
            return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? load.one : load.many);
        };
        // One kind can add several parts, which are joined with those of the other kinds by
        // semicolons.
        if (load.report.unreadableDocument) {
            parts += QStringLiteral("the %1 (stored in a form this version does not read)").arg(load.many);
        }
        if (load.report.unreadableTargets > 0) {
            parts += QStringLiteral("%1 that could not be read").arg(counted(load.report.unreadableTargets));
        }
        if (load.report.targetsBeyondLimit > 0) {
            parts += QStringLiteral("%1 beyond the limit of %2")
                         .arg(counted(load.report.targetsBeyondLimit))
                         .arg(load.maximumCount);
        }
    }
    if (parts.isEmpty()) {
        return QString();
    }
    return QStringLiteral("Stored targets left out: %1. They stay stored as they are until that list is edited.")
        .arg(parts.join(QStringLiteral("; ")));
}

void writeTargetDocument(QAnyStringView key, const QString& selectedId, const QJsonArray& targets)
{
    const QJsonObject document{{QStringLiteral("version"), target_document_detail::kVersion},
                               {QStringLiteral("selectedId"), selectedId},
                               {QStringLiteral("targets"), targets}};
    QSettings settings;
    storeSetting(settings, key, QJsonDocument(document).toJson(QJsonDocument::Compact));
}

}  // namespace quenwick::app
