// The debugger's pure helpers: highlighting, code lines, inline values, the
// LLDB text and quoting helpers, live statements and the reading of answers.

#include "DebuggerTestMain.h"

#include "viewer/debugger/DebuggerOutput.h"
#include "viewer/debugger/DebuggerText.h"
#include "viewer/debugger/InlineValues.h"
#include "viewer/debugger/LiveStatement.h"
#include "viewer/debugger/SourceHighlighter.h"
#include "viewer/debugger/SourceTree.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace quenwick::viewer;

// Checks the debugger's free functions by value, without a model, a worker or LLDB: text or small
// structures go in, and the result is compared. Where a function has a twin ending in _data, the
// twin adds named rows and QtTest runs the test once for each of them, with QFETCH reading the
// columns by name. LLDB's answers are written as string literals with their line ends, and so fix
// the forms that ProcessDebuggerOutput() has to read. The tests share no state and do not depend
// on their order.
class DebuggerTextTest : public QObject {
    Q_OBJECT

private slots:
    void highlightsEachTokenClass();
    void numbersAreWholeTokens_data();
    void numbersAreWholeTokens();
    void themesDiffer();
    void codeLines_data();
    void codeLines();
    void inlineValuesMatchWholeIdentifiers_data();
    void inlineValuesMatchWholeIdentifiers();
    void inlineValuesStopAtThreeLabels();
    void computesInlineValuesPerFile();
    void cleansDebuggerText();
    void readsJsonNumberLists();
    void quotesForLldbAndShell_data();
    void quotesForLldbAndShell();
    void findsControlCharacters_data();
    void findsControlCharacters();
    void detectsPrintingStatements_data();
    void detectsPrintingStatements();
    void wrapsPrintingStatements();
    void findsStatementEnds_data();
    void findsStatementEnds();
    void readsStateAndErrorLines();
    void invalidStateLineIsAnError();
    void finishTimeOnlyWhenNumeric();
    void readsFrameVariablesSortedAndCapped();
    void extractsTheLastDebugPrintBlock();
    void findsTheStopLocationAndTickBoundary();
    void splitsSourceLines_data();
    void splitsSourceLines();
    void mapsDebuggerPaths_data();
    void mapsDebuggerPaths();
    void ordersTheFileTree();
};

void DebuggerTextTest::highlightsEachTokenClass()
{
    // One line with a keyword, an operator, a string and a comment. The result is HTML, so the <
    // must come out escaped, and the pre element keeps the blanks of the source.
    const QString html = HighlightSourceLine(QStringLiteral("if (a < b) return \"x\"; // done"), false);
    QVERIFY(html.startsWith(QStringLiteral("<pre style=\"margin:0; white-space:pre\">")));
    QVERIFY(html.endsWith(QStringLiteral("</pre>")));
    QVERIFY(html.contains(QStringLiteral("a &lt; b")));
    QVERIFY(html.contains(QStringLiteral("<span style=\"color:#235f9e;font-weight:600\">if</span>")));
    QVERIFY(html.contains(QStringLiteral("<span style=\"color:#235f9e;font-weight:600\">return</span>")));
    QVERIFY(html.contains(QStringLiteral("<span style=\"color:#8a4f27\">\"x\"</span>")));
    // The comment runs to the end of the line, so its span must close right before the closing pre
    // tag.
    QVERIFY(html.contains(QStringLiteral("<span style=\"color:#6b786b\">// done</span></pre>")));
}

void DebuggerTextTest::numbersAreWholeTokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("coloured");
    QTest::newRow("float suffix") << "1.5f" << true;
    QTest::newRow("unsigned suffix") << "42u" << true;
    // The digit belongs to the identifier x1 and is no number of its own.
    QTest::newRow("after a letter") << "x1" << false;
    QTest::newRow("hexadecimal") << "0x1F" << false;
}

void DebuggerTextTest::numbersAreWholeTokens()
{
    QFETCH(QString, text);
    QFETCH(bool, coloured);
    // The span is built around the whole text, so false means that the text was not coloured as
    // one number. It says nothing about a part of it.
    const QString span = QStringLiteral("<span style=\"color:#8b3fa3\">%1</span>").arg(text);
    QCOMPARE(HighlightSourceLine(text, false).contains(span), coloured);
}

