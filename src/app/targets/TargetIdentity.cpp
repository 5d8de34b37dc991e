/*
 * Makes target ids, cleans typed names and numbers new ones.
 */
#include "app/targets/TargetIdentity.h"

#include <QtCore/QUuid>

namespace quenwick::app {

QString newTargetId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString normalizedTargetName(const QString& name)
{
    return name.trimmed().left(kMaximumTargetNameLength);
}

QString nextFreeTargetName(const QString& pattern, const QStringList& names)
{
    // With "Cuboid %1" and the names "cuboid 1" and "Cuboid 3", the answer is "Cuboid 2". The
    // pattern must contain "%1", or a taken name would keep the loop going forever.
    for (int number = 1;; ++number) {
        const QString candidate = pattern.arg(number);
        if (!names.contains(candidate, Qt::CaseInsensitive)) {
            return candidate;
        }
    }
}

}  // namespace quenwick::app
