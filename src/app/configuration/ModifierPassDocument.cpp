/*
 * Converts the modifier pipeline between its in-memory list of variant maps and the JSON bytes
 * kept in the settings. Writing flattens every setting to a string. Reading rebuilds each pass on
 * top of its registered mutator's current defaults, so a document from an older set of mutators or
 * settings still loads, with what no longer applies left out.
 */
#include "app/configuration/ModifierPassDocument.h"

#include "app/configuration/ConfigurationSettings.h"
#include "search/registry/SearchRegistries.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace quenwick::app {

QByteArray writeModifierPassDocument(const QVariantList& passes)
{
    QJsonArray document;
    for (const QVariant& pass : passes) {
        const QVariantMap map = pass.toMap();
        // A JSON object keeps its members in ascending key order, which is
        // the order the stored form asks for.
        QJsonObject settings;
        const QVariantMap passSettings = map.value(QStringLiteral("settings")).toMap();
        for (auto setting = passSettings.begin(); setting != passSettings.end(); ++setting) {
            settings.insert(setting.key(), setting.value().toString());
        }
        document.append(QJsonObject{{QStringLiteral("id"), map.value(QStringLiteral("id")).toString()},
                                    {QStringLiteral("settings"), settings}});
    }
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

QVariantList readModifierPassDocument(const QByteArray& document)
{
    QVariantList passes;
    // Empty or malformed bytes parse to a null document, which is not an array, so they end in the
    // early return.
    const QJsonDocument parsed = QJsonDocument::fromJson(document);
    if (!parsed.isArray()) {
        return passes;
    }
    for (const QJsonValue element : parsed.array()) {
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject pass = element.toObject();
        const InputMutatorRegistration* registration =
            FindInputMutator(pass.value(QStringLiteral("id")).toString().toStdString());
        // Skips just this pass; the passes after it keep their relative order.
        if (registration == nullptr) {
            continue;
        }
        // Starting from the defaults fixes the key set: the loop below replaces values but adds no
        // key.
        QVariantMap settings = toVariantMap(registration->defaultSettings);
        const QJsonObject stored = pass.value(QStringLiteral("settings")).toObject();
        for (auto member = stored.begin(); member != stored.end(); ++member) {
            if (settings.contains(member.key())) {
                // A number or a switch stored as JSON reads as the empty text.
                settings.insert(member.key(), member.value().toString());
            }
        }
        passes.append(makeModifierPass(*registration, settings));
    }
    return passes;
}

}  // namespace quenwick::app
