/*
 * Holds the built-in English text of each key a language file may carry and builds a LanguageTexts
 * from such a file. Three tables drive everything: the control and menu rows become key/text pairs
 * in two vectors, while the message rows are written straight into fields of MessageTexts. Loading
 * asks the file for each key and hands over the English text as the fallback, so a partial file
 * gives a mix of both. Lookups then search the loaded vectors, and the plural choice is itself a
 * looked-up text, so it travels with the language. The key listing walks the same tables, which
 * keeps it in step with what is loaded.
 */
#include "language_texts.h"

#include "base/text_rules.h"

namespace {
// One row of the control and menu tables. It holds only pointers to string literals, which live as
// long as the program, so the tables can be constexpr and the QStrings are made when texts are
// loaded or keys are listed. A row added to either table is at once loaded, found by control() and
// listed by LanguageKeys(), with no other change in this file.
struct Default {
    // Plain ASCII, read with fromLatin1. The lookup compares the exact letters, so renaming a key
    // here also breaks each caller that spells the old name, and a language file that still has
    // the old name falls back to English for it.
    const char *key;
    const char16_t *english;
};

// The control texts in the order they are loaded.
constexpr Default kControlDefaults[] = {
    {"OpenBtn", u"Open"},
    {"SaveBtn", u"Save"},
    {"ReadBtn", u"Read"},
    {"WriteBtn", u"Write"},
    {"AddBtn", u"Add"},
    {"DelBtn", u"Delete"},
    {"OpenDlg", u"KESTA-9 cell lists (*.ucd)|*.ucd|All files (*.*)|*.*"},
    {"SaveDlg", u"KESTA-9 cell lists (*.ucd)|*.ucd|All files (*.*)|*.*"},
    {"GroupBox1", u"Converting function"},
    {"GroupBox2", u"Value"},
    {"cbLarge", u"Large"},
    {"edUnit", u"Dimension (ex., kg/m^3)"},
    {"PrecLbl", u"Fractional digits"},
    {"GroupBox3", u"Temperature range"},
    {"edMinT", u"Min. T"},
    {"edMaxT", u"Max. T"},
    {"GroupBox4", u"Captions"},
    {"edMenuCap", u"Menu"},
    {"edCaption", u"Caption"},
    {"ApplyBtn", u"Apply"},
    {"GroupBox5", u"Display view"},
    {"Label1", u"Control: manual"},
    {"Label3", u"Thermostat: 20.00  \u00B0\u0421"},
    {"Label4", u"Calibration"},
    {"Label5", u"Mode:"},
    {"edDensity", u"Density for polynom verify"},
    {"Label6", u"g/cm"},
};

// The texts of the menu bar and the plot view, after the control texts.
constexpr Default kMenuDefaults[] = {
    {"FileMenu", u"&File"},
    {"OpenAct", u"&Open..."},
    {"SaveAct", u"&Save"},
    {"SaveAsAct", u"Save &As..."},
    {"RecentMenu", u"Recent &files"},
    {"QuitAct", u"&Quit"},
    {"EditMenu", u"&Edit"},
    {"UndoAct", u"&Undo"},
    {"RedoAct", u"&Redo"},
    {"InstrumentMenu", u"&Instrument"},
    {"ReadAct", u"&Read"},
    {"WriteAct", u"&Write..."},
    {"CompareAct", u"&Compare with the instrument"},
    {"ViewMenu", u"&View"},
    {"PlotAct", u"&Plot of f(\u03C1)"},
    {"HelpMenu", u"&Help"},
    {"GuideAct", u"Operator's &guide"},
    {"AboutAct", u"&About"},
    {"UsbAccessAct", u"Linux &USB access"},
    {"UsbAccessWinAct", u"&USB access"},
    {"PlotFrom", u"From"},
    {"PlotTo", u"To"},
    {"DiffCell", u"Cell"},
    {"DiffField", u"Field"},
    {"DiffList", u"Cell list"},
    {"DiffInstrument", u"Instrument"},
    {"DiffWholeCell", u"the whole cell"},
    {"DiffPresent", u"present"},
    {"DiffAbsent", u"absent"},
    {"FitAct", u"&Fit from measurements..."},
    {"FitTitle", u"Fit from measurements"},
    {"FitPaste", u"&Paste"},
    {"FitOpen", u"&Open table..."},
    {"FitClear", u"C&lear"},
    {"FitDensity", u"\u03C1, g/cm\u00B3"},
    {"FitValue", u"Value"},
    {"FitFitted", u"Fitted"},
    {"FitResidual", u"Residual"},
    {"FitDegreeBox", u"Degree of the polynomial"},
    {"FitDegree", u"Degree %1"},
    {"FitMaxResidual", u"max |residual|"},
    {"FitUse", u"&Use"},
    {"FitClose", u"Close"},
    {"FitOpenDlg", u"Tables (*.csv;*.txt)|*.csv;*.txt|All files (*.*)|*.*"},
    {"FitBadRow", u"Row %1: a density and a value are needed."},
    {"FitRoundingHurts", u"With the coefficients the instrument holds, this degree fits much worse "
                         u"than the exact fit; degree %1 fits best."},
    {"FitTarget", u"%3 puts these coefficients into cell %1 (%2):"},
    {"CoefEdit", u"Coefficient of %1"},
    {"DensityUnit", u"g/cm\u00B3"},
    {"StationAct", u"&Station mode..."},
    {"HistoryAct", u"&History of writes..."},
    {"StationTitle", u"Station mode"},
    {"StationReady", u"Start writes the working list into each instrument attached or plugged in, "
                     u"one after another, each read back and logged; each serial once."},
    {"StationWrites", u"Writing the list %1 (%2) as it stood at Start."},
    {"StationAttached", u"Attached: %1."},
    {"StationNoneAttached", u"No instrument is attached."},
    {"StationPlugNext", u"Plug in the next instrument."},
    {"StationSimulatedDone", u"Every simulated instrument (%1) has had its turn: no further one "
                             u"will come. %2 ends the run."},
    {"StationConfirm", u"Each instrument attached or plugged in gets the list's %1, one after "
                       u"another; each is read back and logged."},
    {"StationEnded", u"The station has stopped. Written: %1 \u00B7 same: %2 \u00B7 failed: %3"},
    {"StationTime", u"Time"},
    {"StationSerial", u"Serial"},
    {"StationOutcome", u"Outcome"},
    {"StationVerification", u"Verification"},
    {"StationStart", u"&Start"},
    {"StationStop", u"S&top"},
    {"StationAgain", u"Write &again"},
    {"StationClose", u"Close"},
    {"StationCount", u"Written: %1 \u00B7 same: %2 \u00B7 failed: %3"},
    {"StationWriting", u"writing\u2026"},
    {"StationDone", u"done"},
    {"StationNotDone", u"not done"},
    {"StationInterrupted", u"interrupted"},
    {"StationNotOpened", u"cannot be opened"},
    {"StationSame", u"same"},
    {"StationDifferent", u"different"},
    {"StationNotRead", u"not read"},
    {"StationMayHaveStored", u"may have stored"},
    {"StationNotVerified", u"not verified"},
    {"StationAlready",
     u"%1 is written already in this run: not written again. Write again writes it once more."},
    {"StationAgainAsked", u"%1 will be written once more."},
    {"HistoryTitle", u"History of writes"},
    {"HistorySerial", u"&Serial:"},
    {"HistoryAll", u"all"},
    {"HistoryRefresh", u"&Refresh"},
    {"HistorySource", u"Source file"},
    {"HistoryNoSource", u"(no file)"},
    {"HistoryCells", u"Cells of the entry"},
    {"HistoryUnit", u"Unit"},
    {"HistoryLoad", u"&Load into the list"},
    {"HistoryCompare", u"&Compare with the instrument"},
    {"HistoryEmpty", u"Nothing has been written yet: there is no write log %1."},
    {"HistoryOff", u"The write log is turned off in the settings ([Log] Enabled=0)."},
    {"HistoryPassedOver", u"%1 line(s) of the log are no entry and are passed over."},
    {"HistoryTooMany",
     u"The entry holds %1 cells, more than the %2 the program's settings allow ([UC] max)."},
    {"HistoryLoaded", u"Loaded the cells written into %1"},
    {"HistoryOtherSerial",
     u"This entry was written into %1, but the instrument attached is %2. Compare all the same?"},
    {"HistoryUser", u"User"},
    {"HistoryChainChecking", u"Checking the chain of entries..."},
    {"HistoryReading", u"Reading the history\u2026 %1 entries so far."},
    {"HistoryReadingName", u"Reading the history"},
    {"HistoryOldestWaits", u"Ctrl+End goes to the oldest entry once the whole log is read."},
    {"HistoryChainWhole", u"The chain of %1 entries is whole; the newest line's hash is %2"},
    {"HistoryChainNotWhole", u"The chain of entries is not whole: %1"},
    {"HistoryChainMark", u"The chain of entries breaks here"},
    {"HistoryChanges", u"What changed"},
    {"HistoryChangeField", u"Field"},
    {"HistoryChangeBefore", u"Held before"},
    {"HistoryChangeWritten", u"Written"},
    {"HistoryCellAdded", u"(added)"},
    {"HistoryCellCleared", u"(cleared)"},
    {"HistoryBeforeUnknown", u"What the instrument held before this write is not known (the entry "
                             u"is older than that record, or it could not be read)."},
    {"HistoryNoChange", u"The write changed no field."},
    {"HistoryReason", u"Reason: %1"},
    {"HistoryNoReason", u"No reason given."},
    {"HistoryRestores", u"Restores what the instrument held before the entry %1."},
    {"HistoryApproval", u"%1 by %2 (signed) for the cells %3"},
    {"HistoryRestore", u"&Restore what it held before..."},
    {"HistoryRestoreQuestion",
     u"The instrument with serial %1 gets back the %2 it held before the write of %3."},
    {"HistoryRestoreEmpty", u"The instrument with serial %1 held no cells before the write of %2: "
                            u"restoring that clears every cell of the instrument."},
    {"HistoryRestoreOther",
     u"This entry was written into %1, but the instrument in use is %2: nothing was written."},
    {"HistoryRestoreBtn", u"Restore"},
    {"HistoryTrail", u"Print the &trail..."},
    {"HistoryTrailPrinting", u"Printing the trail into %1..."},
    {"ChainDamaged", u"line %1: no entry (cut short or damaged)"},
    {"ChainBreak", u"line %1: the chain breaks: its link is not the hash of the line before it, "
                   u"so it was changed, inserted or moved, or the line before it was changed or "
                   u"removed"},
    {"ChainUnlinked", u"line %1: no link to the line before it, although the lines before it "
                      u"have one: it was changed or inserted"},
    {"ChainCutAtEnd", u"line %1, the last, is cut short: an append did not end"},
    {"ChainNotChained", u"not chained: no line holds the hash of the line before it"},
    {"ChainMore", u"and %1 more"},
    {"HistoryWhy", u"Why"},
    {"HistoryNote", u"Note"},
    {"HistorySimulated", u"simulated instrument"},
    {"FailureInstrument", u"instrument %1"},
    {"FailureInstrumentUnnamed", u"the instrument"},
    {"FailureSilent", u"%1 did not answer '%2' within 500 ms"},
    {"FailureRefused", u"%1 refused '%2'"},
    {"FailureNotAccepted", u"%1 did not accept '%2'"},
    {"FailureTooManyCells", u"%1 holds at most %5 cells: cell %3 and those after it cannot be "
                            u"written"},
    {"FailureEndedInSilence", u"the list ends at cell %3: %1 did not answer '%2' within 500 ms "
                              u"(it may only be slow), so it may hold further cells"},
    {"FailureRemoved", u"%1 went away"},
    {"FailureStopped", u"stopped by the operator"},
    {"FailureClosed", u"the program ended before the write did"},
    {"FailureSignal", u"stopped by %4"},
    {"FailureOther", u"%4 at '%2'"},
    {"WriteNothingStored", u"nothing was stored"},
    {"WriteStoreRefused", u"the instrument refused to store the cells"},
    {"WriteMayHaveStored", u"the instrument may have stored the cells all the same; read them "
                           u"back to see"},
    {"ReadBackNotDone", u"reading the cells back is not done: %1"},
    {"BeforeNotRead",
     u"reading what the instrument held before the write is not done: %1; nothing was sent"},
    {"WriteTextChanged", u"Cell %1, %2: \u201C%3\u201D will be stored as \u201C%4\u201D (%5)."},
    {"ReportListTitle", u"KESTA-9 user cells"},
    {"ReportEntryTitle", u"KESTA-9 write record"},
    {"ReportInstrument", u"Instrument: %1 %2, serial %3"},
    {"ReportWritten", u"Written %1 by %2 on %3"},
    {"ReportRun", u"Station run %1"},
    {"ReportOutcome", u"Outcome: %1. Read back: %2."},
    {"ReportWhy", u"Why: %1."},
    {"ReportSimulated", u"Written into the simulated instrument, not into one attached to the "
                        u"machine."},
    {"ReportChainWhole", u"The chain of entries is whole up to this entry."},
    {"ReportChainBroken", u"The chain of entries is not whole up to this entry: %1."},
    {"ReportChainNone", u"The write log is not chained: nothing shows whether this entry was "
                        u"changed."},
    {"ReportChainBefore", u"This entry was written before the log's entries were chained: nothing "
                          u"shows whether it was changed."},
    {"ReportChainUnchecked", u"The chain of entries has not been checked yet."},
    {"ReportNewerDamaged", u"Line %1 of the log, newer than this entry, holds serial %2 but is no "
                           u"entry (cut short or damaged)."},
    {"ReportSourceChanged", u"%1 (changed, not saved)"},
    {"ReportCoefficients", u"Coefficients"},
    {"ReportHash", u"Entry hash (SHA-256): %1"},
    {"ReportSource", u"Source file: %1"},
    {"ReportMade", u"Made %1 by %2 on %3"},
    {"ReportCells", u"Cells: %1. Each plot shows f(\u03C1) from %2 to %3 %4."},
    {"ReportTemperatures", u"Min. T \u2026 Max. T"},
    {"ReportPage", u"Page %1 of %2"},
    {"ReportReason", u"Reason given: %1"},
    {"ReportRestores", u"Restores what the instrument held before the write of entry %1."},
    {"ReportClockSynchronized", u"The writer's clock was synchronised."},
    {"ReportClockUnsynchronized", u"The writer's clock was not synchronised: its time may be off."},
    {"ReportChangesTitle", u"What the write changed (cell, field: before | written):"},
    {"ReportNoChange", u"The write changed no field: the instrument already held these cells."},
    {"ReportBeforeUnknown", u"What the instrument held before the write is not known: the entry "
                            u"does not keep it."},
    {"ReportKindWrite", u"Write"},
    {"ReportKindRestore", u"Restore"},
    {"ReportKindApproval", u"Approval"},
    {"ReportMeaningReviewed", u"reviewed"},
    {"ReportMeaningApproved", u"approved"},
    {"ReportApproval", u"Meaning: %1. Signed by: %2. Cells' hash (SHA-256): %3"},
    {"ReportTrailTitle", u"KESTA-9 write trail"},
    {"ReportTrailLog", u"Write log: %1"},
    {"ReportTrailWhole", u"Period: every entry of the log"},
    {"ReportTrailBetween", u"Period: entries made from %1 to %2, both days whole (dates on this "
                           u"computer's clock)"},
    {"ReportTrailSince", u"Period: entries made on %1 or later (dates on this computer's clock)"},
    {"ReportTrailUntil", u"Period: entries made on %1 or earlier, that day whole (dates on this "
                         u"computer's clock)"},
    {"ReportTrailEntries", u"Entries shown: %1 of the log's %2."},
    {"ReportTrailNone", u"No entry of the log lies in the period."},
    {"ReportTrailHeading", u"%1 \u00B7 %2 \u00B7 %3"},
    {"ReportTrailLine", u"Line %1 of the log, its hash (SHA-256): %2"},
    {"ReportTrailChainTitle", u"The chain of entries of the whole log"},
    {"ReportTrailChainWhole", u"Whole. Entries in the log: %1. The newest line's hash "
                              u"(SHA-256): %2."},
    {"ReportTrailChainEmpty", u"The write log holds no lines: there is nothing to check."},
    {"ReportTrailChainBroken", u"Not whole:"},
    {"ReportTrailReviewer", u"Reviewed by (name)"},
    {"ReportTrailDate", u"Date"},
    {"ReportTrailSignature", u"Signature"},
    {"ExportPdfAct", u"&Export PDF..."},
    {"HistoryExportPdf", u"Export &PDF..."},
    {"PdfFilter", u"PDF documents (*.pdf)|*.pdf"},
    {"PdfSaved", u"Record saved: %1"},
    {"AboutSettings", u"settings"},
    {"AboutLanguage", u"language"},
    {"AboutWriteLog", u"write log"},
    {"FieldNotesBtn", u"Fields read otherwise..."},
    {"PluralRule", u"one-other"},
    {"SimulatorHint", u"No instrument? Try Instrument > Simulated instrument."},
    {"SimulatorAct", u"&Simulated instrument"},
    {"SimulatorOn", u"The simulated instrument stands in for USB until Instrument > Simulated "
                    u"instrument is unchecked"},
    {"SimulatorOff", u"USB again: the simulated instrument no longer stands in"},
    {"SimulatedMark", u"Simulated instrument"},
    {"CellsOne", u"%1 cell"},
    {"CellsFew", u"%1 cells"},
    {"CellsMany", u"%1 cells"},
    {"ApplyDone", u"Cell %1 applied"},
    {"AddDone", u"Cell %1 added"},
    {"DelDone", u"Cell %1 deleted"},
    {"UndoDone", u"Undone: %1"},
    {"RedoDone", u"Redone: %1"},
    {"FitUsed", u"Cell %1 \u2190 fit, degree %2"},
    {"FieldNotesWritten", u"In the file"},
    {"FieldNotesTaken", u"Taken as"},
    {"FieldNotesMissing", u"(missing)"},
    {"FieldNotesFirst", u"The first %1 are listed."},
    {"AboutNotThere", u"(not there)"},
    {"AboutPassedOver", u"passed over"},
    {"AboutLogOff", u"off"},
    {"AboutLicence",
     u"Copyright 2026 KESTA-9 UC developers. All rights reserved. This program may be used with "
     u"KESTA-9 density meters; it may not be redistributed without the permission of its "
     u"developers."},
};

// One row of the message table. Messages are fields of a struct, not entries of a vector, so a row
// must also say which field it fills. A new message therefore needs a member in MessageTexts as
// well as a row here; a member without a row is not touched by the loader and keeps what it was
// constructed with.
struct MessageDefault {
    // The name looked up in the language file. In these rows it is spelled like the member at the
    // end of the row, but nothing in the language ties the two together, so both must be changed
    // at once.
    const char *key;
    // Some of these texts are pieces that code joins or fills: "Serial num: " ends in a blank for
    // what follows, and others have %1 and %2. A translation may move the markers about, but it
    // must keep their numbers, because the number and not the position decides which value goes
    // where.
    const char16_t *english;
    // A pointer to a member: it names a QString field of MessageTexts without naming an object,
    // and the loader applies it to the object being filled. The compiler checks only that the
    // field is a QString, so a row that names another row's field still compiles; the later of the
    // two rows would then overwrite the earlier one's text.
    QString MessageTexts::*text;
};

// The message texts in the order they are loaded after the control texts.
const MessageDefault kMessageDefaults[] = {
    {"rsNoDevice", u"No device", &MessageTexts::rsNoDevice},
    {"rsEmpty", u"Empty", &MessageTexts::rsEmpty},
    {"rsSerialNum", u". Serial num: ", &MessageTexts::rsSerialNum},
    {"rsUserDataRead", u"Read user cell: ", &MessageTexts::rsUserDataRead},
    {"rsUserDataWriteYes", u"Writing is done", &MessageTexts::rsUserDataWriteYes},
    {"rsUserDataWriteNo", u"Writing is not done", &MessageTexts::rsUserDataWriteNo},
    {"rsFile", u"File: ", &MessageTexts::rsFile},
    {"rsWriteConfirm", u"User cells in the device will be rewritten.\rProceed?",
     &MessageTexts::rsWriteConfirm},
    {"rsUserMenuCap", u"user", &MessageTexts::rsUserMenuCap},
    {"rsUserCap", u"user data", &MessageTexts::rsUserCap},
    {"rsUserUnit", u"[no]", &MessageTexts::rsUserUnit},
    {"rsUserDataReadNo", u"Reading is not done", &MessageTexts::rsUserDataReadNo},
    {"rsNoAccess", u"No access: install 60-kesta9-uc.rules", &MessageTexts::rsNoAccess},
    {"rsNoAccessPackage", u"No access: see Help > Linux USB access",
     &MessageTexts::rsNoAccessPackage},
    {"rsSaveChanges", u"The cell list has been changed. Save the changes?",
     &MessageTexts::rsSaveChanges},
    {"rsUntitled", u"untitled", &MessageTexts::rsUntitled},
    {"rsNoCellSelected", u"Select a cell to see its curve.", &MessageTexts::rsNoCellSelected},
    {"rsAbout", u"Configures the user cells of the KESTA-9 density meter.", &MessageTexts::rsAbout},
    {"rsUsbAccess",
     u"This copy of the program was not installed by its package, so no udev rule lets "
     u"you use the instrument without root yet. Install one once, under a name of its "
     u"own, then plug the instrument in again:",
     &MessageTexts::rsUsbAccess},
    {"rsUsbAccessPackage",
     u"The package's udev rule, /usr/lib/udev/rules.d/60-kesta9-uc.rules, lets the user "
     u"at the machine's local seat use an instrument that tells the USB strings KALDOR "
     u"and KESTA-9. When there is no access, the cause is one of these two:",
     &MessageTexts::rsUsbAccessPackage},
    {"rsUsbAccessRemote",
     u"You are not at the local seat (SSH, a service, a production-line script). Give "
     u"the instrument to a group, add the user to it (log in again), then plug the "
     u"instrument in again:",
     &MessageTexts::rsUsbAccessRemote},
    {"rsUsbAccessStrings",
     u"The instrument tells other USB strings, which the settings name ([CheckOut] "
     u"VName and PName). Install a rule for the settings' strings, then plug the "
     u"instrument in again:",
     &MessageTexts::rsUsbAccessStrings},
    {"rsAccessHint",
     u"no udev rule gives access yet: install one with \"kesta9-uc-cli udev-rule | sudo "
     u"tee /etc/udev/rules.d/61-kesta9-uc-local.rules\" and \"sudo udevadm control "
     u"--reload\", then plug the instrument in again (from SSH, a service or a script: "
     u"\"udev-rule --group GROUP\", the user in GROUP)",
     &MessageTexts::rsAccessHint},
    {"rsAccessHintPackage",
     u"the package's udev rule gives access only to the user at the local seat, and "
     u"only to the USB strings KALDOR and KESTA-9: from SSH, a service or a script, "
     u"install \"kesta9-uc-cli udev-rule --group GROUP\" as "
     u"/etc/udev/rules.d/61-kesta9-uc-local.rules and add the user to GROUP; for other "
     u"strings named by the settings, install \"kesta9-uc-cli udev-rule\" there; then "
     u"\"sudo udevadm control --reload\" and plug the instrument in again",
     &MessageTexts::rsAccessHintPackage},
    {"rsNoAccessWindows", u"No access: see Help > USB access", &MessageTexts::rsNoAccessWindows},
    {"rsAccessHintWindows",
     u"Windows did not let the program open it: another program may hold it, or Windows has not "
     u"finished setting it up; close that program, or plug the instrument in again (Help > USB "
     u"access)",
     &MessageTexts::rsAccessHintWindows},
    {"rsUsbAccessWindows",
     u"On Windows the instrument needs no driver and no rights of its own: Windows opens a USB HID "
     u"device for every user. When the program does not see it or cannot open it:",
     &MessageTexts::rsUsbAccessWindows},
    {"rsUsbAccessWindowsDevice",
     u"Plug it in directly, not through an unpowered hub, and wait until Windows has set it up. In "
     u"Device Manager, under Human Interface Devices, an entry appears when the instrument is "
     u"plugged in; if it bears a warning sign, uninstall that entry and plug the instrument in "
     u"again. Close any other program that uses the instrument. Over Remote Desktop, the "
     u"instrument must be attached to the computer the program runs on.",
     &MessageTexts::rsUsbAccessWindowsDevice},
    {"rsUsbAccessWindowsStrings",
     u"The instrument tells other USB strings than KALDOR and KESTA-9: name them in the settings "
     u"([CheckOut] VName and PName), in %APPDATA%\\kesta9-uc\\kesta9_uc.ini. This command lists "
     u"the USB HID devices Windows shows, the instrument marked:",
     &MessageTexts::rsUsbAccessWindowsStrings},
    {"rsWriteDiffers", u"Writing is done, but the instrument holds other cells",
     &MessageTexts::rsWriteDiffers},
    {"rsReadBackNo", u"Writing is done, but reading the cells back is not done",
     &MessageTexts::rsReadBackNo},
    {"rsCompareSame", u"The instrument holds the same cells", &MessageTexts::rsCompareSame},
    {"rsCompareDiffers", u"The instrument holds other cells", &MessageTexts::rsCompareDiffers},
    {"rsCompareEmpty", u"The instrument holds no cells", &MessageTexts::rsCompareEmpty},
    {"rsLogNo", u"The write log cannot be written: ", &MessageTexts::rsLogNo},
    {"rsFitNoCell", u"Select the cell that takes the coefficients.", &MessageTexts::rsFitNoCell},
    {"rsNotANumber", u"Not a number, nothing applied: ", &MessageTexts::rsNotANumber},
    {"rsApplyLimited", u"Applied within the limits: ", &MessageTexts::rsApplyLimited},
    {"rsWriteCells", u"The instrument with serial %2 gets the list's %1.",
     &MessageTexts::rsWriteCells},
    {"rsWriteClears", u"Its further cells, %1 to %2, are cleared.", &MessageTexts::rsWriteClears},
    {"rsWriteClearsOne", u"Its cell %1 is cleared.", &MessageTexts::rsWriteClearsOne},
    {"rsWriteTooMany", u"It holds at most %1 cells: the write cannot succeed.",
     &MessageTexts::rsWriteTooMany},
    {"rsApplyEdits", u"The cell's edits are not applied yet. Apply them?",
     &MessageTexts::rsApplyEdits},
    {"rsTransferRunning",
     u"A transfer with the instrument is running. Wait for its end, or stop it? A write stopped "
     u"in the middle may leave the instrument half written.",
     &MessageTexts::rsTransferRunning},
    {"rsWait", u"Wait", &MessageTexts::rsWait},
    {"rsStop", u"Stop", &MessageTexts::rsStop},
    {"rsConfirm", u"Confirm", &MessageTexts::rsConfirm},
    {"rsCannotRead", u"Cannot read '%1': %2", &MessageTexts::rsCannotRead},
    {"rsCannotWrite", u"Cannot write '%1': %2", &MessageTexts::rsCannotWrite},
    {"rsIsFolder", u"it is a folder", &MessageTexts::rsIsFolder},
    {"rsNotRegularFile", u"it is not a regular file (a device, FIFO or socket)",
     &MessageTexts::rsNotRegularFile},
    {"rsTooLarge", u"it holds more than %1 MiB", &MessageTexts::rsTooLarge},
    {"rsNoCellBlock", u"it holds no cell block (no line with \"--->\"), so it is not a .ucd file",
     &MessageTexts::rsNoCellBlock},
    {"rsNameNotUtf8", u"Cannot open '%1': the name is not UTF-8 text",
     &MessageTexts::rsNameNotUtf8},
    {"rsLogFolder", u"its folder cannot be made", &MessageTexts::rsLogFolder},
    {"rsLogLocked", u"another program has held it locked for %1 s", &MessageTexts::rsLogLocked},
    {"rsApprovalMissing",
     u"the cells %1 are not approved: the write log %2 holds no “approved” line for them whose "
     u"signature verifies against %3 for someone other than %4, who writes them; ask a second "
     u"person to approve them (kesta9-uc-cli approve)",
     &MessageTexts::rsApprovalMissing},
    {"rsApprovalNoApprovers",
     u"the settings require approved cells ([Write] Approval=required in %1), but name no "
     u"approvers' file ([Write] Approvers)",
     &MessageTexts::rsApprovalNoApprovers},
    {"rsReasonRequired", u"a reason is required for every write ([Log] Reason=required in %1)",
     &MessageTexts::rsReasonRequired},
    {"rsReasonLabel", u"&Reason:", &MessageTexts::rsReasonLabel},
    {"rsMeasurementLine", u"line %1: a density and a value expected, not \"%2\"",
     &MessageTexts::rsMeasurementLine},
    {"rsNoMeasurements", u"no measurements: each line holds a density and a value",
     &MessageTexts::rsNoMeasurements},
    {"rsFitDegreeRange", u"the degree must be 0 to 4, not %1", &MessageTexts::rsFitDegreeRange},
    {"rsFitNotFinite", u"point %1: the density and the value must be finite numbers",
     &MessageTexts::rsFitNotFinite},
    {"rsFitTooFewPoints", u"a polynomial of degree %1 needs at least %2 points; there are %3",
     &MessageTexts::rsFitTooFewPoints},
    {"rsFitSameDensity", u"points %1 and %2 have the same density %3",
     &MessageTexts::rsFitSameDensity},
    {"rsFitBeyond", u"the coefficients of degree %1 lie beyond the instrument's numbers",
     &MessageTexts::rsFitBeyond},
    {"rsFitNoPoints", u"there are no points to fit", &MessageTexts::rsFitNoPoints},
    {"rsInstrumentChoice", u"Instrument in use", &MessageTexts::rsInstrumentChoice},
    {"rsInstrumentFellBack", u"The instrument %1 went away; %2 is used now",
     &MessageTexts::rsInstrumentFellBack},
    {"rsLogNoFolder",
     u"The write log has no folder: the user's state folder is not known; name one with [Log] "
     u"File in the settings",
     &MessageTexts::rsLogNoFolder},
    {"rsSettingsPassedOver", u"Settings file %1 not used: %2", &MessageTexts::rsSettingsPassedOver},
    {"rsTextTooLong", u"%1 holds at most %2 characters", &MessageTexts::rsTextTooLong},
    {"rsFieldsReplaced", u"%1 field(s) taken otherwise than the file writes them",
     &MessageTexts::rsFieldsReplaced},
};

// The one section read for all three tables. Keys of the same name in other sections of the file
// have no effect on the texts.
const QString kSection = QStringLiteral("lang");
} // namespace

