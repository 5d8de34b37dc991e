#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

// The values shown beside source lines while the worker is stopped: each
// frame variable whose name appears in a line as a whole identifier, at most
// three to a line.
namespace quenwick::viewer {

struct InlineValueMatcher {
    QString label;  // "name = value"
    QRegularExpression pattern;
};

using InlineValuesByPath = QHash<QString, QStringList>;

// One matcher per named variable, in order; "this" and unnamed ones have none.
QList<InlineValueMatcher> InlineValueMatchers(const QList<QPair<QString, QString>>& namesAndValues);
QList<InlineValueMatcher> InlineValueMatchersFromVariables(const QVariantList& variables);

QString InlineValueForLine(const QList<InlineValueMatcher>& matchers, const QString& text);

// Pure, for a pool thread: every line of every file against the variables
// (maps with "name" and "value").
InlineValuesByPath ComputeInlineValues(const QVariantList& variables, const InlineValuesByPath& linesByPath);

}  // namespace quenwick::viewer
