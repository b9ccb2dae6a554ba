// Construction, start-up from the settings and language files, and shutdown.

#include "device/hidapi_controller.h"
#include "device/instrument_link.h"
#include "device/sim_instrument.h"
#include "files/settings.h"
#include "main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {
QString executableFolder() {
    return QCoreApplication::applicationDirPath() + u'/';
}
} // namespace

TMainFrm::TMainFrm(const QString &appDir, std::unique_ptr<WindowDialogs> dialogs)
    : appDir(appDir.isEmpty() ? executableFolder() : appDir),
      dialogs(dialogs ? std::move(dialogs) : std::make_unique<WindowDialogs>()) {
    buildControls();
    FormCreate();
}

TMainFrm::~TMainFrm() {
    stopWorker();
}

void TMainFrm::closeEvent(QCloseEvent *event) {
    // A running job is abandoned between two commands; the worker is joined before the window
    // goes, so the process ends cleanly.
    stopWorker();
    QMainWindow::closeEvent(event);
}

void TMainFrm::stopWorker() {
    if (!worker)
        return;
    worker->Stop();
    worker->wait();
}

void TMainFrm::FormCreate() {
    Pow3Btn->setText(superscript3);
    // Numbers are written and read with '.' whatever the system's locale.
    QLocale::setDefault(QLocale::c());
    openFolder = appDir + QStringLiteral("Data");

    const IniFile settingsFile = IniFile::load(SettingsPath(appDir), CodePage::defaultPage());
    const Settings settings = ReadSettings(settingsFile);
    vendorName = settings.vendorName;
    productName = settings.productName;
    maxCells = settings.maxCells;
    codePage = *CodePage::byName(settings.codePage);

    const IniFile languageFile = IniFile::load(appDir + LanguageFileName(settings.lang), codePage);
    applyLanguage(LoadLanguageTexts(languageFile));

    for (uint32_t i = 0; i < static_cast<uint32_t>(maxCells); ++i)
        cellButtons.push_back(CreateCellButton());
    setStatus(0, Messages().rsNoDevice);
    ClearEditor();

    // The instrument link: the simulated instrument when the settings ask for it, else USB.
    if (settings.simulatorEnabled) {
        auto *simulator = new SimController(SimSettings(), codePage, this);
        if (!settings.simulatorFile.isEmpty()) {
            const QString error = simulator->instrument().UseMemoryFile(
                QDir(appDir).filePath(settings.simulatorFile));
            if (!error.isEmpty())
                setStatus(1, error);
        }
        HidController_ = simulator;
    } else {
        HidController_ = new HidapiController(this);
    }
    HidController_->setObjectName(QStringLiteral("HidController"));
    link = new InstrumentLink(HidController_, vendorName, productName, codePage, this);
    worker = new Hid_thread(true, static_cast<uint32_t>(maxCells), this, this);
    worker->setParent(this);
    link->setWorker(worker);
    ReadBtn->setEnabled(false);
    WriteBtn->setEnabled(false);
}

void TMainFrm::applyLanguage(const LanguageTexts &texts) {
    SetMessages(texts.messages);
    auto text = [&](const char *key) { return texts.control(QString::fromLatin1(key)); };
    OpenBtn->setText(text("OpenBtn"));
    SaveBtn->setText(text("SaveBtn"));
    ReadBtn->setText(text("ReadBtn"));
    WriteBtn->setText(text("WriteBtn"));
    AddBtn->setToolTip(text("AddBtn"));
    DelBtn->setToolTip(text("DelBtn"));
    openFilter = text("OpenDlg");
    saveFilter = text("SaveDlg");
    GroupBox1->setTitle(text("GroupBox1"));
    GroupBox2->setTitle(text("GroupBox2"));
    cbLarge->setText(text("cbLarge"));
    findChild<QLabel *>(QStringLiteral("edUnitLabel"))->setText(text("edUnit"));
    PrecLbl->setText(text("PrecLbl"));
    GroupBox3->setTitle(text("GroupBox3"));
    findChild<QLabel *>(QStringLiteral("edMinTLabel"))->setText(text("edMinT"));
    findChild<QLabel *>(QStringLiteral("edMaxTLabel"))->setText(text("edMaxT"));
    GroupBox4->setTitle(text("GroupBox4"));
    findChild<QLabel *>(QStringLiteral("edMenuCapLabel"))->setText(text("edMenuCap"));
    findChild<QLabel *>(QStringLiteral("edCaptionLabel"))->setText(text("edCaption"));
    ApplyBtn->setText(text("ApplyBtn"));
    GroupBox5->setTitle(text("GroupBox5"));
    for (const char *name : {"Label1", "Label3", "Label4", "Label5"})
        findChild<QLabel *>(QString::fromLatin1(name))->setText(text(name));
    edDensity->setToolTip(text("edDensity"));
    Label6->setText(text("Label6") + superscript3);
    for (QLabel *fitted : {PrecLbl, Label6, findChild<QLabel *>(QStringLiteral("Label1")),
                           findChild<QLabel *>(QStringLiteral("Label3")),
                           findChild<QLabel *>(QStringLiteral("Label4")),
                           findChild<QLabel *>(QStringLiteral("Label5"))})
        fitted->adjustSize();
}

void TMainFrm::setStatus(int panel, const QString &text) {
    statusPanels[static_cast<size_t>(panel)]->setText(text);
}

QString TMainFrm::statusText(int panel) const {
    return statusPanels[static_cast<size_t>(panel)]->text();
}

void TMainFrm::SendCommand(const QString &line) {
    link->SendCommand(line);
}

QString TMainFrm::TakeReply() {
    return link->TakeReply();
}
