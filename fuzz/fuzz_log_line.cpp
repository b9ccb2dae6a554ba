// Write-log lines on any bytes: the chain check reads a line's link with a scanner of its own,
// for speed, and must never take for an entry what the log's reader passes over, nor the other way
// round, nor read another link than the reader does.

#include "files/json_reader.h"
#include "files/write_log.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    InstallEnglishTexts();
    const QByteArrayView line(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const LogLink link = WriteLogLinkOf(line);
    const std::optional<WriteLogEntry> entry = WriteLogEntryOf(line);
    if (entry && (!link.entry || link.prev != entry->prev))
        std::abort();
    // The scanner passes over the cells: it may take a line whose cells do not read as cells for
    // an entry, but only when the line is JSON.
    if (!entry && link.entry && !ParseJson(line).ok())
        std::abort();
    return 0;
}