void DebuggerTextTest::themesDiffer()
{
    QVERIFY(HighlightSourceLine(QStringLiteral("return 1;"), true).contains(QStringLiteral("#80b9ef")));
    QVERIFY(!HighlightSourceLine(QStringLiteral("return 1;"), false).contains(QStringLiteral("#80b9ef")));
}

void DebuggerTextTest::codeLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("code");
    QTest::newRow("statement") << "  x = 1;" << true;
    QTest::newRow("blank") << "   " << false;
    // Leading blanks do not matter here or in the brace row below: the first characters after them
    // decide.
    QTest::newRow("comment") << "  // note" << false;
    QTest::newRow("preprocessor") << "#include <x>" << false;
    QTest::newRow("open brace") << " {" << false;
    QTest::newRow("close brace") << "}" << false;
    // A brace alone on its line is no code, but with a semicolon after it the line counts as code.
    QTest::newRow("brace and more") << "};" << true;
}

void DebuggerTextTest::codeLines()
{
    QFETCH(QString, text);
    QFETCH(bool, code);
    QCOMPARE(IsCodeLine(text), code);
}

void DebuggerTextTest::inlineValuesMatchWholeIdentifiers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "speed" << "return speed;" << "speed = 3";
    QTest::newRow("in parentheses") << "speed" << "f(speed)" << "speed = 3";
    // Letters and underscores next to the name make it part of a longer identifier, so speedLimit
    // and my_speed get no label.
    QTest::newRow("longer name") << "speed" << "speedLimit = 2;" << "";
    QTest::newRow("prefixed") << "speed" << "my_speed = 2;" << "";
    // No label for `this`, even where it stands as a whole word.
    QTest::newRow("this") << "this" << "this->x = 1;" << "";
    // The trailing underscore belongs to the name, and the arrow after it ends the identifier.
    QTest::newRow("member access") << "impl_" << "impl_->cursor += count;" << "impl_ = 3";
}

void DebuggerTextTest::inlineValuesMatchWholeIdentifiers()
{
    QFETCH(QString, name);
    QFETCH(QString, line);
    QFETCH(QString, expected);
    // The matcher is made from one variable with the value 3, and an empty expected text stands
    // for no label.
    QCOMPARE(InlineValueForLine(InlineValueMatchers({{name, QStringLiteral("3")}}), line), expected);
}

