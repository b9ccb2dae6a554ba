// The write log as a record a laboratory can show: who wrote what and where, a chain of entries
// that shows any line changed, removed, inserted or moved afterwards (log --check), and the log as
// CSV for a spreadsheet or a laboratory information system.

#include "base/platform.h"
#include "cli_runner.h"
#include "files/program_files.h"
#include "files/write_log.h"
#include "files/write_log_chain.h"
#include "files/write_log_reader.h"
#include "files/write_log_words.h"
#include "pdf_text.h"
#include "report_runner.h"

#include "base/number_text.h"
#include "files/ucd_file.h"
#include "model/display_view.h"
#include "sample_cells.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {
class CliRecordTest : public TempDirTest {
protected:
    QString log() const { return path(QStringLiteral("writes.jsonl")); }
    // Appends entries for the serials given, as a write would.
    void append(const QStringList &serials, const QString &source = QString()) const {
        for (const QString &serial : serials) {
            WriteLogEntry entry;
            entry.time = WriteLogTime(QDateTime::currentDateTimeUtc());
            entry.serial = serial;
            entry.source = source;
            entry.result.outcome = WriteOutcome::Done;
            entry.cells.append(Measurand());
            ASSERT_TRUE(Succeeded(AppendWriteLog(log(), entry)));
        }
    }
    QList<QByteArray> lines() const {
        QList<QByteArray> all = readAll(log()).split('\n');
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }
    void setLines(const QList<QByteArray> &all, bool lastEnded = true) const {
        writeAll(log(), all.join('\n') + (lastEnded ? "\n" : ""));
    }
    CliRun check() const { return cli({"log", "--check", "--log", log()}); }
};

// A legacy line: an entry as the log held them before the chain.
QByteArray legacyLine(const QString &serial) {
    WriteLogEntry entry;
    entry.time = QStringLiteral("2026-01-02T03:04:05.006Z");
    entry.serial = serial;
    entry.result.outcome = WriteOutcome::Done;
    return WriteLogLine(entry);
}

// A line's hash as the chain links to it: the SHA-256 of the line's bytes without its line end,
// in lower-case hex, worked out here by Qt and not by the log's own code.
QString hashOf(QByteArrayView line) {
    return QString::fromLatin1(QCryptographicHash::hash(line, QCryptographicHash::Sha256).toHex());
}

// Each entry says who wrote it and on which machine; a station's entries share their run's id.
TEST_F(CliRecordTest, EntriesSayWhoAndWhere) {
    const CliRun write = cli({"write", data("sugar.ucd"), "--sim", "--log", log()});
    ASSERT_EQ(write.exitCode, 0) << write.err.constData();
    const CliRun station =
        cli({"station", data("sugar.ucd"), "--sim", "--sim-instruments", "2", "--log", log()});
    ASSERT_EQ(station.exitCode, 0) << station.err.constData();
    const QList<QByteArray> all = lines();
    ASSERT_EQ(all.size(), 3);
    std::vector<WriteLogEntry> entries;
    for (const QByteArray &line : all) {
        const std::optional<WriteLogEntry> entry = WriteLogEntryOf(line);
        ASSERT_TRUE(entry) << line.constData();
        EXPECT_EQ(entry->user, Platform::LoginName());
        EXPECT_FALSE(entry->user.isEmpty());
        EXPECT_EQ(entry->host, QSysInfo::machineHostName());
        entries.push_back(*entry);
    }
    EXPECT_TRUE(entries[0].run.isEmpty());
    EXPECT_FALSE(entries[1].run.isEmpty());
    EXPECT_EQ(entries[1].run, entries[2].run);
    // The first line links to nothing, each other to the line before it.
    EXPECT_EQ(entries[0].prev, std::optional<QString>(QString()));
    EXPECT_EQ(entries[1].prev, std::optional<QString>(hashOf(all[0])));
    EXPECT_EQ(entries[2].prev, std::optional<QString>(hashOf(all[1])));
}

