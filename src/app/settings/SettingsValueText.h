#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One key or value of the settings file in its text form, the form Qt's own
// INI format gives them: a file written here reads the same through Qt's
// reader, and a file Qt wrote reads the same here.
namespace quenwick::app::settings_text {

// A key below its section: letters, digits, '_', '-' and '.' as they are,
// '/' as '\', any other character as %XX or %UXXXX.
void AppendEscapedKey(const QString& key, QByteArray& out);
QString UnescapedKey(QByteArrayView text);

// A value: texts and numbers as text (a leading '@' doubled), byte arrays as
// @ByteArray(...), a list of several values as a comma-separated list, other
// types as @Variant(...) of their data stream form.
void AppendEscapedValue(const QVariant& value, QByteArray& out);
// The value the text starts with, which ends where its line does: at a line
// break or ';' outside quotes, or at the text's end. `length` is set to the
// bytes it took.
QVariant UnescapedLineValue(QByteArrayView text, qsizetype& length);

}  // namespace quenwick::app::settings_text
