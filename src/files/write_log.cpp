#include "write_log.h"

#include "base/platform.h"
#include "base/sha256.h"
#include "file_io.h"
#include "json_cells.h"
#include "json_reader.h"
#include "json_writer.h"
#include "model/message_texts.h"
#include "program_files.h"
#include "write_log_words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>

namespace {
// The value that comes next as a text; empty when it is no string (passed over).
QString stringOf(JsonStream &json) {
    if (json.peek() != JsonValue::Kind::String) {
        json.skip();
        return QString();
    }
    JsonValue value;
    json.read(value);
    return value.text;
}

// The verification object that comes next: whether the cells read back were equal (nothing when
// it is null or no such object), and the differences; anything else is passed over.
std::optional<bool> readVerification(JsonStream &json, WriteLogEntry &entry) {
    if (json.peek() != JsonValue::Kind::Object) {
        json.skip();
        return std::nullopt;
    }
    json.beginObject();
    bool equal = false;
    QString name;
    while (json.nextMember(name)) {
        if (name == u"equal" && json.peek() == JsonValue::Kind::Bool) {
            JsonValue value;
            json.read(value);
            equal = value.boolean;
        } else if (name == u"differences" && json.peek() == JsonValue::Kind::Array) {
            entry.differences.clear();
            json.beginArray();
            while (json.nextItem()) {
                if (json.peek() == JsonValue::Kind::String)
                    entry.differences << stringOf(json);
                else
                    json.skip();
            }
        } else {
            json.skip();
        }
    }
    return equal;
}

// The failure object that comes next; nothing when it is no object.
std::optional<WriteFailure> failureOf(JsonStream &json) {
    if (json.peek() != JsonValue::Kind::Object) {
        json.skip();
        return std::nullopt;
    }
    json.beginObject();
    WriteFailure failure;
    QString name;
    while (json.nextMember(name)) {
        if (name == u"step") {
            failure.step = stringOf(json);
        } else if (name == u"command") {
            failure.command = stringOf(json);
        } else if (name == u"kind") {
            failure.kind = stringOf(json);
        } else if (name == u"cell" && json.peek() == JsonValue::Kind::Number) {
            JsonValue value;
            json.read(value);
            failure.cell = std::clamp(value.text.toInt(), 0, 0xFFFF);
        } else {
            json.skip();
        }
    }
    return failure;
}

// True when the value that comes next is `true`; anything else is passed over as false.
bool isTrue(JsonStream &json) {
    if (json.peek() != JsonValue::Kind::Bool) {
        json.skip();
        return false;
    }
    JsonValue value;
    json.read(value);
    return value.boolean;
}

// The link that comes next. A prev that is no text is a link to no line: it can match no hash,
// nor the first line's "".
QString linkOf(JsonStream &json) {
    const bool isText = json.peek() == JsonValue::Kind::String;
    const QString text = stringOf(json);
    return isText ? text : QStringLiteral("?");
}
} // namespace

QByteArray WriteLogSerialBytes(const QString &serial) {
    return QByteArrayLiteral("\"serial\":") + JsonWriter::quoted(serial);
}

QString LogLineHash(QByteArrayView line) {
    return Sha256::hex(Sha256::of(line));
}

