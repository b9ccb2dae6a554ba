/*
 * Words one write-log entry for paper: kind, time, clock, instrument and outcome come back as
 * strings, and what a write changed goes straight into a page flow. An entry of kind kApprovalKind
 * gets an approval's lines, one of another kind a write's. Sentences come from the language texts
 * by key, and values from the log are put into them through PaperShown, so that an empty one shows
 * as a dash. The functions share no state.
 */
#include "entry_paper.h"

#include "base/local_time.h"
#include "base/text_rules.h"
#include "files/write_log_words.h"
#include "pdf_flow.h"
#include "pdf_paper.h"

namespace {
QString text(const LanguageTexts &texts, const char *key) {
    return texts.control(QString::fromLatin1(key));
}

// An approval's meaning in the language's words; a word the program does not know as it stands.
QString meaningWord(const LanguageTexts &texts, const QString &meaning) {
    if (meaning == u"reviewed")
        return text(texts, "ReportMeaningReviewed");
    if (meaning == u"approved")
        return text(texts, "ReportMeaningApproved");
    return PaperShown(meaning);
}
} // namespace

QString EntryKindWord(const LanguageTexts &texts, const WriteLogEntry &entry) {
    // Tested first: an approval stays one whatever its `restores` holds.
    if (entry.kind == kApprovalKind)
        return text(texts, "ReportKindApproval");
    return text(texts, entry.restores.isEmpty() ? "ReportKindWrite" : "ReportKindRestore");
}

QString EntryTimeText(const WriteLogEntry &entry) {
    return PaperShown(WriterTimeText(entry.time, entry.tz));
}

QString EntryClockLine(const LanguageTexts &texts, const WriteLogEntry &entry) {
    // The log's word must equal what ClockText gives for the state; any other, an empty one
    // included, falls through to the empty string, which the caller leaves out.
    if (entry.clock == ClockText(Platform::ClockState::Synchronized))
        return text(texts, "ReportClockSynchronized");
    if (entry.clock == ClockText(Platform::ClockState::Unsynchronized))
        return text(texts, "ReportClockUnsynchronized");
    return QString();
}

QStringList EntryInstrumentLines(const LanguageTexts &texts, const WriteLogEntry &entry) {
    if (entry.kind == kApprovalKind)
        return {};
    // One arg() call fills all three places at once, so a "%2" inside a vendor's name is not taken
    // for a place to fill.
    QStringList lines = {
        text(texts, "ReportInstrument")
            .arg(PaperShown(entry.vendor), PaperShown(entry.product), PaperShown(entry.serial))};
    if (entry.result.simulated)
        lines << text(texts, "ReportSimulated");
    return lines;
}

QStringList EntryOutcomeLines(const LanguageTexts &texts, const WriteLogEntry &entry) {
    QStringList lines;
    if (entry.kind == kApprovalKind) {
        lines << text(texts, "ReportApproval")
                     .arg(meaningWord(texts, entry.meaning), PaperShown(entry.principal),
                          PaperShown(entry.cellsHash));
    } else {
        // An empty run or `restores` drops its line instead of showing a dash.
        if (!entry.run.isEmpty())
            lines << text(texts, "ReportRun").arg(PaperShown(entry.run));
        if (!entry.restores.isEmpty())
            lines << text(texts, "ReportRestores").arg(PaperShown(entry.restores));
    }
    if (!entry.reason.isEmpty())
        lines << text(texts, "ReportReason").arg(PaperShown(entry.reason));
    // The reason above serves both kinds; what follows reads the result of a write.
    if (entry.kind == kApprovalKind)
        return lines;
    lines << text(texts, "ReportOutcome")
                 .arg(OutcomeWord(texts, entry.result.outcome),
                      ReadBackWord(texts, entry.result.readBack));
    const QString why =
        WhyWords(texts, entry.result, InstrumentNameOf(entry.vendor, entry.product));
    if (!why.isEmpty())
        lines << text(texts, "ReportWhy").arg(EscapeControls(why));
    return lines;
}

void AddEntryChanges(PageFlow &flow, const LanguageTexts &texts,
                     const std::optional<QStringList> &changes, double left, double width) {
    const QFont font = PaperFont(kPaperTextSize);
    const double gap = kPaperTextSize * 0.4;
    // No list and an empty list differ: the first means the earlier cells are unknown, the second
    // that nothing changed.
    if (!changes) {
        flow.addText(text(texts, "ReportBeforeUnknown"), font, left, width, gap);
        return;
    }
    if (changes->isEmpty()) {
        flow.addText(text(texts, "ReportNoChange"), font, left, width, gap);
        return;
    }
    // Kept with the next piece, so that the heading never ends a page with its first change on the
    // next.
    flow.addText(text(texts, "ReportChangesTitle"), PaperFont(kPaperTextSize, true), left, width,
                 kPaperTextSize * 0.2, true);
    // Each change a little in from its heading, one under the other.
    const double indent = kPaperTextSize * 1.5;
    for (qsizetype i = 0; i < changes->size(); ++i) {
        const bool last = i + 1 == changes->size();
        flow.addText(EscapeControls(changes->at(i)), font, left + indent, width - indent,
                     last ? gap : 0);
    }
}