void DebuggerTextTest::inlineValuesStopAtThreeLabels()
{
    const auto matchers = InlineValueMatchers(
        {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
    // All five names occur and e stands first in the line, yet the three places go to a, b and c.
    // The order in the line therefore does not decide which labels are kept.
    QCOMPARE(InlineValueForLine(matchers, QStringLiteral("e = a + b + c + d;")), QStringLiteral("a = 1   b = 2   c = 3"));
}

void DebuggerTextTest::computesInlineValuesPerFile()
{
    const QVariantList variables{QVariantMap{{"name", "count"}, {"value", "1"}}};
    const InlineValuesByPath values = ComputeInlineValues(
        variables, {{"src/a.cpp", {"count += 1;", "other();"}}, {"src/b.cpp", {}}});
    // Every source line has its entry, empty where no variable occurs, so an index in the list
    // still matches the line.
    QCOMPARE(values.value("src/a.cpp"), QStringList({"count = 1", ""}));
    // value() would give the same empty list for a missing key, so contains() is needed to show
    // that a file without lines gets an entry.
    QVERIFY(values.contains("src/b.cpp"));
}

void DebuggerTextTest::cleansDebuggerText()
{
    // A line with the DW_TAG_member text is dropped whole, including the x and y around it, and
    // only blank lines are left.
    QCOMPARE(CleanDebuggerText(QStringLiteral("\n  x DW_TAG_member '_M_t' y\n   \n")), QString());
    // Blank lines go, and the text as a whole is trimmed at both ends. Lines are not trimmed one
    // by one, which is why the blank before `two` stays.
    QCOMPARE(CleanDebuggerText(QStringLiteral("  one\n\n two  \nDW_TAG_member '_M_t'\n")), QStringLiteral("one\n two"));
}

void DebuggerTextTest::readsJsonNumberLists()
{
    // An element that is not a number becomes 0 and is not dropped, so the values after it keep
    // their places. A value that is no array at all gives an empty list.
    QCOMPARE(JsonNumberList(QJsonArray{1, "x", 2.5}), (QVariantList{1.0, 0.0, 2.5}));
    QVERIFY(JsonNumberList(QJsonValue(3)).isEmpty());
}

void DebuggerTextTest::quotesForLldbAndShell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lldb");
    QTest::addColumn<QString>("shell");
    QTest::newRow("plain") << "/a b/c" << "\"/a b/c\"" << "'/a b/c'";
    // Inside double quotes LLDB reads a backslash as an escape, so it is doubled. Single quotes in
    // the shell leave it as it is.
    QTest::newRow("backslash") << "a\\b" << "\"a\\\\b\"" << "'a\\b'";
    QTest::newRow("double quote") << "a\"b" << "\"a\\\"b\"" << "'a\"b'";
    // LLDB evaluates text between backticks in a command and puts the result in its place, so they
    // need a backslash even within double quotes.
    QTest::newRow("backtick") << "a`id`b" << "\"a\\`id\\`b\"" << "'a`id`b'";
    // A single-quoted shell word cannot hold a single quote. The word is closed, an escaped quote
    // is added and a new word is opened, so it's becomes 'it'\''s'.
    QTest::newRow("single quote") << "it's" << "\"it's\"" << "'it'\\''s'";
}

void DebuggerTextTest::quotesForLldbAndShell()
{
    QFETCH(QString, text);
    QFETCH(QString, lldb);
    QFETCH(QString, shell);
    QCOMPARE(LldbQuoted(text), lldb);
    QCOMPARE(ShellQuoted(text), shell);
}

void DebuggerTextTest::findsControlCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    // Tab is the one control character that is not reported, since source lines are often indented
    // with it.
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("plain") << "printf(\"%d\", x);" << false;
    // A terminal takes 0x03 as Ctrl-C and 0x04 as Ctrl-D, so neither would arrive as plain text.
    QTest::newRow("interrupt") << QString("a") + QChar(0x03) << true;
    QTest::newRow("end of transmission") << QString(QChar(0x04)) << true;
    QTest::newRow("line feed") << "a\nb" << true;
    // 0x7f lies apart from the control characters below the blank, so a test for small values
    // alone would miss it.
    QTest::newRow("delete") << QString(QChar(0x7f)) << true;
}

void DebuggerTextTest::findsControlCharacters()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QCOMPARE(HoldsTerminalControlCharacter(text), found);
}

void DebuggerTextTest::detectsPrintingStatements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("printing");
    QTest::newRow("printf") << "printf(\"%d\\n\", x)" << true;
    QTest::newRow("std puts") << "std::puts(\"x\")" << true;
    QTest::newRow("stream") << "std::cout << x" << true;
    // Blanks between the name and its parenthesis do not hide the call.
    QTest::newRow("qDebug") << "qDebug () << x" << true;
    QTest::newRow("inside a string") << "s = \"printf(\"" << false;
    // Without the C++ escapes the statement reads s = "\" printf(". The backslash keeps the second
    // quote from ending the string, so the name is still inside it.
    QTest::newRow("escaped quote") << "s = \"\\\" printf(\"" << false;
    QTest::newRow("line comment") << "x = 1 // printf(x)" << false;
    QTest::newRow("block comment") << "x = /* puts(y) */ 1" << false;
    // The name has to match as a whole, so printf within sprintf_like does not count.
    QTest::newRow("other call") << "sprintf_like(x)" << false;
}

void DebuggerTextTest::detectsPrintingStatements()
{
    QFETCH(QString, statement);
    QFETCH(bool, printing);
    QCOMPARE(IsPrintingStatement(statement), printing);
}

void DebuggerTextTest::wrapsPrintingStatements()
{
    // A statement that prints nothing is trimmed and loses its semicolon. It gets no markers, so
    // no token is needed.
    QCOMPARE(PrepareLiveStatement(QStringLiteral("  speed = 2;  "), QString()), QStringLiteral("speed = 2"));
    // The token goes into both markers, so the output of this one statement can be found in LLDB's
    // answer. The comma operator runs its parts from left to right, which puts the begin marker
    // first and the end marker last while the whole stays a single expression.
    QCOMPARE(PrepareLiveStatement(QStringLiteral("printf(\"%d\\n\", count);"), QStringLiteral("T")),
             QStringLiteral("(void)(__builtin_printf(\"@QUENWICK_DEBUG_PRINT_BEGIN_T@\\n\"), "
                            "(void)(__builtin_printf(\"%d\\n\", count)), "
                            "__builtin_printf(\"@QUENWICK_DEBUG_PRINT_END_T@\\n\"))"));
    // puts adds a line feed by itself, so its replacement needs "%s\n" to print the same text.
    QVERIFY(PrepareLiveStatement(QStringLiteral("std::puts(name);"), QStringLiteral("T"))
                .contains(QStringLiteral("(void)(__builtin_printf(\"%s\\n\", name))")));
    QVERIFY(PrepareLiveStatement(QStringLiteral("std::printf(\"x\");"), QStringLiteral("T"))
                .contains(QStringLiteral("(void)(__builtin_printf(\"x\"))")));
}

