// The shipped English texts against the source: lupdate, run as scripts/update-translations
// runs it, must find every marked text translated and no translation left over, and every
// Russian literal in the program's source must be part of a marked text. Literals handed
// straight to a widget's caption or a message (setText("…"), new QLabel("…") and the like)
// must be marked whatever their language. src/tools is not scanned: tarnwick-detect speaks
// English. A literal that is data rather than text (a file format's word, say) carries the
// comment "untranslated:" with the reason on its line.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Empty when the variable is unset; the fixture refuses to run then.
QString SourceDir() {
    return qEnvironmentVariable("TARNWICK_SOURCE_DIR");
}

// One <message> of a .ts file, with the context it sits in; type is the type attribute of its
// <translation>.
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // "", "unfinished", "vanished", "obsolete"
};

// The text of the element just started, with that of the elements inside it (numerus forms):
// lupdate writes a character that XML cannot hold (a carriage return) as <byte value="xd"/>.
QString ReadText(QXmlStreamReader& xml) {
    // Depth counts the elements opened inside the one being read. The end tag that takes depth
    // below zero is that element's own, so the loop stops there. Text of nested elements is joined
    // with no separator. A byte element adds the character of its hex value: value="xd" loses its
    // x, and d parses as 13, a carriage return.
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("byte")) {
                const QString value = xml.attributes().value(QLatin1String("value")).toString();
                text += QChar(value.mid(1).toUShort(nullptr, 16));
            }
        } else if (xml.isEndElement() && --depth < 0) {
            break;
        }
    }
    return text;
}

// Messages come back in file order. If the file will not open or the XML is bad, error is set and
// whatever was read so far is returned.
std::vector<Message> ReadTs(const QString& path, QString* error) {
    std::vector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        // A new context forgets the previous name until its own <name> is read.
        if (name == QLatin1String("context")) {
            context.clear();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starting afresh keeps the previous message's source from carrying over into a
            // message that lacks one.
            current = Message{context, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            current.source = ReadText(xml);
        } else if (name == QLatin1String("translation")) {
            current.type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = ReadText(xml);
            // A message is stored only when its translation is read, so one without a
            // <translation> is never seen, and its <source> must come first.
            messages.push_back(current);
        }
    }
    if (xml.hasError()) *error = path + QStringLiteral(": ") + xml.errorString();
    return messages;
}

// One string literal of the scanned source.
struct Literal {
    QString file;
    int line = 0;
    QString text;
    bool marked = false;  // inside tr( / translate( / QT_TRANSLATE_NOOP( / TW_TRANSLATE_NOOP(
    bool sink = false;    // the first argument of a caption or message call
    bool exempt = false;  // "untranslated:" on its line
};