// Searches the controls first and then the menus, from the front, and returns the first match; a
// key held in both would give the control's text. Messages are not searched, so "rsWait" gives the
// empty text here and must be read as messages.rsWait. An empty result does not tell an unknown
// key from one that the file sets to nothing.
QString LanguageTexts::control(const QString &key) const {
    // The list holds the addresses of the two vectors, so neither is copied for the search. A
    // further vector of ControlText would have to be added here, or its keys would be loaded but
    // not found.
    for (const std::vector<ControlText> *table : {&controls, &menus}) {
        for (const ControlText &entry : *table) {
            // An exact comparison, letter case included: "openbtn" does not find "OpenBtn". The
            // scan is linear, which suits tables of this size; code that needs a text many times
            // in a loop can look it up once beforehand.
            if (entry.key == key)
                return entry.text;
        }
    }
    // An unknown key is no error: the caller gets an empty QString, so a misspelled key shows up
    // as a blank label and not as a failure.
    return QString();
}

// Picks a word ending from the number, appends it to the key and looks the result up with
// control(). For the key "Cells" the candidates are "CellsOne", "CellsFew" and "CellsMany", all of
// them rows of the menu table. A new counted word needs the same three rows, even if English never
// picks the Few form, because a file with the other rule does.
QString LanguageTexts::count(const QString &key, qint64 number) const {
    // The form that holds unless a case below changes it. Under both rules 0 stays here, giving "0
    // cells" in English, and so does a negative number.
    const char *form = "Many";
    // The rule is read through control() on each call, so it belongs to these texts and not to a
    // global setting: a file without PluralRule takes "one-other" from the defaults. The
    // comparison is exact, and a value other than "one-few-many", a misspelled one included, falls
    // to the English rule below.
    if (control(QStringLiteral("PluralRule")) == QLatin1String("one-few-many")) {
        // The last digit decides the form, so 21 goes like 1 and 34 like 4. For a negative number
        // C++ gives a remainder that is negative or zero, which matches none of the cases below.
        const qint64 ones = number % 10;
        // The last two digits together, not the tens digit alone: 112 gives 12 and 21 gives 21.
        // They are needed to single out the numbers ending in 11 to 14, which the last digit would
        // misplace.
        const qint64 tens = number % 100;
        // 1, 21 and 101 take One, but 11 and 111 do not: their last two digits are 11, and since a
        // last digit of 1 fails the Few test as well, they stay at Many. For Few, 22 passes with
        // ones 2 and tens 22, while 12 and 113 are held back by the range 12 to 14. So 5, 11, 12
        // and 20 are Many, 2 and 104 are Few.
        if (ones == 1 && tens != 11)
            form = "One";
        else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
            form = "Few";
    } else if (number == 1) {
        // Only the number 1 itself, unlike the rule above: 21 gives "21 cells" here.
        form = "One";
    }
    // The marker is filled after the lookup, so a translator may put %1 anywhere in the text or
    // repeat it. A text without a marker comes back without the number, and Qt then prints a
    // warning about the missing marker; the same happens when the key is unknown and the text is
    // empty.
    return control(key + QLatin1String(form)).arg(number);
}

