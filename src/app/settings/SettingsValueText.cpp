#include "app/settings/SettingsValueText.h"

#include "app/settings/SettingsByteScan.h"

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QIODevice>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <algorithm>
#include <array>

namespace quenwick::app::settings_text {

namespace settings_value_text_detail {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// What a backslash and the letter stand for; 0 for no named escape. A
// table: a stored script may hold millions of escapes.
constexpr std::array<char, 256> kNamedEscapes = [] {
    std::array<char, 256> named{};
    named['a'] = '\a';
    named['b'] = '\b';
    named['f'] = '\f';
    named['n'] = '\n';
    named['r'] = '\r';
    named['t'] = '\t';
    named['v'] = '\v';
    for (const char c : {'"', '?', '\'', '\\'}) {
        named[static_cast<unsigned char>(c)] = c;
    }
    return named;
}();

inline char NamedEscape(char c)
{
    return kNamedEscapes[static_cast<unsigned char>(c)];
}

// Digit values of the escapes' numbers by byte; -1 for no digit.
constexpr std::array<signed char, 256> DigitTable(int base)
{
    std::array<signed char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = -1;
    }
    for (int d = 0; d < 10 && d < base; ++d) {
        table['0' + d] = static_cast<signed char>(d);
    }
    for (int d = 10; d < base; ++d) {
        table['a' + d - 10] = static_cast<signed char>(d);
        table['A' + d - 10] = static_cast<signed char>(d);
    }
    return table;
}

constexpr std::array<signed char, 256> kHexDigitValues = DigitTable(16);
constexpr std::array<signed char, 256> kOctalDigitValues = DigitTable(8);

inline int DigitValue(const std::array<signed char, 256>& table, char c)
{
    return table[static_cast<unsigned char>(c)];
}

inline int HexValue(char16_t c)
{
    return c < 256 ? kHexDigitValues[c] : -1;
}

bool IsKeyCharacter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// A value of a type that has no text form of its own, in the data stream
// form of the Qt version the file format was made with.
QString StreamedText(const QVariant& value)
{
    const bool dateTime = value.metaType().id() == QMetaType::QDateTime;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
    }
    return (dateTime ? QLatin1String("@DateTime(") : QLatin1String("@Variant(")) + QLatin1String(bytes) + u')';
}

QVariant StreamedValue(const QString& text, qsizetype offset, QDataStream::Version version)
{
    QByteArray bytes = QStringView(text).sliced(offset).toLatin1();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(version);
    QVariant value;
    stream >> value;
    return value;
}

QString ValueText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QLatin1String("@ByteArray(") + QLatin1String(value.toByteArray()) + u')';
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null)) {
            return QLatin1String("@String(") + text + u')';
        }
        if (text.startsWith(u'@')) {
            text.prepend(u'@');
        }
        return text;
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", rect.x(), rect.y(), rect.width(), rect.height());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QString::asprintf("@Size(%d %d)", size.width(), size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QString::asprintf("@Point(%d %d)", point.x(), point.y());
    }
    default:
        return StreamedText(value);
    }
}

// The integers of "@Rect(1 2 3 4)" from the opening parenthesis on.
QStringList Arguments(const QString& text, qsizetype open)
{
    QStringList arguments;
    QString argument;
    for (qsizetype index = open + 1; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (c == u')') {
            arguments.append(argument);
        } else if (c == u' ') {
            arguments.append(argument);
            argument.clear();
        } else {
            argument.append(c);
        }
    }
    return arguments;
}

