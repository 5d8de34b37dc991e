#pragma once

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

// Reaching a target model as QML does: through its meta-object, by the
// names the user interface calls. The stored document is read and written
// as raw settings.
namespace quenwick::test {

// The arguments are made with Q_ARG.
template <class Result, class... Arguments>
Result invoke(QObject* model, const char* method, Arguments... arguments)
{
    Result result{};
    const bool called = QMetaObject::invokeMethod(
        model, method, Qt::DirectConnection, QReturnArgument<Result>(QMetaType::fromType<Result>().name(), result),
        arguments...);
    if (!called) {
        qFatal("%s has no invokable %s", model->metaObject()->className(), method);
    }
    return result;
}

inline int countOf(const QObject* model)
{
    return model->property("count").toInt();
}

inline int selectedIndexOf(const QObject* model)
{
    return model->property("selectedIndex").toInt();
}

inline QVariantMap selectedTargetOf(const QObject* model)
{
    return model->property("selectedTarget").toMap();
}

inline QVariantList targetsOf(const QObject* model)
{
    return model->property("targets").toList();
}

inline QJsonObject storedDocument(const QString& key)
{
    return QJsonDocument::fromJson(QSettings().value(key).toByteArray()).object();
}

inline void storeDocument(const QString& key, const QByteArray& document)
{
    QSettings().setValue(key, document);
}

inline void storeDocument(const QString& key, const QJsonObject& document)
{
    storeDocument(key, QJsonDocument(document).toJson(QJsonDocument::Compact));
}

}  // namespace quenwick::test
