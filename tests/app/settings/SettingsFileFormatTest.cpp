// The settings file: what it writes is byte for byte what Qt's own INI
// writer makes of the same settings, what it reads of any text is what Qt's
// reader makes of it, and a write the device does not take whole fails.

#include "app/settings/SettingsFileFormat.h"
#include "harness/AppTestCase.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QPoint>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRect>
#include <QtCore/QSettings>
#include <QtCore/QSize>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace settings_file_format_test {

using quenwick::app::kMaximumSettingsFileBytes;
using quenwick::app::ReadSettingsFile;
using quenwick::app::ParseSettingsText;
using quenwick::app::WriteSettingsFile;
using Map = QSettings::SettingsMap;

// Qt's settings tidy the slashes of a key they are asked for, so a stored
// key that is empty or has a leading, trailing or doubled one has no value
// through them.
bool isReachableKey(const QString& key)
{
    // Refuses "", "/a", "a/" and "a//b", and lets "a/b" through.
    return !key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/') && !key.contains(QLatin1String("//"));
}

// Works on its own copy of the map, so the caller's stays whole. It puts our reader's result on
// the same footing as QtIniFile::read, which leaves such keys out itself.
Map withoutUnreachableKeys(Map map)
{
    map.removeIf([](const auto& entry) { return !isReachableKey(entry.key()); });
    return map;
}

// Qt's INI format on a file of its own (a fresh name each time: settings
// objects share what they read of a path).
class QtIniFile {
public:
    QtIniFile() : path_(folder_.filePath(QStringLiteral("settings.ini"))) {}

    QByteArray written(const Map& map) const
    {
        {
            // The inner block ends the settings object before bytes() opens the file: its
            // destructor is what writes pending values to disk.
            QSettings settings(path_, QSettings::IniFormat);
            for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
                settings.setValue(entry.key(), entry.value());
            }
        }
        return bytes();
    }

    Map read(const QByteArray& text) const
    {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            return {};
        }
        // Closed before QSettings opens the path, so that buffered bytes have reached the file.
        file.close();
        const QSettings settings(path_, QSettings::IniFormat);
        Map map;
        for (const QString& key : settings.allKeys()) {
            if (isReachableKey(key)) {
                map.insert(key, settings.value(key));
            }
        }
        return map;
    }

private:
    QByteArray bytes() const
    {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must stay declared before path_: members are built in this order, and path_ is made from the
    // folder. The folder and its file go when the object does.
    QTemporaryDir folder_;
    QString path_;
};

QByteArray ourText(const Map& map)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A failed write gives a text that stands out in a comparison; an empty array could pass for
    // the text of an empty map.
    return WriteSettingsFile(buffer, map) ? buffer.data() : QByteArray("write failed");
}

Map ourRead(const QByteArray& text)
{
    Map map;
    ParseSettingsText(text, map);
    return map;
}

QString allCodeUnits()
{
    QString text;
    // Starts at 1, as NUL has a row of its own among the escapes. The characters added after the
    // loop reach past Latin script, and the last of them takes two code units, a surrogate pair.
    for (char16_t c = 1; c < 0x180; ++c) {
        text += QChar(c);
    }
    return text + QStringLiteral("\u20ac\u4e2d\U0001F600 end");
}

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    // Hex digits follow the last byte: if a writer puts that byte as a hex escape, it has to keep
    // the digits from being read as part of it.
    return bytes + "0a1F";
}

// Takes `capacity` bytes and then no more, as a full disk does.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 capacity) : capacity_(capacity) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // With a capacity of 5, a write of 8 bytes takes 5 and reports 5, and the next one takes
        // none and reports -1. A writer therefore meets both a short count and an error. A write
        // of no bytes gives 0, not an error.
        const qint64 taken = std::min(length, capacity_ - taken_);
        taken_ += taken;
        return taken == 0 && length > 0 ? -1 : taken;
    }

private:
    qint64 capacity_;
    qint64 taken_ = 0;
};

class SettingsFileFormatTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void writesWhatQtWrites_data()
    {
        QTest::addColumn<Map>("map");
        QTest::newRow("plain") << Map{{"paths/packsDirectory", "/home/user/Packs"}, {"top", "level"}};
        QTest::newRow("every code unit") << Map{{"inputs/baseScript", allCodeUnits()}};
        QTest::newRow("blanks and separators")
            << Map{{"a/lead", " x"}, {"a/trail", "x "}, {"a/comma", "a,b"}, {"a/semi", "a;b"},
                   {"a/equals", "a=b"}, {"a/quote", "say \"hi\""}, {"a/empty", ""}};
        QTest::newRow("at signs") << Map{{"a/one", "@x"}, {"a/two", "@@x"}, {"a/invalid", "@Invalid()"}};
        // The literals are split so that the C++ compiler does not draw the digits into its own
        // escapes. The length of 4 keeps the text whole past its NUL: x, NUL, 1, a. In the file
        // the same trouble returns, as a hex digit right after a hex escape would be read as part
        // of it.
        QTest::newRow("escapes then digits")
            << Map{{"a/nul", QString::fromLatin1("x\0" "1a", 4)}, {"a/control", QString::fromLatin1("\x01" "7f")}};
        QTest::newRow("every byte") << Map{{"whiteboards/boardsV2", allBytes()}, {"b/empty", QByteArray()}};
        // Commas and quotes inside a byte array: a comma left unquoted in the file would split the
        // value into a list.
        QTest::newRow("json document")
            << Map{{"targets/poses", QByteArray(R"({"version":1,"selectedId":"a,b","targets":[]})")}};
        QTest::newRow("numbers and switches")
            << Map{{"n/int", 5}, {"n/negative", -12}, {"n/big", qlonglong(1) << 40}, {"n/double", 0.1},
                   {"n/true", true}, {"n/false", false}};
        // Lists of none, one and two entries, as the file has no brackets to tell a list of one
        // from a plain value. The entry " c,d " holds both a comma and outer blanks, which have to
        // survive beside the commas that part the entries.
        QTest::newRow("lists") << Map{{"l/none", QStringList()}, {"l/one", QStringList{"a"}},
                                      {"l/two", QStringList{"a b", " c,d "}},
                                      {"l/variants", QVariantList{1, "x", QByteArray("y")}},
                                      {"l/single", QVariantList{"only"}}};
        QTest::newRow("other types")
            << Map{{"t/rect", QRect(1, 2, 3, 4)}, {"t/size", QSize(5, 6)}, {"t/point", QPoint(-7, 8)},
                   {"t/time", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)},
                   {"t/map", QVariantMap{{"k", 1}}}, {"t/none", QVariant()}};
        // A group called General meets the section that the INI format uses for keys without a
        // group. The sign in "percent%41" must be escaped itself, or the key would read back as
        // "percentA".
        QTest::newRow("keys") << Map{{"group/sub/key", "1"}, {"General/x", "2"}, {"general/y", "3"},
                                     {"with space/k e y", "4"}, {QStringLiteral("\u00e9/\u4e2d%"), "5"},
                                     {"percent%41/k", "6"}};
    }

    void writesWhatQtWrites()
    {
        QFETCH(Map, map);
        const QByteArray expected = QtIniFile().written(map);
        // The texts are compared first, so the text read below is one that both writers produce.
        QCOMPARE(ourText(map), expected);
        // Read from a path of its own: Qt's cache of the written path could
        // answer with the typed values written instead of the text's.
        QCOMPARE(ourRead(expected), QtIniFile().read(expected));
    }

    void readsWhatQtReads_data()
    {
        // The rows give no expected result: Qt's reader, run on the same text, supplies it.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("comments and junk") << QByteArray("; first\n[a]\nk=v ; trailing\nno equals\n  ;x=1\nm = 2 \n");
        QTest::newRow("general sections") << QByteArray("[General]\nx=1\n[%General]\ny=2\n[general]\nz=3\n");
        QTest::newRow("quotes over lines") << QByteArray("[a]\nk=\"one\ntwo\"\nm=\"a\" b \"c\"\n");
        // A backslash at the end of a line, once before a bare newline and once before a carriage
        // return and newline.
        QTest::newRow("continued line") << QByteArray("[a]\nk=one\\\ntwo\nm=x\\\r\ny\n");
        // Each doubled backslash is a single one in the text. The row mixes named escapes with an
        // unknown one, \q, and has A both as hex \x41 and as octal \101. It also has a hex escape
        // stopped by a g, one without digits, and a lone backslash as the text's last byte.
        QTest::newRow("escapes") << QByteArray("[a]\nk=\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\\\q\\x41\\x4g\\101\\0\n"
                                               "m=\\x\nn=\\x41\no=tail\\");
        QTest::newRow("digits to the text's end") << QByteArray("[a]\nk=a\\n\\x41");
        QTest::newRow("no digit at the text's end") << QByteArray("[a]\nk=a\\t\\x");
        QTest::newRow("escapes then blanks") << QByteArray("[a]\nk=\\n\\x41  \nm=\\t \\x20 \t\n");
        QTest::newRow("lists") << QByteArray("[a]\nk=a, b ,c\nm=\"a,b\", c\nn=,\no=@ByteArray(x), @@y\np=a,\\x20\n");
        QTest::newRow("windows lines and bom") << QByteArray("\xef\xbb\xbf[a]\r\nk=v\r\n\r\n[b]\r\nm=w\r\n");
        // Percent escapes that are whole, such as %2F for a slash and %U00e9 with its four digits,
        // beside broken ones: %zz, a lone percent sign, and %U12, which is two digits short.
        QTest::newRow("keys") << QByteArray("[a%2Fb]\nsub\\key=1\n%U00e9=2\n%zz=3\n%=4\n%U12=5\n");
        QTest::newRow("duplicates") << QByteArray("[a]\nk=1\n[b]\nk=2\n[a]\nk=3\n");
        QTest::newRow("no closing bracket") << QByteArray("[a\nk=1\n");
        QTest::newRow("invalid utf-8") << QByteArray("[a]\nk=\xff\xfe x\nm=\xc3\n");
        // Characters broken off part way: \xc3 lacks its second byte, \xe2\x82 its third, and
        // \xf0\x9f its last two. What follows is an escape, a quote or a comma, so a decoder may
        // not join bytes across them. The last value has one whole character before the escape and
        // a half one after it.
        QTest::newRow("utf-8 cut by escapes, quotes and commas")
            << QByteArray("[a]\nk=ab\xc3\\ncd\nm=\xe2\x82\\x41\nn=x\xf0\x9f\"q\"\no=a\xc3,b\np=\xc3\xa9\\n\xc3\n");
        // The first run alone is 11 bytes times 20000, or 220000 bytes. Long runs of escapes and
        // of characters of two, three and four bytes follow.
        QTest::newRow("long values") << QByteArray("[a]\nk=") + QByteArray("plain text ").repeated(20000) +
                                            QByteArray("\\n").repeated(5000) + QByteArray("\xc3\xa9").repeated(5000) +
                                            QByteArray("\xf0\x9f\x98\x80").repeated(5000) + "\nm=" +
                                            QByteArray("\\x1f\\x61").repeated(20000) + " , " +
                                            QByteArray("\xe2\x82\xac").repeated(3000) + "\n";
        // Values with a type prefix, some of them malformed: the size has one number instead of
        // two, and one type name is unknown.
        QTest::newRow("typed values") << QByteArray("[a]\nb=@ByteArray(\\x1\\xff)\ni=@Invalid()\nr=@Rect(1 2 3 4)\n"
                                                    "s=@Size(1)\np=@Point(3 4)\nt=@String(x\\0y)\nu=@Unknown(1)\n");
    }

    void readsWhatQtReads()
    {
        QFETCH(QByteArray, text);
        // Nothing is filtered from our side here, so a row whose text gives an unreachable key
        // would fail; randomTextsReadAsQtReadsThem is the place for those.
        QCOMPARE(ourRead(text), QtIniFile().read(text));
    }

    // Random texts of the characters that matter to the format, written by
    // Qt and read here, and written here and read by Qt.
    void randomSettingsRoundTripBothWays()
    {
        const QString alphabet = QStringLiteral("ab9 ,;=\"\\@%/\n\t\r()\u00e9\u4e2d");
        // A fixed seed gives the same texts in every run, so a failure can be repeated.
        QRandomGenerator random(73);
        const auto text = [&](int most) {
            QString value;
            // The bound is exclusive, hence the one added: text(6) gives zero to six characters.
            const int length = int(random.bounded(most + 1));
            for (int i = 0; i < length; ++i) {
                value += alphabet.at(int(random.bounded(alphabet.size())));
            }
            return value;
        };
        for (int round = 0; round < 200; ++round) {
            Map map;
            for (int entry = 0; entry < 4; ++entry) {
                // Keeps keys reachable and distinct. For entry 2, " a/9 " loses its slash and
                // outer blanks and becomes "g2/a9", and a text with nothing left becomes "g2/k".
                // The number in the group keeps two entries with the same text apart.
                QString key = text(6).remove(u'/').trimmed();
                key = QStringLiteral("g%1/").arg(entry) + (key.isEmpty() ? QStringLiteral("k") : key);
                map.insert(key, random.bounded(2) == 0 ? QVariant(text(12)) : QVariant(text(12).toUtf8()));
            }
            const QtIniFile qt;
            const QByteArray written = qt.written(map);
            QCOMPARE(ourText(map), written);
            QCOMPARE(ourRead(written), qt.read(written));
        }
    }

    // Random texts of the format's own characters, in runs long enough to
    // span the reader's blocks, read as Qt reads them.
    void randomTextsReadAsQtReadsThem()
    {
        // Some pieces mean something else once joined: \x4 before b9 makes a longer hex escape,
        // and \xc3 before \xa9 makes one whole character.
        const QByteArray pieces[] = {"a",  "b9", " ",   ",",  ";",  "=",   "\"",   "\\", "\\x4", "\\1", "\\n",
                                     "\n", "\r", "\t", "[s]", "@",  "%41", "\xc3", "\xa9", "\xe2\x82\xac",
                                     QByteArray("plain text run ").repeated(3)};
        QRandomGenerator random(7331);
        for (int round = 0; round < 300; ++round) {
            QByteArray text;
            const int count = int(random.bounded(1, 40));
            for (int piece = 0; piece < count; ++piece) {
                text += pieces[random.bounded(int(std::size(pieces)))];
            }
            // Filtered on our side alone, because QtIniFile::read has already dropped the
            // unreachable keys from its own.
            QCOMPARE(withoutUnreachableKeys(ourRead(text)), QtIniFile().read(text));
        }
    }

    // A file reads as its text does, mapped or not, in either mode the
    // settings open it in; the values outlive the file. One past the bound
    // is refused.
    void aFileReadsAsItsText()
    {
        // Sizes far above a small buffer: a newline is written as a two-byte escape, so the first
        // value takes about 600000 bytes in the file.
        const Map written{{"a/script", QString(300000, u'\n') + QStringLiteral("\u00e9 end")},
                          {"b/bytes", QByteArray(70000, '\xff')},
                          {"c/list", QStringList{"x", "y,z"}}};
        const QByteArray text = ourText(written);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.conf"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(text) == text.size());
        out.close();
        for (const QIODevice::OpenMode mode : {QIODevice::ReadOnly, QIODevice::ReadWrite}) {
            Map map;
            {
                // The file is gone at the end of this block, before the comparison, so a value
                // that still pointed into a mapping of it would show up there.
                QFile file(path);
                QVERIFY(file.open(mode));
                QVERIFY(ReadSettingsFile(file, map));
            }
            QCOMPARE(map, ourRead(text));
        }
        QBuffer buffer;
        // A buffer has no file behind it to map, so its bytes have to be read through the device.
        buffer.setData(text);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Map fromBuffer;
        QVERIFY(ReadSettingsFile(buffer, fromBuffer));
        QCOMPARE(fromBuffer, ourRead(text));

        QFile empty(folder.filePath(QStringLiteral("empty.conf")));
        // Opening it for writing too creates the file, with no bytes in it. An empty file is a
        // success that yields no settings, not a failure.
        QVERIFY(empty.open(QIODevice::ReadWrite));
        Map none;
        QVERIFY(ReadSettingsFile(empty, none));
        QVERIFY(none.isEmpty());

        QFile large(path);
        // The file still begins with the good text written above, so the empty map shows that none
        // of it was taken.
        QVERIFY(large.open(QIODevice::ReadWrite) && large.resize(kMaximumSettingsFileBytes + 1));
        Map refused;
        QVERIFY(!ReadSettingsFile(large, refused));
        QVERIFY(refused.isEmpty());
    }

    void aWriteTheDeviceDoesNotTakeWholeFails()
    {
        const Map map{{"a/small", "x"}, {"b/large", QByteArray(200000, 'y')}, {"c/last", "z"}};
        const qint64 size = ourText(map).size();
        // Room for nothing, for part of the first lines, for half, which ends within the 200000
        // bytes of the middle value, and for all but the last three bytes or one. The last cases
        // make the outcome of the final bytes count.
        for (const qint64 capacity : {qint64(0), qint64(5), size / 2, size - 3, size - 1}) {
            FullDevice device(capacity);
            QVERIFY2(!WriteSettingsFile(device, map), qPrintable(QString::number(capacity)));
        }
        // Exactly the needed room is enough, so the failures above come from the capacity and not
        // from the map.
        FullDevice roomy(size);
        QVERIFY(WriteSettingsFile(roomy, map));
    }
};

QUENWICK_APP_TEST(SettingsFileFormatTest)

}  // namespace settings_file_format_test

#include "SettingsFileFormatTest.moc"