QVariant TextValue(const QString& text)
{
    if (!text.startsWith(u'@')) {
        return text;
    }
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray("))) {
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        }
        if (text.startsWith(QLatin1String("@String("))) {
            return QStringView(text).sliced(8).chopped(1).toString();
        }
        if (text.startsWith(QLatin1String("@Variant("))) {
            return StreamedValue(text, 9, QDataStream::Qt_4_0);
        }
        if (text.startsWith(QLatin1String("@DateTime("))) {
            return StreamedValue(text, 10, QDataStream::Qt_5_6);
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = Arguments(text, 5);
            if (a.size() == 4) {
                return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
            }
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList a = Arguments(text, 5);
            if (a.size() == 2) {
                return QSize(a[0].toInt(), a[1].toInt());
            }
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList a = Arguments(text, 6);
            if (a.size() == 2) {
                return QPoint(a[0].toInt(), a[1].toInt());
            }
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (text.startsWith(QLatin1String("@@"))) {
        return text.sliced(1);
    }
    return text;
}

QVariant TextListValue(const QStringList& texts)
{
    QStringList plain = texts;
    for (QString& text : plain) {
        if (!text.startsWith(u'@')) {
            continue;
        }
        if (text.size() < 2 || text.at(1) != u'@') {
            QVariantList values;
            values.reserve(texts.size());
            for (const QString& each : texts) {
                values.append(TextValue(each));
            }
            return values;
        }
        text.remove(0, 1);
    }
    return plain;
}

void AppendUtf8(QStringView text, qsizetype& index, QByteArray& out)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        out += text.sliced(index, 2).toUtf8();
        ++index;
        return;
    }
    out += text.sliced(index, 1).toUtf8();
}

