#pragma once

#include "app/targets/TargetDocument.h"
#include "app/targets/TargetIdentity.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <utility>
#include <vector>

namespace quenwick::app {

// What the three target models share: the ordered targets (each a record
// that begins with `id` and `name`), the selected row and the editing lock.
// The models add their geometry, their signals and their saving.
template <class Target>
class TargetList {
public:
    std::vector<Target> targets;
    int selectedIndex = 0;
    bool editingEnabled = true;

    int count() const { return static_cast<int>(targets.size()); }
    bool contains(int row) const { return row >= 0 && row < count(); }
    bool hasSelection() const { return contains(selectedIndex); }
    Target& selected() { return targets[static_cast<std::size_t>(selectedIndex)]; }
    const Target& selected() const { return targets[static_cast<std::size_t>(selectedIndex)]; }
    Target& at(int row) { return targets[static_cast<std::size_t>(row)]; }
    const Target& at(int row) const { return targets[static_cast<std::size_t>(row)]; }

    QString selectedId() const { return hasSelection() ? selected().id : QString(); }

    // What QML reads: `mapOf(target, selected)` for each target in order.
    template <class MapOf>
    QVariantList maps(MapOf mapOf) const
    {
        QVariantList all;
        for (int row = 0; row < count(); ++row) {
            all.append(mapOf(at(row), row == selectedIndex));
        }
        return all;
    }

    // Empty when no target is selected.
    template <class MapOf>
    QVariantMap selectedMap(MapOf mapOf) const
    {
        return hasSelection() ? QVariantMap(mapOf(selected(), true)) : QVariantMap{};
    }

    QString nextFreeName(const QString& pattern) const
    {
        QStringList names;
        for (const Target& target : targets) {
            names.append(target.name);
        }
        return nextFreeTargetName(pattern, names);
    }

    // Appends and selects; answers the new row.
    int append(Target target)
    {
        targets.push_back(std::move(target));
        selectedIndex = count() - 1;
        return selectedIndex;
    }

    // The last target is never removed.
    bool canRemove(int row) const { return contains(row) && count() >= 2; }

    // Removes the row and keeps the selection on the same target, or, when
    // the selected one went, on the target that took its row (or the new
    // last one). Answers whether the selected target or its row changed.
    bool remove(int row)
    {
        const int selectedBefore = selectedIndex;
        targets.erase(targets.begin() + row);
        if (row < selectedBefore) {
            selectedIndex = selectedBefore - 1;
        } else if (row == selectedBefore) {
            selectedIndex = std::min(row, count() - 1);
        }
        return row == selectedBefore || selectedIndex != selectedBefore;
    }

    bool canSelect(int row) const { return editingEnabled && contains(row) && row != selectedIndex; }

    // Trimmed and cut; refused when empty or unchanged. Names need not be
    // unique.
    bool rename(int row, const QString& name)
    {
        const QString normalized = normalizedTargetName(name);
        if (!contains(row) || normalized.isEmpty() || normalized == at(row).name) {
            return false;
        }
        at(row).name = normalized;
        return true;
    }

    // The stored entries in order, each kept when its id is new and not
    // empty, its name not empty and `readGeometry(entry, target)` accepts
    // its geometry; the default target when none is kept. The selection
    // follows the stored id, else row 0. Answers what was left out.
    template <class ReadGeometry, class MakeDefault>
    TargetLoadReport load(const StoredTargetDocument& stored, ReadGeometry readGeometry, MakeDefault makeDefault)
    {
        TargetLoadReport report{stored.unreadable, 0, stored.beyondLimit};
        targets.clear();
        QStringList ids;
        for (const QJsonValue entry : stored.targets) {
            const QJsonObject object = entry.toObject();
            Target target{};
            target.id = object.value(QStringLiteral("id")).toString().trimmed();
            target.name = normalizedTargetName(object.value(QStringLiteral("name")).toString());
            if (target.id.isEmpty() || target.name.isEmpty() || ids.contains(target.id) ||
                !readGeometry(object, target)) {
                ++report.unreadableTargets;
                continue;
            }
            ids.append(target.id);
            targets.push_back(std::move(target));
        }
        if (targets.empty()) {
            targets.push_back(makeDefault());
        }
        const auto selected = std::find_if(targets.begin(), targets.end(),
                                           [&](const Target& target) { return target.id == stored.selectedId; });
        selectedIndex = selected == targets.end() ? 0 : static_cast<int>(selected - targets.begin());
        return report;
    }

    // The stored form: `writeGeometry(target, object)` adds the geometry to
    // each target's {"id", "name"}.
    template <class WriteGeometry>
    void save(QAnyStringView key, WriteGeometry writeGeometry) const
    {
        QJsonArray stored;
        for (const Target& target : targets) {
            QJsonObject object{{QStringLiteral("id"), target.id}, {QStringLiteral("name"), target.name}};
            writeGeometry(target, object);
            stored.append(object);
        }
        writeTargetDocument(key, selectedId(), stored);
    }
};

}  // namespace quenwick::app