// Two programs appending at once, and two appenders of one program, never break the chain: each
// reads and hashes the line before its own under the log's lock.
TEST_F(CliRecordTest, AppendersAtOnceLeaveAWholeChain) {
    QProcess first, second;
    first.start(QStringLiteral(KESTA_LOG_APPENDER), {log(), "2000", "A"});
    second.start(QStringLiteral(KESTA_LOG_APPENDER), {log(), "2000", "B"});
    // A reader beside them takes the log's lock only to learn what is whole: it never sees an
    // append under way as a line cut short, checking the chain or reading from the end.
    int looks = 0;
    while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
        if (!QFileInfo::exists(log())) {
            QThread::msleep(1);
            continue;
        }
        const Result<LogChainCheck> seen = CheckWriteLogChain(log());
        ASSERT_TRUE(seen) << seen.error().toStdString();
        ASSERT_TRUE(seen->whole())
            << "after " << looks
            << " looks: " << ChainProblemLines(EnglishTexts(), *seen).join(u'\n').toStdString();
        bool newestWhole = true;
        (void)ReadLogLinesBackward(log(), [&](QByteArrayView line, qint64) {
            newestWhole = WriteLogEntryOf(line).has_value();
            return false;
        });
        ASSERT_TRUE(newestWhole) << "after " << looks << " looks";
        ++looks;
        first.waitForFinished(0);
        second.waitForFinished(0);
    }
    EXPECT_GT(looks, 0);
    const Result<LogChainCheck> seen = CheckWriteLogChain(log());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->entries, 4000U);
    for (QProcess *appender : {&first, &second}) {
        ASSERT_EQ(appender->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(appender->exitCode(), 0) << appender->readAllStandardError().constData();
    }
    std::thread one([this] { append(QStringList(200, QStringLiteral("C"))); });
    std::thread two([this] { append(QStringList(200, QStringLiteral("D"))); });
    one.join();
    two.join();
    const Result<LogChainCheck> chain = CheckWriteLogChain(log());
    ASSERT_TRUE(chain);
    EXPECT_TRUE(chain->whole()) << chain->problemCount;
    EXPECT_EQ(chain->entries, 4400U);
    const CliRun checked = check();
    EXPECT_EQ(checked.exitCode, 0) << checked.err.constData();
    EXPECT_EQ(checked.out,
              "4400 entries, chain whole, newest " + hashOf(lines().last()).toUtf8() + '\n');
}

