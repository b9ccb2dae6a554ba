// Construction, start-up from the settings and language files, and shutdown.

#include "files/program_files.h"
#include "jobs/controller_factory.h"
#include "jobs/write_signal_guard.h"
#include "main.h"
#include "model/display_view.h"
#include "qt_translations.h"
#include "station_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSessionManager>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QUndoStack>
#include <QWindow>

namespace {
QString executableFolder() {
    return QCoreApplication::applicationDirPath() + u'/';
}
} // namespace

TMainFrm::TMainFrm(const QString &appDir, std::unique_ptr<WindowDialogs> dialogs)
    : appDir(appDir.isEmpty() ? executableFolder() : appDir),
      dialogs(dialogs ? std::move(dialogs) : std::make_unique<WindowDialogs>()) {
    // Numbers are written and read with '.' whatever the system's locale. A widget takes the
    // locale of its parent, or the default one when it is built, so both are the C locale before
    // any control exists (a spin box built under a locale of other digits would show them, and
    // its text would no longer read as a number).
    QLocale::setDefault(QLocale::c());
    setLocale(QLocale::c());
    setAcceptDrops(true); // a .ucd file dropped on the window is opened
    // The working list: the window shows each state undo, redo or a list taken puts in place.
    list = new ListDocument(this);
    connect(list, &ListDocument::restored, this, &TMainFrm::showList);
    connect(list, &ListDocument::modifiedChanged, this, &TMainFrm::updateTitle);
    buildControls();
    FormCreate();
    placeOnScreen();
    // The desktop's logout ends the window as a signal does.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TMainFrm::commitData);
}

TMainFrm::~TMainFrm() {
    stopWorker();
    // The document goes with the other children after this body; what it signals then must not
    // reach a window that is no longer one (nor the density edit's focus leaving as it goes).
    list->disconnect(this);
    preview->disconnect(this);
}

void TMainFrm::closeEvent(QCloseEvent *event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    // A running job is abandoned between two commands; the worker is joined before the window
    // goes, so the process ends cleanly.
    stopWorker();
    rememberState();
    QMainWindow::closeEvent(event);
    emit closed();
}

bool TMainFrm::mayClose() {
    // Asked to end by a signal or the logout: once the write under way has ended and is logged,
    // the window closes, asking nothing.
    if (endingAsAsked) {
        closeWhenTransferEnds = isTransferRunning();
        return !closeWhenTransferEnds;
    }
    // A running transfer is not cut off without asking: Wait closes the window once it has
    // ended (and its outcome is told), Stop abandons it between two commands (a write is logged
    // as interrupted), Cancel keeps the window open.
    if (isStationRunning()) {
        // The station ends before the window closes: once the write under way has ended (Wait)
        // or has been cut short (Stop), with its row told and its entry in the log.
        closeWhenTransferEnds = false;
        AskToEndStation(this, *dialogs, *station, closeWhenTransferEnds);
        return false;
    }
    if (isTransferRunning()) {
        closeWhenTransferEnds = false;
        switch (dialogs->askTransfer(this, Messages().rsTransferRunning, Messages().rsWait,
                                     Messages().rsStop)) {
        case WindowDialogs::TransferAnswer::Wait:
            closeWhenTransferEnds = true;
            return false;
        case WindowDialogs::TransferAnswer::Stop:
            break;
        case WindowDialogs::TransferAnswer::Cancel:
            return false;
        }
    }
    // Edits not yet applied and a changed list are not dropped without asking; Cancel keeps the
    // window open.
    return mayDropEdits() && maySetListAside();
}

void TMainFrm::endAsAsked() {
    endingAsAsked = true;
    // The station writes no further instrument; the write under way ends first.
    if (isStationRunning())
        station->StopAfterWrite();
    if (isTransferRunning()) {
        closeWhenTransferEnds = true;
        return;
    }
    close();
}

int TMainFrm::exitStatus() const {
    return signalGuard ? signalGuard->exitStatus().value_or(0) : 0;
}