void AppendEscapedText(const QString& text, QByteArray& out)
{
    const bool binary = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
                        text.startsWith(QLatin1String("@DateTime("));
    const qsizetype start = out.size();
    out.reserve(start + text.size() + text.size() / 2);
    bool needsQuotes = false;
    // After a numeric escape a hex digit would read as part of it.
    bool escapeHexDigit = false;
    const auto appendNumeric = [&](char16_t c) {
        out += "\\x";
        out += QByteArray::number(c, 16);
        escapeHexDigit = true;
    };
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t c = text.at(index).unicode();
        if (c == ';' || c == ',' || c == '=') {
            needsQuotes = true;
        }
        if (escapeHexDigit && HexValue(c) >= 0) {
            appendNumeric(c);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeHexDigit = true;
            break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && binary)) {
                appendNumeric(c);
            } else if (c >= 0x7F) {
                AppendUtf8(text, index, out);
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void AppendEscapedTextList(const QStringList& texts, QByteArray& out)
{
    // An empty list reads back as no value, whose list form is empty.
    if (texts.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype index = 0; index < texts.size(); ++index) {
        if (index != 0) {
            out += ", ";
        }
        AppendEscapedText(texts.at(index), out);
    }
}

// One value's text, from the start of the text to the end of its line (an
// unquoted line break or ';', or the text's end): a single text, or a list
// when an unquoted comma splits it. Quotes group, backslashes escape; blanks
// around unquoted parts go. The text is decoded into one buffer that grows
// as it fills: a stored script runs to many megabytes.
class ValueReader {
public:
    explicit ValueReader(QByteArrayView text)
        : text_(text),
          current_(std::min(text.size(), kFirstCapacityUnits) + kSpareUnits, Qt::Uninitialized),
          data_(current_.data())
    {
    }

    // True when the value is a list.
    bool Read()
    {
        SkipBlanks();
        bool chop = true;
        bool lineEnded = false;
        while (index_ < text_.size() && chop && !lineEnded) {
            switch (text_[index_]) {
            case '\\':
                if (!ReadWrittenEscapes()) {
                    chop = ReadEscape();
                }
                break;
            case '"':
                ++index_;
                currentQuoted_ = true;
                inQuotes_ = !inQuotes_;
                if (!inQuotes_) {
                    SkipBlanks();
                }
                break;
            case ',':
                if (!inQuotes_) {
                    EndListItem();
                    break;
                }
                ReadPlain();
                break;
            case '\n':
            case '\r':
            case ';':
                lineEnded = !inQuotes_;
                if (!lineEnded) {
                    ReadPlain();
                }
                break;
            default:
                ReadPlain();
            }
        }
        if (chop && !currentQuoted_) {
            ChopTrailingBlanks();
        }
        if (isList_) {
            list_.append(QString(data_, length_));
        } else {
            // Kept in its buffer: the part past the text was never written, so
            // it takes no memory, and copying it out would take as much again.
            current_.truncate(length_);
        }
        return isList_;
    }

    // The bytes the value took, up to its line's end.
    qsizetype Length() const { return index_; }
    const QString& Single() const { return current_; }
    const QStringList& List() const { return list_; }

private:
    // Short values take no more; a long one grows the buffer by doubling.
    static constexpr qsizetype kFirstCapacityUnits = 1024;
    // The most units a run of escapes reserves at once.
    static constexpr qsizetype kEscapeRunUnits = 4096;
    // Room past one unit a byte for what the decoder holds back between
    // runs, and for the last block a run is widened by.
    static constexpr qsizetype kSpareUnits = 16;

    // Room for `units` more.
    void Reserve(qsizetype units)
    {
        if (length_ + units + kSpareUnits > current_.size()) {
            Grow(units);
        }
    }

    // Never more than the text left could give, as each byte gives at most
    // one unit.
    Q_DECL_COLD_FUNCTION void Grow(qsizetype units)
    {
        const qsizetype needed = length_ + units + kSpareUnits;
        const qsizetype most = needed + (text_.size() - index_);
        current_.resize(std::max(needed, std::min(2 * current_.size(), most)));
        data_ = current_.data();
    }

    void Put(QChar c)
    {
        Reserve(1);
        data_[length_++] = c;
    }

    void ChopTrailingBlanks()
    {
        while (length_ > chopLimit_ && (data_[length_ - 1] == u' ' || data_[length_ - 1] == u'\t')) {
            --length_;
        }
    }

    void SkipBlanks()
    {
        while (index_ < text_.size() && (text_[index_] == ' ' || text_[index_] == '\t')) {
            ++index_;
        }
        chopLimit_ = length_;
    }

    // Up to the next byte the value's reader looks at.
    void ReadPlain()
    {
        using settings_scan::FindFirstOf;
        // Until the first byte past ASCII the decoder holds nothing back, and
        // ASCII decodes to itself.
        decoding_ = decoding_ || static_cast<unsigned char>(text_[index_]) >= 0x80;
        if (!decoding_) {
            const qsizetype end =
                FindFirstOf<'\\', '"', ',', '\n', '\r', ';'>(text_, index_ + 1, settings_scan::kStopPastAscii);
            Reserve(end - index_);
            settings_scan::WidenAscii(text_, index_, end, data_ + length_);
            length_ += end - index_;
            index_ = end;
            return;
        }
        const qsizetype end = FindFirstOf<'\\', '"', ',', '\n', '\r', ';'>(text_, index_ + 1);
        const QByteArrayView run = text_.sliced(index_, end - index_);
        index_ = end;
        Reserve(utf8_.requiredSpace(run.size()));
        length_ = utf8_.appendToBuffer(data_ + length_, run) - data_;
    }

    void EndListItem()
    {
        if (!currentQuoted_) {
            ChopTrailingBlanks();
        }
        if (!isList_) {
            isList_ = true;
            list_.clear();
        }
        list_.append(QString(data_, length_));
        length_ = 0;
        currentQuoted_ = false;
        ++index_;
        SkipBlanks();
    }

    // A run of the escapes the writer makes (a named one, or \x and its
    // digits), decoded in locals: a stored script may hold millions of them
    // in a row. Stops at any other byte or escape, and before digits that
    // run to the text's end, which ReadEscape tells; false when it read none.
    bool ReadWrittenEscapes()
    {
        const char* text = text_.data();
        const qsizetype size = text_.size();
        // Each escape takes two bytes at the least.
        const qsizetype most = std::min((size - index_) / 2, kEscapeRunUnits);
        Reserve(most);
        QChar* const first = data_ + length_;
        QChar* out = first;
        qsizetype index = index_;
        while (out < first + most && index + 1 < size && text[index] == '\\') {
            const char c = text[index + 1];
            if (const char named = NamedEscape(c); named != 0) {
                *out++ = QLatin1Char(named);
                index += 2;
                continue;
            }
            if (c != 'x') {
                break;
            }
            qsizetype end = index + 2;
            char16_t value = 0;
            int digit = 0;
            while (end < size && (digit = DigitValue(kHexDigitValues, text[end])) >= 0) {
                value = static_cast<char16_t>((value << 4) + digit);
                ++end;
            }
            if (end == index + 2 || end == size) {
                break;
            }
            *out++ = QChar(value);
            index = end;
        }
        if (out == first) {
            return false;
        }
        index_ = index;
        length_ += out - first;
        chopLimit_ = length_;
        return true;
    }

    // Past the backslash; false when the text ended inside the escape,
    // which leaves the trailing blanks as they are.
    Q_NEVER_INLINE bool ReadEscape()
    {
        ++index_;
        if (index_ >= text_.size()) {
            return false;
        }
        const char c = text_[index_++];
        if (const char named = NamedEscape(c); named != 0) {
            Put(QLatin1Char(named));
            chopLimit_ = length_;
            return true;
        }
        if (c == 'x') {
            if (index_ >= text_.size()) {
                return false;
            }
            if (DigitValue(kHexDigitValues, text_[index_]) >= 0) {
                return ReadNumber<4>(0);
            }
        } else if (const int digit = DigitValue(kOctalDigitValues, c); digit >= 0) {
            return ReadNumber<3>(static_cast<char16_t>(digit));
        } else if (c == '\n' || c == '\r') {
            // A continued line: \n, \r, \r\n and \n\r all end one.
            if (index_ < text_.size()) {
                const char next = text_[index_];
                if ((next == '\n' || next == '\r') && next != c) {
                    ++index_;
                }
            }
        }
        chopLimit_ = length_;
        return true;
    }

    // Every digit that follows; the value keeps its low 16 bits. Kept in
    // locals: a stored script may be millions of these.
    template <int Bits>
    bool ReadNumber(char16_t value)
    {
        constexpr const std::array<signed char, 256>& digits = Bits == 4 ? kHexDigitValues : kOctalDigitValues;
        const char* text = text_.data();
        const qsizetype size = text_.size();
        qsizetype index = index_;
        int next = 0;
        while (index < size && (next = DigitValue(digits, text[index])) >= 0) {
            value = static_cast<char16_t>((value << Bits) + next);
            ++index;
        }
        index_ = index;
        Put(QChar(value));
        if (index == size) {
            return false;
        }
        chopLimit_ = length_;
        return true;
    }

    QByteArrayView text_;
    qsizetype index_ = 0;
    qsizetype chopLimit_ = 0;
    bool isList_ = false;
    bool inQuotes_ = false;
    bool currentQuoted_ = false;
    // The text read so far: its first length_ units.
    QString current_;
    QChar* data_ = nullptr;
    qsizetype length_ = 0;
    bool decoding_ = false;
    QStringList list_;
    QStringDecoder utf8_{QStringDecoder::Utf8};
};

}  // namespace settings_value_text_detail

