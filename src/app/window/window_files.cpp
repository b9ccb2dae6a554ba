#include "window_files.h"

#include "app/widgets/cell_editor.h"
#include "app/widgets/status_line.h"
#include "files/ucd_file.h"
#include "model/message_texts.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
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

WindowFiles::WindowFiles(const WindowContext &window, QMenu *recentMenu, const QString &appDir)
    : QObject(window.widget), window(window), recentMenu(recentMenu), appDir(appDir) {
    window.widget->setAcceptDrops(true);
    window.widget->installEventFilter(this);
    connect(&window.list, &ListDocument::fileStateChanged, this, &WindowFiles::showTitle);
    // After Open: the fields the file holds otherwise than they were taken, listed on a click.
    FieldNotesBtn = new QToolButton(&window.status);
    FieldNotesBtn->setObjectName(QStringLiteral("FieldNotesBtn"));
    FieldNotesBtn->setAutoRaise(true);
    FieldNotesBtn->hide();
    connect(FieldNotesBtn, &QToolButton::clicked, this, &WindowFiles::showFieldNotes);
}

void WindowFiles::applyLanguage(const LanguageTexts &language) {
    texts = language;
    openFilter = language.control(QStringLiteral("OpenDlg"));
    saveFilter = language.control(QStringLiteral("SaveDlg"));
    openStep = language.control(QStringLiteral("OpenBtn"));
    FieldNotesBtn->setText(language.control(QStringLiteral("FieldNotesBtn")));
    showTitle();
}

void WindowFiles::configure(CodePage page, uint32_t cells) {
    codePage = page;
    maxCells = cells;
}

bool WindowFiles::restoreState() {
    statePath = WindowStatePath();
    state = LoadWindowState(statePath);
    updateRecentMenu();
    // Where the window stood when it was last closed, when that is still on a screen.
    return !state.geometry.isEmpty() && window.widget->restoreGeometry(state.geometry);
}

void WindowFiles::keepState() {
    state.geometry = window.widget->saveGeometry();
    // What the window remembers is a convenience: when it cannot be kept, the work is not
    // affected, and the next start simply begins afresh.
    if (const Result<void> saved = SaveWindowState(statePath, state); !saved)
        qWarning("The window's state cannot be kept: %s", qPrintable(saved.error()));
}

void WindowFiles::OpenBtnClick() {
    if (!window.mayDropEdits() || !maySetListAside())
        return;
    const QString name = window.dialogs.openFileName(window.widget, dialogFolder(), openFilter);
    if (QFileInfo::exists(name))
        openFile(name);
}

bool WindowFiles::openFile(const QString &name) {
    const QString file = QFileInfo(name).absoluteFilePath();
    FieldNotes notes;
    Result<Measurand_list> loaded = LoadUcdFile(file, codePage, maxCells, &notes);
    if (!loaded) {
        // Nothing changes: the working list, the bar and the editor stay as they were. The error
        // is the outcome of Open.
        window.status.set(StatusLine::Outcome, loaded.error());
        window.dialogs.error(window.widget, loaded.error());
        return false;
    }
    takeList(std::move(loaded.value()), file, openStep);
    rememberFile(file);
    // Fields the file holds otherwise than they are taken (no number, beyond a limit) are told,
    // and listed on request.
    QString status = Messages().rsFile + QDir::toNativeSeparators(file);
    if (!notes.empty())
        status += QStringLiteral(" \u00B7 ") + Messages().rsFieldsReplaced.arg(notes.total);
    window.status.set(StatusLine::Outcome, status);
    fieldNotes = std::move(notes);
    showFieldNotesButton();
    return true;
}

void WindowFiles::takeRead(Measurand_list cells, const QString &serial, const QString &what) {
    takeList(std::move(cells), QString(), what);
    // "00417 2026-12-17.ucd": the instrument and the day it was read.
    QString name = serial + u' ' + QDate::currentDate().toString(Qt::ISODate);
    name.replace(u'/', u'_');
    offeredName = name.trimmed() + QStringLiteral(".ucd");
}

void WindowFiles::takeList(Measurand_list cells, const QString &file, const QString &what) {
    window.list.take(std::move(cells), file, what);
    offeredName.clear();
    // The notes belong to the list that was read before.
    fieldNotes = FieldNotes();
    showFieldNotesButton();
}

void WindowFiles::showFieldNotesButton() {
    window.status.showWidget(FieldNotesBtn, !fieldNotes.empty(), true);
}

void WindowFiles::showFieldNotes() {
    auto text = [this](const char *key) { return texts.control(QString::fromLatin1(key)); };
    WindowDialogs::Table table{
        {text("DiffCell"), text("DiffField"), text("FieldNotesWritten"), text("FieldNotesTaken")},
        {}};
    for (const FieldNote &note : fieldNotes.kept) {
        table.rows.push_back(
            {QString::number(note.cell), window.editor.fieldName(CellFieldName(note.field)),
             note.written.isNull() ? text("FieldNotesMissing") : note.written, note.taken});
    }
    QString heading = Messages().rsFieldsReplaced.arg(fieldNotes.total);
    if (fieldNotes.total > fieldNotes.kept.size())
        heading += u' ' + text("FieldNotesFirst").arg(fieldNotes.kept.size());
    window.dialogs.table(window.widget, heading, table);
}