void TMainFrm::commitData(QSessionManager & /*manager*/) {
    // The session goes on ending once this returns: the write under way ends and is logged first.
    endAsAsked();
    if (!isVisible())
        return;
    QEventLoop wait;
    connect(this, &TMainFrm::closed, &wait, &QEventLoop::quit);
    wait.exec();
}

void TMainFrm::placeOnScreen() {
    // Where the window stood when it was last closed, when that is still on a screen; else it
    // opens at its designed size when first shown.
    placed = !windowState.geometry.isEmpty() && restoreGeometry(windowState.geometry);
}

void TMainFrm::showEvent(QShowEvent *event) {
    // The controls' sizes are known once the style has polished them, just before the window
    // first shows: then, the layouts brought up to date, it takes its designed size, no larger
    // than the screen, in the middle of the screen.
    if (!placed) {
        placed = true;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (const QScreen *screen = this->screen()) {
            // The frame the window manager draws around the window, once it is known; before,
            // room for a usual title bar and border.
            QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
            if (frame.isNull())
                frame = QMargins(4, 32, 4, 4);
            const QRect available = screen->availableGeometry().marginsRemoved(frame);
            resize(sizeHint().boundedTo(available.size()).expandedTo(minimumSizeHint()));
            move(available.center() - rect().center() - QPoint(frame.left(), frame.top()));
        }
    }
    QMainWindow::showEvent(event);
}

void TMainFrm::rememberState() {
    windowState.geometry = saveGeometry();
    // What the window remembers is a convenience: when it cannot be kept, the work is not
    // affected, and the next start simply begins afresh.
    if (const Result<void> saved = SaveWindowState(statePath, windowState); !saved)
        qWarning("The window's state cannot be kept: %s", qPrintable(saved.error()));
}

void TMainFrm::FormCreate() {
    // The C locale, with '.' as the decimal separator, is in force since construction.
    // Messages made from here on are English, until the language file is read.
    SetMessages(EnglishTexts().messages);
    statePath = WindowStatePath();
    windowState = LoadWindowState(statePath);
    updateRecentMenu();

    // The settings beside the program, else the user's; relative paths in them start at their
    // folder.
    const ProgramFiles files = LocateProgramFiles(appDir);
    settingsDir = files.settingsDir;
    const Settings &settings = files.settings;
    maxCells = settings.maxCells;
    codePage = *CodePage::byName(settings.codePage);
    plotFrom = settings.plotMin;
    plotTo = settings.plotMax;
    verifyWrites = settings.verify;
    writeLogFile = files.writeLog;
    writeLogProblem = files.writeLogProblem;

    applyLanguage(LoadLanguageTexts(IniFile::load(files.languageFile, codePage)));
    // Qt's own texts (the standard buttons of the boxes, the file dialogs) in the same language,
    // as long as the window lives.
    auto *qtTexts = new QTranslator(this);
    if (LoadQtTranslations(*qtTexts, LanguageCode(settings.lang), FolderOf(files.languageFile)))
        QCoreApplication::installTranslator(qtTexts);

    for (uint32_t i = 0; i < maxCells; ++i)
        cellButtons.push_back(CreateCellButton());
    orderTabStops();
    setStatus(0, Messages().rsNoDevice);
    // A settings file passed over, or a write log without a folder, is told at once.
    QStringList notices;
    for (const PassedOverFile &passed : files.passedOver)
        notices << Messages().rsSettingsPassedOver.arg(passed.file, passed.reason);
    if (!writeLogProblem.isEmpty())
        notices << Messages().rsLogNo + writeLogProblem;
    setStatus(1, notices.join(QStringLiteral(" \u00B7 ")));
    ClearEditor();

    startTransfers(settings);
    updateTitle();
}

