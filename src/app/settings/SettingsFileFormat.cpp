#include "app/settings/SettingsFileFormat.h"

#include "app/settings/SettingsByteScan.h"
#include "app/settings/SettingsValueText.h"

#include <QtCore/QFileDevice>
#include <QtCore/QMap>


namespace quenwick::app {

namespace settings_file_format_detail {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One logical line from `position` on: quotes and backslashes may carry it
// over line breaks, a ';' outside quotes starts a comment (a line that
// begins with one is skipped whole). A setting's line ends at its first '='
// outside quotes, where its value begins: the value's reader finds the
// line's end. Empty when the text is used up.
struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;  // the first '=' outside quotes, from the text's start
};

bool NextLine(QByteArrayView text, qsizetype& position, Line& line)
{
    const qsizetype size = text.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = position;
    while (line.start < size && IsBlank(text[line.start])) {
        ++line.start;
    }
    qsizetype index = line.start;
    while (index < size) {
        index = settings_scan::FindFirstOf<'\n', '\r', '"', ';', '=', '\\'>(text, index);
        if (index == size) {
            break;
        }
        const char c = text[index++];
        if (c == '=') {
            if (!inQuotes && line.equals == -1) {
                line.equals = index - 1;
                // A section's name may hold one.
                if (text[line.start] != '[') {
                    --index;
                    break;
                }
            }
        } else if (c == '\n' || c == '\r') {
            if (index == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                --index;
                break;
            }
        } else if (c == '\\') {
            if (index < size) {
                const char escaped = text[index++];
                if (index < size) {
                    const char next = text[index];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) {
                        ++index;
                    }
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (index == line.start + 1) {
            // ';' first on the line: a comment to the line's end.
            while (index < size && text[index] != '\n' && text[index] != '\r') {
                ++index;
            }
            while (index < size && IsBlank(text[index])) {
                ++index;
            }
            line.start = index;
        } else if (!inQuotes) {
            --index;
            break;
        }
    }
    position = index;
    line.length = index - line.start;
    return line.length > 0 || line.equals >= 0;
}

// "[name]": the prefix of the section's keys; none for "General".
QString SectionPrefix(QByteArrayView line)
{
    qsizetype close = line.indexOf(']');
    if (close < 0) {
        close = line.size();
    }
    const QByteArrayView name = line.first(close).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0) {
        return QString();
    }
    if (name.compare("%general", Qt::CaseInsensitive) == 0) {
        return QString::fromLatin1(name.sliced(1)) + u'/';
    }
    return settings_text::UnescapedKey(name) + u'/';
}

// The sections of a map: the part of each key before its first '/' (none
// for a key without one), and the rest of the key.
using Sections = QMap<QString, QMap<QString, QVariant>>;

Sections SectionsOf(const QSettings::SettingsMap& map)
{
    Sections sections;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        const QString& key = entry.key();
        const qsizetype slash = key.indexOf(u'/');
        if (slash < 0) {
            sections[QString()].insert(key, entry.value());
        } else {
            sections[key.left(slash)].insert(key.sliced(slash + 1), entry.value());
        }
    }
    return sections;
}

QByteArray SectionHeader(const QString& section)
{
    QByteArray name;
    settings_text::AppendEscapedKey(section, name);
    if (name.isEmpty()) {
        return QByteArrayLiteral("[General]\n");
    }
    if (name.compare("general", Qt::CaseInsensitive) == 0) {
        return QByteArrayLiteral("[%General]\n");
    }
    return '[' + name + "]\n";
}

// Qt's writer takes a short write for success; a full disk gives one.
bool WriteAll(QIODevice& device, const QByteArray& bytes)
{
    return device.write(bytes) == bytes.size();
}

constexpr qsizetype kWriteChunkBytes = qsizetype{1} << 16;

}  // namespace settings_file_format_detail

void ParseSettingsText(QByteArrayView text, QSettings::SettingsMap& map)
{
    using namespace settings_file_format_detail;
    if (text.startsWith("\xef\xbb\xbf")) {
        text = text.sliced(3);
    }
    QString prefix;
    qsizetype position = 0;
    Line line;
    while (NextLine(text, position, line)) {
        const QByteArrayView content = text.sliced(line.start, line.length);
        if (content.startsWith('[')) {
            prefix = SectionPrefix(content);
            continue;
        }
        // A line without '=' is no setting (nor a comment, which the line
        // reader skipped); it is ignored.
        if (line.equals < 0) {
            continue;
        }
        const QString key = prefix + settings_text::UnescapedKey(content.trimmed());
        qsizetype valueLength = 0;
        map.insert(key, settings_text::UnescapedLineValue(text.sliced(line.equals + 1), valueLength));
        position = line.equals + 1 + valueLength;
    }
}

bool ReadSettingsFile(QIODevice& device, QSettings::SettingsMap& map)
{
    // A file is read where it lies: copied in, a file that holds large
    // scripts would first take as much memory again.
    if (auto* file = qobject_cast<QFileDevice*>(&device); file != nullptr && file->pos() == 0) {
        const qint64 size = file->size();
        if (size > kMaximumSettingsFileBytes) {
            return false;
        }
        if (uchar* bytes = size > 0 ? file->map(0, size, QFileDevice::MapPrivateOption) : nullptr) {
            ParseSettingsText(QByteArrayView(bytes, size), map);
            file->unmap(bytes);
            return true;
        }
    }
    const QByteArray text = device.read(kMaximumSettingsFileBytes + 1);
    if (text.size() > kMaximumSettingsFileBytes) {
        return false;
    }
    ParseSettingsText(text, map);
    return true;
}

bool WriteSettingsFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    using namespace settings_file_format_detail;
    const Sections sections = SectionsOf(map);
    bool first = true;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray block = first ? QByteArray() : QByteArrayLiteral("\n");
        first = false;
        block += SectionHeader(section.key());
        for (auto entry = section.value().cbegin(); entry != section.value().cend(); ++entry) {
            settings_text::AppendEscapedKey(entry.key(), block);
            block += '=';
            settings_text::AppendEscapedValue(entry.value(), block);
            block += '\n';
            if (block.size() >= kWriteChunkBytes) {
                if (!WriteAll(device, block)) {
                    return false;
                }
                block.clear();
            }
        }
        if (!WriteAll(device, block)) {
            return false;
        }
    }
    return true;
}

}  // namespace quenwick::app