// Folds the setting to capitals before comparing, so "ru", "Ru" and "RU" all choose Russian. There
// is no error for a language the program does not have: a setting such as "DE" quietly gives "en".
QString LanguageCode(const QString &langSetting) {
    return UpperAscii(langSetting) == QLatin1String("RU") ? QStringLiteral("ru")
                                                          : QStringLiteral("en");
}

// Builds the name from the code and not from the setting itself, so only two names can come out,
// whatever the setting holds. The result is a bare file name; finding the folder is left to the
// caller.
QString LanguageFileName(const QString &langSetting) {
    return QStringLiteral("kesta9_%1.lng").arg(LanguageCode(langSetting));
}

// Lists the built-in keys with their English texts and reads no file, so the result is the same
// whatever language is chosen. PluralRule is among them: its "English text" is the name of a rule,
// which a translation must replace by a rule name that count() knows and not by a translated word.
std::vector<LanguageKey> LanguageKeys() {
    std::vector<LanguageKey> keys;
    // A generic lambda, because the tables have two row types that share only the names key and
    // english. Taking the table by reference keeps it an array with its length; taken by value it
    // would turn into a pointer, and the range-for would not compile.
    auto add = [&keys](const auto &table) {
        for (const auto &entry : table)
            keys.push_back({QString::fromLatin1(entry.key), QString::fromUtf16(entry.english)});
    };
    // The three calls follow the order of LoadLanguageTexts, an order the header promises. A table
    // added to the loader must be added here at the same place, or its keys would be read from a
    // file without being listed.
    add(kControlDefaults);
    add(kMenuDefaults);
    add(kMessageDefaults);
    return keys;
}

