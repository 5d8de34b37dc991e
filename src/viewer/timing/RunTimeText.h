#pragma once

#include <QtCore/QString>

#include <cstdint>

namespace quenwick::viewer {

// hh:mm:ss.mmm, hours widening past 99; times below 1 show as zero.
QString FormatClockTimeMs(std::int64_t milliseconds);

// The shortest of h:mm:ss.mmm, m:ss.mmm and s.mmm that holds the time.
QString FormatSplitTimeMs(std::uint64_t milliseconds);

}  // namespace quenwick::viewer