void TMainFrm::startTransfers(const Settings &settings) {
    // The simulated instrument when the settings ask for it, else USB. The worker is created
    // suspended: it runs while an instrument is checked out.
    ControllerChoice choice = ControllerChoiceOf(settings, settingsDir);
    Result<std::unique_ptr<HidController>> made = MakeHidController(choice, codePage);
    if (!made) {
        // A memory file that cannot be read is reported; the simulated instrument starts empty.
        setStatus(1, made.error());
        choice.memoryFile.clear();
        made = MakeHidController(choice, codePage);
    }
    cellTransfers = new Transfers(std::move(made).value(), settings.vendorName,
                                  settings.productName, codePage, maxCells, this);
    connect(cellTransfers, &Transfers::instrumentArrived, this, &TMainFrm::HidControllerArrival);
    connect(cellTransfers, &Transfers::instrumentAttached, this,
            &TMainFrm::updateInstrumentChooser);
    connect(cellTransfers, &Transfers::instrumentDetached, this,
            [this] { QTimer::singleShot(0, this, &TMainFrm::updateInstrumentChooser); });
    connect(cellTransfers, &Transfers::choiceFellBack, this, &TMainFrm::choiceFellBack);
    connect(cellTransfers, &Transfers::instrumentRemoved, this, &TMainFrm::HidControllerRemoval);
    connect(cellTransfers, &Transfers::accessProblem, this, &TMainFrm::HidControllerAccessProblem);
    connect(cellTransfers, &Transfers::accessProblemGone, this,
            &TMainFrm::HidControllerAccessProblemGone);
    // Reads and compares are the window's own; writes come through the window's logged write
    // and the station's, each telling only its own.
    connect(cellTransfers, &Transfers::finished, this, [this](const TransferResult &result) {
        if (result.kind == TransferResult::Kind::Read)
            UserDataReadDone(result);
        else if (result.kind == TransferResult::Kind::Compare)
            compareDone(result);
    });
    windowWrite = new LoggedWrite(*cellTransfers, this);
    windowWrite->setLog(writeLogFile, writeLogProblem);
    connect(windowWrite, &LoggedWrite::ended, this, &TMainFrm::UserDataWriteDone);
    // SIGINT, SIGTERM and SIGHUP end the window as a close answered "Wait" would; a second one
    // cuts the write under way short, logged.
    signalGuard = new WriteSignalGuard(*cellTransfers, this);
    connect(signalGuard, &WriteSignalGuard::endRequested, this, &TMainFrm::endAsAsked);
    station = new Station(*cellTransfers, this);
    connect(station, &Station::ended, this, &TMainFrm::stationEnded);
    connect(station, &Station::rowAdded, this, &TMainFrm::refreshHistory);
    setTransfersEnabled(false);
}

void TMainFrm::applyLanguage(const LanguageTexts &texts) {
    SetMessages(texts.messages);
    languageTexts = texts;
    auto text = [&](const char *key) { return texts.control(QString::fromLatin1(key)); };
    OpenBtn->setText(text("OpenBtn"));
    FieldNotesBtn->setText(text("FieldNotesBtn"));
    SaveBtn->setText(text("SaveBtn"));
    ReadBtn->setText(text("ReadBtn"));
    WriteBtn->setText(text("WriteBtn"));
    AddBtn->setToolTip(text("AddBtn"));
    DelBtn->setToolTip(text("DelBtn"));
    // Buttons with a picture only are named for assistive technology by what they do.
    AddBtn->setAccessibleName(text("AddBtn"));
    DelBtn->setAccessibleName(text("DelBtn"));
    openFilter = text("OpenDlg");
    saveFilter = text("SaveDlg");
    editor->applyLanguage(texts);
    preview->applyLanguage(texts);
    for (const auto &[item, key] : menuTexts)
        item->setText(texts.control(key));
    plotFromText = text("PlotFrom");
    plotToText = text("PlotTo");
    differenceHeaders =
        QStringList{text("DiffCell"), text("DiffField"), text("DiffList"), text("DiffInstrument")};
}

void TMainFrm::setStatus(int panel, const QString &text) {
    statusPanels[static_cast<size_t>(panel)]->setText(text);
}

QString TMainFrm::statusText(int panel) const {
    return statusPanels[static_cast<size_t>(panel)]->text();
}

void TMainFrm::SendCommand(const QString &line) {
    cellTransfers->link().SendCommand(line);
}

QString TMainFrm::TakeReply() {
    return cellTransfers->link().TakeReply();
}
