/*
 * Copies the text fields of each target kind into a list of maps that QML can read. The copy is
 * made once, in the constructor, and keeps the order of targetKinds(); the kinds' functions stay
 * on the C++ side.
 */
#include "app/targets/TargetKindList.h"

#include "app/targets/TargetKinds.h"

#include <QtCore/QVariantMap>

namespace quenwick::app {

TargetKindList::TargetKindList(QObject* parent) : QObject(parent)
{
    for (const TargetKind& kind : targetKinds()) {
        kinds_.append(QVariantMap{{QStringLiteral("id"), kind.id},
                                  {QStringLiteral("modelProperty"), kind.modelProperty},
                                  {QStringLiteral("editorSource"), kind.editorSource},
                                  {QStringLiteral("sceneName"), kind.sceneName},
                                  {QStringLiteral("interactionSource"), kind.interactionSource},
                                  {QStringLiteral("evaluationTargetId"), kind.evaluationTargetId}});
    }
}

}  // namespace quenwick::app
