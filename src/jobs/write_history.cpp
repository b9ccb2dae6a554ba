#include "write_history.h"

#include "files/write_log_reader.h"
#include "files/write_log_words.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
// The first batch is small, so that the first rows stand at once; the later ones larger.
constexpr size_t kFirstBatch = 100;
constexpr size_t kBatch = 2000;
} // namespace

HistoryEntry HistoryEntryOf(const WriteLogEntry &entry, qint64 offset) {
    return {.time = entry.time,
            .serial = entry.serial,
            .source = entry.source,
            .result = entry.result,
            .instrument = InstrumentNameOf(entry.vendor, entry.product),
            .cells = entry.cells.count(),
            .user = entry.user,
            .offset = offset,
            .tz = entry.tz,
            .kind = entry.kind,
            .meaning = entry.meaning,
            .principal = entry.principal,
            .cellsHash = entry.cellsHash};
}

WriteHistoryReader::WriteHistoryReader(QObject *parent) : QObject(parent) {}

void WriteHistoryReader::open(const QString &logPath) {
    work.stop(); // what the readings before still hand back is dropped
    path = logPath;
    end = 0;
    opened = false;
    followAfter = false;
    start(true);
}

void WriteHistoryReader::follow() {
    if (path.isEmpty())
        return;
    if (work.isRunning()) {
        followAfter = true; // once the reading under way has ended
        return;
    }
    start(false);
}

void WriteHistoryReader::start(bool backward) {
    // Copies for the thread; its batches come back through the task, dropped when the reading has
    // been stopped (another was opened, or this reader goes).
    work.start([this, backward, logPath = path,
                from = end](const BackgroundWork::Task &task) -> BackgroundWork::Finish {
        // A log is made by the first write; before it there is nothing to show, which is no
        // fault. Anything else at the path is told as the reader tells it.
        if (!QFileInfo::exists(logPath) && !QFileInfo(logPath).isSymLink())
            return [this] { emit ended(0); };
        std::vector<HistoryEntry> batch;
        size_t passedOver = 0;
        size_t wanted = backward ? kFirstBatch : SIZE_MAX;
        const LogLine line = [&](QByteArrayView bytes, qint64 offset) {
            if (task.stopRequested())
                return false;
            if (bytes.trimmed().isEmpty())
                return true;
            if (const std::optional<WriteLogEntry> entry = WriteLogEntryOf(bytes))
                batch.push_back(HistoryEntryOf(*entry, offset));
            else
                ++passedOver;
            if (batch.size() >= wanted) {
                task.post([this, entries = std::move(batch)] { emit older(entries); });
                batch.clear();
                wanted = kBatch;
            }
            return true;
        };
        if (!backward && QFileInfo(logPath).size() < from) {
            return [this] {
                emit reopened();
                open(path);
            };
        }
        const Result<LogLinesRead> read =
            backward ? ReadLogLinesBackward(logPath, line) : ReadLogLinesFrom(logPath, from, line);
        if (!read)
            return [this, error = read.error()] { emit failed(error); };
        const qint64 readEnd = read->end;
        passedOver += read->tooLong;
        return [this, backward, entries = std::move(batch), passedOver, readEnd]() mutable {
            if (readEnd > end)
                end = readEnd;
            if (backward) {
                if (!entries.empty())
                    emit older(entries);
                opened = true;
                emit ended(passedOver);
            } else {
                std::reverse(entries.begin(), entries.end()); // newest first
                if (!entries.empty() || passedOver > 0)
                    emit newer(entries, passedOver);
            }
            if (std::exchange(followAfter, false))
                follow();
        };
    });
}