// Whatever is done to the log afterwards shows, and the check reads on past each problem to the
// next: every line where the chain breaks and every line that is no entry, in line order, the
// first named again on the error stream. A changed last line shows only in the newest hash, which
// is why it is printed. A log whose lines all lack their link is not chained, never whole.
TEST_F(CliRecordTest, CheckTellsEveryProblemInLineOrder) {
    using Lines = QList<QByteArray>;
    const auto cut = [](Lines &all) { all[2].truncate(all[2].size() / 2); }; // a crash mid-append
    struct Case {
        const char *name;
        // Six writes S1…S6, then `change`; with `cutThird` the third line was cut by a crash
        // before the fourth was appended (the appender ended it and chained on to it).
        bool cutThird;
        std::function<void(Lines &)> change;
        bool lastEnded;
        QStringList problems; // the start of each line told; none: whole
    };
    const Case cases[] = {
        {"untouched", false, [](Lines &) {}, true, {}},
        {"line 3 changed",
         false,
         [](Lines &all) { all[2].replace("\"S3\"", "\"X3\""); },
         true,
         {"line 4: the chain breaks"}},
        {"line 6 changed", false, [](Lines &all) { all[5].replace("\"S6\"", "\"X6\""); }, true, {}},
        {"line 3 removed",
         false,
         [](Lines &all) { all.removeAt(2); },
         true,
         {"line 3: the chain breaks"}},
        {"line 1 removed",
         false,
         [](Lines &all) { all.removeAt(0); },
         true,
         {"line 1: the chain breaks"}},
        {"line 5 copied after line 2",
         false,
         [](Lines &all) { all.insert(2, QByteArray(all[4])); },
         true,
         {"line 3: the chain breaks", "line 4: the chain breaks"}},
        {"lines 3 and 4 swapped",
         false,
         [](Lines &all) { all.swapItemsAt(2, 3); },
         true,
         {"line 3: the chain breaks", "line 4: the chain breaks", "line 5: the chain breaks"}},
        {"a line without a link added",
         false,
         [](Lines &all) { all.append(legacyLine(QStringLiteral("L"))); },
         true,
         {"line 7: no link"}},
        {"line 3 damaged",
         false,
         [](Lines &all) { all[2] = "{\"serial\":"; },
         true,
         {"line 3: no entry", "line 4: the chain breaks"}},
        {"last line cut",
         false,
         [](Lines &all) { all[5].truncate(all[5].size() / 2); },
         false,
         {"line 6, the last, is cut short"}},
        {"a cut line, nothing else", true, [](Lines &) {}, true, {"line 3: no entry"}},
        {"a cut line, then line 5 changed",
         true,
         [](Lines &all) { all[4].replace("\"S5\"", "\"X5\""); },
         true,
         {"line 3: no entry", "line 6: the chain breaks"}},
        {"a cut line, then line 5 removed",
         true,
         [](Lines &all) { all.removeAt(4); },
         true,
         {"line 3: no entry", "line 5: the chain breaks"}},
        {"a cut line, then lines 4 and 5 swapped",
         true,
         [](Lines &all) { all.swapItemsAt(3, 4); },
         true,
         {"line 3: no entry", "line 4: the chain breaks", "line 5: the chain breaks",
          "line 6: the chain breaks"}},
        {"no link anywhere, an entry removed and another changed",
         false,
         [](Lines &all) {
             const QRegularExpression link(QStringLiteral(R"re("prev":"[0-9a-f]*",)re"));
             for (QByteArray &line : all)
                 line = QString::fromUtf8(line).remove(link).toUtf8();
             all.removeAt(1);
             all[2].replace("\"S4\"", "\"X4\"");
         },
         true,
         {"not chained"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log());
        append({"S1", "S2", "S3"});
        if (c.cutThird) {
            Lines all = lines();
            cut(all);
            setLines(all, false);
        }
        append({"S4", "S5", "S6"});
        Lines all = lines();
        const QString newest = hashOf(all.last());
        c.change(all);
        setLines(all, c.lastEnded);
        const CliRun checked = check();
        if (c.problems.isEmpty()) {
            EXPECT_EQ(checked.exitCode, 0) << checked.err.constData();
            EXPECT_TRUE(checked.out.startsWith(QByteArray::number(all.size()) +
                                               " entries, chain whole, newest "))
                << checked.out.constData();
            // The newest hash tells a changed last line from the one noted before.
            EXPECT_EQ(checked.out.trimmed().endsWith(newest.toUtf8()),
                      QByteArray(c.name) == "untouched")
                << checked.out.constData();
            continue;
        }
        EXPECT_EQ(checked.exitCode, 1) << checked.out.constData();
        const QList<QByteArray> told = checked.out.trimmed().split('\n');
        ASSERT_EQ(told.size(), c.problems.size()) << checked.out.constData();
        for (qsizetype i = 0; i < told.size(); ++i)
            EXPECT_TRUE(told[i].startsWith(c.problems[i].toUtf8())) << told[i].constData();
        // One line on the error stream, naming the first.
        EXPECT_EQ(checked.err.count('\n'), 1) << checked.err.constData();
        EXPECT_TRUE(checked.err.contains("the chain of entries is not whole: " +
                                         c.problems.first().toUtf8()))
            << checked.err.constData();
    }
}

// More problems than are worth listing: the first ten, then how many more.
TEST_F(CliRecordTest, CheckListsTenProblemsThenCountsTheRest) {
    append(QStringList(30, QStringLiteral("S")));
    QList<QByteArray> all = lines();
    for (int i = 0; i < 30; i += 2)
        all[i].replace("\"S\"", "\"X\""); // each breaks the link of the line after it
    setLines(all);
    const CliRun checked = check();
    EXPECT_EQ(checked.exitCode, 1);
    const QList<QByteArray> told = checked.out.trimmed().split('\n');
    ASSERT_EQ(told.size(), 11) << checked.out.constData();
    EXPECT_TRUE(told[0].startsWith("line 2: the chain breaks")) << told[0].constData();
    EXPECT_TRUE(told[9].startsWith("line 20: the chain breaks")) << told[9].constData();
    EXPECT_EQ(told[10], QByteArray("and 5 more"));
}

// An empty log is a whole chain of no entries.
TEST_F(CliRecordTest, EmptyLogIsWhole) {
    writeAll(log(), QByteArray());
    const CliRun checked = check();
    EXPECT_EQ(checked.exitCode, 0) << checked.err.constData();
    EXPECT_EQ(checked.out, QByteArray("0 entries, chain whole\n"));
}

// Lines written before the chain come first and are taken as they are; a crash that cut a line
// short leaves it damaged, and the lines after it chain to it as it stands.
TEST_F(CliRecordTest, ChainStartsAfterOlderLinesAndGoesOnAfterACut) {
    setLines({legacyLine(QStringLiteral("OLD1")), legacyLine(QStringLiteral("OLD2"))});
    append({"S1", "S2"});
    CliRun checked = check();
    EXPECT_EQ(checked.exitCode, 0) << checked.err.constData();
    EXPECT_TRUE(checked.out.startsWith("4 entries, chain whole")) << checked.out.constData();
    EXPECT_EQ(WriteLogEntryOf(lines()[2])->prev, std::optional<QString>(hashOf(lines()[1])));

    QList<QByteArray> all = lines();
    all.last().truncate(40);
    setLines(all, false); // an append cut short by a crash
    append({"S3"});
    EXPECT_EQ(WriteLogEntryOf(lines()[4])->prev, std::optional<QString>(hashOf(all.last())));
    checked = check();
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_EQ(checked.out, QByteArray("line 4: no entry (cut short or damaged)\n"));
    EXPECT_TRUE(checked.err.contains("line 4: no entry")) << checked.err.constData();
}

// RFC 4180 read back: fields split at commas outside quotes, "" a quote inside them, rows at
// CRLF outside quotes.
QList<QStringList> readCsv(const QByteArray &bytes) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

// The log as CSV reads back, field for field, whatever its texts hold; a text that a spreadsheet
// would run as a formula starts with "'".
TEST_F(CliRecordTest, CsvReadsBackAsTheLog) {
    const QString source = QStringLiteral("/lab/Сахар, \"new\"\nlist.ucd");
    // A tab or a carriage return in front is a formula's start to some spreadsheets too.
    append({"=HYPERLINK(\"x\")", "+1", "-2", "@A1", "\t=1+1", "\r=2", "plain"}, source);
    const CliRun csv = cli({"log", "--format", "csv", "--log", log()});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.constData();
    EXPECT_FALSE(csv.out.startsWith("\xEF\xBB\xBF")); // no byte order mark
    EXPECT_TRUE(csv.out.endsWith("\r\n"));
    const QList<QStringList> rows = readCsv(csv.out);
    ASSERT_EQ(rows.size(), 8);
    // The columns of the first version first, then those added after them.
    EXPECT_EQ(rows[0].join(u','),
              QStringLiteral("time,serial,vendor,product,source,outcome,verification,cells,user,"
                             "host,run,version,hash,failure,simulated,reason,kind,meaning,"
                             "cellsHash,restores,tz,clock"));
    const QStringList serials = {
        "'=HYPERLINK(\"x\")", "'+1", "'-2", "'@A1", "'\t=1+1", "'\r=2", "plain"};
    const QList<QByteArray> all = lines();
    for (int i = 0; i < 7; ++i) {
        const QStringList &row = rows[i + 1];
        ASSERT_EQ(row.size(), 22);
        const WriteLogEntry entry = *WriteLogEntryOf(all[i]);
        EXPECT_EQ(row[0], entry.time);
        EXPECT_EQ(row[1], serials[i]);
        EXPECT_EQ(row[4], source);
        EXPECT_EQ(row[5], QStringLiteral("done"));
        EXPECT_EQ(row[6], QStringLiteral("not read"));
        EXPECT_EQ(row[7], QStringLiteral("1"));
        EXPECT_EQ(row[8], entry.user);
        EXPECT_EQ(row[10], QString()); // no station run
        EXPECT_EQ(row[12], hashOf(all[i]));
        EXPECT_EQ(row[13], QString()); // nothing cut it short
        EXPECT_EQ(row[14], QString()); // a real instrument
    }
    // --last and --serial choose the rows as for the table.
    const CliRun last = cli({"log", "--format", "csv", "--last", "1", "--log", log()});
    EXPECT_EQ(readCsv(last.out).size(), 2);
    EXPECT_EQ(readCsv(last.out)[1][1], QStringLiteral("plain"));
    // Any other form is bad usage.
    EXPECT_EQ(cli({"log", "--format", "json", "--log", log()}).exitCode, 2);
    EXPECT_EQ(cli({"log", "--check", "--last", "1", "--log", log()}).exitCode, 2);
}

// Cells with Cyrillic captions and coefficients of every kind.
Measurand_list russianCells() {
    Measurand_list cells;
    Measurand sugar = SugarCell();
    sugar.setMenuCap(QStringLiteral("Сахар"));
    sugar.setCaption(QStringLiteral("Доля сахара"));
    cells.append(sugar);
    Measurand alcohol;
    alcohol.setMenuCap(QStringLiteral("Спирт"));
    alcohol.setCaption(QStringLiteral("Объёмная доля"));
    alcohol.setCoef(0, 477.79999f);
    alcohol.setCoef(1, -478.70001f);
    alcohol.setCoef(4, 1.5e-7f);
    cells.append(alcohol);
    return cells;
}

// A record of a file: its cells with each coefficient text as a write sends it, the captions in
// Cyrillic, DejaVu Sans embedded; in Russian when the settings say so.
TEST_F(CliRecordTest, ReportOfAFile) {
    const QString in = path(QStringLiteral("cells.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(in, russianCells(), CodePage::defaultPage())));
    for (const QByteArray &ini : {QByteArray(), QByteArray("[UC]\nLang=RU\n")}) {
        SCOPED_TRACE(ini.constData());
        const QString out = path(QStringLiteral("cells.pdf"));
        const CliRun made = report({in, "-o", out}, ini);
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
        const QString text = PdfText(out);
        ASSERT_FALSE(text.isEmpty())
            << "pdftotext (poppler-utils, tools/install-deps) read nothing";
        for (const Measurand &cell : russianCells()) {
            EXPECT_TRUE(text.contains(cell.getMenuCap())) << text.toStdString();
            EXPECT_TRUE(text.contains(cell.getCaption())) << text.toStdString();
            for (int power = 0; power < Measurand::kCoefCount; ++power)
                EXPECT_TRUE(text.contains(FormatCoef(cell.getCoef(power))))
                    << FormatCoef(cell.getCoef(power)).toStdString();
        }
        EXPECT_TRUE(text.contains(QFileInfo(in).absoluteFilePath()));
        EXPECT_TRUE(text.contains(ini.isEmpty() ? QStringLiteral("KESTA-9 user cells")
                                                : QStringLiteral("Пользовательские ячейки")))
            << text.toStdString();
        const QString fonts = PdfFonts(out);
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("DejaVuSans\\s.*\\syes\\s")).match(fonts).hasMatch())
            << fonts.toStdString();
    }
}

// A source path wider than the page is shown whole, broken over lines, not shortened.
TEST_F(CliRecordTest, ReportShowsALongSourceWhole) {
    QString folder = path(QString());
    for (int i = 0; i < 4; ++i)
        folder += QStringLiteral("/%1_folder_of_the_laboratory_%2").arg(i).arg(QString(30, u'x'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString in = folder + QStringLiteral("/cells.ucd");
    ASSERT_TRUE(Succeeded(SaveUcdFile(in, russianCells(), CodePage::defaultPage())));
    const QString out = path(QStringLiteral("long.pdf"));
    const CliRun made = report({in, "-o", out});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    const QString text = PdfText(out);
    EXPECT_GT(QFileInfo(in).absoluteFilePath().size(), 200);
    EXPECT_TRUE(QString(text).remove(u'\n').contains(QFileInfo(in).absoluteFilePath()))
        << text.toStdString();
    for (const Measurand &cell : russianCells())
        EXPECT_TRUE(text.contains(cell.getCaption())) << text.toStdString();
}

// A record of the newest entry for a serial: the serial, the outcome, who wrote it and the
// entry's hash, with the cells it wrote.
TEST_F(CliRecordTest, ReportOfAnEntry) {
    const QString in = path(QStringLiteral("cells.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(in, russianCells(), CodePage::defaultPage())));
    append({"OTHER"});
    const CliRun write = cli({"write", in, "--sim", "--verify", "--log", log()});
    ASSERT_EQ(write.exitCode, 0) << write.err.constData();
    const QString out = path(QStringLiteral("entry.pdf"));
    const CliRun made = report({"--serial", "SIM00001", "--log", log(), "-o", out});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    const QString text = PdfText(out);
    const QByteArray line = lines().last();
    for (const QString &shown :
         {QStringLiteral("KESTA-9 write record"), QStringLiteral("SIM00001"),
          QStringLiteral("Outcome: done. Read back: same."), hashOf(line), Platform::LoginName(),
          QStringLiteral("Доля сахара"), FormatCoef(1.5e-7f)})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();

    // No entry for the serial, or IN and --serial both: nothing is made.
    const QString none = path(QStringLiteral("none.pdf"));
    EXPECT_EQ(report({"--serial", "NOPE", "--log", log(), "-o", none}).exitCode, 1);
    EXPECT_EQ(report({in, "--serial", "SIM00001", "--log", log(), "-o", none}).exitCode, 2);
    EXPECT_EQ(report({in}).exitCode, 2); // -o is needed
    EXPECT_FALSE(QFile::exists(none));
}

// The record of an entry says why the cells were written, when on the writer's own clock (with
// its offset, whatever this machine's zone) and whether that clock was synchronised, and what the
// write changed: each field, each cell added or cleared; or that nothing changed; or, for an
// entry that does not keep what the instrument held, that this is not known.
TEST_F(CliRecordTest, ReportOfAnEntryTellsWhyWhenAndWhatChanged) {
    const QString in = path(QStringLiteral("cells.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(in, russianCells(), CodePage::defaultPage())));
    // What the simulated instrument holds first: the second cell named otherwise, and a third.
    Measurand_list held = russianCells();
    held.item(1).setCaption(QStringLiteral("Старая доля"));
    held.append(SugarCell());
    const QString memory = path(QStringLiteral("memory.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(memory, held, CodePage::defaultPage())));
    const QString sim = QStringLiteral("--sim=") + memory;
    // An entry of an older program: no reason, no `before`, its writer's clock as given.
    auto older = [this](const QString &clock) {
        WriteLogEntry entry;
        entry.time = QStringLiteral("2026-01-02T03:04:05.006Z");
        entry.tz = QStringLiteral("+05:30");
        entry.clock = clock;
        entry.serial = QStringLiteral("OLDER");
        entry.result.outcome = WriteOutcome::Done;
        entry.cells = russianCells();
        ASSERT_TRUE(Succeeded(AppendWriteLog(log(), entry)));
    };
    const QString notKnown =
        QStringLiteral("What the instrument held before the write is not known");
    const QString synchronised = QStringLiteral("The writer's clock was synchronised.");
    const QString unsynchronised = QStringLiteral("The writer's clock was not synchronised");
    struct Case {
        const char *name;
        std::function<void()> writes;
        const char *serial;
        QStringList shown;
        QStringList notShown;
    };
    const Case cases[] = {
        {"a write that changed cells",
         [&] {
             const CliRun run = cli({"write", in, sim, "--reason", "Партия 7 «Б»", "--log", log()});
             ASSERT_EQ(run.exitCode, 0) << run.err.constData();
         },
         "SIM00001",
         {"Reason given: Партия 7 «Б»", "What the write changed (cell, field: before | written):",
          "cell 2 caption: Старая доля | Объёмная доля", "cell 3: only in before"},
         {"cell 1", notKnown, "No field"}},
        {"the same cells written again",
         [&] {
             ASSERT_EQ(cli({"write", in, sim, "--log", log()}).exitCode, 0);
             ASSERT_EQ(cli({"write", in, sim, "--log", log()}).exitCode, 0);
         },
         "SIM00001",
         {"The write changed no field: the instrument already held these cells."},
         {"Reason given", "What the write changed", "cell 2", notKnown}},
        {"an older entry, its clock synchronised",
         [&] { older(QStringLiteral("synchronized")); },
         "OLDER",
         {notKnown, "Written 2026-01-02 08:34:05 +05:30 by", synchronised},
         {"What the write changed", "Reason given", unsynchronised}},
        {"an older entry, its clock not synchronised",
         [&] { older(QStringLiteral("unsynchronized")); },
         "OLDER",
         {unsynchronised},
         {synchronised}},
        {"an older entry, its clock's state unknown",
         [&] { older(QStringLiteral("unknown")); },
         "OLDER",
         {"Written 2026-01-02 08:34:05 +05:30 by"},
         {synchronised, unsynchronised}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log());
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory, held, CodePage::defaultPage())));
        c.writes();
        const QString out = path(QStringLiteral("entry.pdf"));
        const CliRun made = report({"--serial", c.serial, "--log", log(), "-o", out});
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
        const QString text = PdfText(out).simplified();
        for (const QString &shown : c.shown)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
        for (const QString &absent : c.notShown)
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString() << "\n"
                                                << text.toStdString();
    }
}

// An OUT that cannot be written fails the command and leaves nothing behind.
TEST_F(CliRecordTest, ReportThatCannotBeWrittenLeavesNothing) {
    const QString in = path(QStringLiteral("cells.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(in, russianCells(), CodePage::defaultPage())));
    const QString closed = path(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
    QStringList outs = {path(QStringLiteral("missing/x.pdf"))};
    if (::geteuid() != 0) // root writes anywhere
        outs << closed + "/x.pdf";
    for (const QString &out : outs) {
        SCOPED_TRACE(out.toStdString());
        const CliRun made = report({in, "-o", out});
        EXPECT_EQ(made.exitCode, 1) << made.err.constData();
        EXPECT_TRUE(made.err.contains(out.toUtf8())) << made.err.constData();
    }
    EXPECT_EQ(QDir(closed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing"))));
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A list of 255 cells flows over pages, the table's header on each.
TEST_F(CliRecordTest, ReportOfManyCellsRepeatsTheHeader) {
    Measurand_list cells;
    for (int i = 0; i < 255; ++i) {
        Measurand cell = SugarCell();
        cell.setMenuCap(QStringLiteral("M%1").arg(i + 1));
        cells.append(cell);
    }
    const QString in = path(QStringLiteral("many.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(in, cells, CodePage::defaultPage())));
    const QString out = path(QStringLiteral("many.pdf"));
    const CliRun made = report({in, "-o", out});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    const QStringList pages = PdfText(out).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 5);
    int rows = 0;
    for (const QString &page : pages) {
        if (page.trimmed().isEmpty())
            continue;
        EXPECT_TRUE(page.contains(QStringLiteral("Caption"))) << page.toStdString();
        rows += static_cast<int>(page.count(QRegularExpression(QStringLiteral("\\bM\\d+\\b"))));
    }
    EXPECT_EQ(rows, 255);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("M255")));
}

// The texts a field can hold at their longest, in the widest letters or in Cyrillic.
Measurand_list widestCells() {
    Measurand_list cells;
    Measurand wide = SugarCell();
    wide.setMenuCap(QString(Measurand::kMenuCapLimit, u'W'));
    wide.setCaption(QString(Measurand::kCaptionLimit, u'W'));
    wide.setUnit(QString(Measurand::kUnitLimit, u'W'));
    wide.setMaxT(57.25f);
    cells.append(wide);
    Measurand russian = SugarCell();
    russian.setMenuCap(QStringLiteral("Сахароза, %"));
    russian.setCaption(QStringLiteral("Массовая доля сахара"));
    russian.setUnit(QStringLiteral("г/100 г раств"));
    russian.setCoef(0, -1.2345678e-30f);
    russian.setCoef(3, 1.5e30f);
    cells.append(russian);
    return cells;
}

// Nothing in a record is shortened: each caption, menu caption and unit stands whole on a line,
// at the longest a field holds, in English and in Russian, headers included; the coefficients
// stand in columns of their own under ρ⁰…ρ⁴; extreme coefficients give short axis labels. The
// record is PDF/A-1b and well formed.
TEST_F(CliRecordTest, ReportShowsEveryTextWhole) {
    const QString in = path(QStringLiteral("wide.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(in, widestCells(), CodePage::defaultPage())));
    const Measurand_list cells = *LoadUcdFile(in, CodePage::defaultPage(), 0);
    for (const QByteArray &ini : {QByteArray(), QByteArray("[UC]\nLang=RU\n")}) {
        SCOPED_TRACE(ini.constData());
        const QString out = path(QStringLiteral("wide.pdf"));
        const CliRun made = report({in, "-o", out}, ini);
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
        const QString text = PdfText(out);
        ASSERT_FALSE(text.isEmpty());
        for (const Measurand &cell : cells) {
            for (const QString &whole : {cell.getMenuCap(), cell.getCaption(),
                                         DisplayUnit(cell.getUnit()), FormatTemp(cell.getMaxT())})
                EXPECT_TRUE(text.contains(whole)) << whole.toStdString() << "\n"
                                                  << text.toStdString();
        }
        const QStringList headers =
            ini.isEmpty() ? QStringList{"Cell",
                                        "Menu",
                                        "Caption",
                                        "Unit",
                                        "Min. T … Max. T",
                                        "Fractional digits",
                                        "Large"}
                          : QStringList{"Ячейка", "Меню", "Название", "Единица", "Крупно"};
        for (const QString &header : headers)
            EXPECT_TRUE(text.contains(header)) << header.toStdString() << "\n"
                                               << text.toStdString();
        // Each coefficient begins under its power of ρ.
        const QStringList lines = text.split(u'\n');
        const auto powers = std::find_if(lines.begin(), lines.end(), [](const QString &line) {
            return line.contains(QStringLiteral("ρ⁰")) && line.contains(QStringLiteral("ρ⁴"));
        });
        ASSERT_NE(powers, lines.end()) << text.toStdString();
        for (const Measurand &cell : cells) {
            const auto row = std::find_if(lines.begin(), lines.end(), [&](const QString &line) {
                return line.contains(FormatCoef(cell.getCoef(0)) + u' ') &&
                       line.contains(FormatCoef(cell.getCoef(4)));
            });
            ASSERT_NE(row, lines.end()) << text.toStdString();
            for (int power = 0; power < Measurand::kCoefCount; ++power) {
                const qsizetype header = powers->indexOf(RhoPower(power));
                const qsizetype value = row->indexOf(FormatCoef(cell.getCoef(power)), header - 3);
                EXPECT_GE(value, header - 3) << power << "\n" << text.toStdString();
                EXPECT_LE(value, header + 3) << power << "\n" << text.toStdString();
            }
        }
        // No axis label of dozens of digits.
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\d{12}")).match(text).hasMatch())
            << text.toStdString();
    }
    const QString out = path(QStringLiteral("wide.pdf"));
    const QString meta =
        Poppler(QStringLiteral("pdfinfo"), QStringList{QStringLiteral("-meta"), out});
    EXPECT_TRUE(meta.contains(QStringLiteral("pdfaid:part=\"1\"")) &&
                meta.contains(QStringLiteral("pdfaid:conformance=\"B\"")))
        << meta.toStdString();
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), out});
    ASSERT_TRUE(qpdf.waitForFinished(60000)) << "qpdf (tools/install-deps) is missing";
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().constData();
}

// A record can be neither forged by a name nor mislead: a folder's name with a line feed shows
// escaped on its own line; an entry changed by hand is recorded with where the chain breaks; a
// newer line for the serial that is no entry is named, not passed over; a write into the
// simulated instrument says so.
TEST_F(CliRecordTest, ReportOfAnEntryTellsWhatTheLogShows) {
    const QString folder = path(QStringLiteral("lab\nOutcome: done. Read back: same."));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString in = folder + QStringLiteral("/cells.ucd");
    ASSERT_TRUE(Succeeded(SaveUcdFile(in, russianCells(), CodePage::defaultPage())));
    ASSERT_EQ(cli({"write", in, "--sim", "--sim-fault", "refuse@2", "--log", log()}).exitCode, 1);
    append({"OTHER", "OTHER"});
    const QString out = path(QStringLiteral("entry.pdf"));

    CliRun made = report({"--serial", "SIM00001", "--log", log(), "-o", out});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    QString text = PdfText(out);
    EXPECT_TRUE(text.contains(QStringLiteral("lab\\x0AOutcome: done. Read back: same./cells.ucd")))
        << text.toStdString();
    // The folder's line feed draws no line of its own: one line begins with "Outcome:".
    int outcomeLines = 0;
    for (const QString &line : text.split(u'\n'))
        outcomeLines += line.trimmed().startsWith(QStringLiteral("Outcome:")) ? 1 : 0;
    EXPECT_EQ(outcomeLines, 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Outcome: not done. Read back: not read.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("refused")) &&
                text.contains(QStringLiteral("nothing")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("simulated instrument"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The chain of entries is whole up to this entry.")))
        << text.toStdString();
    EXPECT_TRUE(made.err.isEmpty()) << made.err.constData();

    // Then, one after the other, what the log shows afterwards is told in the record and on the
    // error stream.
    struct Later {
        const char *name;
        std::function<void()> change;
        const char *recorded;
        const char *told;
    };
    const Later laters[] = {
        {"its user changed by hand: the next line's link shows it",
         [this] {
             QList<QByteArray> all = lines();
             all[0].replace("\"user\":\"", "\"user\":\"mallory-");
             setLines(all);
         },
         "The chain of entries is not whole up to this entry: line 2: the chain breaks",
         "line 2: the chain breaks"},
        {"a newer line for the serial that is no entry",
         [this] { setLines(lines() << "{\"serial\":\"SIM00001\",\"outcome\":"); },
         "Line 4 of the log, newer than this entry, holds serial SIM00001 but is no entry",
         "line 4 of"},
    };
    for (const Later &later : laters) {
        SCOPED_TRACE(later.name);
        later.change();
        made = report({"--serial", "SIM00001", "--log", log(), "-o", out});
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
        text = PdfText(out);
        EXPECT_TRUE(QString(text).simplified().contains(QLatin1String(later.recorded)))
            << text.toStdString();
        EXPECT_TRUE(made.err.contains(later.told)) << made.err.constData();
    }
}

// Where a record goes: -o - is standard output; never over the file it records (also through a
// link) or over the write log. It is made offscreen whatever the environment says, and nothing of
// Qt's own reaches the error stream.
TEST_F(CliRecordTest, ReportGoesWhereItMay) {
    const QString in = path(QStringLiteral("cells.ucd"));
    ASSERT_TRUE(Succeeded(SaveUcdFile(in, russianCells(), CodePage::defaultPage())));
    const QByteArray cells = readAll(in);
    append({"S1"});
    const QByteArray logged = readAll(log());

    const CliRun piped = report({in, "-o", "-"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err.constData();
    EXPECT_TRUE(piped.out.startsWith("%PDF-")) << piped.out.left(20).constData();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("-"))));

    const QString link = path(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(in, link));
    struct Case {
        const char *name;
        QStringList arguments;
    };
    const Case refused[] = {
        {"OUT is IN", {in, "-o", in}},
        {"OUT is a link to IN", {in, "-o", link}},
        {"OUT is the write log", {in, "-o", log(), "--log", log()}},
        {"an entry's record over the write log", {"--serial", "S1", "--log", log(), "-o", log()}},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        const CliRun made = report(c.arguments);
        EXPECT_EQ(made.exitCode, 1) << made.err.constData();
        EXPECT_TRUE(made.err.contains("a record never replaces")) << made.err.constData();
        EXPECT_EQ(readAll(in), cells);
        EXPECT_EQ(readAll(log()), logged);
    }

    const QString out = path(QStringLiteral("x.pdf"));
    const CliRun displayless = report({in, "-o", out}, QByteArray(),
                                      {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                       {QStringLiteral("XDG_RUNTIME_DIR"), QString()}});
    EXPECT_EQ(displayless.exitCode, 0) << displayless.err.constData();
    EXPECT_TRUE(displayless.err.isEmpty()) << displayless.err.constData();
    EXPECT_TRUE(readAll(out).startsWith("%PDF-"));
}

} // namespace

namespace {
// Control characters from the log never reach a terminal raw, in any format: the table and CSV
// show them escaped there; a pipe gets CSV's own bytes, quoted as RFC 4180 has it.
TEST_F(CliRecordTest, TerminalsGetControlCharactersEscaped) {
    append({"A\x1B]0;owned\x07"});
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        GTEST_SKIP() << "script (util-linux) gives no terminal here";
    for (const QString &format : {QStringLiteral("table"), QStringLiteral("csv")}) {
        SCOPED_TRACE(format.toStdString());
        QProcess terminal;
        terminal.setProcessEnvironment(cliEnvironment());
        terminal.start(script, {"-q", "-e", "-c",
                                QStringLiteral("%1 log --format %2 --log '%3'")
                                    .arg(QStringLiteral(KESTA_CLI), format, log()),
                                "/dev/null"});
        ASSERT_TRUE(terminal.waitForFinished(60000));
        const QByteArray shown = terminal.readAllStandardOutput();
        EXPECT_FALSE(shown.contains('\x1B')) << shown.toPercentEncoding().constData();
        EXPECT_FALSE(shown.contains('\x07')) << shown.toPercentEncoding().constData();
        EXPECT_TRUE(shown.contains("A\\x1B]0;owned\\x07")) << shown.constData();
    }
    const CliRun piped = cli({"log", "--format", "csv", "--log", log()});
    EXPECT_TRUE(piped.out.contains("A\x1B]0;owned\x07"))
        << piped.out.toPercentEncoding().constData();
}
} // namespace
