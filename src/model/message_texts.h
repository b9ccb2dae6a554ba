#pragma once

#include <QString>

// The program's message texts, named by their language keys. They are empty until start-up
// (or the CLI) installs them with SetMessages(): the English texts first, then those of the
// language file once it is read; afterwards they are only read. The core's messages (a file that
// cannot be read, a fit that cannot be made) come from them too.
//
// Threads: SetMessages() runs on the main thread while no worker thread exists; Messages() may
// then be read from any thread without a lock.
struct MessageTexts {
    QString rsNoDevice;
    QString rsEmpty;
    QString rsSerialNum;
    QString rsUserDataRead;
    QString rsUserDataWriteYes;
    QString rsUserDataWriteNo;
    QString rsFile;
    QString rsWriteConfirm;
    QString rsUserMenuCap;
    QString rsUserCap;
    QString rsUserUnit;
    // Shown when a read did not end as it may (the instrument went away, a cell broke off).
    QString rsUserDataReadNo;
    // Shown while a HID device is seen but cannot be used for want of access rights: by a build
    // or a copied folder, by the program the package installed.
    QString rsNoAccess;
    QString rsNoAccessPackage;
    // The question before a changed list is set aside (closing, Open, Read).
    QString rsSaveChanges;
    // The window's title while the list has no file.
    QString rsUntitled;
    // The plot's text while no cell is selected.
    QString rsNoCellSelected;
    // Help: what the program is for; how to use the instrument without root: a build or a copied
    // folder installs a rule; the package's rule, and the two causes that leave it without
    // effect (not at the local seat; other USB strings), each with its mend.
    QString rsAbout;
    QString rsUsbAccess;
    QString rsUsbAccessPackage;
    QString rsUsbAccessRemote;
    QString rsUsbAccessStrings;
    // The one-line hint after a device that cannot be opened (the CLI, the status bar's tooltip):
    // by a build or a copied folder, by the program the package installed.
    QString rsAccessHint;
    QString rsAccessHintPackage;
    QString rsNoAccessWindows;
    QString rsAccessHintWindows;
    QString rsUsbAccessWindows;
    QString rsUsbAccessWindowsDevice;
    QString rsUsbAccessWindowsStrings;
    // After a verified write: the cells read back differ, or could not be read back.
    QString rsWriteDiffers;
    QString rsReadBackNo;
    // Compare with the instrument: the same cells, other ones, or none at all (the list has some).
    QString rsCompareSame;
    QString rsCompareDiffers;
    QString rsCompareEmpty;
    // Before the reason the write log could not take an entry.
    QString rsLogNo;
    // Fit > Use while no cell is selected.
    QString rsFitNoCell;
    // Apply stopped by edits that are no numbers, before their names; Apply done, with the
    // fields whose values it brought within their limits named after it.
    QString rsNotANumber;
    QString rsApplyLimited;
    // Below the Write question, what the write will do: %1 cells to the instrument of serial %2;
    // its cells %1 to %2 cleared; or more cells than the %1 it holds.
    QString rsWriteCells;
    QString rsWriteClears;
    // Its one further cell, %1, is cleared.
    QString rsWriteClearsOne;
    QString rsWriteTooMany;
    // The question before edits not yet applied would be dropped.
    QString rsApplyEdits;
    // Closing while a transfer runs: the question and its two answers besides Cancel.
    QString rsTransferRunning;
    QString rsWait;
    QString rsStop;
    // The title of the window's confirmation question.
    QString rsConfirm;
    // A file that cannot be read or written: its name, then the reason (%1, %2); the reasons the
    // program finds itself (the system's own come from the system).
    QString rsCannotRead;
    QString rsCannotWrite;
    QString rsIsFolder;
    QString rsNotRegularFile;
    QString rsTooLarge;
    QString rsNoCellBlock;
    // A file named on the command line whose name is no UTF-8 text.
    QString rsNameNotUtf8;
    // Why the write log takes no entry, besides the system's reasons.
    QString rsLogFolder;
    QString rsLogLocked;
    // A write refused by the laboratory's rules: cells no second person approved, rules that name
    // no approvers' file, a reason that is required.
    QString rsApprovalMissing;
    QString rsApprovalNoApprovers;
    QString rsReasonRequired;
    // The label of the line where the reason for a change is given.
    QString rsReasonLabel;
    // A table of measurements that cannot be read.
    QString rsMeasurementLine;
    QString rsNoMeasurements;
    // Why a polynomial cannot be fitted to the measurements.
    QString rsFitDegreeRange;
    QString rsFitNotFinite;
    QString rsFitTooFewPoints;
    QString rsFitSameDensity;
    QString rsFitBeyond;
    QString rsFitNoPoints;
    // With several instruments attached: the chooser's name, and the chosen one gone (%1) with
    // the one used in its place (%2).
    QString rsInstrumentChoice;
    QString rsInstrumentFellBack;
    // The settings keep a write log, but there is no folder to put it in.
    QString rsLogNoFolder;
    // A settings file that exists but cannot be used (%1), and why (%2): the next one is used.
    QString rsSettingsPassedOver;
    // A text edit refused what its field (%1) would not keep whole: at most %2 characters.
    QString rsTextTooLong;
    // After Open: %1 fields of the file were not kept as written (no number, beyond a limit).
    QString rsFieldsReplaced;
};

const MessageTexts &Messages();
void SetMessages(const MessageTexts &texts);

// The one-character text "³" (U+00B3).
inline const QString superscript3 = QStringLiteral("\u00B3");
