// Open and Save of .ucd files, also of a file named at start or dropped on the window, and how
// a list opened or read becomes the working list.

#include "files/ucd_file.h"
#include "main.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <utility>

namespace {
// The one local .ucd file that a drag carries; empty when it carries anything else.
QString droppedFile(const QMimeData *data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return QString();
    const QString file = data->urls().first().toLocalFile();
    return file.endsWith(QLatin1String(".ucd"), Qt::CaseInsensitive) ? file : QString();
}
} // namespace

void TMainFrm::OpenBtnClick() {
    if (!mayDropEdits() || !maySetListAside())
        return;
    const QString name = dialogs->openFileName(this, dialogFolder(), openFilter);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    LoadUcdFile(name);
}

void TMainFrm::openFile(const QString &fileName) {
    LoadUcdFile(QFileInfo(fileName).absoluteFilePath());
}

void TMainFrm::dragEnterEvent(QDragEnterEvent *event) {
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainFrm::dropEvent(QDropEvent *event) {
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // The question about a changed list and the error box wait until the drop has ended.
    QTimer::singleShot(0, this, [this, file] {
        if (maySetListAside())
            openFile(file);
    });
}

bool TMainFrm::LoadUcdFile(const QString &fileName) {
    FieldNotes notes;
    Result<Measurand_list> loaded = ::LoadUcdFile(fileName, codePage, maxCells, &notes);
    if (!loaded) {
        // Nothing changes: the working list, the bar and the editor stay as they were.
        dialogs->error(this, loaded.error());
        return false;
    }
    takeList(std::move(loaded.value()), fileName, OpenBtn->text());
    rememberFile(fileName);
    // Fields the file holds otherwise than they are taken (no number, beyond a limit) are told,
    // and listed on request.
    QString status = Messages().rsFile + QDir::toNativeSeparators(fileName);
    if (!notes.empty())
        status += QStringLiteral(" \u00B7 ") + Messages().rsFieldsReplaced.arg(notes.total);
    setStatus(1, status);
    fieldNotes = std::move(notes);
    showFieldNotesButton();
    return true;
}

void TMainFrm::showFieldNotesButton() {
    // It stands in the bar only while there are notes, as the bar takes the height of every
    // widget it holds.
    const bool notes = !fieldNotes.empty();
    if (notes && FieldNotesBtn->isHidden()) {
        statusBar()->addPermanentWidget(FieldNotesBtn);
        FieldNotesBtn->show();
    } else if (!notes && !FieldNotesBtn->isHidden()) {
        statusBar()->removeWidget(FieldNotesBtn);
        FieldNotesBtn->hide();
    }
}

void TMainFrm::showFieldNotes() {
    auto text = [this](const char *key) { return languageTexts.control(QString::fromLatin1(key)); };
    WindowDialogs::Table table{
        {text("DiffCell"), text("DiffField"), text("FieldNotesWritten"), text("FieldNotesTaken")},
        {}};
    for (const FieldNote &note : fieldNotes.kept) {
        table.rows.push_back(
            {QString::number(note.cell), editor->fieldName(CellFieldName(note.field)),
             note.written.isNull() ? text("FieldNotesMissing") : note.written, note.taken});
    }
    QString heading = Messages().rsFieldsReplaced.arg(fieldNotes.total);
    if (fieldNotes.total > fieldNotes.kept.size())
        heading += u' ' + text("FieldNotesFirst").arg(fieldNotes.kept.size());
    dialogs->table(this, heading, table);
}

void TMainFrm::SaveBtnClick() {
    const QString name = dialogs->saveFileName(this, dialogFolder(), saveFilter);
    if (!name.isEmpty())
        saveTo(name);
}

void TMainFrm::SaveActClick() {
    if (list->file().isEmpty())
        SaveBtnClick();
    else
        saveTo(list->file());
}

bool TMainFrm::saveTo(const QString &name) {
    if (const Result<void> saved = SaveUcdFile(name, list->cells(), codePage); !saved) {
        // The file is written whole or not at all; an existing one stays as it was.
        dialogs->error(this, saved.error());
        return false;
    }
    setStatus(1, Messages().rsFile + QDir::toNativeSeparators(name));
    list->saved(name);
    updateTitle();
    rememberFile(name);
    return true;
}

QString TMainFrm::dialogFolder() const {
    // The folder used last; before any, the Data folder beside a portable program, else the
    // user's documents (empty: the platform's choice).
    for (const QString &folder :
         {windowState.lastFolder, appDir + QStringLiteral("Data"),
          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QString();
}

void TMainFrm::rememberFile(const QString &file) {
    const QFileInfo info(file);
    windowState.recentFiles = WithRecentFile(windowState.recentFiles, info.absoluteFilePath());
    windowState.lastFolder = info.absolutePath();
    updateRecentMenu();
    rememberState();
}

void TMainFrm::updateRecentMenu() {
    // The menu keeps its items and only changes what they say, as one of them may be the item
    // being triggered.
    if (RecentMenu->actions().isEmpty()) {
        for (int i = 0; i < WindowState::kRecentFiles; ++i) {
            QAction *item = RecentMenu->addAction(QString());
            item->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
            connect(item, &QAction::triggered, this,
                    [this, item] { openRecentFile(item->data().toString()); });
        }
    }
    const QList<QAction *> items = RecentMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction *item = items[i];
        const QString file = windowState.recentFiles.value(i);
        // "&1 sugar.ucd", the whole path as its tip; an '&' in a name is shown, not a mnemonic.
        QString name = QFileInfo(file).fileName();
        name.replace(u'&', QStringLiteral("&&"));
        item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        item->setToolTip(QDir::toNativeSeparators(file));
        item->setStatusTip(QDir::toNativeSeparators(file));
        item->setData(file);
        item->setVisible(!file.isEmpty());
    }
    RecentMenu->setEnabled(!windowState.recentFiles.isEmpty());
}

void TMainFrm::openRecentFile(const QString &file) {
    if (!mayDropEdits() || !maySetListAside())
        return;
    if (LoadUcdFile(file))
        return;
    // A file that is gone leaves the list; one that cannot be read now may be readable later.
    if (!QFileInfo::exists(file)) {
        windowState.recentFiles.removeAll(file);
        updateRecentMenu();
        rememberState();
    }
}
