/*
 * Builds the dark or light widget palette from two constant tables and installs it on a widgets
 * application. The first table gives a role one colour for every state, and the second then
 * replaces some of them for disabled widgets. Both builder loops resolve an entry through the same
 * lookup, so a colour is changed in the tables alone.
 */
#include "app/controller/ApplicationPalette.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include <array>

namespace quenwick::app {

namespace application_palette_detail {

struct RoleColours {
    QPalette::ColorRole role;
    const char* dark;
    // Null for white.
    const char* light;
};

constexpr std::array<RoleColours, 13> kAllGroups{{
    {QPalette::Window, "#171a18", "#eceeeb"},
    {QPalette::WindowText, "#f0f3ef", "#202421"},
    {QPalette::Base, "#292e2a", nullptr},
    {QPalette::AlternateBase, "#242925", "#f3f5f1"},
    {QPalette::Text, "#f0f3ef", "#202421"},
    {QPalette::Button, "#343a35", "#e1e5df"},
    {QPalette::ButtonText, "#f0f3ef", "#202421"},
    {QPalette::BrightText, "#f0f3ef", "#202421"},
    {QPalette::Highlight, "#45b778", "#26734d"},
    {QPalette::HighlightedText, "#101411", nullptr},
    {QPalette::ToolTipBase, "#f0f3ef", "#202421"},
    {QPalette::ToolTipText, "#202421", nullptr},
    {QPalette::PlaceholderText, "#aeb8b0", "#667064"},
}};

// Overrides laid over kAllGroups. In dark mode Text is #f0f3ef when active or inactive but #737b74
// when disabled; a role missing here looks the same in all three.
constexpr std::array<RoleColours, 5> kDisabled{{
    {QPalette::WindowText, "#737b74", "#92988f"},
    {QPalette::Text, "#737b74", "#92988f"},
    {QPalette::Button, "#252925", "#ecefe9"},
    {QPalette::ButtonText, "#737b74", "#92988f"},
    {QPalette::HighlightedText, "#737b74", "#92988f"},
}};

QColor colourOf(const RoleColours& entry, bool darkMode)
{
    const char* name = darkMode ? entry.dark : entry.light;
    return name == nullptr ? QColor(Qt::white) : QColor(QLatin1String(name));
}

}  // namespace application_palette_detail

QPalette applicationPalette(bool darkMode)
{
    using namespace application_palette_detail;
    QPalette palette;
    for (const RoleColours& entry : kAllGroups) {
        palette.setBrush(QPalette::All, entry.role, QBrush(colourOf(entry, darkMode)));
    }
    // Must follow the loop above: QPalette::All includes the disabled group, so the reverse order
    // would wipe these colours out.
    for (const RoleColours& entry : kDisabled) {
        palette.setBrush(QPalette::Disabled, entry.role, QBrush(colourOf(entry, darkMode)));
    }
    return palette;
}

void applyApplicationPalette(bool darkMode)
{
    // QApplication's own palette call with no class name ends here too; a
    // Quick-only application keeps the platform's palette.
    QCoreApplication* application = QCoreApplication::instance();
    // Tested by class name, which needs no link to the widgets library.
    if (application != nullptr && application->inherits("QApplication")) {
        QGuiApplication::setPalette(applicationPalette(darkMode));
    }
}

}  // namespace quenwick::app
