#include "write_history.h"

#include "files/write_log_reader.h"
#include "files/write_log_words.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// The first batch is small, so that the first rows stand at once; the later ones larger.
constexpr size_t kFirstBatch = 100;
constexpr size_t kBatch = 2000;
} // namespace

HistoryEntry HistoryEntryOf(const WriteLogEntry &entry, qint64 offset) {
    return {entry.time,
            entry.serial,
            entry.source,
            entry.result,
            InstrumentNameOf(entry.vendor, entry.product),
            entry.cells.count(),
            entry.user,
            offset};
}

WriteHistoryReader::WriteHistoryReader(QObject *parent) : QObject(parent) {}

WriteHistoryReader::~WriteHistoryReader() {
    stopping = true;
    if (reading.joinable())
        reading.join();
}

void WriteHistoryReader::open(const QString &logPath) {
    stopping = true;
    if (reading.joinable())
        reading.join();
    stopping = false;
    path = logPath;
    ++generation; // what the readings before still hand back is dropped
    end = 0;
    opened = false;
    followAfter = false;
    start(true);
}

void WriteHistoryReader::follow() {
    if (path.isEmpty())
        return;
    if (reading.joinable()) {
        followAfter = true; // once the reading under way has ended
        return;
    }
    start(false);
}

void WriteHistoryReader::start(bool backward) {
    // Copies for the thread; its batches come back through `calls`, each checked against the
    // reading it belongs to.
    const QString logPath = path;
    const qint64 from = end;
    const int id = generation;
    // Runs a call of the reading's on the owner's thread, unless another reading has begun since.
    auto post = [this, id](std::function<void()> call) {
        calls.post([this, id, call = std::move(call)] {
            if (id == generation)
                call();
        });
    };
    reading = std::thread([this, backward, logPath, from, post] {
        // A log is made by the first write; before it there is nothing to show, which is no
        // fault. Anything else at the path is told as the reader tells it.
        if (!QFileInfo::exists(logPath) && !QFileInfo(logPath).isSymLink()) {
            post([this] {
                finish();
                emit ended(0);
            });
            return;
        }
        std::vector<HistoryEntry> batch;
        size_t passedOver = 0;
        size_t wanted = backward ? kFirstBatch : SIZE_MAX;
        const LogLine line = [&](QByteArrayView bytes, qint64 offset) {
            if (stopping)
                return false;
            if (bytes.trimmed().isEmpty())
                return true;
            if (const std::optional<WriteLogEntry> entry = WriteLogEntryOf(bytes))
                batch.push_back(HistoryEntryOf(*entry, offset));
            else
                ++passedOver;
            if (batch.size() >= wanted) {
                post([this, entries = std::move(batch)] { emit older(entries); });
                batch.clear();
                wanted = kBatch;
            }
            return true;
        };
        if (!backward && QFileInfo(logPath).size() < from) {
            post([this] {
                finish();
                emit reopened();
                open(path);
            });
            return;
        }
        const Result<LogLinesRead> read =
            backward ? ReadLogLinesBackward(logPath, line) : ReadLogLinesFrom(logPath, from, line);
        if (!read) {
            post([this, error = read.error()] {
                finish();
                emit failed(error);
            });
            return;
        }
        const qint64 readEnd = read->end;
        passedOver += read->tooLong;
        post([this, backward, entries = std::move(batch), passedOver, readEnd]() mutable {
            finish();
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
        });
    });
}

void WriteHistoryReader::finish() {
    if (reading.joinable())
        reading.join();
}
