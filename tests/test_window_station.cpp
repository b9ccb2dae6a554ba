// The window's station mode and history of writes, run offscreen with simulated instruments
// through the real worker, link and report framing: rows per serial, the frozen list, the same
// serial plugged in again, closing during a run, the instruments attached and what comes next;
// the log shown, filtered, loaded and compared, its columns and times, its reading, its records
// and the folder they are offered in.

#include "app/dialogs/history_dialog.h"
#include "app/dialogs/history_rows.h"
#include "app/dialogs/reason_question.h"
#include "app/dialogs/station_dialog.h"
#include "app/dialogs/write_words.h"
#include "base/number_text.h"
#include "files/ucd_file.h"
#include "files/write_log.h"
#include "files/write_log_reader.h"
#include "jobs/station.h"
#include "pdf_text.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>

#include <csignal>
#include <ctime>

namespace {
QByteArray simulated(int instruments, const QByteArray &more = QByteArray()) {
    return "[UC]\nmax=5\n[Simulator]\nEnabled=1\nCount=" + QByteArray::number(instruments) + "\n" +
           more;
}

struct Stationed : Program {
    explicit Stationed(const QByteArray &ini) : Program(ini) {}

    bool attached() const {
        return QTest::qWaitFor(
            [this] { return window->instrument().transfers().device() != nullptr; }, 2000);
    }
    void trigger(const char *action) const { Choose(find<QAction>(action)); }
    StationDialog *station() const { return window->station().dialog(); }
    QTableWidget *rows() const { return station()->findChild<QTableWidget *>("StationTable"); }
    QString cell(int row, int column) const {
        const QTableWidgetItem *item = rows()->item(row, column);
        return item ? item->text() : QString();
    }
    void clickIn(QWidget *dialog, const char *button) const {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }
    QString stationText(const char *label) const {
        return station()->findChild<QLabel *>(QString::fromLatin1(label))->text();
    }
    QString logPath() const { return dir.filePath(QStringLiteral("state/kesta9-uc/writes.jsonl")); }
    std::vector<WriteLogEntry> logged() const {
        std::vector<WriteLogEntry> entries;
        (void)ReadWriteLog(logPath(),
                           [&](const WriteLogEntry &entry) { entries.push_back(entry); });
        return entries;
    }
};

enum Column { kTime, kSerial, kOutcome, kVerification };

// A write into `serial` that is done and read back the same, logged at `time` (UTC).
WriteLogEntry doneEntry(const QString &serial,
                        const QString &time = QStringLiteral("2026-12-15T10:00:00.000Z")) {
    WriteLogEntry entry;
    entry.time = time;
    entry.serial = serial;
    entry.result.outcome = WriteOutcome::Done;
    entry.result.readBack = ReadBack::Same;
    return entry;
}

// The rows of `column` whose text the column cuts short: its cell, less the grid line and the
// style's margin on either side, is narrower than the text. Each as "row: text".
QStringList cutShort(const QTableView &table, int column) {
    const int margin =
        table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
    const int room = table.columnWidth(column) - (table.showGrid() ? 1 : 0) - 2 * margin;
    QStringList cut;
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        const QString text = table.model()->index(row, column).data().toString();
        if (table.fontMetrics().horizontalAdvance(text) > room)
            cut << QStringLiteral("%1: %2").arg(row).arg(text);
    }
    return cut;
}

// Clicks History's `button`, which makes a PDF, three times: with the file dialog cancelled (the
// history says nothing), answered with NAME.pdf in the program's folder (it says where the PDF
// went) and with a file in a folder that does not exist (it says why the PDF did not go, and the
// error box over the history says the same). `background`: the PDF is made away from the
// window's thread, so right after the click the history says where it is being made and the
// button waits until it is done.
void tellsWhatBecameOfThePdf(Stationed &program, HistoryDialog *history, const char *button,
                             const QString &name, bool background) {
    auto *message = history->findChild<QLabel *>("HistoryMessageLbl");
    auto *clicked = history->findChild<QPushButton *>(button);
    const QString saved = program.dir.filePath(name + QStringLiteral(".pdf"));
    const QString nowhere = program.dir.filePath(QStringLiteral("missing/") + name + ".pdf");
    struct Case {
        const char *what;
        QString answer; // the file chosen (empty: the dialog cancelled)
        QString told;   // what the history then says (at its start)
        bool error;
    };
    const Case cases[] = {
        {"cancelled", QString(), QString(), false},
        {"saved", saved, QStringLiteral("Record saved: ") + saved, false},
        {"not saved", nowhere, QStringLiteral("Cannot write '") + nowhere, true},
    };
    for (const Case &step : cases) {
        program.dialogs->exportAnswer = step.answer;
        const qsizetype errors = program.dialogs->errors.size();
        message->clear();
        program.clickIn(history, button);
        if (background && !step.answer.isEmpty()) {
            // The click has returned before the PDF was made: what it ends with comes through
            // the window's event loop.
            QCOMPARE(message->text(),
                     QStringLiteral("Printing the trail into %1...").arg(step.answer));
            QVERIFY(!clicked->isEnabled());
            QTRY_VERIFY2(clicked->isEnabled(), step.what);
        }
        QVERIFY2(clicked->isEnabled(), step.what);
        if (step.told.isEmpty())
            QVERIFY2(message->text().isEmpty(), step.what);
        else
            QVERIFY2(message->text().startsWith(step.told),
                     qPrintable(QString::fromLatin1(step.what) + u'\n' + message->text()));
        QCOMPARE(program.dialogs->errors.size(), errors + (step.error ? 1 : 0));
        if (step.error)
            QCOMPARE(program.dialogs->errors.last(), message->text());
    }
}

// The local time zone is `zone` (a POSIX TZ string) while this lives; then as it was.
struct LocalZone {
    explicit LocalZone(const char *zone)
        : before(qgetenv("TZ")), had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~LocalZone() {
        if (had)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    QByteArray before;
    bool had;
};
} // namespace