bool IsIdent(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QString Unescape(const QString& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += raw[i];
            continue;
        }
        const QChar c = raw[++i];
        switch (c.unicode()) {
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

// The string literals of one file, with what stands before each: comments are skipped,
// character literals and raw strings understood.
std::vector<Literal> ScanLiterals(const QString& file, const QString& code) {
    // Calls whose string arguments count as marked for translation.
    static const QSet<QString> kMarkers = {QStringLiteral("tr"),
                                           QStringLiteral("translate"),
                                           QStringLiteral("QT_TR_NOOP"),
                                           QStringLiteral("QT_TRANSLATE_NOOP"),
                                           QStringLiteral("TW_TRANSLATE_NOOP"),
                                           QStringLiteral("qtTrId")};
    // Calls and constructors whose argument the user reads as a caption or a message.
    static const QSet<QString> kSinks = {QStringLiteral("setWindowTitle"),
                                         QStringLiteral("setText"),
                                         QStringLiteral("setToolTip"),
                                         QStringLiteral("setStatusTip"),
                                         QStringLiteral("setWhatsThis"),
                                         QStringLiteral("setPlaceholderText"),
                                         QStringLiteral("setTitle"),
                                         QStringLiteral("addAction"),
                                         QStringLiteral("addMenu"),
                                         QStringLiteral("setLabelText"),
                                         QStringLiteral("setInformativeText"),
                                         QStringLiteral("showMessage"),
                                         QStringLiteral("setTabText"),
                                         QStringLiteral("addItem"),
                                         QStringLiteral("addRow"),
                                         QStringLiteral("setSuffix"),
                                         QStringLiteral("setPrefix"),
                                         QStringLiteral("show"),
                                         QStringLiteral("ShowError"),
                                         QStringLiteral("QueueBox"),
                                         QStringLiteral("QLabel"),
                                         QStringLiteral("QPushButton"),
                                         QStringLiteral("QCheckBox"),
                                         QStringLiteral("QRadioButton"),
                                         QStringLiteral("QGroupBox"),
                                         QStringLiteral("QAction"),
                                         QStringLiteral("QMenu")};
    // Calls that only wrap a literal; the scan looks through them to the call outside.
    static const QSet<QString> kWrappers = {
        QStringLiteral("QStringLiteral"), QStringLiteral("QString"),
        QStringLiteral("QLatin1String"),  QStringLiteral("QLatin1StringView"),
        QStringLiteral("fromUtf8"),       QStringLiteral("fromLatin1")};

    std::vector<Literal> literals;
    const QStringList lines = code.split(QLatin1Char('\n'));
    // Identifiers and "(" seen since the last literal, newest last.
    QStringList recent;
    int line = 1;
    const qsizetype n = code.size();
    // Only the last eight tokens are kept, which bounds how far the look back before a literal
    // reaches. box->setTitle(QString::fromLatin1( is ten tokens, and only > setTitle ( QString : :
    // fromLatin1 ( remain.
    auto push = [&](const QString& token) {
        recent.push_back(token);
        if (recent.size() > 8) recent.pop_front();
    };
    // A single pass over the characters. line counts newlines so that each literal carries the
    // line it opens on.
    for (qsizetype i = 0; i < n;) {
        const QChar c = code[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (code.mid(i, 2) == QLatin1String("//")) {
            while (i < n && code[i] != QLatin1Char('\n')) ++i;
        } else if (code.mid(i, 2) == QLatin1String("/*")) {
            i += 2;
            while (i < n && code.mid(i, 2) != QLatin1String("*/")) {
                if (code[i] == QLatin1Char('\n')) ++line;
                ++i;
            }
            i += 2;
        } else if (c == QLatin1Char('R') && code.mid(i, 2) == QLatin1String("R\"")) {
            // The delimiter is whatever stands between R" and the opening parenthesis, so R"x(a)x"
            // ends at )x". The raw string is stored as it stands, is never marked or a sink, and
            // does not clear recent.
            const qsizetype open = code.indexOf(QLatin1Char('('), i);
            const QString delim =
                QLatin1Char(')') + code.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype close = code.indexOf(delim, open);
            const QString text = code.mid(open + 1, close - open - 1);
            literals.push_back({file, line, text, false, false, false});
            // Newlines inside the raw string are counted here, because the main loop jumps past
            // them.
            line += text.count(QLatin1Char('\n'));
            i = close + delim.size();
        } else if (c == QLatin1Char('"')) {
            // The line where the literal opens, used for its position and for the untranslated:
            // check.
            const int at = line;
            qsizetype j = i + 1;
            while (j < n && code[j] != QLatin1Char('"')) j += code[j] == QLatin1Char('\\') ? 2 : 1;
            Literal literal{file, at, Unescape(code.mid(i + 1, j - i - 1)), false, false, false};
            // What stands before: wrappers are looked through, then "name (".
            qsizetype k = recent.size() - 1;
            // Walks back over wrappers. For box->setTitle(QString::fromLatin1("Sound")), k starts
            // on the last (. It steps over fromLatin1 ( to the second :, then over QString : : to
            // the ( after setTitle. No wrapper stands there, so the literal is a sink of setTitle.
            while (k >= 1 && recent[k] == QLatin1String("(") && kWrappers.contains(recent[k - 1])) {
                k -= 2;
                // A qualified wrapper (QString::fromUtf8): its class and "::" go too.
                while (k >= 2 && recent[k] == QLatin1String(":") &&
                       recent[k - 1] == QLatin1String(":"))
                    k -= 3;
            }
            // Only a name directly followed by ( gives a flag. recent is empty only when nothing
            // but spaces and comments lies since the previous literal, as in tr("a" "b"). There b
            // takes a's mark, provided a opened at most three lines earlier.
            if (k >= 1 && recent[k] == QLatin1String("(")) {
                literal.marked = kMarkers.contains(recent[k - 1]);
                literal.sink = kSinks.contains(recent[k - 1]);
            }
            // A literal continued by another ("a" "b") or a second argument of a marker.
            if (!literals.empty() && recent.isEmpty() && literals.back().line >= at - 3)
                literal.marked = literal.marked || literals.back().marked;
            // lines.value gives an empty string past the end. Only the literal's opening line is
            // searched.
            literal.exempt = lines.value(at - 1).contains(QLatin1String("untranslated:"));
            literals.push_back(literal);
            // Each literal starts a new look back, and the comma rule below needs it empty.
            recent.clear();
            i = j + 1;
        } else if (c == QLatin1Char('\'')) {
            // A character literal (a digit separator has a digit before it).
            if (i > 0 && code[i - 1].isDigit()) {
                // In 1'000 the quote is a digit separator and is skipped alone.
                ++i;
                continue;
            }
            // The character literal is skipped whole, so a quote inside it ('"') starts no string.
            // It leaves a token that is neither ( nor a name.
            qsizetype j = i + 1;
            while (j < n && code[j] != QLatin1Char('\'')) j += code[j] == QLatin1Char('\\') ? 2 : 1;
            i = j + 1;
            push(QStringLiteral("'"));
        } else if (IsIdent(c)) {
            qsizetype j = i;
            while (j < n && IsIdent(code[j])) ++j;
            // A whole identifier is one token, so setTextColor is never taken for setText.
            push(code.mid(i, j - i));
            i = j;
        } else if (c.isSpace()) {
            ++i;
        } else {
            // "," after a marker's context argument keeps the marker in view.
            if (c == QLatin1Char(',') && !literals.empty() && literals.back().marked &&
                recent.isEmpty()) {
                // After a marked literal, a comma with nothing in between acts as if tr ( stood
                // there again. So in translate("Ctx", "Текст") the second argument is marked too.
                push(QStringLiteral("tr"));
                push(QStringLiteral("("));
            } else {
                // Any other character is a token of its own: :: becomes two : tokens and ->
                // becomes - and >.
                push(QString(c));
            }
            ++i;
        }
    }
    return literals;
}

// The Cyrillic block, U+0400 to U+04FF.
bool HasCyrillic(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return true;
    return false;
}

bool HasLetter(const QString& text) {
    for (QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// A literal the user would read untranslated: Russian text that is not marked (being part of
// some other marked text is not enough), or a caption handed to a widget or a box as it is.
// `sources`: every text lupdate found, joined with NUL.
bool Unmarked(const Literal& l, const QString& sources) {
    // An untranslated: comment on the literal's line overrides both rules below.
    if (l.exempt) return false;
    // sources.contains is a substring search. A marked Cyrillic literal passes only if lupdate
    // found it, whole or inside a longer text. So tr("Закрыто") still fails when lupdate did not
    // record it.
    if (HasCyrillic(l.text) && (!l.marked || !sources.contains(l.text))) return true;
    // A sink counts only if it holds a letter: "%1 / %2" handed to setText passes unmarked.
    return l.sink && !l.marked && HasLetter(l.text);
}

class TranslationsTest : public ::testing::Test {
protected:
    // lupdate updates a copy in a temporary directory, so the shipped file is never changed. The
    // options file holds one argument per line, and the source tree and the -ts target follow
    // them.
    void SetUp() override {
        ASSERT_FALSE(SourceDir().isEmpty());
        ASSERT_TRUE(dir_.isValid());
        const QString shipped = SourceDir() + QStringLiteral("/translations/tarnwick_en.ts");
        updated_ = dir_.filePath(QStringLiteral("tarnwick_en.ts"));
        ASSERT_TRUE(QFile::copy(shipped, updated_)) << shipped.toStdString();
        QFile optionsFile(SourceDir() + QStringLiteral("/translations/lupdate-options"));
        ASSERT_TRUE(optionsFile.open(QIODevice::ReadOnly));
        QStringList args =
            QString::fromUtf8(optionsFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        args << SourceDir() + QStringLiteral("/src") << QStringLiteral("-ts") << updated_;
        QProcess lupdate;
        lupdate.start(QStringLiteral(TARNWICK_LUPDATE), args);
        // Allows lupdate five minutes over the whole source tree.
        ASSERT_TRUE(lupdate.waitForFinished(300000)) << lupdate.errorString().toStdString();
        // The message after ASSERT_EQ is built only on failure. On success, standard error is
        // still unread and is kept below.
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
        lupdateErrors_ = QString::fromUtf8(lupdate.readAllStandardError());
        QString error;
        messages_ = ReadTs(updated_, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    QTemporaryDir dir_;
    QString updated_;
    QString lupdateErrors_;
    std::vector<Message> messages_;
};

TEST_F(TranslationsTest, LupdateUnderstandsEveryMarkedText) {
    // lupdate warns of a tr() it cannot read (a variable, a concatenation): that text would
    // never be translated.
    QStringList warnings;
    // arning matches both Warning and warning.
    for (const QString& line : lupdateErrors_.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("arning"))) warnings << line;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(TranslationsTest, EveryTextHasItsEnglishAndNoneIsLeftOver) {
    ASSERT_FALSE(messages_.empty());
    QStringList missing, stale;
    for (const Message& m : messages_) {
        const QString where = m.context + QStringLiteral(": \"") + m.source + QLatin1Char('"');
        // Texts lupdate no longer finds are stale. An empty translation counts as missing even
        // without the unfinished type.
        if (m.type == QLatin1String("vanished") || m.type == QLatin1String("obsolete"))
            stale << where;
        else if (m.type == QLatin1String("unfinished") || m.translation.isEmpty())
            missing << where;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.size()
                                   << " texts have no English (run scripts/update-translations "
                                      "and translate them):\n"
                                   << missing.join('\n').toStdString();
    EXPECT_TRUE(stale.isEmpty()) << stale.size()
                                 << " translations are of texts no longer in the source (run "
                                    "scripts/update-translations):\n"
                                 << stale.join('\n').toStdString();
}

TEST_F(TranslationsTest, EveryUserVisibleLiteralIsMarked) {
    QStringList sources;
    for (const Message& m : messages_) sources << m.source;
    // Joined with NUL so that a substring search cannot match across the end of one text and the
    // start of the next.
    const QString all = sources.join(QChar(0));
    QStringList unmarked;
    QDirIterator it(SourceDir() + QStringLiteral("/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(SourceDir()).relativeFilePath(path);
        // Paths are relative to the source directory, which is also how findings are reported.
        if (rel.startsWith(QLatin1String("src/tools/"))) continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        for (const Literal& l : ScanLiterals(rel, QString::fromUtf8(file.readAll()))) {
            if (Unmarked(l, all))
                unmarked << QStringLiteral("%1:%2: \"%3\"").arg(l.file).arg(l.line).arg(l.text);
        }
    }
    // Guards against a scan that finds almost no files and so passes.
    EXPECT_GT(files, 50);
    EXPECT_TRUE(unmarked.isEmpty()) << unmarked.size() << " texts are not marked for translation:\n"
                                    << unmarked.join('\n').toStdString();
}

TEST(TranslationsScanTest, FindsLiteralsAndWhatStandsBeforeThem) {
    const QString code = QStringLiteral(
        "// \"в комментарии\"\n"
        "label->setText(tr(\"Готово\"));\n"
        "label->setText(QStringLiteral(\"Ready\"));\n"
        "auto* b = new QPushButton(\"&OK\", this);\n"
        "/* \"тоже\" */ const char* key = \"Motion Monitor\";\n"
        "QCoreApplication::translate(\"Ctx\", \"Текст\");\n"
        "const char k = '\"'; int big = 1'000;\n"
        "x = \"ключ\"; // untranslated: a file format's word\n"
        "box->setTitle(QString::fromLatin1(\"Sound\"));\n");
    const std::vector<Literal> found = ScanLiterals(QStringLiteral("f.cpp"), code);
    std::vector<std::tuple<int, QString, bool, bool, bool>> got;
    for (const Literal& l : found) got.emplace_back(l.line, l.text, l.marked, l.sink, l.exempt);
    // Ctx follows translate ( directly, and Текст is marked by the comma rule. Motion Monitor
    // follows = and so is neither marked nor a sink.
    const std::vector<std::tuple<int, QString, bool, bool, bool>> expected = {
        {2, QStringLiteral("Готово"), true, false, false},
        {3, QStringLiteral("Ready"), false, true, false},
        {4, QStringLiteral("&OK"), false, true, false},
        {5, QStringLiteral("Motion Monitor"), false, false, false},
        {6, QStringLiteral("Ctx"), true, false, false},
        {6, QStringLiteral("Текст"), true, false, false},
        {8, QStringLiteral("ключ"), false, false, true},
        {9, QStringLiteral("Sound"), false, true, false},
    };
    EXPECT_EQ(got, expected);
}

TEST(TranslationsScanTest, TellsWhatTheUserWouldReadUntranslated) {
    // What lupdate found: one marked text that holds a shorter Russian word.
    const QString sources =
        QStringLiteral("Яркость с гамма коррекцией %1") + QChar(0) + QStringLiteral("Готово");
    struct Row {
        const char* code;
        bool unmarked;
    };
    // Яркость is only part of a found text, so it counts when unmarked. Закрыто is marked but not
    // among the sources. Done reaches show through a qualified wrapper. A key with no Cyrillic,
    // outside any sink, needs no mark.
    const Row rows[] = {
        {"setText(tr(\"Готово\"));", false},
        {"const QString name = QStringLiteral(\"Яркость\");", true},
        {"const QString name = QStringLiteral(\"Закрыто\");", true},
        {"x = tr(\"Закрыто\");", true},
        {"x = \"Яркость\"; // untranslated: a key", false},
        {"label->setText(QStringLiteral(\"Ready\"));", true},
        {"messages.show(QString::fromUtf8(\"Done\"), kAppTitle);", true},
        {"label->setText(QStringLiteral(\"%1 / %2\"));", false},
        {"const QString key = QStringLiteral(\"Motion Monitor\");", false},
    };
    for (const Row& row : rows) {
        const QString code = QString::fromUtf8(row.code);
        const std::vector<Literal> found = ScanLiterals(QStringLiteral("f.cpp"), code);
        // Each row must scan to exactly one literal, so the rule is judged on that literal alone.
        ASSERT_EQ(found.size(), 1u) << row.code;
        EXPECT_EQ(Unmarked(found.front(), sources), row.unmarked) << row.code;
    }
}

}  // namespace
