/*
 * Reads and writes whole files for the tests, prints cells for failure messages and ends a test
 * program that hangs. A file that cannot be opened marks the test as failed but does not stop it,
 * so the caller goes on with whatever bytes it got. The watchdog's thread and its destructor share
 * one flag, `ended`, kept under the mutex.
 */
#include "support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <chrono>
#include <cstdio>
#include <cstdlib>

QByteArray dataFile(const char *name) {
    return readAll(QStringLiteral(KESTA_TEST_DATA "/") + QString::fromLatin1(name));
}

QByteArray crlfLines(std::initializer_list<const char *> lines) {
    QByteArray bytes;
    for (const char *line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

void PrintTo(const Measurand &cell, std::ostream *out) {
    *out << "{coef";
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        *out << ' ' << cell.getCoef(i);
    *out << ", menuCap \"" << cell.getMenuCap().toStdString() << "\", caption \""
         << cell.getCaption().toStdString() << "\", T " << cell.getMinT() << ".." << cell.getMaxT()
         << ", large " << int(cell.getLarge()) << ", unit \"" << cell.getUnit().toStdString()
         << "\", prec " << cell.getPrec() << '}';
}

void PrintTo(const Measurand_list &cells, std::ostream *out) {
    *out << cells.count() << " cells:";
    for (const Measurand &cell : cells) {
        *out << "\n  ";
        PrintTo(cell, out);
    }
}

Watchdog::Watchdog(std::string what, int seconds) {
    thread = std::thread([this, what = std::move(what), seconds] {
        std::unique_lock<std::mutex> lock(mutex);
        // False comes back only when the time is up and `ended` is still false. The condition is
        // checked before the first sleep too, so a scope that ends before this thread gets the
        // lock is not missed.
        if (!woken.wait_for(lock, std::chrono::seconds(seconds), [this] { return ended; })) {
            std::fprintf(stderr, "watchdog: %s has not ended after %d s: it hangs\n", what.c_str(),
                         seconds);
            std::fflush(stderr);
            // _Exit runs no destructors and flushes no streams: cleaning up could block on the
            // very call that hangs, hence the flush by hand before it.
            std::_Exit(1);
        }
    });
}

Watchdog::~Watchdog() {
    {
        // The lock must be gone before join(): the thread needs the mutex to leave wait_for().
        const std::lock_guard<std::mutex> lock(mutex);
        ended = true;
    }
    woken.notify_all();
    thread.join();
}

std::vector<QJsonObject> jsonLines(const QString &path) {
    std::vector<QJsonObject> objects;
    if (!QFileInfo::exists(path))
        return objects;
    for (const QByteArray &line : readAll(path).split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_TRUE(document.isObject()) << error.errorString().toStdString();
        // A line that is no object still adds an empty one, so positions keep matching the file's
        // lines.
        objects.push_back(document.object());
    }
    return objects;
}