class WindowStationTest : public QObject {
    Q_OBJECT

private slots:
    // Three instruments plugged in one after another: each written with the list as it stood at
    // Start, read back, logged, and told in a green row with its sound; the instrument is the
    // station's while it runs.
    void stationWritesEachInstrumentIntoARow() {
        Stationed program(simulated(3));
        program.click("AddBtn");
        program.click("AddBtn");
        const Measurand_list atStart = program.window->document().cells();
        QVERIFY(program.attached());

        program.trigger("StationAct");
        QVERIFY(program.station()->isVisible());
        QCOMPARE(program.rows()->rowCount(), 0);
        program.clickIn(program.station(), "StationStartBtn");
        QCOMPARE(program.dialogs->questions.size(), 1);
        QVERIFY(program.dialogs->questions[0].contains(
            QStringLiteral("Each instrument attached or plugged in gets the list's 2 cells")));
        QVERIFY(program.window->instrument().station().isRunning());
        QVERIFY(!program.find("ReadBtn")->isEnabled());
        QVERIFY(!program.find("WriteBtn")->isEnabled());
        QVERIFY(!program.find<QAction>("CompareAct")->isEnabled());

        // An edit after Start reaches no instrument.
        program.click("AddBtn");
        QCOMPARE(program.window->document().cells().count(), 3u);

        QTRY_COMPARE_WITH_TIMEOUT(program.stationText("StationCountLbl"),
                                  QStringLiteral("Written: 3 \u00B7 same: 3 \u00B7 failed: 0"),
                                  10000);
        QCOMPARE(program.rows()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(program.cell(row, kSerial), QStringLiteral("SIM0000%1").arg(row + 1));
            QCOMPARE(program.cell(row, kOutcome), QStringLiteral("done"));
            QCOMPARE(program.cell(row, kVerification), QStringLiteral("same"));
            QVERIFY(!program.cell(row, kTime).isEmpty());
            QCOMPARE(program.rows()->item(row, kOutcome)->background().color(),
                     VerdictColour(StationVerdict::Same));
        }
        QCOMPARE(program.dialogs->sounds, std::vector<StationVerdict>(3, StationVerdict::Same));
        for (SimDevice *device : program.simulator().allDevices())
            QCOMPARE(device->instrument().StoredCells(), atStart);
        const std::vector<WriteLogEntry> entries = program.logged();
        QCOMPARE(entries.size(), size_t{3});
        for (size_t i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].serial, QStringLiteral("SIM0000%1").arg(i + 1));
            QCOMPARE(entries[i].cells, atStart);
        }

        // Stop ends the run; the instrument is the window's again (none is attached now).
        program.clickIn(program.station(), "StationStopBtn");
        QVERIFY(!program.window->instrument().station().isRunning());
        QVERIFY(program.station()->findChild<QPushButton *>("StationStartBtn")->isEnabled());
        QVERIFY(!program.station()->findChild<QPushButton *>("StationStopBtn")->isEnabled());
        QCOMPARE(StatusText(*program.window, 0), QStringLiteral("No device"));
    }

    // A signal during a station run ends the window as a close answered "Wait" would: the write
    // under way ends, is logged and told in its row; no further instrument is written.
    void signalEndsTheRunOnceTheWriteUnderWayIsLogged() {
        Stationed program(simulated(3));
        for (SimDevice *device : program.simulator().allDevices())
            device->settings.latencyMs = 20;
        program.click("AddBtn");
        QVERIFY(program.attached());
        program.trigger("StationAct");
        program.clickIn(program.station(), "StationStartBtn");
        QVERIFY(program.window->instrument().station().isRunning());
        ::raise(SIGTERM);
        QVERIFY(QTest::qWaitFor([&] { return !program.window->isVisible(); }, 10000));
        QVERIFY(!program.window->instrument().station().isRunning());
        const std::vector<WriteLogEntry> entries = program.logged();
        QCOMPARE(entries.size(), size_t{1});
        QCOMPARE(entries[0].result.outcome, WriteOutcome::Done);
        QCOMPARE(program.rows()->rowCount(), 1);
        QCOMPARE(program.cell(0, kVerification), QStringLiteral("same"));
        QCOMPARE(program.window->exitStatus(), 0);
    }

    // The same instrument plugged in again is told of and not written, until Write again asks for
    // its row; closing the dialog during the run asks, as closing the window does.
    void instrumentPluggedInAgainIsWrittenOnlyWhenAsked() {
        Stationed program(simulated(1));
        program.click("AddBtn");
        QVERIFY(program.attached());
        QVERIFY(program.window->document().isModified());
        program.trigger("StationAct");
        program.clickIn(program.station(), "StationStartBtn");
        QTRY_COMPARE(program.logged().size(), size_t{1});
        QTRY_COMPARE(program.cell(0, kVerification), QStringLiteral("same"));
        // The instrument holds the list as it stands: no longer modified, as after Write.
        QVERIFY(!program.window->document().isModified());
        QVERIFY(!program.window->isWindowModified());

        program.simulator().Unplug();
        program.simulator().PlugIn();
        QTRY_COMPARE(program.stationText("StationNoticeLbl"),
                     QStringLiteral("SIM00001 is written already in this run: not written again. "
                                    "Write again writes it once more."));
        // Told of and passed over at once: nothing was handed to it.
        QVERIFY(!program.window->instrument().transfers().isRunning());
        QCOMPARE(program.logged().size(), size_t{1});
        QCOMPARE(program.rows()->rowCount(), 1);
        QVERIFY(program.rows()->item(0, kSerial)->isSelected());

        program.clickIn(program.station(), "StationAgainBtn");
        QTRY_COMPARE(program.logged().size(), size_t{2});
        QTRY_COMPARE(program.stationText("StationCountLbl"),
                     QStringLiteral("Written: 2 \u00B7 same: 2 \u00B7 failed: 0"));
        QCOMPARE(program.rows()->rowCount(), 1);

        // Only waiting for the next instrument, the run leaves nothing half written: Escape ends
        // it without a question, hides the dialog, and the heading sums the run up in one line.
        QTest::keyClick(program.station(), Qt::Key_Escape);
        QCOMPARE(program.dialogs->transferQuestions.size(), 0);
        QVERIFY(!program.window->instrument().station().isRunning());
        QVERIFY(!program.station()->isVisible());
        QCOMPARE(program.stationText("StationListLbl"),
                 QStringLiteral("The station has stopped. Written: 2 \u00B7 same: 2 \u00B7 "
                                "failed: 0"));
        QVERIFY(program.find("ReadBtn")->isEnabled());
    }

    // Closing the window in the middle of a station write asks; Stop cuts the write short, logs
    // it as interrupted, and the window closes once the run has ended.
    void closingDuringAStationWriteAsksAndLogsIt() {
        Stationed program(simulated(2));
        program.click("AddBtn");
        QVERIFY(program.attached());
        for (SimDevice *device : program.simulator().allDevices())
            device->settings.latencyMs = 20;
        program.trigger("StationAct");
        program.clickIn(program.station(), "StationStartBtn");
        QTRY_COMPARE(program.cell(0, kOutcome), QStringLiteral("writing\u2026"));

        program.dialogs->transferAnswer = WindowDialogs::TransferAnswer::Stop;
        program.window->close();
        QCOMPARE(program.dialogs->transferQuestions.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!program.window->isVisible(), 5000);
        const std::vector<WriteLogEntry> entries = program.logged();
        QCOMPARE(entries.size(), size_t{1});
        QCOMPARE(entries[0].result.outcome, WriteOutcome::Interrupted);
        QCOMPARE(entries[0].serial, QStringLiteral("SIM00001"));
        QCOMPARE(program.cell(0, kOutcome), QStringLiteral("interrupted"));
        QCOMPARE(program.dialogs->sounds, std::vector<StationVerdict>{StationVerdict::Failed});
        QVERIFY(program.simulator().allDevices()[1]->received.isEmpty());
    }

    // The log newest first, filtered by serial; an entry's cells shown, loaded into the list as one
    // step that undo takes back, and compared with the instrument.
    void historyShowsFiltersLoadsAndCompares() {
        Stationed program(simulated(1));
        program.click("AddBtn");
        const Measurand_list before = program.window->document().cells();
        struct Logged {
            const char *serial;
            Measurand_list cells;
            const char *source;
            WriteOutcome outcome;
            ReadBack readBack;
        };
        const Logged written[] = {
            {"00417", distinctCells(2), "/lab/sugar.ucd", WriteOutcome::Done, ReadBack::Same},
            {"SIM00001", distinctCells(3, 1), "", WriteOutcome::Done, ReadBack::Different},
            {"00417", distinctCells(1, 4), "/lab/oil.ucd", WriteOutcome::NotDone,
             ReadBack::NotRead},
        };
        for (size_t i = 0; i < std::size(written); ++i) {
            WriteLogEntry entry;
            entry.time = QStringLiteral("2026-12-15T10:00:0%1.000Z").arg(i);
            entry.serial = QString::fromLatin1(written[i].serial);
            entry.cells = written[i].cells;
            entry.source = QString::fromLatin1(written[i].source);
            entry.result.outcome = written[i].outcome;
            entry.result.readBack = written[i].readBack;
            QVERIFY(AppendWriteLog(program.logPath(), entry));
        }
        program.simulator().device()->instrument().Load(distinctCells(3, 1));
        QVERIFY(program.attached());

        program.trigger("HistoryAct");
        HistoryDialog *history = program.window->history().dialog();
        QVERIFY(history->isVisible());
        auto *table = history->findChild<QTableView *>("HistoryTable");
        auto shownText = [table](int row, int column) {
            return table->model()->index(row, column).data().toString();
        };
        auto *cells = history->findChild<QTableWidget *>("HistoryCellsTable");
        // Read from the log's end on a thread of its own: the rows come as they are read.
        QTRY_VERIFY(history->hasReadAll());
        QCOMPARE(table->model()->rowCount(), 3);
        const QStringList serials{"00417", "SIM00001", "00417"};
        const QStringList sources{"oil.ucd", "(no file)", "sugar.ucd"};
        const QStringList outcomes{"not done", "done", "done"};
        const QStringList verifications{"not read", "different", "same"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(shownText(row, 1), serials[row]);
            QCOMPARE(shownText(row, 2), sources[row]);
            QCOMPARE(shownText(row, 3), outcomes[row]);
            QCOMPARE(shownText(row, 4), verifications[row]);
        }

        auto *serialBox = history->findChild<QComboBox *>("HistorySerialBox");
        QCOMPARE(serialBox->count(), 3); // all, 00417, SIM00001
        serialBox->setCurrentIndex(serialBox->findText(QStringLiteral("00417")));
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(shownText(1, 2), QStringLiteral("sugar.ucd"));

        table->selectRow(1);
        QCOMPARE(cells->rowCount(), 2);
        QCOMPARE(cells->item(1, 1)->text(), distinctCells(2).item(1).getMenuCap());
        program.clickIn(history, "HistoryLoadBtn");
        QCOMPARE(program.window->document().cells(), distinctCells(2));
        QVERIFY(program.window->document().isModified());
        QCOMPARE(StatusText(*program.window, 1),
                 QStringLiteral("Loaded the cells written into 00417"));
        program.trigger("UndoAct");
        QCOMPARE(program.window->document().cells(), before);
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Undone: Load into the list"));
        program.trigger("RedoAct");
        QCOMPARE(program.window->document().cells(), distinctCells(2));
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Redone: Load into the list"));

        // An entry of another instrument is compared with the attached one only when the
        // operator says so.
        program.dialogs->confirmAnswer = false;
        const qsizetype asked = program.dialogs->questions.size();
        program.clickIn(history, "HistoryCompareBtn");
        QCOMPARE(program.dialogs->questions.size(), asked + 1);
        QCOMPARE(program.dialogs->questions.last(),
                 QStringLiteral("This entry was written into 00417, but the instrument attached "
                                "is SIM00001. Compare all the same?"));
        QVERIFY(!program.window->instrument().isTransferRunning());
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Redone: Load into the list"));
        program.dialogs->confirmAnswer = true;

        // Compared with the instrument, which holds what was read back as different.
        serialBox->setCurrentIndex(serialBox->findText(QStringLiteral("SIM00001")));
        QCOMPARE(table->model()->rowCount(), 1);
        table->selectRow(0);
        program.clickIn(history, "HistoryCompareBtn");
        QTRY_COMPARE(StatusText(*program.window, 1),
                     QStringLiteral("The instrument holds the same cells (SIM00001)"));
        QCOMPARE(program.window->document().cells(), distinctCells(2)); // the list stays

        // Enter changes nothing: it closes the history, never loads an entry.
        serialBox->setCurrentIndex(0);
        table->selectRow(0);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(program.window->document().cells(), distinctCells(2));
        QVERIFY(!history->isVisible());
    }

    // History shows who wrote each entry and checks the chain of entries in the background:
    // whole, with the newest line's hash to note, or where it breaks, that entry's row marked. It
    // shows the file as it is now: a line changed by hand, and the same line put back, each show
    // at Refresh and when History is shown again, without a restart.
    // A write keeps what the instrument held before it and why it was made: History shows what
    // it changed, field by field, and its reason, and Restore gives the instrument back what it
    // held, as a logged write that names the entry it restores.
    void historyShowsWhatAWriteChangedAndRestoresIt() {
        Stationed program(simulated(1));
        const Measurand_list held = distinctCells(3, 1);
        program.simulator().device()->instrument().Load(held);
        QVERIFY(program.attached());
        const QString file = program.dir.filePath(QStringLiteral("two.ucd"));
        QVERIFY(SaveUcdFile(file, distinctCells(2), CodePage::defaultPage()));
        program.dialogs->openAnswer = file;
        program.click("OpenBtn");
        program.dialogs->reasonAnswer = QStringLiteral("  new batch «Б» ");
        program.click("WriteBtn");
        QTRY_VERIFY(!program.window->instrument().isTransferRunning());
        QCOMPARE(program.dialogs->reasonsRequired, QList<bool>{false});
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Writing is done (SIM00001)"));

        program.trigger("HistoryAct");
        HistoryDialog *history = program.window->history().dialog();
        QTRY_VERIFY(history->hasReadAll());
        QTRY_VERIFY(history->currentEntry());
        const QTableWidget &changes = history->changesTable();
        auto row = [&changes](int at) {
            QStringList texts;
            for (int column = 0; column < changes.columnCount(); ++column)
                texts << (changes.item(at, column) ? changes.item(at, column)->text() : QString());
            return texts;
        };
        QList<QStringList> shown;
        for (int at = 0; at < changes.rowCount(); ++at)
            shown << row(at);
        QVERIFY2(shown.contains(
                     QStringList({"1", "caption", "Display caption nr.1", "Display caption nr.0"})),
                 qPrintable(shown.first().join(u'|')));
        QVERIFY(shown.contains(QStringList({"3", "(cleared)", "", ""})));
        QCOMPARE(history->findChild<QLabel *>("HistoryReasonLbl")->text(),
                 QStringLiteral("Reason: new batch «Б»"));

        auto *restore = history->findChild<QPushButton *>("HistoryRestoreBtn");
        QVERIFY(restore->isEnabled());
        program.dialogs->reasonAnswer = QStringLiteral("wrong list");
        program.clickIn(history, "HistoryRestoreBtn");
        QVERIFY(program.dialogs->questions.last().contains(
            QStringLiteral("gets back the 3 cells it held before the write of")));
        QTRY_VERIFY(!program.window->instrument().isTransferRunning());
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Writing is done (SIM00001)"));
        QCOMPARE(program.simulator().device()->instrument().StoredCells(), held);
        const QList<QByteArray> lines = program.logLines();
        QCOMPARE(lines.size(), 2);
        const std::optional<WriteLogEntry> restored = WriteLogEntryOf(lines[1]);
        QVERIFY(restored);
        QCOMPARE(restored->restores, LogLineHash(lines[0]));
        QCOMPARE(restored->reason, QStringLiteral("wrong list"));
        QCOMPARE(restored->result.readBack, ReadBack::Same);
        // The list stays the file's: the instrument holds something else now.
        QCOMPARE(program.window->document().cells(), distinctCells(2));

        // The restore's own entry says what it restores.
        QTRY_COMPARE(history->findChild<QTableView *>("HistoryTable")->model()->rowCount(), 2);
        history->findChild<QTableView *>("HistoryTable")->selectRow(0);
        QVERIFY(history->findChild<QLabel *>("HistoryChangesLbl")
                    ->text()
                    .startsWith(QStringLiteral("Restores what the instrument held before the "
                                               "entry ")));
    }

    // The laboratory's rules in the window: a reason required waits in the write question; cells
    // no second person approved are refused before anything is asked, in words that say what is
    // missing, and nothing is logged.
    void changeRulesAskAndRefuseInTheWindow() {
        Stationed program(simulated(1, "[Log]\nReason=required\n[Write]\nApproval=required\n"
                                       "Approvers=allowed_signers\n"));
        writeFile(program.dir.filePath(QStringLiteral("allowed_signers")), QByteArray());
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.click("WriteBtn");
        QCOMPARE(program.dialogs->questions.size(), 0);
        QCOMPARE(program.dialogs->errors.size(), 1);
        QVERIFY2(program.dialogs->errors.last().contains(QStringLiteral("are not approved")),
                 qPrintable(program.dialogs->errors.last()));
        QVERIFY(program.dialogs->errors.last().contains(QStringLiteral("someone other than ")));
        QVERIFY(StatusText(*program.window, 1).startsWith(QStringLiteral("Writing is not done")));
        QVERIFY(program.logLines().isEmpty());
    }

    void reasonRequiredWaitsInTheWriteQuestion() {
        Stationed program(simulated(1, "[Log]\nReason=required\n"));
        QVERIFY(program.attached());
        program.click("AddBtn");
        program.dialogs->reasonAnswer = QStringLiteral("   ");
        program.click("WriteBtn");
        QCOMPARE(program.dialogs->reasonsRequired, QList<bool>{true});
        QVERIFY(!program.window->instrument().isTransferRunning());
        QVERIFY(program.logLines().isEmpty());
        // The real question: its Write button stays greyed until a reason is typed.
        ReasonQuestion question(program.window.get(), QStringLiteral("Proceed?"),
                                QStringLiteral("Write"), QStringLiteral("&Reason:"), true);
        QVERIFY(!question.acceptButton()->isEnabled());
        QTest::keyClicks(question.reasonEdit(), QStringLiteral(" "));
        QVERIFY(!question.acceptButton()->isEnabled());
        QTest::keyClicks(question.reasonEdit(), QStringLiteral("recalibrated"));
        QVERIFY(question.acceptButton()->isEnabled());
        QCOMPARE(question.reason(), QStringLiteral("recalibrated"));
        QCOMPARE(question.reasonEdit()->accessibleName(), QStringLiteral("Reason"));
    }

    void historyChecksTheChainAsTheFileIsNow() {
        Stationed program(simulated(1));
        for (const char *serial : {"A1", "A2", "A3"}) {
            WriteLogEntry entry;
            entry.time = QStringLiteral("2026-12-15T10:00:00.000Z");
            entry.serial = QString::fromLatin1(serial);
            entry.user = QStringLiteral("alice");
            entry.result.outcome = WriteOutcome::Done;
            QVERIFY(AppendWriteLog(program.logPath(), entry));
        }
        const QByteArray original = readFile(program.logPath());
        const QList<QByteArray> lines = original.split('\n');
        QList<QByteArray> edited = lines;
        edited[0].replace("\"user\":\"alice\"", "\"user\":\"mallory\"");
        const QByteArray changed = edited.join('\n');
        QVERIFY(changed != original);

        program.trigger("HistoryAct");
        HistoryDialog *history = program.window->history().dialog();
        auto *table = history->findChild<QTableView *>("HistoryTable");
        auto *chain = history->findChild<QLabel *>("HistoryChainLbl");
        auto user = [&](int row) {
            return table->model()->index(row, HistoryRows::kUser).data().toString();
        };
        auto note = [&](int row) {
            return table->model()->index(row, HistoryRows::kNote).data().toString();
        };
        const QString whole = QStringLiteral("The chain of 3 entries is whole; the newest line's "
                                             "hash is ") +
                              LogLineHash(lines[2]);
        QTRY_VERIFY(history->hasReadAll());
        QTRY_COMPARE(chain->text(), whole);
        QCOMPARE(user(2), QStringLiteral("alice"));
        QVERIFY(note(0).isEmpty());

        struct Step {
            const char *how;
            const QByteArray *file;
            bool broken;
        };
        const Step steps[] = {
            {"Refresh", &changed, true},
            {"Refresh", &original, false},
            {"shown again", &changed, true},
            {"shown again", &original, false},
        };
        for (const Step &step : steps) {
            writeFile(program.logPath(), *step.file);
            if (QByteArray(step.how) == "Refresh")
                QTest::mouseClick(history->findChild<QPushButton *>("HistoryRefreshBtn"),
                                  Qt::LeftButton);
            else
                program.trigger("HistoryAct");
            QTRY_VERIFY(history->hasReadAll());
            const QString what =
                QString::fromLatin1(step.how) +
                (step.broken ? QStringLiteral(", changed") : QStringLiteral(", put back"));
            if (step.broken) {
                QTRY_VERIFY2(chain->text().startsWith(QStringLiteral(
                                 "The chain of entries is not whole: line 2: the chain breaks")),
                             qPrintable(what + u'\n' + chain->text()));
                QCOMPARE(user(2), QStringLiteral("mallory"));
                // Line 1 (A1) was changed: the link of line 2 (A2, the second row) shows it, and
                // that row is marked.
                QTRY_COMPARE(note(1), QStringLiteral("The chain of entries breaks here"));
            } else {
                QTRY_COMPARE(chain->text(), whole);
                QCOMPARE(user(2), QStringLiteral("alice"));
                QVERIFY(note(1).isEmpty());
            }
        }
    }

    // File > Export PDF... records the list, History's Export PDF... the entry selected with its
    // hash; any PDF viewer prints them, and their text reads back.
    void exportsTheListAndAnEntryAsPdf() {
        Stationed program(simulated(1));
        program.window->files().openFile(QStringLiteral(KESTA_TEST_DATA "/sugar.ucd"));
        const Measurand &sugar = program.window->document().cells().item(0);
        const QString listPdf = program.dir.filePath(QStringLiteral("list.pdf"));
        program.dialogs->exportAnswer = listPdf;
        program.trigger("ExportPdfAct");
        QCOMPARE(program.dialogs->lastFolder,
                 QStringLiteral(KESTA_TEST_DATA "/sugar.pdf")); // beside the list, named after it
        QCOMPARE(StatusText(*program.window, 1), QStringLiteral("Record saved: ") + listPdf);
        const QString listText = PdfText(listPdf);
        QVERIFY2(listText.contains(QStringLiteral("KESTA-9 user cells")), qPrintable(listText));
        QVERIFY(listText.contains(sugar.getCaption()));
        for (int power = 0; power < Measurand::kCoefCount; ++power)
            QVERIFY(listText.contains(FormatCoef(sugar.getCoef(power))));
        QVERIFY2(listText.contains(QStringLiteral("Source file: " KESTA_TEST_DATA "/sugar.ucd\n")),
                 qPrintable(listText));

        // A list that differs from its file says so beside the file's name: the file holds
        // other values than the record.
        program.click("AddBtn");
        program.trigger("ExportPdfAct");
        QVERIFY2(PdfText(listPdf).contains(QStringLiteral("sugar.ucd (changed, not saved)")),
                 qPrintable(PdfText(listPdf)));
        // Never over the list's own file.
        program.dialogs->exportAnswer = QStringLiteral(KESTA_TEST_DATA "/sugar.ucd");
        const QByteArray sugarFile = readFile(program.dialogs->exportAnswer);
        program.trigger("ExportPdfAct");
        QCOMPARE(readFile(program.dialogs->exportAnswer), sugarFile);
        QCOMPARE(program.dialogs->errors.size(), 1);
        QVERIFY(
            program.dialogs->errors.first().contains(QStringLiteral("a record never replaces")));
        program.dialogs->exportAnswer = listPdf;

        WriteLogEntry entry;
        entry.time = QStringLiteral("2026-12-15T10:00:00.000Z");
        entry.serial = QStringLiteral("00417");
        entry.user = QStringLiteral("alice");
        entry.cells = program.window->document().cells();
        entry.result.outcome = WriteOutcome::Done;
        entry.result.readBack = ReadBack::Same;
        QVERIFY(AppendWriteLog(program.logPath(), entry));
        program.trigger("HistoryAct");
        HistoryDialog *history = program.window->history().dialog();
        QTRY_VERIFY(history->currentEntry());
        // Once the chain is checked, the record says what it found up to the entry.
        QTRY_VERIFY(history->findChild<QLabel *>("HistoryChainLbl")
                        ->text()
                        .contains(QStringLiteral("is whole")));
        const QString entryPdf = program.dir.filePath(QStringLiteral("entry.pdf"));
        program.dialogs->exportAnswer = entryPdf;
        program.clickIn(history, "HistoryExportPdfBtn");
        const QString entryText = PdfText(entryPdf);
        const QByteArray line = readFile(program.logPath()).trimmed();
        for (const QString &shown :
             {QStringLiteral("KESTA-9 write record"), QStringLiteral("00417"),
              QStringLiteral("alice"), QStringLiteral("Outcome: done. Read back: same."),
              LogLineHash(line), sugar.getCaption(),
              QStringLiteral("The chain of entries is whole up to this entry.")})
            QVERIFY2(entryText.contains(shown), qPrintable(shown + u'\n' + entryText));
    }

    void historyWithoutALog_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing written yet") << QByteArray() << QStringLiteral("Nothing has been");
        QTest::newRow("log turned off")
            << QByteArray("[Log]\nEnabled=0\n")
            << QStringLiteral("The write log is turned off in the settings");
    }
    void historyWithoutALog() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, message);
        Stationed program(simulated(1, settings));
        program.trigger("HistoryAct");
        HistoryDialog *history = program.window->history().dialog();
        QTRY_VERIFY(history->findChild<QLabel *>("HistoryMessageLbl")->text().startsWith(message));
        QCOMPARE(history->findChild<QTableView *>("HistoryTable")->model()->rowCount(), 0);
        QVERIFY(!history->findChild<QPushButton *>("HistoryLoadBtn")->isEnabled());
    }

    // However soon the first rows come after History is made, the time, serial, outcome and
    // verification columns show their texts whole, from the first rows on and once all are read,
    // each time: the header does not size them to the rows it has when it lays itself out.
    void historyColumnsShowTheirTextsWhole() {
        for (int open = 1; open <= 5; ++open) {
            Stationed program(simulated(1));
            for (const char *serial : {"00417", "SIM00001", "KS9-2026-000417"}) {
                WriteLogEntry entry = doneEntry(QString::fromLatin1(serial));
                entry.source = QStringLiteral("/srv/lab/cells/sugar_and_alcohol_2026.ucd");
                entry.result.simulated = QByteArray(serial).startsWith("SIM");
                QVERIFY(AppendWriteLog(program.logPath(), entry));
            }
            program.trigger("HistoryAct");
            HistoryDialog *history = program.window->history().dialog();
            auto *table = history->findChild<QTableView *>("HistoryTable");
            QVERIFY(QTest::qWaitFor([&] { return table->model()->rowCount() > 0; }));
            for (const char *when : {"first rows", "all read"}) {
                if (QByteArray(when) == "all read")
                    QTRY_VERIFY(history->hasReadAll());
                for (int column :
                     {HistoryRows::kTime, HistoryRows::kSerial, HistoryRows::kSource,
                      HistoryRows::kOutcome, HistoryRows::kVerification, HistoryRows::kNote}) {
                    const QStringList cut = cutShort(*table, column);
                    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("open %1, %2, column %3: %4")
                                                           .arg(open)
                                                           .arg(QLatin1String(when))
                                                           .arg(column)
                                                           .arg(cut.join(QStringLiteral("; ")))));
                }
            }
        }
    }

    // The log keeps UTC; History shows the time on the operator's clock with that clock's offset
    // from UTC on the entry's date, summer time included.
    void historyShowsLocalTimeWithItsOffset_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("tz"); // the writer's offset, as the line keeps it
        QTest::addColumn<QString>("shown");
        const QByteArray central = "CET-1CEST,M3.5.0,M10.5.0/3";
        QTest::newRow("central Europe, winter") << central << "2026-12-17T13:05:09.000Z"
                                                << ""
                                                << "2026-12-17 14:05:09 +01:00";
        QTest::newRow("central Europe, summer") << central << "2026-07-17T13:05:09.000Z"
                                                << ""
                                                << "2026-07-17 15:05:09 +02:00";
        QTest::newRow("Newfoundland, half hours behind")
            << QByteArray("NST3:30NDT,M3.2.0,M11.1.0") << "2026-12-17T13:05:09.000Z"
            << ""
            << "2026-12-17 09:35:09 -03:30";
        QTest::newRow("UTC") << QByteArray("UTC0") << "2026-12-17T23:59:59.999Z"
                             << ""
                             << "2026-12-17 23:59:59 +00:00";
        // A line that keeps its writer's offset shows the writer's clock, wherever it is read.
        QTest::newRow("written in India, read in central Europe")
            << central << "2026-12-17T13:05:09.000Z"
            << "+05:30"
            << "2026-12-17 18:35:09 +05:30";
        QTest::newRow("an offset that is none") << QByteArray("UTC0") << "2026-12-17T13:05:09.000Z"
                                                << "+25:00"
                                                << "2026-12-17 13:05:09 +00:00";
    }
    void historyShowsLocalTimeWithItsOffset() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, logged);
        QFETCH(QString, tz);
        QFETCH(QString, shown);
        const LocalZone local(zone.constData());
        Stationed program(simulated(1));
        WriteLogEntry entry = doneEntry(QStringLiteral("00417"), logged);
        entry.tz = tz;
        QVERIFY(AppendWriteLog(program.logPath(), entry));
        program.trigger("HistoryAct");
        HistoryDialog *history = program.window->history().dialog();
        QTRY_VERIFY(history->hasReadAll());
        auto *table = history->findChild<QTableView *>("HistoryTable");
        QCOMPARE(table->model()->index(0, HistoryRows::kTime).data().toString(), shown);
        QVERIFY(cutShort(*table, HistoryRows::kTime).isEmpty());
    }

    // A long log is read for a while: a line says so and how many entries have come, and goes
    // once all are read. Ctrl+End meanwhile does not stop at the oldest entry read so far: the
    // oldest of the log is selected once the reading has ended.
    void historyTellsItIsReadingAndCtrlEndWaitsForTheEnd() {
        Stationed program(simulated(1));
        // The oldest entry, then many alike: enough that reading them takes a while.
        const QByteArray alike = WriteLogLine(doneEntry(QStringLiteral("00417"))) + '\n';
        QVERIFY(QDir().mkpath(QFileInfo(program.logPath()).absolutePath()));
        writeFile(program.logPath(), WriteLogLine(doneEntry(QStringLiteral("OLDEST"))) + '\n' +
                                         alike.repeated(200000));
        program.trigger("HistoryAct");
        HistoryDialog *history = program.window->history().dialog();
        auto *table = history->findChild<QTableView *>("HistoryTable");
        auto *reading = history->findChild<QLabel *>("HistoryReadingLbl");
        // The window's events a pass at a time: a wait that runs them until none are left would
        // run the whole reading, whose batches keep coming.
        const QDeadlineTimer deadline(20000);
        while (table->model()->rowCount() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(table->model()->rowCount() > 0);
        // Nothing more comes while the test holds the window's thread.
        QVERIFY2(!history->hasReadAll(), "the whole log was read before its first rows showed");
        QVERIFY(reading->isVisible());
        QCOMPARE(reading->text(), QStringLiteral("Reading the history\u2026 %1 entries so far.")
                                      .arg(table->model()->rowCount()));
        QCOMPARE(reading->accessibleName(), QStringLiteral("Reading the history"));
        QCOMPARE(table->currentIndex().row(), 0); // the newest

        table->setFocus();
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(!history->hasReadAll());
        QCOMPARE(table->currentIndex().row(), 0);
        QVERIFY2(reading->text().endsWith(QStringLiteral(
                     "Ctrl+End goes to the oldest entry once the whole log is read.")),
                 qPrintable(reading->text()));

        QTRY_VERIFY_WITH_TIMEOUT(history->hasReadAll(), 60000);
        QVERIFY(!reading->isVisible());
        QCOMPARE(table->model()->rowCount(), 200001);
        QCOMPARE(table->currentIndex().row(), 200000);
        QVERIFY(history->currentEntry());
        QCOMPARE(history->currentEntry()->serial, QStringLiteral("OLDEST"));
    }

    // History's Export PDF... says in the history where the record went, or why it did not go
    // (the error box over the history too); a cancelled one says nothing.
    void historyTellsWhatBecameOfTheRecord() {
        Stationed program(simulated(1));
        QVERIFY(AppendWriteLog(program.logPath(), doneEntry(QStringLiteral("00417"))));
        program.trigger("HistoryAct");
        HistoryDialog *history = program.window->history().dialog();
        QTRY_VERIFY(history->currentEntry());
        QTRY_VERIFY(history->hasReadAll());
        tellsWhatBecameOfThePdf(program, history, "HistoryExportPdfBtn", QStringLiteral("entry"),
                                false);
        QVERIFY(QFileInfo::exists(program.dir.filePath(QStringLiteral("entry.pdf"))));
    }

    // Print the trail... reads the log and prints it away from the window's thread: meanwhile
    // the history says where it is being printed and the button waits; then it says where the
    // trail went, or why it did not (the error box over the history too).
    void historyPrintsTheTrailAwayFromTheWindow() {
        Stationed program(simulated(1));
        QVERIFY(AppendWriteLog(program.logPath(), doneEntry(QStringLiteral("00417"))));
        QVERIFY(AppendWriteLog(program.logPath(), doneEntry(QStringLiteral("00418"))));
        program.trigger("HistoryAct");
        HistoryDialog *history = program.window->history().dialog();
        QTRY_VERIFY(history->hasReadAll());
        tellsWhatBecameOfThePdf(program, history, "HistoryTrailBtn", QStringLiteral("trail"), true);
        const QString text = PdfText(program.dir.filePath(QStringLiteral("trail.pdf")));
        for (const char *serial : {"00417", "00418"})
            QVERIFY2(text.contains(QLatin1String(serial)), qPrintable(text));
    }

    // The list's record and an entry's are offered in one folder: the one a record went to last,
    // else the one a list's file was opened from or saved to last, else the documents folder.
    void recordsAreOfferedInOneFolder() {
        const auto documentsIn = [](const QDir &dir) {
            QVERIFY(dir.mkpath(QStringLiteral("config")) && dir.mkpath(QStringLiteral("docs")));
            writeFile(dir.filePath(QStringLiteral("config/user-dirs.dirs")),
                      "XDG_DOCUMENTS_DIR=\"" +
                          QFile::encodeName(dir.filePath(QStringLiteral("docs"))) + "\"\n");
        };
        Program program(simulated(1), false, false, QByteArray(), documentsIn);
        const QDir dir(program.dir.path());
        QVERIFY(dir.mkpath(QStringLiteral("records")) && dir.mkpath(QStringLiteral("lists")));
        QVERIFY(AppendWriteLog(dir.filePath(QStringLiteral("state/kesta9-uc/writes.jsonl")),
                               doneEntry(QStringLiteral("00417"))));
        Choose(program.find<QAction>("HistoryAct"));
        HistoryDialog *history = program.window->history().dialog();
        QTRY_VERIFY(history->currentEntry());
        // The file the dialog offered for the list's record and for the entry's, cancelled.
        const auto offered = [&](bool entry) {
            program.dialogs->exportAnswer.clear();
            if (entry)
                QTest::mouseClick(history->findChild<QPushButton *>("HistoryExportPdfBtn"),
                                  Qt::LeftButton);
            else
                Choose(program.find<QAction>("ExportPdfAct"));
            return program.dialogs->lastFolder;
        };
        struct Step {
            const char *what;
            std::function<void()> act;
            QString folder;
        };
        const Step steps[] = {
            {"nothing used yet", [] {}, dir.filePath(QStringLiteral("docs"))},
            {"a list opened",
             [&] {
                 program.window->files().openFile(QStringLiteral(KESTA_TEST_DATA "/sugar.ucd"));
             },
             QStringLiteral(KESTA_TEST_DATA)},
            {"a record saved",
             [&] {
                 program.dialogs->exportAnswer = dir.filePath(QStringLiteral("records/sugar.pdf"));
                 Choose(program.find<QAction>("ExportPdfAct"));
                 QVERIFY(QFileInfo::exists(program.dialogs->exportAnswer));
             },
             dir.filePath(QStringLiteral("records"))},
            {"a list saved elsewhere since",
             [&] {
                 program.dialogs->saveAnswer = dir.filePath(QStringLiteral("lists/sugar.ucd"));
                 program.window->files().SaveBtnClick();
                 QVERIFY(QFileInfo::exists(program.dialogs->saveAnswer));
             },
             dir.filePath(QStringLiteral("records"))},
        };
        for (const Step &step : steps) {
            step.act();
            const QString list = offered(false);
            const QString entry = offered(true);
            QVERIFY2(QFileInfo(list).absolutePath() == step.folder,
                     qPrintable(QString::fromLatin1(step.what) + QStringLiteral(": ") + list));
            QVERIFY2(QFileInfo(entry).absolutePath() == step.folder,
                     qPrintable(QString::fromLatin1(step.what) + QStringLiteral(": ") + entry));
            QCOMPARE(QFileInfo(entry).fileName(), QStringLiteral("00417.pdf"));
        }
    }

    // Before Start and during a run, a line names the instruments attached as they come and go.
    void stationNamesTheInstrumentsAttached() {
        Stationed program(simulated(1));
        QVERIFY(program.attached());
        program.trigger("StationAct");
        SimController &simulator = program.simulator();
        SimSettings other;
        other.serial = QStringLiteral("00418");
        struct Step {
            const char *what;
            std::function<void()> act;
            QString said;
        };
        const Step steps[] = {
            {"shown", [] {}, QStringLiteral("Attached: KESTA-9 \u00B7 SIM00001.")},
            {"unplugged", [&] { simulator.Unplug(); },
             QStringLiteral("No instrument is attached.")},
            {"plugged in", [&] { simulator.PlugIn(); },
             QStringLiteral("Attached: KESTA-9 \u00B7 SIM00001.")},
            {"another added", [&] { simulator.AddDevice(other); },
             QStringLiteral("Attached: KESTA-9 \u00B7 SIM00001, KESTA-9 \u00B7 00418.")},
            {"the first unplugged", [&] { simulator.Unplug(); },
             QStringLiteral("Attached: KESTA-9 \u00B7 00418.")},
        };
        for (const Step &step : steps) {
            step.act();
            QTRY_COMPARE(program.stationText("StationAttachedLbl"), step.said);
        }
    }

    // Simulated instruments arriving in turn are a known few: once the last has had its write, the
    // station says so rather than ask for the next one. On USB it keeps asking.
    void stationSaysWhenTheSimulatedInstrumentsAreDone() {
        Stationed program(simulated(3));
        program.click("AddBtn");
        QVERIFY(program.attached());
        program.trigger("StationAct");
        program.clickIn(program.station(), "StationStartBtn");
        QVERIFY(program.window->instrument().station().isRunning());
        QCOMPARE(program.stationText("StationAttachedLbl"),
                 QStringLiteral("Attached: KESTA-9 \u00B7 SIM00001. Plug in the next instrument."));
        QVERIFY(!program.stationText("StationListLbl").contains(QStringLiteral("Plug in")));
        QTRY_COMPARE_WITH_TIMEOUT(program.stationText("StationCountLbl"),
                                  QStringLiteral("Written: 3 \u00B7 same: 3 \u00B7 failed: 0"),
                                  10000);
        QTRY_COMPARE(program.stationText("StationAttachedLbl"),
                     QStringLiteral("No instrument is attached. Every simulated instrument (3) has "
                                    "had its turn: no further one will come. Stop ends the run."));
        program.clickIn(program.station(), "StationStopBtn");
        QCOMPARE(program.stationText("StationAttachedLbl"),
                 QStringLiteral("No instrument is attached."));
    }

    void stationOnUsbKeepsAskingForTheNextInstrument() {
        Stationed program("[UC]\nmax=5\n");
        program.click("AddBtn");
        program.trigger("StationAct");
        program.clickIn(program.station(), "StationStartBtn");
        QVERIFY(program.window->instrument().station().isRunning());
        QCOMPARE(program.stationText("StationAttachedLbl"),
                 QStringLiteral("No instrument is attached. Plug in the next instrument."));
        program.clickIn(program.station(), "StationStopBtn");
        QVERIFY(!program.window->instrument().station().isRunning());
    }
};

KESTA_WINDOW_TEST_MAIN(WindowStationTest)

#include "test_window_station.moc"
