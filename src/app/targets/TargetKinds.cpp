/*
 * Holds the table of target kinds: cuboid, custom volume and car pose, each a row of ids, QML
 * paths, wording and functions that work on a model passed as a plain QObject. makeTargetKinds()
 * writes each row's text, lets fillModelOperations() add the functions that differ only in the
 * model's type, and then adds the row's own focusOf and applySetting. targetKinds() builds the
 * table on first use, and the two lookups search it and return pointers into it.
 */
#include "app/targets/TargetKinds.h"

#include "app/targets/cuboid/CuboidTargetModel.h"
#include "app/targets/custom_volume/CustomVolumeTargetModel.h"
#include "app/targets/pose/PoseTargetModel.h"

#include <QtCore/QStringList>

namespace quenwick::app {

namespace target_kinds_detail {

// A key that is absent gives an invalid QVariant, which cannot convert, so a missing vector and
// one of the wrong type both come back as nullopt.
std::optional<QVector3D> vectorOf(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.canConvert<QVector3D>()) {
        return std::nullopt;
    }
    return value.value<QVector3D>();
}

// The axis a key names after its prefix: "centerX" -> "x".
QString axisAfter(const QString& key, QLatin1String prefix)
{
    return key.mid(prefix.size()).toLower();
}

// Accepts the prefix followed by exactly one capital X, Y or Z. For "center", "centerX" passes (7
// characters, 6 + 1), while "centerx" and "centerXY" do not. Callers check this before
// axisAfter(), which does not test the key itself.
bool isAxisKey(const QString& key, QLatin1String prefix)
{
    static const QStringList kAxes{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    return key.size() == prefix.size() + 1 && key.startsWith(prefix) && kAxes.contains(key.right(1));
}

// A car's footprint with room around it.
const QVector3D kPoseFocusSize(4.0f, 2.5f, 7.0f);

// The parts of a row every model answers the same way.
template <class Model>
void fillModelOperations(TargetKind& kind)
{
    kind.maximumCount = Model::kMaximumCount;
    kind.makeModel = [](const QVariantMap& seed) -> std::unique_ptr<QObject> { return std::make_unique<Model>(seed); };
    // The casts here and below are unchecked, so a row's functions may only be given a model of
    // that row's own type, such as one from its makeModel. Passing another kind's model is
    // undefined behaviour.
    kind.setEditingEnabled = [](QObject& model, bool enabled) { static_cast<Model&>(model).setEditingEnabled(enabled); };
    kind.loadReport = [](const QObject& model) { return static_cast<const Model&>(model).loadReport(); };
    kind.selectedTarget = [](const QObject& model) { return static_cast<const Model&>(model).selectedTarget(); };
    kind.onSelectedTargetChanged = [](QObject& model, QObject* context, std::function<void()> changed) {
        // Tying the connection to the context means `changed` is no longer called once the context
        // is destroyed, so it may capture that object.
        QObject::connect(&static_cast<Model&>(model), &Model::selectedTargetChanged, context, std::move(changed));
    };
}

// The order of the push_back calls is the order of the table, and so the order the window lists.
// Each row is moved in when complete, so it must not be read or changed after its push_back.
std::vector<TargetKind> makeTargetKinds()
{
    std::vector<TargetKind> kinds;

    TargetKind cuboid;
    cuboid.id = QStringLiteral("cuboid");
    cuboid.evaluationTargetId = QStringLiteral("volume-entry-time");
    cuboid.evaluationKeys = {QStringLiteral("centerX"), QStringLiteral("centerY"), QStringLiteral("centerZ"),
                             QStringLiteral("sizeX"),   QStringLiteral("sizeY"),   QStringLiteral("sizeZ")};
    // The cuboid model stores its own list; the copies live in memory only.
    cuboid.persistEvaluationCopy = false;
    cuboid.modelProperty = QStringLiteral("cuboidTargets");
    cuboid.editorSource = QStringLiteral("editors/CuboidEditor.qml");
    cuboid.sceneName = QStringLiteral("CuboidEditorScene");
    cuboid.interactionSource = QStringLiteral("editors/CuboidInteraction.qml");
    cuboid.one = QStringLiteral("cuboid");
    cuboid.many = QStringLiteral("cuboids");
    fillModelOperations<CuboidTargetModel>(cuboid);
    // Needs both vectors: a record without a centre or a size, such as the empty map of no
    // selection, gives no focus.
    cuboid.focusOf = [](const QVariantMap& selected) -> std::optional<TargetFocus> {
        const auto center = vectorOf(selected, "center");
        const auto size = vectorOf(selected, "size");
        if (!center || !size) {
            return std::nullopt;
        }
        return TargetFocus{*center, *size};
    };
    // The row is looked up on each edit, so the change goes to whichever cuboid is selected at
    // that moment. "centerY" becomes a call for axis "y" with the value still as text, and a key
    // that matches neither prefix does nothing.
    cuboid.applySetting = [](QObject& model, const QString& key, const QString& value) {
        auto& cuboids = static_cast<CuboidTargetModel&>(model);
        const int index = cuboids.selectedIndex();
        if (isAxisKey(key, QLatin1String("center"))) {
            cuboids.setCenterComponent(index, axisAfter(key, QLatin1String("center")), value);
        } else if (isAxisKey(key, QLatin1String("size"))) {
            cuboids.setSizeComponent(index, axisAfter(key, QLatin1String("size")), value);
        }
    };
    kinds.push_back(std::move(cuboid));

    TargetKind volume;
    volume.id = QStringLiteral("custom-volume");
    volume.evaluationTargetId = QStringLiteral("custom-volume-entry-time");
    // These keys must match the ones applySetting compares below; a key added here alone would be
    // copied into the settings, but an edit of it would not reach the model. persistEvaluationCopy
    // keeps its default of true for this kind and for the pose.
    volume.evaluationKeys = {QStringLiteral("plane"),   QStringLiteral("originX"), QStringLiteral("originY"),
                             QStringLiteral("originZ"), QStringLiteral("depth"),   QStringLiteral("polygon")};
    volume.modelProperty = QStringLiteral("customVolumeTargets");
    volume.editorSource = QStringLiteral("editors/CustomVolumeEditor.qml");
    volume.sceneName = QStringLiteral("CustomVolumeEditorScene");
    volume.interactionSource = QStringLiteral("editors/CustomVolumeInteraction.qml");
    volume.one = QStringLiteral("custom volume");
    volume.many = QStringLiteral("custom volumes");
    fillModelOperations<CustomVolumeTargetModel>(volume);
    volume.focusOf = [](const QVariantMap& selected) -> std::optional<TargetFocus> {
        // Unlike the cuboid, a missing vector is replaced by a zero vector here, so a focus is
        // returned in each case.
        return TargetFocus{vectorOf(selected, "focusCenter").value_or(QVector3D()),
                           vectorOf(selected, "focusSize").value_or(QVector3D())};
    };
    volume.applySetting = [](QObject& model, const QString& key, const QString& value) {
        auto& volumes = static_cast<CustomVolumeTargetModel&>(model);
        const int index = volumes.selectedIndex();
        if (key == QLatin1String("plane")) {
            volumes.setPlane(index, value);
        } else if (isAxisKey(key, QLatin1String("origin"))) {
            volumes.setOriginComponent(index, axisAfter(key, QLatin1String("origin")), value);
        } else if (key == QLatin1String("depth")) {
            volumes.setDepth(index, value);
        } else if (key == QLatin1String("polygon")) {
            volumes.setVerticesText(index, value);
        }
    };
    kinds.push_back(std::move(volume));

    TargetKind pose;
    pose.id = QStringLiteral("pose");
    pose.evaluationTargetId = QStringLiteral("pose-target");
    pose.evaluationKeys = {QStringLiteral("x"),          QStringLiteral("y"),            QStringLiteral("z"),
                           QStringLiteral("yawDegrees"), QStringLiteral("pitchDegrees"), QStringLiteral("rollDegrees")};
    pose.modelProperty = QStringLiteral("poseTargets");
    pose.editorSource = QStringLiteral("editors/PoseTargetEditor.qml");
    pose.sceneName = QStringLiteral("PoseTargetEditorScene");
    pose.interactionSource = QStringLiteral("editors/PoseTargetInteraction.qml");
    pose.one = QStringLiteral("car pose");
    pose.many = QStringLiteral("car poses");
    fillModelOperations<PoseTargetModel>(pose);
    pose.focusOf = [](const QVariantMap& selected) -> std::optional<TargetFocus> {
        // A pose record has a position but no size of its own, so the fixed car-sized box stands
        // in for it.
        return TargetFocus{vectorOf(selected, "position").value_or(QVector3D()), kPoseFocusSize};
    };
    pose.applySetting = [](QObject& model, const QString& key, const QString& value) {
        auto& poses = static_cast<PoseTargetModel&>(model);
        const int index = poses.selectedIndex();
        // These keys are already bare lower-case axis names, so they are passed on without the
        // prefix handling the other kinds need.
        if (key == QLatin1String("x") || key == QLatin1String("y") || key == QLatin1String("z")) {
            poses.setPositionComponent(index, key, value);
        } else if (key.endsWith(QLatin1String("Degrees"))) {
            // Cuts the 7 characters of the suffix, so "yawDegrees" becomes "yaw". The check that
            // follows is needed because any key with this ending gets here.
            const QString angle = key.chopped(qsizetype(qstrlen("Degrees")));
            if (angle == QLatin1String("yaw") || angle == QLatin1String("pitch") || angle == QLatin1String("roll")) {
                poses.setRotationComponent(index, angle, value);
            }
        }
    };
    kinds.push_back(std::move(pose));

    return kinds;
}

}  // namespace target_kinds_detail

const std::vector<TargetKind>& targetKinds()
{
    // Built on the first call, which C++ makes safe across threads, and constant afterwards. The
    // vector never grows or moves its rows, so pointers and references to them stay valid until
    // the program's statics are destroyed.
    static const std::vector<TargetKind> kinds = target_kinds_detail::makeTargetKinds();
    return kinds;
}

const TargetKind* findTargetKind(const QString& id)
{
    for (const TargetKind& kind : targetKinds()) {
        if (kind.id == id) {
            return &kind;
        }
    }
    return nullptr;
}

// Searches by the evaluation target's id, not the kind's own: "pose-target" finds the row that
// findTargetKind() knows as "pose". The first match wins, so each row needs a distinct
// evaluationTargetId.
const TargetKind* targetKindMeasuredBy(const QString& evaluationTargetId)
{
    for (const TargetKind& kind : targetKinds()) {
        if (kind.evaluationTargetId == evaluationTargetId) {
            return &kind;
        }
    }
    return nullptr;
}

}  // namespace quenwick::app