// Builds a complete set of texts in one pass: whatever the file lacks, each row of the three
// tables yields a text, so a caller need not check for missing ones. The file is only read, and
// the result is independent of any set loaded before, so changing the language means loading again
// and replacing the old set.
LanguageTexts LoadLanguageTexts(const IniFile &file) {
    LanguageTexts texts;
    // Appends one entry per row, in table order, so that an entry's index in the vector is the
    // index of its row. It relies on the vector being empty at the start, as it is in the new
    // object; loading twice into one vector would double the entries, and control() would go on
    // finding the first ones.
    auto load = [&file](const auto &defaults, std::vector<LanguageTexts::ControlText> &into) {
        // Names the row type Default outright, so this lambda takes the control and menu tables
        // only. Message rows have another type and another target, hence the separate loop below.
        for (const Default &entry : defaults) {
            const QString key = QString::fromLatin1(entry.key);
            // The key is stored beside its text since control() searches by it. The English text
            // goes in as the fallback argument and is not merged in afterwards, so a key that the
            // file sets to an empty value can stay empty instead of turning back to English.
            into.push_back(
                {key, file.ReadString(kSection, key, QString::fromUtf16(entry.english))});
        }
    };
    load(kControlDefaults, texts.controls);
    load(kMenuDefaults, texts.menus);
    // Messages go into named fields, so a misspelled message name in the code that uses them fails
    // to compile, where a misspelled control key only gives an empty text at run time.
    for (const MessageDefault &entry : kMessageDefaults) {
        // The dot binds tighter than .*, so this reads as (texts.messages).*(entry.text): the row
        // supplies the member pointer and texts.messages the object. For the row of rsWait it sets
        // texts.messages.rsWait to the file's value, or to "Wait" when the file has none.
        texts.messages.*entry.text = file.ReadString(kSection, QString::fromLatin1(entry.key),
                                                     QString::fromUtf16(entry.english));
    }
    return texts;
}

// Returns a reference to one shared object that lasts until the program ends, so callers may keep
// the reference and need not copy. It does not follow the chosen language: count() on it uses the
// "one-other" rule even while the window shows Russian.
const LanguageTexts &EnglishTexts() {
    // An IniFile with nothing loaded has no keys, so each lookup falls back to the table's English
    // and no second way of filling the struct is needed. As a local static it is built when the
    // function is first called, and C++ makes other threads that call meanwhile wait until it is
    // ready.
    static const LanguageTexts english = LoadLanguageTexts(IniFile());
    return english;
}
