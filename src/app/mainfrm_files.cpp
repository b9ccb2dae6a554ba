// Open and Save of .ucd files, also of a file named at start or dropped on the window, and how
// a list opened or read becomes the working list.

#include "files/ucd_file.h"
#include "main.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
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
    const QString folder = QFileInfo(openFolder).isDir() ? openFolder : QString();
    const QString name = dialogs->openFileName(this, folder, openFilter);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    if (LoadUcdFile(name))
        setStatus(1, Messages().rsFile + QDir::toNativeSeparators(name));
}

void TMainFrm::openFile(const QString &fileName) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (LoadUcdFile(path))
        setStatus(1, Messages().rsFile + QDir::toNativeSeparators(path));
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
    Result<Measurand_list> loaded = ::LoadUcdFile(fileName, codePage, maxCells);
    if (!loaded) {
        // Nothing changes: the working list, the bar and the editor stay as they were.
        dialogs->error(this, loaded.error());
        return false;
    }
    takeList(std::move(loaded.value()), fileName, OpenBtn->text());
    return true;
}

void TMainFrm::takeList(Measurand_list list, const QString &file, const QString &what) {
    const ListState before = captureState();
    restoreState({std::move(list), -1, file});
    recordChange(before, what);
    markUnmodified();
}

void TMainFrm::SaveBtnClick() {
    const QString name = dialogs->saveFileName(this, saveFilter);
    if (!name.isEmpty())
        saveTo(name);
}

void TMainFrm::SaveActClick() {
    if (currentFile.isEmpty())
        SaveBtnClick();
    else
        saveTo(currentFile);
}

bool TMainFrm::saveTo(const QString &name) {
    if (const Result<void> saved = SaveUcdFile(name, cells, codePage); !saved) {
        // The file is written whole or not at all; an existing one stays as it was.
        dialogs->error(this, saved.error());
        return false;
    }
    setStatus(1, Messages().rsFile + QDir::toNativeSeparators(name));
    currentFile = name;
    markUnmodified();
    updateTitle();
    return true;
}