void AppendEscapedKey(const QString& key, QByteArray& out)
{
    using settings_value_text_detail::kHexDigits;
    out.reserve(out.size() + key.size() + key.size() / 2);
    for (const QChar character : key) {
        char16_t c = character.unicode();
        if (c == '/') {
            out += '\\';
        } else if (settings_value_text_detail::IsKeyCharacter(c)) {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHexDigits[c / 16];
            out += kHexDigits[c % 16];
        } else {
            out += "%U";
            char digits[4];
            for (int index = 3; index >= 0; --index) {
                digits[index] = kHexDigits[c % 16];
                c = static_cast<char16_t>(c / 16);
            }
            out.append(digits, 4);
        }
    }
}

QString UnescapedKey(QByteArrayView text)
{
    const QString decoded = QString::fromUtf8(text);
    QString key;
    key.reserve(decoded.size());
    qsizetype index = 0;
    while (index < decoded.size()) {
        const QChar c = decoded.at(index);
        if (c == u'\\') {
            key += u'/';
            ++index;
            continue;
        }
        if (c != u'%' || index == decoded.size() - 1) {
            key += c;
            ++index;
            continue;
        }
        const bool wide = decoded.at(index + 1) == u'U';
        const qsizetype first = index + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code = first + digits > decoded.size()
                                ? 0
                                : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            key += u'%';
            ++index;
            continue;
        }
        key += QChar(code);
        index = first + digits;
    }
    return key;
}

void AppendEscapedValue(const QVariant& value, QByteArray& out)
{
    using namespace settings_value_text_detail;
    const int type = value.metaType().id();
    // One value in a list would read back as that value alone; it keeps its
    // list by the data stream form.
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        QStringList texts;
        for (const QVariant& item : value.toList()) {
            texts.append(ValueText(item));
        }
        AppendEscapedTextList(texts, out);
        return;
    }
    AppendEscapedText(ValueText(value), out);
}

QVariant UnescapedLineValue(QByteArrayView text, qsizetype& length)
{
    using namespace settings_value_text_detail;
    ValueReader reader(text);
    const bool list = reader.Read();
    length = reader.Length();
    return list ? TextListValue(reader.List()) : TextValue(reader.Single());
}

}  // namespace quenwick::app::settings_text
