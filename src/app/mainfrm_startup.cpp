// Construction, start-up from the settings and language files, and closing.

#include "files/program_files.h"
#include "main.h"
#include "model/message_texts.h"
#include "qt_translations.h"
#include "status_line.h"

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
    // The working list: the window shows each state undo, redo or a list taken puts in place.
    list = new ListDocument(this);
    connect(list, &ListDocument::restored, this, &TMainFrm::showList);
    buildControls();
    FormCreate();
    placed = files->restoreState();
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
    device->stop();
    // The document goes with the other children after this body; what it signals then must not
    // reach a window that is no longer one (nor the density edit's focus leaving as it goes).
    list->disconnect(this);
    list->disconnect(files);
    preview->disconnect(this);
}

void TMainFrm::FormCreate() {
    // The C locale, with '.' as the decimal separator, is in force since construction.
    // Messages made from here on are English, until the language file is read.
    SetMessages(EnglishTexts().messages);

    // The settings beside the program, else the user's; relative paths in them start at their
    // folder.
    const ProgramFiles found = LocateProgramFiles(appDir);
    const Settings &settings = found.settings;
    maxCells = settings.maxCells;
    const CodePage codePage = *CodePage::byName(settings.codePage);
    files->configure(codePage, maxCells);
    beside->setPlotRange(settings.plotMin, settings.plotMax);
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
        CreateCellButton();
    // The Tab key's order: top to bottom as the window shows them, the toolbar, the cell bar,
    // the editor's groups column by column, Apply, the density.
    std::vector<QWidget *> chain{menus->OpenBtn, menus->SaveBtn, menus->ReadBtn, menus->WriteBtn};
    for (const auto &part : {bar->tabOrder(), editor->tabOrder()})
        chain.insert(chain.end(), part.begin(), part.end());
    chain.push_back(preview->densityEdit());
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    status->set(StatusLine::Device, Messages().rsNoDevice);
    // A settings file passed over, or a write log without a folder, is told at once.
    QStringList notices;
    for (const PassedOverFile &passed : found.passedOver)
        notices << Messages().rsSettingsPassedOver.arg(passed.file, passed.reason);
    if (!found.writeLogProblem.isEmpty())
        notices << Messages().rsLogNo + found.writeLogProblem;
    status->set(StatusLine::Outcome, notices.join(QStringLiteral(" \u00B7 ")));
    ClearEditor();

    device->start(settings, {appDir, found.settingsDir, codePage, maxCells, settings.verify,
                             found.writeLog, found.writeLogProblem});
    records->setWriteLog(found.writeLog);
    // The simulated instrument is marked where the operator looks; a newcomer without an
    // instrument is told how to try the program with it.
    if (device->isSimulated())
        files->setTitleNote(languageTexts.control(QStringLiteral("SimulatedMark")));
    if (notices.isEmpty() && !device->isSimulated() &&
        status->text(StatusLine::Outcome).isEmpty()) {
        const QStringList candidates = SettingsCandidates(appDir);
        const QString file = !found.settingsFile.isEmpty() ? found.settingsFile
                             : candidates.isEmpty()        ? QStringLiteral("kesta9_uc.ini")
                                                           : candidates.first();
        status->set(StatusLine::Outcome, languageTexts.control(QStringLiteral("SimulatorHint"))
                                             .arg(QDir::toNativeSeparators(file)));
    }
}

void TMainFrm::applyLanguage(const LanguageTexts &texts) {
    SetMessages(texts.messages);
    languageTexts = texts;
    menus->applyLanguage(texts);
    bar->applyLanguage(texts);
    editor->applyLanguage(texts);
    preview->applyLanguage(texts);
    files->applyLanguage(texts);
    device->applyLanguage(texts);
    beside->applyLanguage(texts);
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
    if (!device->mayClose(endingAsAsked) ||
        (!endingAsAsked && !(mayDropEdits() && files->maySetListAside()))) {
        event->ignore();
        return;
    }
    // A running job is abandoned between two commands; the worker is joined before the window
    // goes, so the process ends cleanly.
    device->stop();
    files->keepState();
    QMainWindow::closeEvent(event);
    emit closed();
}

void TMainFrm::endAsAsked() {
    endingAsAsked = true;
    if (!device->finishBeforeClosing())
        close();
}

int TMainFrm::exitStatus() const {
    return device->exitStatus();
}

void TMainFrm::SendCommand(const QString &line) {
    device->link().SendCommand(line);
}

QString TMainFrm::TakeReply() {
    return device->link().TakeReply();
}
