// The trail of the write log on paper (report --trail): every entry of a period, oldest first,
// with what each write changed and each approval says, the chain's verdict on the whole log, and
// the lines a reviewer signs; read back with pdftotext.

#include "base/platform.h"
#include "cli_runner.h"
#include "files/ucd_file.h"
#include "files/write_log.h"
#include "pdf_text.h"
#include "protocol/cells_hash.h"
#include "report_runner.h"
#include "sample_cells.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <functional>

namespace {
const CodePage cp1251 = CodePage::defaultPage();

// The simulated instrument holds three cells ("held 1" …); IN two others, the first with a
// Cyrillic caption.
class CliTrailTest : public TempDirTest {
public:
    void SetUp() override {
        held = heldCells();
        ASSERT_TRUE(Succeeded(SaveUcdFile(memory(), held, cp1251)));
        written = writtenCells();
        written.item(0).setCaption(QStringLiteral("Доля сахара"));
        ASSERT_TRUE(Succeeded(SaveUcdFile(in(), written, cp1251)));
    }

    QString memory() const { return path(QStringLiteral("memory.ucd")); }
    QString in() const { return path(QStringLiteral("in.ucd")); }
    QString log() const { return path(QStringLiteral("writes.jsonl")); }
    QString out() const { return path(QStringLiteral("trail.pdf")); }

    QList<QByteArray> lines() const {
        QList<QByteArray> all = readAll(log()).split('\n');
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }

    // A write of IN into the simulated instrument, which reads what it holds first.
    void write(const QString &reason) const {
        const CliRun run = cli({"write", in(), QStringLiteral("--sim=") + memory(), "--reason",
                                reason, "--log", log()});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    }
    // An approval of IN's cells as `approve` appends it (its signature is not looked at here).
    void approve(const QString &meaning) const {
        WriteLogEntry approval;
        approval.kind = kApprovalKind;
        approval.meaning = meaning;
        approval.principal = QStringLiteral("reviewer@lab");
        approval.cellsHash = CellsHash(written, cp1251);
        approval.source = in();
        approval.reason = QStringLiteral("checked against the lab book");
        approval.time = WriteLogTime(QDateTime::currentDateTimeUtc());
        approval.tz = QStringLiteral("+00:00");
        approval.clock = QStringLiteral("synchronized");
        approval.user = QStringLiteral("second");
        approval.host = QStringLiteral("lab-pc");
        approval.signature = QStringLiteral("-----BEGIN SSH SIGNATURE-----");
        ASSERT_TRUE(Succeeded(AppendWriteLog(log(), approval)));
    }

    // The trail of the log, with `arguments` besides, made in the settings of `ini`; its text as
    // pdftotext reads it, lines joined by single blanks.
    CliRun trail(const QStringList &arguments = {}, const QByteArray &ini = QByteArray(),
                 const std::vector<std::pair<QString, QString>> &environment = {}) const {
        QFile::remove(out());
        return report(QStringList{"--trail", "--log", log(), "-o", out()} + arguments, ini,
                      environment);
    }
    QString text() const { return PdfText(out()).simplified(); }

