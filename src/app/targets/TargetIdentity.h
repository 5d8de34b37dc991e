#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Ids and names of the user's targets.
namespace quenwick::app {

inline constexpr qsizetype kMaximumTargetNameLength = 80;

// A new UUID without braces, lower-case hexadecimal in groups 8-4-4-4-12.
QString newTargetId();

// Trimmed and cut to its first 80 UTF-16 code units; empty when nothing is left.
QString normalizedTargetName(const QString& name);

// The pattern's "%1" replaced by 1, 2, 3... until no name equals it,
// ignoring case, so a copy never takes its original's name.
QString nextFreeTargetName(const QString& pattern, const QStringList& names);

}  // namespace quenwick::app
