#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <chrono>

namespace quenwick::app {

// A burst of geometry edits, such as a drag in the 3D view, is written once,
// this long after its last edit.
inline constexpr std::chrono::milliseconds kTargetSaveDelay{150};

template <class Model>
void connectSaveTimer(QTimer& timer, Model* model, void (Model::*save)())
{
    timer.setSingleShot(true);
    timer.setInterval(kTargetSaveDelay);
    QObject::connect(&timer, &QTimer::timeout, model, save);
}

}  // namespace quenwick::app
