/*
 * Formats millisecond times as text, either as a fixed clock layout or as the shortest split
 * layout, both using one zero-padding helper.
 */
#include "viewer/timing/RunTimeText.h"

namespace quenwick::viewer {

namespace run_time_text_detail {

QString Padded(std::uint64_t value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

}  // namespace run_time_text_detail

QString FormatClockTimeMs(std::int64_t milliseconds)
{
    using run_time_text_detail::Padded;
    // Clamped before the cast, as -1 would otherwise wrap to a huge unsigned time.
    const std::uint64_t t = milliseconds < 1 ? 0 : static_cast<std::uint64_t>(milliseconds);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(Padded(t / 3600000, 2), Padded((t / 60000) % 60, 2), Padded((t / 1000) % 60, 2), Padded(t % 1000, 3));
}

QString FormatSplitTimeMs(std::uint64_t milliseconds)
{
    using run_time_text_detail::Padded;
    const std::uint64_t t = milliseconds;
    const std::uint64_t minutes = (t / 60000) % 60;
    const std::uint64_t seconds = (t / 1000) % 60;
    QString text;
    // Hours are tested first because minutes is already modulo 60: 3600000 has minutes 0 and would
    // otherwise print as 0.000 instead of 1:00:00.000.
    if (t > 3599999) {
        text = QStringLiteral("%1:%2:%3").arg(QString::number(t / 3600000), Padded(minutes, 2), Padded(seconds, 2));
    } else if (minutes != 0) {
        text = QStringLiteral("%1:%2").arg(QString::number(minutes), Padded(seconds, 2));
    } else {
        text = QString::number(seconds);
    }
    return text + QLatin1Char('.') + Padded(t % 1000, 3);
}

}  // namespace quenwick::viewer