void DebuggerTextTest::findsStatementEnds_data()
{
    // Both line numbers count from 1.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("one line") << QStringList{"x = 1;", "y = 2;"} << 1 << 1;
    QTest::newRow("arguments continue") << QStringList{"f(a,", "  b);", "y = 2;"} << 1 << 2;
    QTest::newRow("parenthesis in a string") << QStringList{"f(\")\",", "  b);"} << 1 << 2;
    QTest::newRow("block opener") << QStringList{"if (x) {", "y = 1;"} << 1 << 1;
    // When the lines run out before the statement ends, the start line is returned and not the
    // last one.
    QTest::newRow("no end") << QStringList{"f(a,", "b"} << 1 << 1;
}

void DebuggerTextTest::findsStatementEnds()
{
    QFETCH(QStringList, lines);
    QFETCH(int, start);
    QFETCH(int, end);
    QCOMPARE(StatementEndLine(lines, start), end);
}

void DebuggerTextTest::readsStateAndErrorLines()
{
    // The answer mixes \r\n with \r\r\n, and both must count as the end of one line. The first
    // line is just an echoed command and yields nothing.
    const ProcessedDebuggerOutput output = ProcessDebuggerOutput(
        QStringLiteral("continue\r\n@QUENWICK_STATE {\"tick\":3,\"timeMs\":30,\"horizonMs\":6000,\"position\":[1,2,3],"
                       "\"rotation\":[0,0,0,1],\"accelerate\":1,\"checkpointsCollected\":2,\"raceCompleted\":true,"
                       "\"finishTimeMs\":7005}\r\r\n@QUENWICK_ERROR {\"message\":\"worker broke\"}\r\n"),
        false, true, QString());
    QCOMPARE(output.frames.size(), 1);
    const QVariantMap frame = output.frames.front().toMap();
    QCOMPARE(frame.value("tick").toLongLong(), 3);
    QCOMPARE(frame.value("horizonMs").toLongLong(), 6000);
    QCOMPARE(frame.value("position").toList(), (QVariantList{1.0, 2.0, 3.0}));
    // The JSON has no linearSpeed, and the frame is still accepted, with an empty list in that
    // place.
    QCOMPARE(frame.value("linearSpeed").toList(), QVariantList());
    QCOMPARE(frame.value("checkpointsCollected").toInt(), 2);
    QCOMPARE(frame.value("raceCompleted").toBool(), true);
    QCOMPARE(frame.value("finishTimeMs").toLongLong(), 7005);
    QCOMPARE(output.errors, QStringList{"worker broke"});
}

void DebuggerTextTest::invalidStateLineIsAnError()
{
    // Three bad lines: JSON that is cut off, JSON that is an array and not an object, and an error
    // without a message. None gives a frame, and each adds one error in the order of the lines,
    // with a fixed text where the worker sent none.
    const ProcessedDebuggerOutput output = ProcessDebuggerOutput(
        QStringLiteral("@QUENWICK_STATE {\"tick\":\n@QUENWICK_STATE [1]\n@QUENWICK_ERROR {}\n"), false, true, QString());
    QVERIFY(output.frames.isEmpty());
    QCOMPARE(output.errors, (QStringList{"Reference worker emitted an invalid state.",
                                         "Reference worker emitted an invalid state.", "Reference worker failed."}));
}

void DebuggerTextTest::finishTimeOnlyWhenNumeric()
{
    const auto frameOf = [](const char* json) { return StateFrameFromJson(QJsonDocument::fromJson(json).object()); };
    // A finish time given as text is left out, so a frame that has the key has a number in it. A
    // missing tick, in contrast, is read as 0.
    QVERIFY(!frameOf("{\"finishTimeMs\":\"7\"}").contains("finishTimeMs"));
    QVERIFY(!frameOf("{}").contains("finishTimeMs"));
    QCOMPARE(frameOf("{}").value("tick").toLongLong(), 0);
}