void WindowFiles::SaveBtnClick() {
    // The list's own file, else a name after the instrument it was read from, in the folder used
    // last.
    const QString &file = window.list.file();
    const QString offered = !file.isEmpty()         ? file
                            : offeredName.isEmpty() ? dialogFolder()
                                                    : QDir(dialogFolder()).filePath(offeredName);
    const QString name = window.dialogs.saveFileName(window.widget, offered, saveFilter);
    if (!name.isEmpty())
        saveTo(name);
}

void WindowFiles::save() {
    if (window.list.file().isEmpty())
        SaveBtnClick();
    else
        saveTo(window.list.file());
}

bool WindowFiles::saveTo(const QString &name) {
    if (const Result<void> saved = SaveUcdFile(name, window.list.cells(), codePage); !saved) {
        // The file is written whole or not at all; an existing one stays as it was.
        window.status.set(StatusLine::Outcome, saved.error());
        window.dialogs.error(window.widget, saved.error());
        return false;
    }
    window.status.set(StatusLine::Outcome, Messages().rsFile + QDir::toNativeSeparators(name));
    window.list.saved(name);
    offeredName.clear();
    rememberFile(name);
    return true;
}

bool WindowFiles::maySetListAside() {
    if (!window.list.isModified())
        return true;
    switch (window.dialogs.askSave(window.widget, Messages().rsSaveChanges)) {
    case WindowDialogs::Answer::Save:
        save();
        // Saved when the list is no longer modified; a cancelled dialog or a failed save stops.
        return !window.list.isModified();
    case WindowDialogs::Answer::Discard:
        return true;
    case WindowDialogs::Answer::Cancel:
        break;
    }
    return false;
}

void WindowFiles::showTitle() {
    // The platform adds the application's name; "[*]" becomes "*" while the list is modified.
    const QString &file = window.list.file();
    const QString name = file.isEmpty() ? Messages().rsUntitled : QFileInfo(file).fileName();
    window.widget->setWindowTitle(
        name + QStringLiteral("[*]") +
        (titleNote.isEmpty() ? QString() : QStringLiteral(" \u2014 ") + titleNote));
    window.widget->setWindowModified(window.list.isModified());
}

void WindowFiles::setTitleNote(const QString &note) {
    titleNote = note;
    showTitle();
}

QString WindowFiles::dialogFolder() const {
    // The folder used last; before any, the Data folder beside a portable program, else the
    // user's documents (empty: the platform's choice).
    for (const QString &folder :
         {state.lastFolder, appDir + QStringLiteral("Data"),
          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QString();
}

void WindowFiles::rememberFile(const QString &file) {
    const QFileInfo info(file);
    state.recentFiles = WithRecentFile(state.recentFiles, info.absoluteFilePath());
    state.lastFolder = info.absolutePath();
    updateRecentMenu();
    keepState();
}

void WindowFiles::updateRecentMenu() {
    // The menu keeps its items and only changes what they say, as one of them may be the item
    // being triggered.
    QMenu *menu = recentMenu;
    if (menu->actions().isEmpty()) {
        for (int i = 0; i < WindowState::kRecentFiles; ++i) {
            QAction *item = menu->addAction(QString());
            item->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
            connect(item, &QAction::triggered, this,
                    [this, item] { openRecentFile(item->data().toString()); });
        }
    }
    const QList<QAction *> items = menu->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction *item = items[i];
        const QString file = state.recentFiles.value(i);
        // "&1 sugar.ucd", the whole path as its tip; an '&' in a name is shown, not a mnemonic.
        QString name = QFileInfo(file).fileName();
        name.replace(u'&', QStringLiteral("&&"));
        item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        item->setToolTip(QDir::toNativeSeparators(file));
        item->setStatusTip(QDir::toNativeSeparators(file));
        item->setData(file);
        item->setVisible(!file.isEmpty());
    }
    menu->setEnabled(!state.recentFiles.isEmpty());
}

void WindowFiles::openRecentFile(const QString &file) {
    if (!window.mayDropEdits() || !maySetListAside())
        return;
    if (openFile(file))
        return;
    // A file that is gone leaves the list; one that cannot be read now may be readable later.
    if (!QFileInfo::exists(file)) {
        state.recentFiles.removeAll(file);
        updateRecentMenu();
        keepState();
    }
}

bool WindowFiles::eventFilter(QObject *watched, QEvent *event) {
    if (watched != window.widget)
        return false;
    if (event->type() == QEvent::DragEnter) {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (!droppedFile(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = droppedFile(drop->mimeData());
        if (file.isEmpty())
            return true;
        drop->acceptProposedAction();
        // The questions about edits not yet applied and a changed list, and the error box, wait
        // until the drop has ended; then it asks as Open does.
        QTimer::singleShot(0, this, [this, file] {
            if (window.mayDropEdits() && maySetListAside())
                openFile(file);
        });
        return true;
    }
    return false;
}
