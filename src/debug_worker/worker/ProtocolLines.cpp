/*
 * Builds the two kinds of protocol line as strings and leaves the writing to the caller.
 * FormatStateLine starts a string with its marker and lets a JsonObject append members directly to
 * it, while FormatErrorLine sends its message through AppendJsonString. JsonObject opens the brace
 * in its constructor, but its user has to call Close after the last member and before the line
 * feed.
 */
#include "debug_worker/worker/ProtocolLines.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <span>

namespace quenwick::debug_worker {

namespace {

// Appends members to one JSON object, in the order they are given.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }

    void Unsigned(std::string_view key, std::uint64_t value)
    {
        Key(key);
        Append("%" PRIu64, value);
    }

    void Real(std::string_view key, float value)
    {
        Key(key);
        AppendReal(value);
    }

    void Reals(std::string_view key, std::span<const float> values)
    {
        Key(key);
        out_ += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                out_ += ',';
            }
            AppendReal(values[i]);
        }
        out_ += ']';
    }

    void Boolean(std::string_view key, bool value)
    {
        Key(key);
        out_ += value ? "true" : "false";
    }

    void Close() { out_ += '}'; }

private:
    // Keys are written without escaping, so they must not hold quotes, backslashes or control
    // characters. The comma goes before each member but the first, which spares Close from
    // removing a trailing one.
    void Key(std::string_view key)
    {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
        out_ += '"';
        out_ += key;
        out_ += "\":";
    }

    void AppendReal(float value)
    {
        const auto widened = static_cast<double>(value);
        // JSON has no form for NaN or infinity, hence the 0. Seventeen digits are enough to read
        // the same double back: 0.1F becomes 0.10000000149011612.
        Append("%.17g", std::isfinite(widened) ? widened : 0.0);
    }

    // The implicit this counts as argument 1, so the format is argument 2 and the values start at
    // 3.
    [[gnu::format(printf, 2, 3)]] void Append(const char* format, ...)
    {
        // Room for the formats in use: a 64-bit integer takes at most 20 digits and a "%.17g"
        // double at most 24 characters. A longer format needs a larger buffer, because length is
        // taken as the number of characters to copy.
        char text[64];
        va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        out_.append(text, static_cast<std::size_t>(length));
    }

    // Borrowed: the string must outlive this object, and text added to it between two members
    // would land inside the JSON.
    std::string& out_;
    bool first_ = true;
};

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a
            // control character without the cast.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

}  // namespace

std::string FormatStateLine(const WorkerStateLine& state)
{
    std::string line = "@QUENWICK_STATE ";
    JsonObject json(line);
    json.Unsigned("tick", state.tick);
    json.Unsigned("timeMs", state.timeMs);
    json.Unsigned("horizonMs", state.horizonMs);
    json.Reals("position", state.position);
    json.Reals("rotation", state.rotation);
    json.Reals("linearSpeed", state.linearSpeed);
    json.Reals("angularSpeed", state.angularSpeed);
    json.Reals("force", state.force);
    json.Reals("torque", state.torque);
    json.Real("accelerate", state.accelerate);
    json.Real("brake", state.brake);
    json.Real("steering", state.steering);
    json.Unsigned("checkpointsCollected", state.checkpointsCollected);
    json.Unsigned("checkpointsTotal", state.checkpointsTotal);
    json.Unsigned("completedLaps", state.completedLaps);
    json.Unsigned("totalLaps", state.totalLaps);
    json.Boolean("raceCompleted", state.raceCompleted);
    json.Unsigned("respawnCount", state.respawnCount);
    // An empty optional leaves its key out altogether instead of writing null, so a reader must
    // accept lines without it.
    if (state.finishTimeMs) {
        json.Unsigned("finishTimeMs", *state.finishTimeMs);
    }
    if (state.stuntsScore) {
        json.Unsigned("stuntsScore", *state.stuntsScore);
    }
    json.Close();
    line += '\n';
    return line;
}

std::string FormatErrorLine(std::string_view message)
{
    std::string line = "@QUENWICK_ERROR {\"message\":";
    AppendJsonString(line, message);
    line += "}\n";
    return line;
}

}  // namespace quenwick::debug_worker
