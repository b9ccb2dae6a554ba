#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include "base/result.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Small helpers shared by the core tests.

// Shows texts readably in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

// The bytes of a file under tests/data/.
QByteArray dataFile(const char *name);

// Lines joined with CR LF after each.
QByteArray crlfLines(std::initializer_list<const char *> lines);

// Success of an operation, or its error in the failure message.
template <typename T>::testing::AssertionResult Succeeded(const Result<T> &result) {
    if (result)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.error().toStdString();
}

// A fresh temporary folder for one test.
class TempDirTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

QByteArray readAll(const QString &path);
// Each line of the JSON-lines file at `path` (none when there is no file), parsed; a line that is
// no JSON object fails the test.
std::vector<QJsonObject> jsonLines(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes);

// Runs the event loop until `done` holds or `ms` pass; true when it holds. A timer wakes the loop
// now and then, so that a wake-up that never comes fails the test instead of hanging it.
template <typename Done> bool spin(Done done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(5);
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Ends the test program, naming `what`, when the scope it guards has not ended within `seconds`:
// a call that would wait forever (a FIFO opened, a device read to its end) fails the run instead
// of hanging it. Not a measure of time: the limit lies far beyond any normal run.
class Watchdog {
public:
    explicit Watchdog(std::string what, int seconds = 120);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool ended = false;
    std::thread thread;
};

#include "sample_cells.h"

#include <ostream>

// Shows cells readably in failure messages.
void PrintTo(const Measurand &cell, std::ostream *out);
void PrintTo(const Measurand_list &cells, std::ostream *out);
