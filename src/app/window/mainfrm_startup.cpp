// Construction, start-up from the settings and language files, and closing.

#include "app/qt_translations.h"
#include "app/widgets/cell_bar.h"
#include "app/widgets/cell_editor.h"
#include "app/widgets/display_preview.h"
#include "app/widgets/status_line.h"
#include "files/program_files.h"
#include "jobs/write_signal_guard.h"
#include "main.h"
#include "model/message_texts.h"
#include "simulator_switch.h"
#include "window_files.h"
#include "window_history.h"
#include "window_instrument.h"
#include "window_menus.h"
#include "window_records.h"
#include "window_station.h"
#include "window_views.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QSessionManager>
#include <QTranslator>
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
    // The working list, which the parts follow.
    list = new ListDocument(this);
    buildControls();
    FormCreate();
    placed = windowFiles->restoreState();
    // The desktop's logout ends the window as a signal does; the session goes on ending once the
    // write under way has ended and is logged.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        endAsAsked();
        if (!isVisible())
            return;
        QEventLoop wait;
        connect(this, &TMainFrm::closed, &wait, &QEventLoop::quit);
        wait.exec();
    });
}

TMainFrm::~TMainFrm() {
    windowInstrument->stop();
    // The parts go with the other children after this body; what they signal then (the density
    // edit's focus leaving as it goes) must reach no part that has gone.
    for (QObject *part : std::initializer_list<QObject *>{list, editor, preview})
        part->disconnect();
    // The window's parts go before its other children, the last made first, each with the
    // dialogs it made: a dialog goes while the texts and the jobs it shows are still there.
    delete simulatorSwitch;
    delete windowViews;
    delete windowHistory;
    delete windowStation;
    delete windowInstrument;
    delete windowFiles;
}

void TMainFrm::FormCreate() {
    // The C locale, with '.' as the decimal separator, is in force since construction.
    // Messages made from here on are English, until the language file is read.
    SetMessages(EnglishTexts().messages);

    // The settings beside the program, else the user's; relative paths in them start at their
    // folder.
    const ProgramFiles found = LocateProgramFiles(appDir);
    const Settings &settings = found.settings;
    const uint32_t maxCells = settings.maxCells;
    const CodePage codePage = *CodePage::byName(settings.codePage);
    windowFiles->configure(codePage, maxCells);
    windowViews->setPlotRange(settings.plotMin, settings.plotMax);
    records->setPlotRange(settings.plotMin, settings.plotMax);
    bar->setCurveRange(settings.plotMin, settings.plotMax);

    applyLanguage(LoadLanguageTexts(IniFile::load(found.languageFile, codePage)));
    // Qt's own texts (the standard buttons of the boxes, the file dialogs) in the same language,
    // as long as the window lives.
    const QString code = LanguageCode(settings.lang);
    auto *qtTexts = new QtTexts(this);
    if (LoadQtTranslations(*qtTexts, code, FolderOf(found.languageFile)))
        QCoreApplication::installTranslator(qtTexts);
    if (code != QLatin1String("en"))
        dialogs->setLanguage(QLocale(code));

    for (uint32_t i = 0; i < maxCells; ++i)
        bar->CreateCellButton();
    // The Tab key's order: top to bottom as the window shows them, the toolbar, the cell bar,
    // the editor's groups column by column, Apply, the density.
    std::vector<QWidget *> chain{menus->OpenBtn, menus->SaveBtn, menus->ReadBtn, menus->WriteBtn};
    for (const auto &part : {bar->tabOrder(), editor->tabOrder()})
        chain.insert(chain.end(), part.begin(), part.end());
    chain.push_back(preview->densityEdit());
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    // A settings file passed over, or a write log without a folder, is told at once.
    QStringList notices;
    for (const PassedOverFile &passed : found.passedOver)
        notices << Messages().rsSettingsPassedOver.arg(passed.file, passed.reason);
    if (!found.writeLogProblem.isEmpty())
        notices << Messages().rsLogNo + found.writeLogProblem;
    status->set(StatusLine::Outcome, notices.join(QStringLiteral(" \u00B7 ")));

    windowInstrument->start(settings,
                            {appDir, found.settingsDir, codePage, maxCells, settings.verify,
                             found.writeLog, found.writeLogProblem, found.rules});
    // A read's list becomes the working list; SIGINT, SIGTERM and SIGHUP end the window as a
    // close answered "Wait" would (a second one cuts the write under way short, logged).
    connect(&windowInstrument->transfers(), &Transfers::finished, this,
            [this](const TransferResult &result) {
                if (result.kind == TransferResult::Kind::Read)
                    UserDataReadDone(result);
            });
    connect(&windowInstrument->signalGuard(), &WriteSignalGuard::endRequested, this,
            &TMainFrm::endAsAsked);
    records->setWriteLog(found.writeLog);
    // The simulated instrument is marked where the operator looks; a newcomer without an
    // instrument is told how to try the program with it.
    simulatorSwitch->follow();
    if (notices.isEmpty() && !windowInstrument->isSimulated() &&
        status->text(StatusLine::Outcome).isEmpty())
        status->set(StatusLine::Outcome, languageTexts.control(QStringLiteral("SimulatorHint")));
}

void TMainFrm::applyLanguage(const LanguageTexts &texts) {
    SetMessages(texts.messages);
    languageTexts = texts;
    menus->applyLanguage(texts);
    bar->applyLanguage(texts);
    editor->applyLanguage(texts);
    preview->applyLanguage(texts);
    windowFiles->applyLanguage(texts);
    windowInstrument->applyLanguage(texts);
    windowStation->applyLanguage(texts);
    windowHistory->applyLanguage(texts);
    windowViews->applyLanguage(texts);
    simulatorSwitch->applyLanguage(texts);
    records->applyLanguage(texts);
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

void TMainFrm::closeEvent(QCloseEvent *event) {
    // A running transfer or station is asked about (asked to end, the window waits for the write
    // under way); then edits not yet applied and a changed list are not dropped without asking.
    // Cancel keeps the window open.
    if (!windowInstrument->mayClose(endingAsAsked) ||
        (!endingAsAsked && !(mayDropEdits() && windowFiles->maySetListAside()))) {
        event->ignore();
        return;
    }
    // A running job is abandoned between two commands; the worker is joined before the window
    // goes, so the process ends cleanly.
    windowInstrument->stop();
    windowFiles->keepState();
    QMainWindow::closeEvent(event);
    emit closed();
}

void TMainFrm::endAsAsked() {
    endingAsAsked = true;
    if (!windowInstrument->finishBeforeClosing())
        close();
}

int TMainFrm::exitStatus() const {
    return windowInstrument->signalGuard().exitStatus().value_or(0);
}