    Measurand_list held;
    Measurand_list written;
};

// Each text is found in `text`, in the order given.
void expectInOrder(const QString &text, const QStringList &expected) {
    qsizetype from = 0;
    for (const QString &shown : expected) {
        const qsizetype at = text.indexOf(shown, from);
        EXPECT_GE(at, from) << shown.toStdString() << "\n" << text.toStdString();
        if (at >= 0)
            from = at + shown.size();
    }
}

// A write, an approval of its cells and a restore stand in the order of the log, each with what
// it says; the chain is whole, with the newest line's hash; the reviewer's lines end it. In
// English and in Russian, the Cyrillic reason and caption as they were given.
TEST_F(CliTrailTest, EveryEntryInOrderWithWhatItSaysThenTheVerdictAndTheSignature) {
    write(QStringLiteral("Партия 7 «Б»"));
    approve(QStringLiteral("approved"));
    const CliRun restored =
        cli({"restore", "--serial", "SIM00001", QStringLiteral("--sim=") + memory(), "--reason",
             "wrong list", "--log", log()});
    ASSERT_EQ(restored.exitCode, 0) << restored.err.constData();
    const QList<QByteArray> all = lines();
    ASSERT_EQ(all.size(), 3);
    const QString first = LogLineHash(all[0]);
    const QString cells = CellsHash(written, cp1251);
    struct Case {
        const char *name;
        QByteArray ini;
        QStringList inOrder;
    };
    const Case cases[] = {
        {"English",
         QByteArray(),
         {"KESTA-9 write trail", "Period: every entry of the log",
          "Entries shown: 3 of the log's 3.",
          // The write: who, why, from which file, its line, and each change.
          "Write · ", "· " + Platform::LoginName() + u'@',
          "Instrument: KALDOR KESTA-9, serial SIM00001", "Reason given: Партия 7 «Б»",
          "Outcome: done.", "Source file: " + in(),
          "Line 1 of the log, its hash (SHA-256): " + first,
          "What the write changed (cell, field: before | written):",
          "cell 1 caption: held 1 | Доля сахара", "cell 2 caption: held 2 | Sugar content",
          "cell 2 unit: % | g/l", "cell 3: only in before",
          // The approval: its meaning, who signed it, the cells it names.
          "Approval · ", "· second@lab-pc", "The writer's clock was synchronised.",
          "Meaning: approved. Signed by: reviewer@lab. Cells' hash (SHA-256): " + cells,
          "Reason given: checked against the lab book", "Source file: " + in(), "Line 2 of the log",
          // The restore: the entry it puts back, and what that changed.
          "Restore · ", "Restores what the instrument held before the write of entry " + first,
          "Reason given: wrong list", "Outcome: done. Read back: same.", "Line 3 of the log",
          "cell 1 caption: Доля сахара | held 1", "cell 3: only in written",
          // The chain, then the reviewer.
          "The chain of entries of the whole log",
          "Whole. Entries in the log: 3. The newest line's hash (SHA-256): " + LogLineHash(all[2]),
          "Reviewed by (name)", "Date", "Signature"}},
        {"Russian",
         "[UC]\nLang=RU\n",
         {"Журнал записей в KESTA-9", "Период: все записи журнала", "Запись в прибор · ",
          "Основание: Партия 7 «Б»", "cell 1 caption: held 1 | Доля сахара", "Одобрение · ",
          "Значение: одобрено. Подписал: reviewer@lab.", "Восстановление · ",
          "Цепочка записей всего журнала", "Цела.", "Проверил (ФИО)", "Дата", "Подпись"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun made = trail({}, c.ini);
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
        EXPECT_TRUE(made.err.isEmpty()) << made.err.constData();
        const QString shown = text();
        ASSERT_FALSE(shown.isEmpty())
            << "pdftotext (poppler-utils, tools/install-deps) read nothing";
        expectInOrder(shown, c.inOrder);
        // Three entries, no more: an approval holds no outcome, its signature is not printed.
        EXPECT_EQ(shown.count(QStringLiteral("Line ")) + shown.count(QStringLiteral("Строка ")), 3);
        EXPECT_FALSE(shown.contains(QStringLiteral("SSH SIGNATURE"))) << shown.toStdString();
    }
}

// The verdict is on the whole log, as log --check words it: a line changed by hand breaks the
// chain at the line after it; the trail is made all the same, shows the entry as it now reads,
// and the error stream notes it.
TEST_F(CliTrailTest, TheChainsVerdictOnTheWholeLog) {
    struct Case {
        const char *name;
        std::function<void(QList<QByteArray> &)> change;
        QStringList shown;
        const char *noted; // on the error stream; empty: nothing
    };
    const Case cases[] = {
        {"untouched", [](QList<QByteArray> &) {}, {"Whole. Entries in the log: 3."}, ""},
        {"the first line's reason changed",
         [](QList<QByteArray> &all) { all[0].replace("\"reason\":\"one\"", "\"reason\":\"two\""); },
         {"Reason given: two", "Not whole:", "line 2: the chain breaks"},
         "line 2: the chain breaks"},
        {"the second line removed",
         [](QList<QByteArray> &all) { all.removeAt(1); },
         {"Not whole:", "line 2: the chain breaks"},
         "line 2: the chain breaks"},
        {"a line that is no entry",
         [](QList<QByteArray> &all) { all.insert(1, "{\"serial\":"); },
         {"Not whole:", "line 2: no entry (cut short or damaged)", "line 3: the chain breaks"},
         "line 2: no entry"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log());
        write(QStringLiteral("one"));
        write(QStringLiteral("three"));
        write(QStringLiteral("four"));
        QList<QByteArray> all = lines();
        c.change(all);
        writeAll(log(), all.join('\n') + '\n');
        const CliRun made = trail();
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
        const QString shown = text();
        expectInOrder(shown, c.shown);
        EXPECT_EQ(shown.contains(QStringLiteral("Whole.")), QByteArray(c.name) == "untouched");
        if (*c.noted)
            EXPECT_TRUE(made.err.contains(c.noted)) << made.err.constData();
        else
            EXPECT_TRUE(made.err.isEmpty()) << made.err.constData();
    }
}

// --since and --until choose entries by the dates of this machine's clock, --until its whole day
// (here a clock ten hours ahead of UTC, so that UTC's dates would choose otherwise); each entry's
// time shows on its writer's clock. The chain's verdict still counts every entry.
TEST_F(CliTrailTest, ThePeriodByLocalDatesUntilItsWholeDay) {
    const QTimeZone ahead(10 * 3600);
    const std::pair<const char *, QDateTime> made[] = {
        {"A", QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59), ahead)},
        {"B", QDateTime(QDate(2026, 3, 1), QTime(0, 0), ahead)},
        {"C", QDateTime(QDate(2026, 3, 15), QTime(12, 0), ahead)},
        {"D", QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 500), ahead)},
        {"E", QDateTime(QDate(2026, 4, 1), QTime(0, 0), ahead)},
    };
    for (const auto &[serial, time] : made) {
        WriteLogEntry entry;
        entry.time = WriteLogTime(time);
        entry.tz = QStringLiteral("+10:00");
        entry.serial = QString::fromLatin1(serial);
        entry.result.outcome = WriteOutcome::Done;
        entry.cells = written;
        ASSERT_TRUE(Succeeded(AppendWriteLog(log(), entry)));
    }
    struct Case {
        QStringList arguments;
        QString serials;
        const char *period;
    };
    const Case cases[] = {
        {{}, "ABCDE", "Period: every entry of the log"},
        {{"--since", "2026-03-01", "--until", "2026-03-31"},
         "BCD",
         "Period: entries made from 2026-03-01 to 2026-03-31"},
        {{"--since", "2026-03-01"}, "BCDE", "Period: entries made on 2026-03-01 or later"},
        {{"--until", "2026-03-31"}, "ABCD", "Period: entries made on 2026-03-31 or earlier"},
        {{"--since", "2026-03-15", "--until", "2026-03-15"}, "C", "from 2026-03-15 to 2026-03-15"},
        {{"--since", "2026-05-01"}, "", "No entry of the log lies in the period."},
    };
    static const QRegularExpression serial(QStringLiteral("serial ([A-E])\\b"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun run =
            trail(c.arguments, QByteArray(), {{QStringLiteral("TZ"), QStringLiteral("<+10>-10")}});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const QString shown = text();
        QString found;
        for (const QRegularExpressionMatch &match : serial.globalMatch(shown))
            found += match.captured(1);
        EXPECT_EQ(found, c.serials) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String(c.period))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(
            QStringLiteral("Entries shown: %1 of the log's 5.").arg(c.serials.size())))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Whole. Entries in the log: 5.")));
    }
    trail({}, QByteArray(), {{QStringLiteral("TZ"), QStringLiteral("<+10>-10")}});
    expectInOrder(text(), {"2026-02-28 23:59:59 +10:00", "2026-03-01 00:00:00 +10:00",
                           "2026-03-31 23:59:59 +10:00", "2026-04-01 00:00:00 +10:00"});
}

