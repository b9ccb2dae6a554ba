#include "window_state.h"

#include "base/platform.h"
#include "file_io.h"
#include "ini_file.h"
#include "model/message_texts.h"
#include "program_files.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// The file is our own: a few keys in sections, UTF-8 with its mark, each path in quotes so that
// blanks at its ends survive. Only the keys below are read and written: anything else in the file
// is dropped at the next save, so the file never grows.
namespace {
const QString kWindow = QStringLiteral("Window");
const QString kFiles = QStringLiteral("Files");
const QString kGeometry = QStringLiteral("Geometry");
const QString kRecent = QStringLiteral("Recent%1");
const QString kFolder = QStringLiteral("LastFolder");

// A path a line of the file can hold: one without control characters (a line break would end
// the line; a file name may hold one).
bool storable(const QString &path) {
    return std::none_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 0x20; });
}
} // namespace

QString WindowStatePath() {
    const QString state = Platform::UserStateFolder();
    return state.isEmpty() ? QString() : state + QStringLiteral("/kesta9-uc/window.ini");
}

WindowState LoadWindowState(const QString &path) {
    WindowState state;
    if (path.isEmpty())
        return state;
    // Read as the settings are: only a regular file of bounded size, never waited on.
    const IniFile file = IniFile::load(path, CodePage::defaultPage());
    const auto geometry =
        QByteArray::fromBase64Encoding(file.ReadString(kWindow, kGeometry, QString()).toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (geometry)
        state.geometry = *geometry;
    for (int i = 1; i <= WindowState::kRecentFiles; ++i) {
        const QString recent = file.ReadString(kFiles, kRecent.arg(i), QString());
        if (!recent.isEmpty())
            state.recentFiles << recent;
    }
    state.lastFolder = file.ReadString(kFiles, kFolder, QString());
    return state;
}

QByteArray WindowStateBytes(const WindowState &state) {
    auto quoted = [](const QString &path) { return u'"' + path + u'"'; };
    QString text =
        QStringLiteral("[%1]\n%2=%3\n[%4]\n")
            .arg(kWindow, kGeometry, QString::fromLatin1(state.geometry.toBase64()), kFiles);
    int number = 0;
    for (const QString &recent : state.recentFiles) {
        if (number < WindowState::kRecentFiles && storable(recent))
            text += kRecent.arg(++number) + u'=' + quoted(recent) + u'\n';
    }
    if (storable(state.lastFolder))
        text += kFolder + u'=' + quoted(state.lastFolder) + u'\n';
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

Result<void> SaveWindowState(const QString &path, const WindowState &state) {
    if (path.isEmpty())
        return Error{QStringLiteral("there is no state folder: the user's state folder is not "
                                    "known")};
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Error{FileWriteError(path, Messages().rsLogFolder)};
    // Whole or not at all; a FIFO or a device in its place is refused, never opened.
    return SaveFileAtomically(path, WindowStateBytes(state));
}

QStringList WithRecentFile(const QStringList &recent, const QString &file) {
    QStringList files{file};
    for (const QString &earlier : recent) {
        if (earlier != file && files.size() < WindowState::kRecentFiles)
            files << earlier;
    }
    return files;
}