QString WriteLogTime(const QDateTime &time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QByteArray WriteLogLine(const WriteLogEntry &entry) {
    // One writer for the whole line, its members in the order of their names (the cells last),
    // the cells as convert writes their numbers (their shortest exact texts, not as a double would
    // print them).
    const WriteResult &result = entry.result;
    JsonWriter json;
    json.beginObject();
    if (const std::optional<WriteFailure> &failure = result.failure) {
        json.key(u"failure");
        json.beginObject();
        if (failure->cell > 0) {
            json.key(u"cell");
            json.number(QByteArray::number(failure->cell));
        }
        json.key(u"command");
        json.string(failure->command);
        json.key(u"kind");
        json.string(failure->kind);
        json.key(u"step");
        json.string(failure->step);
        json.endObject();
    }
    // Who, where and the chain's link only where there are: a station run's id is no field of
    // a single write, and a line before the chain holds no hash. `simulated` only when it is.
    const QString outcome = OutcomeText(result.outcome);
    const QString readBackWord = ReadBackText(result.readBack);
    auto given = [](const QString &text) { return text.isEmpty() ? nullptr : &text; };
    // A line of another kind than a write (an approval) names no instrument, outcome or cells.
    const bool write = entry.kind.isEmpty();
    auto ofWrite = [write](const QString &text) { return write ? &text : nullptr; };
    const std::pair<const char16_t *, const QString *> texts[] = {
        {u"cellsHash", given(entry.cellsHash)},
        {u"clock", given(entry.clock)},
        {u"host", &entry.host},
        {u"kind", given(entry.kind)},
        {u"meaning", given(entry.meaning)},
        {u"outcome", ofWrite(outcome)},
        {u"prev", entry.prev ? &*entry.prev : nullptr},
        {u"principal", given(entry.principal)},
        {u"product", ofWrite(entry.product)},
        {u"readBack", ofWrite(readBackWord)},
        {u"reason", given(entry.reason)},
        {u"restores", given(entry.restores)},
        {u"run", given(entry.run)},
        {u"serial", ofWrite(entry.serial)},
        {u"signature", given(entry.signature)},
        {u"source", &entry.source},
        {u"time", &entry.time},
        {u"tz", given(entry.tz)},
        {u"user", &entry.user},
        {u"vendor", ofWrite(entry.vendor)},
    };
    for (const auto &[key, text] : texts) {
        if (QStringView(key) == u"source" && result.simulated) {
            json.key(u"simulated");
            json.boolean(true);
        }
        if (!text)
            continue;
        json.key(key);
        json.string(*text);
    }
    const bool compared =
        result.readBack == ReadBack::Same || result.readBack == ReadBack::Different;
    if (write && compared) {
        json.key(u"verification");
        json.beginObject();
        json.key(u"differences");
        json.beginArray();
        for (const QString &difference : entry.differences)
            json.string(difference);
        json.endArray();
        json.key(u"equal");
        json.boolean(result.readBack == ReadBack::Same);
        json.endObject();
    } else if (write) {
        json.key(u"verification");
        json.null();
    }
    json.key(u"version");
    json.string(entry.version);
    // The cell lists last, what it held before the cells written.
    auto cellList = [&json](const char16_t *key, const Measurand_list &cells) {
        json.key(key);
        json.beginArray();
        for (const Measurand &cell : cells)
            WriteJsonCell(json, cell);
        json.endArray();
    };
    if (entry.before)
        cellList(u"before", *entry.before);
    if (write)
        cellList(u"cells", entry.cells);
    json.endObject();
    return json.bytes();
}

std::optional<WriteLogEntry> WriteLogEntryOf(QByteArrayView line) {
    // Read member by member, keeping only what an entry holds: a damaged or hostile line costs
    // no more memory than the entry it would make.
    JsonStream json(line);
    if (!json.beginObject())
        return std::nullopt;
    WriteLogEntry entry;
    std::optional<WriteOutcome> outcome;
    std::optional<ReadBack> readBack;
    std::optional<bool> verified;
    const std::pair<const char16_t *, QString WriteLogEntry::*> texts[] = {
        {u"time", &WriteLogEntry::time},
        {u"version", &WriteLogEntry::version},
        {u"vendor", &WriteLogEntry::vendor},
        {u"product", &WriteLogEntry::product},
        {u"serial", &WriteLogEntry::serial},
        {u"source", &WriteLogEntry::source},
        {u"user", &WriteLogEntry::user},
        {u"host", &WriteLogEntry::host},
        {u"run", &WriteLogEntry::run},
        {u"reason", &WriteLogEntry::reason},
        {u"cellsHash", &WriteLogEntry::cellsHash},
        {u"restores", &WriteLogEntry::restores},
        {u"tz", &WriteLogEntry::tz},
        {u"clock", &WriteLogEntry::clock},
        {u"kind", &WriteLogEntry::kind},
        {u"meaning", &WriteLogEntry::meaning},
        {u"principal", &WriteLogEntry::principal},
        {u"signature", &WriteLogEntry::signature},
    };
    for (const auto &[key, text] : texts)
        entry.*text = QString(); // a text that is missing is empty
    QString name;
    while (json.nextMember(name)) {
        if (name == u"outcome") {
            outcome = OutcomeOfText(stringOf(json));
        } else if (name == u"readBack") {
            readBack = ReadBackOfText(stringOf(json));
        } else if (name == u"failure") {
            entry.result.failure = failureOf(json);
        } else if (name == u"simulated") {
            entry.result.simulated = isTrue(json);
        } else if (name == u"prev") {
            entry.prev = linkOf(json);
        } else if (name == u"verification") {
            verified = readVerification(json, entry);
        } else if (name == u"cells" && json.peek() == JsonValue::Kind::Array) {
            entry.cells.clear();
            if (!ReadJsonCells(json, entry.cells))
                return std::nullopt;
        } else if (name == u"before" && json.peek() == JsonValue::Kind::Array) {
            entry.before.emplace();
            if (!ReadJsonCells(json, *entry.before))
                return std::nullopt;
        } else if (const auto text = std::find_if(
                       std::begin(texts), std::end(texts),
                       [&name](const auto &known) { return name == QStringView(known.first); });
                   text != std::end(texts)) {
            entry.*(text->second) = stringOf(json);
        } else {
            json.skip();
        }
    }
    // A write has one of the outcome words; an approval has none.
    if (!json.end() || (entry.kind.isEmpty() ? !outcome : entry.kind != kApprovalKind))
        return std::nullopt;
    entry.result.outcome = outcome.value_or(WriteOutcome::NotDone);
    // A line older than `readBack` tells it by its verification: equal or not, or null (not read
    // back, also for a write that was not done).
    if (!readBack)
        readBack = !verified ? ReadBack::NotRead : *verified ? ReadBack::Same : ReadBack::Different;
    entry.result.readBack = *readBack;
    return entry;
}

Result<QString> WriteLogPath(const Settings &settings, const QString &settingsDir) {
    if (!settings.logEnabled)
        return QString();
    if (!settings.logFile.isEmpty())
        return QDir(settingsDir).filePath(settings.logFile);
    const QString state = Platform::UserStateFolder();
    if (state.isEmpty())
        return Error{Messages().rsLogNoFolder};
    return state + QStringLiteral("/kesta9-uc/writes.jsonl");
}

namespace {
// The log's last line, as the next line chains to it.
struct LastLine {
    QString hash;         // of its bytes without the line end; "" when the log is empty
    bool unended = false; // it has no line end (cut short): one goes before the next line
};

// The last line of the log open at `fd`, `end` bytes long: found from the end backwards, then
// hashed from its start forwards, a piece at a time, so that a line of any length costs little.
Result<LastLine> lastLineOf(int fd, int64_t end) {
    LastLine last;
    if (end <= 0)
        return last;
    constexpr int64_t kPiece = int64_t{64} * 1024;
    QByteArray piece;
    auto read = [&](int64_t at, int64_t length) {
        piece.resize(static_cast<qsizetype>(length));
        return ReadAllAt(fd, piece, at);
    };
    if (int error = read(end - 1, 1); error != 0)
        return Error{SystemError(error)};
    if (piece.isEmpty())
        return last; // cut back meanwhile to nothing
    last.unended = piece[0] != '\n';
    const int64_t lineEnd = last.unended ? end : end - 1; // the line end is not hashed
    int64_t start = lineEnd;
    while (start > 0) {
        const int64_t from = std::max<int64_t>(0, start - kPiece);
        if (int error = read(from, start - from); error != 0)
            return Error{SystemError(error)};
        const qsizetype newline = piece.lastIndexOf('\n');
        if (newline >= 0) {
            start = from + newline + 1;
            break;
        }
        start = from;
    }
    Sha256 hash;
    for (int64_t at = start; at < lineEnd; at += kPiece) {
        if (int error = read(at, std::min(kPiece, lineEnd - at)); error != 0)
            return Error{SystemError(error)};
        hash.add(piece);
    }
    last.hash = Sha256::hex(hash.digest());
    return last;
}
} // namespace

Result<void> AppendWriteLog(const QString &path, const WriteLogEntry &entry, int lockWaitMs) {
    auto fail = [&path](const QString &reason) { return Error{FileWriteError(path, reason)}; };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(Messages().rsLogFolder);
    // Only a regular file, or none yet; opened for reading too, for its last byte.
    const Result<int> opened = OpenRegularFile(path, O_RDWR | O_APPEND | O_CREAT);
    if (!opened)
        return fail(opened.error());
    const int fd = *opened;
    // The lock keeps another program's line from landing in the middle of this one, also should
    // the kernel take it in more than one piece.
    int error = 0;
    if (!LockFile(fd, FileLock::Exclusive, lockWaitMs, error)) {
        Platform::CloseFile(fd);
        return fail(error == EWOULDBLOCK ? Messages().rsLogLocked.arg(lockWaitMs / 1000.0)
                                         : SystemError(error));
    }
    const int64_t end = Platform::SeekToEnd(fd);
    // The line before the new one, read under the lock: no other append can come between.
    const Result<LastLine> last = lastLineOf(fd, end);
    if (!last) {
        Platform::CloseFile(fd);
        return fail(last.error());
    }
    WriteLogEntry chained = entry;
    chained.prev = last->hash;
    QByteArray line = WriteLogLine(chained) + '\n';
    if (last->unended)
        line.prepend('\n'); // the last line was cut short: the new entry starts a line of its own
    // A line that cannot be written whole is taken back, so that the log stays whole lines.
    error = WriteAll(fd, line);
    if (error != 0 && end >= 0 && Platform::Truncate(fd, end) != 0) {
        // The part stays; the failure is reported all the same, and readers pass over it.
    }
    if (error == 0)
        error = Platform::Flush(fd);
    Platform::CloseFile(fd); // releases the lock
    if (error != 0)
        return fail(SystemError(error));
    return {};
}