void DebuggerTextTest::readsFrameVariablesSortedAndCapped()
{
    // The echoed command and the line without a type in parentheses must be passed over, while the
    // blanks before (float) do no harm.
    QString answer = QStringLiteral("frame variable --show-types\n(int) zeta = 1\n  (float) alpha = 2.5\nnot a variable\n");
    for (int index = 0; index < 600; ++index) {
        // Padding to three digits, v000 to v599, makes the order of the texts the same as that of
        // the numbers.
        answer += QStringLiteral("(int) v%1 = %1\n").arg(index, 3, 10, QLatin1Char('0'));
    }
    const ProcessedDebuggerOutput output = ProcessDebuggerOutput(answer, true, false, QString());
    QCOMPARE(output.variables.size(), kMaximumFrameVariables);
    const QVariantMap first = output.variables.front().toMap();
    QCOMPARE(first.value("name").toString(), QStringLiteral("alpha"));
    QCOMPARE(first.value("type").toString(), QStringLiteral("float"));
    QCOMPARE(first.value("value").toString(), QStringLiteral("2.5"));
    // The answer holds 602 variables, with zeta first and alpha second. Both survive, so the cap
    // is applied while reading and the sorting comes after it. With the sorting first, zeta would
    // be the first to be cut.
    QCOMPARE(output.variables.back().toMap().value("name").toString(), QStringLiteral("zeta"));
}

void DebuggerTextTest::extractsTheLastDebugPrintBlock()
{
    // The first line is the echo of the command, where the begin marker is followed by a backslash
    // and an n and not by a line end. The block has to start at the later marker, which stands on
    // a line of its own.
    const QString answer = QStringLiteral(
        "expression -- (void)(__builtin_printf(\"@QUENWICK_DEBUG_PRINT_BEGIN_T@\\n\"), x)\r\n"
        "@QUENWICK_DEBUG_PRINT_BEGIN_T@\r\r\nfirst\r\r\n\r\r\nsecond\r\r\n@QUENWICK_DEBUG_PRINT_END_T@\r\r\n");
    // The empty line was printed by the statement, so it is kept.
    QCOMPARE(ProcessDebuggerOutput(answer, false, false, QStringLiteral("T")).debugPrintLines,
             (QStringList{"first", "", "second"}));
    // A different token finds nothing, so the output of one statement is not taken for that of
    // another.
    QVERIFY(ProcessDebuggerOutput(answer, false, false, QStringLiteral("U")).debugPrintLines.isEmpty());
}

void DebuggerTextTest::findsTheStopLocationAndTickBoundary()
{
    // The listing below the frame line names the boundary function in a source comment. Only the
    // frame line may decide, so atTickBoundary has to stay false for this stop.
    const QString atAdvance = QStringLiteral(
        "Process 1 stopped\r\n* thread #1, stop reason = breakpoint 2.1\r\n"
        "    frame #0: 0x1 worker`PhysicsSandbox::AdvanceTicks(count=1) at PhysicsSandbox.cpp:311:9\r\n"
        "   310 \t    // the loop calls quenwick_debugger_tick_boundary() after this\r\n");
    const ProcessedDebuggerOutput source = ProcessDebuggerOutput(atAdvance, false, true, QString());
    QCOMPARE(source.stopFile, QStringLiteral("PhysicsSandbox.cpp"));
    // The location ends in 311:9, and the line is the first of the two numbers, the second being
    // the column.
    QCOMPARE(source.stopLine, 311);
    QVERIFY(!source.atTickBoundary);

    // The function name comes with a leading :: in this frame line and must still be recognised.
    const ProcessedDebuggerOutput boundary = ProcessDebuggerOutput(
        QStringLiteral("    frame #0: 0x2 worker`::quenwick_debugger_tick_boundary() at TickBoundary.cpp:8:1\r\n"), false,
        true, QString());
    QVERIFY(boundary.atTickBoundary);
    QCOMPARE(boundary.stopLine, 8);

    const ProcessedDebuggerOutput rejected =
        ProcessDebuggerOutput(QStringLiteral("error: Cannot locate an address\n"), false, true, QString());
    QVERIFY(rejected.hasError);
    // An answer without a frame line has no stop location, which is marked by -1.
    QCOMPARE(rejected.stopLine, -1);
}