// What --trail cannot take is bad usage, and nothing is made: a date that is not YYYY-MM-DD or
// no day, a period that ends before it begins, a period without --trail, --trail with IN or
// --serial.
TEST_F(CliTrailTest, BadUsageMakesNothing) {
    write(QStringLiteral("one"));
    const QStringList cases[] = {
        {"--trail", "--since", "2026-13-01"},
        {"--trail", "--since", "2026-02-30"},
        {"--trail", "--until", "26-03-01"},
        {"--trail", "--until", "2026-3-1"},
        {"--trail", "--since", "yesterday"},
        {"--trail", "--since", "2026-03-01T00:00"},
        {"--trail", "--since", ""},
        {"--trail", "--since", "2026-03-02", "--until", "2026-03-01"},
        {"--since", "2026-03-01", "--serial", "SIM00001"},
        {in(), "--until", "2026-03-01"},
        {"--trail", in()},
        {"--trail", "--serial", "SIM00001"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QFile::remove(out());
        const CliRun run = report(arguments + QStringList{"--log", log(), "-o", out()});
        EXPECT_EQ(run.exitCode, 2) << run.err.constData();
        EXPECT_FALSE(QFile::exists(out()));
    }
}

// The trail goes to standard output with -o -, and never over the log or a file an entry names.
TEST_F(CliTrailTest, TheTrailGoesWhereItMay) {
    write(QStringLiteral("one"));
    const QByteArray logged = readAll(log());
    const QByteArray cells = readAll(in());
    const CliRun piped = report({"--trail", "--log", log(), "-o", "-"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err.constData();
    EXPECT_TRUE(piped.out.startsWith("%PDF-")) << piped.out.left(20).constData();
    for (const QString &over : {log(), in()}) {
        SCOPED_TRACE(over.toStdString());
        const CliRun made = report({"--trail", "--log", log(), "-o", over});
        EXPECT_EQ(made.exitCode, 1) << made.err.constData();
        EXPECT_TRUE(made.err.contains("a record never replaces")) << made.err.constData();
    }
    EXPECT_EQ(readAll(log()), logged);
    EXPECT_EQ(readAll(in()), cells);
    // A log that is not there is no trail.
    const CliRun missing =
        report({"--trail", "--log", path(QStringLiteral("none.jsonl")), "-o", out()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(QFile::exists(out()));
}
} // namespace
