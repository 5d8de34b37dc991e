#include "search/evaluation/ScoreDescriptions.h"

#include "search/text/DurationText.h"

#include <locale>
#include <sstream>

namespace quenwick {

std::string FormatMeasurementAt(const std::string& label, double value, const std::string& unit, double timeMs)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(9);
    text << label << ": " << value;
    if (!unit.empty()) {
        text << ' ' << unit;
    }
    text << " at " << FormatDurationMs(timeMs);
    return text.str();
}

std::string FormatLabeledTime(const std::string& label, double timeMs)
{
    return label + ": " + FormatDurationMs(timeMs);
}

}  // namespace quenwick