void DebuggerTextTest::splitsSourceLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // \r\n is one line end and not two, and a line end at the end of the file does not begin a
    // further empty line.
    QTest::newRow("windows line ends") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("unix line ends") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("lone carriage return") << QByteArray("a\rb") << QStringList{"a", "b"};
    QTest::newRow("blank line kept") << QByteArray("a\n\nb") << QStringList{"a", "", "b"};
    // No bytes give no lines at all, and not a single empty one.
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void DebuggerTextTest::splitsSourceLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitSourceLines(bytes), lines);
}

void DebuggerTextTest::mapsDebuggerPaths_data()
{
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("mapped");
    QTest::newRow("below the worker's root") << "/root/src/engine/physics/Step.cpp" << "src/engine/physics/Step.cpp";
    // build/.. cancels out first, and only then can the root be taken off.
    QTest::newRow("dot segments") << "/root/build/../src/engine/physics/Step.cpp" << "src/engine/physics/Step.cpp";
    // This path does not start with the worker's root, so the file is found by the part of the
    // path that matches the tree.
    QTest::newRow("another checkout") << "/elsewhere/src/engine/physics/Step.cpp" << "src/engine/physics/Step.cpp";
    QTest::newRow("unique name") << "Step.cpp" << "src/engine/physics/Step.cpp";
    // Two files in the list below bear this name, so a bare name cannot decide between them, and
    // the result is empty rather than the first match.
    QTest::newRow("shared name") << "Same.h" << "";
    QTest::newRow("unknown") << "Other.cpp" << "";
}

void DebuggerTextTest::mapsDebuggerPaths()
{
    QFETCH(QString, reported);
    QFETCH(QString, mapped);
    const std::vector<SourceFile> files{LoadedSourceFile("src/engine/physics/Step.cpp", {}, {}),
                                        LoadedSourceFile("src/a/Same.h", {}, {}),
                                        LoadedSourceFile("src/b/Same.h", {}, {})};
    QCOMPARE(MapDebuggerPath(reported, QStringLiteral("/root"), files), mapped);
}

void DebuggerTextTest::ordersTheFileTree()
{
    std::vector<SourceFile> files{LoadedSourceFile("src/a/x.cpp", {}, {"x"}), LoadedSourceFile("src/a.cpp", {}, {"y"}),
                                  LoadedSourceFile("src/ab/z.cpp", {}, {"z"}), LoadedSourceFile("src/b.cpp", {}, {"w"})};
    // This file's folder stays closed in the listing below, so the edit can show there only as a
    // mark on the folder.
    files[2].liveEdits.insert(1, {0, true});
    // With no folder open, only the row of the top folder is listed.
    const QVariantList collapsed = FileTreeEntries(files, {{}, {}, {}});
    QCOMPARE(collapsed.size(), 1);
    QCOMPARE(collapsed.front().toMap().value("path").toString(), QStringLiteral("src"));

    const QVariantList rows = FileTreeEntries(files, {{"src", "src/a"}, "src/b.cpp", {}});
    QStringList paths;
    for (const QVariant& row : rows) {
        paths.push_back(row.toMap().value("path").toString());
    }
    // What a folder holds comes right after it, so x.cpp stands before src/a.cpp. Comparing whole
    // paths as text would turn these two around, because a dot sorts before a slash. Files and
    // folders of one level are mixed by name, and z.cpp has no row because src/ab is closed.
    QCOMPARE(paths, (QStringList{"src", "src/a", "src/a/x.cpp", "src/a.cpp", "src/ab", "src/b.cpp"}));
    QCOMPARE(rows[1].toMap().value("modified").toBool(), false);
    // Row 4 is the closed folder src/ab, marked because of the edit in z.cpp below it, while src/a
    // in row 1 holds no edit.
    QCOMPARE(rows[4].toMap().value("modified").toBool(), true);
    // Depth counts from 0 at src, so x.cpp within src/a is at 2.
    QCOMPARE(rows[2].toMap().value("depth").toInt(), 2);
    QCOMPARE(rows[5].toMap().value("selected").toBool(), true);
}

QUENWICK_DEBUGGER_TEST_MAIN(DebuggerTextTest)
#include "DebuggerTextTest.moc"
