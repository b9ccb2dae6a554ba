// The window in the language the settings choose, run offscreen: Qt's own boxes and file dialogs
// as they really open, the core's messages, the units of the plots, the file filter, the fit
// dialog's words and columns, the cell buttons' captions and the About box.

#include "app/dialogs/fit_dialog.h"
#include "app/dialogs/history_dialog.h"
#include "app/dialogs/station_dialog.h"
#include "app/qt_translations.h"
#include "app/widgets/plot_view.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <functional>

#include <sys/stat.h>

namespace {
const QByteArray kRussian = "[UC]\nLang=RU\n";

// What a modal box or dialog showed while it was open: its title, the texts of its buttons
// (sorted, mnemonics left out) and, for a file dialog, its filters. The dialog is closed once read.
struct Shown {
    QString title;
    QStringList buttons;
    QStringList filters;
};

// `ready`, when given, tells when the dialog has what is to be read (a file list loaded).
Shown whileOpen(const std::function<void()> &open,
                const std::function<bool(QDialog &)> &ready = nullptr) {
    Shown shown;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || seen || (ready && !ready(*dialog)))
            return;
        seen = true;
        shown.title = dialog->windowTitle();
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && !button->text().isEmpty())
                shown.buttons << QString(button->text()).remove(u'&');
        }
        shown.buttons.sort();
        if (const auto *files = qobject_cast<QFileDialog *>(dialog))
            shown.filters = files->nameFilters();
        dialog->done(QDialog::Rejected);
    });
    poll.start(10);
    open();
    if (!seen)
        qWarning("no dialog was shown");
    return shown;
}

QStringList sorted(QStringList texts) {
    texts.sort();
    return texts;
}

void mkfifoAt(const QString &path) {
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}
} // namespace

class WindowTextsTest : public QObject {
    Q_OBJECT

private slots:
    // A message made before the language is loaded (a settings file looked for and not found)
    // has its English text, never an empty one that leaves its values out.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("^QString::arg"))); }

    void messagesBeforeTheLanguageIsRead() {
        SetMessages(MessageTexts{}); // as when the program starts
        Program program;             // no settings file: reading it fails, and that is passed over
        QCOMPARE(StatusText(*program.window, 0), QStringLiteral("No device"));
    }

    void qtTranslationsBesideTheLanguageFilesComeFirst_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("loaded"); // the file loaded: "beside", "qt" or none
        QTest::addRow("ru, a copy beside")
            << QStringLiteral("ru") << true << QStringLiteral("beside");
        QTest::addRow("ru, none beside") << QStringLiteral("ru") << false << QStringLiteral("qt");
        QTest::addRow("en, Qt's own") << QStringLiteral("en") << true << QString();
    }

    void qtTranslationsBesideTheLanguageFilesComeFirst() {
        QFETCH(QString, code);
        QFETCH(bool, beside);
        QFETCH(QString, loaded);
        const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        const QString qtFile = qtFolder + QStringLiteral("/qtbase_ru.qm");
        QVERIFY2(QFileInfo::exists(qtFile), "Qt's translations are missing: tools/install-deps");
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("qtbase_%1.qm").arg(code));
        if (beside)
            QVERIFY(QFile::copy(qtFolder + QStringLiteral("/qtbase_%1.qm").arg(code), copy));
        QTranslator translator;
        QCOMPARE(LoadQtTranslations(translator, code, folder.path() + u'/'), !loaded.isEmpty());
        const QString expected = loaded == QLatin1String("beside") ? copy
                                 : loaded == QLatin1String("qt")   ? qtFile
                                                                   : QString();
        QCOMPARE(QFileInfo(translator.filePath()).canonicalFilePath(),
                 QFileInfo(expected).canonicalFilePath());
    }

    // The real boxes of the window, with the titles and standard buttons of its language. The
    // English rows come after the Russian ones: Qt's texts go with the window that chose them.
    void boxesSpeakTheChosenLanguage_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        const QString cancel = QStringLiteral("Отмена");
        QTest::addRow("ru confirm")
            << kRussian << QStringLiteral("confirm") << QStringLiteral("Подтверждение")
            << QStringList{QStringLiteral("OK"), cancel};
        QTest::addRow("ru save question")
            << kRussian << QStringLiteral("askSave") << QStringLiteral("KESTA-9 UC")
            << QStringList{QStringLiteral("Сохранить"), QStringLiteral("Отклонить"), cancel};
        QTest::addRow("ru transfer question")
            << kRussian << QStringLiteral("askTransfer") << QStringLiteral("KESTA-9 UC")
            << QStringList{QStringLiteral("Ждать"), QStringLiteral("Остановить"), cancel};
        QTest::addRow("ru error") << kRussian << QStringLiteral("error")
                                  << QStringLiteral("KESTA-9 UC")
                                  << QStringList{QStringLiteral("OK")};
        QTest::addRow("ru differences")
            << kRussian << QStringLiteral("table") << QStringLiteral("KESTA-9 UC")
            << QStringList{QStringLiteral("Закрыть")};
        QTest::addRow("en confirm")
            << QByteArray() << QStringLiteral("confirm") << QStringLiteral("Confirm")
            << QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")};
        QTest::addRow("en save question")
            << QByteArray() << QStringLiteral("askSave") << QStringLiteral("KESTA-9 UC")
            << QStringList{QStringLiteral("Save"), QStringLiteral("Discard"),
                           QStringLiteral("Cancel")};
        QTest::addRow("en differences")
            << QByteArray() << QStringLiteral("table") << QStringLiteral("KESTA-9 UC")
            << QStringList{QStringLiteral("Close")};
    }

    void boxesSpeakTheChosenLanguage() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, box);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        Program program(ini, true, true);
        QWidget *window = program.window.get();
        WindowDialogs real;
        const Shown shown = whileOpen([&] {
            if (box == QLatin1String("confirm"))
                real.confirm(window, Messages().rsWriteConfirm);
            else if (box == QLatin1String("askSave"))
                real.askSave(window, Messages().rsSaveChanges);
            else if (box == QLatin1String("askTransfer"))
                real.askTransfer(window, Messages().rsTransferRunning, Messages().rsWait,
                                 Messages().rsStop);
            else if (box == QLatin1String("error"))
                real.error(window, Messages().rsFitNoCell);
            else
                real.table(window, Messages().rsCompareDiffers, {{QStringLiteral("1")}, {}});
        });
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.buttons, sorted(buttons));
    }

    // Open and Save as they really open: Qt's file dialog in the window's language, with the
    // window's filter for cell lists.
    void fileDialogsSpeakTheChosenLanguage_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("filters");
        const QStringList russian{QStringLiteral("Списки ячеек KESTA-9 (*.ucd)"),
                                  QStringLiteral("Все файлы (*)")};
        const QStringList english{QStringLiteral("KESTA-9 cell lists (*.ucd)"),
                                  QStringLiteral("All files (*)")};
        QTest::addRow("ru open") << kRussian << false << QStringLiteral("Открыть")
                                 << QStringLiteral("Открыть") << QStringLiteral("Отмена")
                                 << russian;
        QTest::addRow("ru save") << kRussian << true << QStringLiteral("Сохранить как")
                                 << QStringLiteral("Сохранить") << QStringLiteral("Отмена")
                                 << russian;
        QTest::addRow("en open") << QByteArray() << false << QStringLiteral("Open")
                                 << QStringLiteral("Open") << QStringLiteral("Cancel") << english;
        QTest::addRow("en save") << QByteArray() << true << QStringLiteral("Save As")
                                 << QStringLiteral("Save") << QStringLiteral("Cancel") << english;
    }

    void fileDialogsSpeakTheChosenLanguage() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, save);
        QFETCH(QString, title);
        QFETCH(QString, accept);
        QFETCH(QString, cancel);
        QFETCH(QStringList, filters);
        Program program(ini, true, true);
        // The filter the window hands its dialog, shown by the real one.
        program.click(save ? "SaveBtn" : "OpenBtn");
        const QString filter = program.dialogs->lastFilter;
        WindowDialogs real;
        const Shown shown = whileOpen([&] {
            if (save)
                real.saveFileName(program.window.get(), QString(), filter);
            else
                real.openFileName(program.window.get(), program.dir.path(), filter);
        });
        QCOMPARE(shown.title, title);
        QVERIFY2(shown.buttons.contains(accept), qPrintable(shown.buttons.join(u',')));
        QVERIFY2(shown.buttons.contains(cancel), qPrintable(shown.buttons.join(u',')));
        QCOMPARE(shown.filters, filters);
    }

    // The file dialog's list writes sizes and dates in the window's language, whatever the
    // system's locale, names a folder in it, and has room for each column's text, within the
    // screen.
    void fileListSpeaksTheChosenLanguage_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QLocale>("dates");
        QTest::addRow("ru") << kRussian << QStringLiteral("158 байты") << QStringLiteral("Папка")
                            << QLocale(QLocale::Russian);
        QTest::addRow("en") << QByteArray() << QStringLiteral("158 bytes")
                            << QStringLiteral("Folder") << QLocale::system();
    }

    void fileListSpeaksTheChosenLanguage() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, size);
        QFETCH(QString, folder);
        QFETCH(QLocale, dates);
        Program program(ini, true, true);
        QTemporaryDir place;
        QVERIFY(QDir(place.path()).mkdir(QStringLiteral("sub")));
        writeFile(place.filePath(QStringLiteral("cells.ucd")), QByteArray(158, 'x'));
        const QDateTime modified =
            QFileInfo(place.filePath(QStringLiteral("cells.ucd"))).lastModified();

        QStringList folderRow, fileRow, cut;
        auto rows = [](QDialog &dialog) {
            const auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
            return list && list->model()->rowCount(list->rootIndex()) == 2 ? list : nullptr;
        };
        whileOpen(
            [&] {
                // The real dialog, as the window set it up for its language.
                program.dialogs->WindowDialogs::openFileName(program.window.get(), place.path(),
                                                             QStringLiteral("All (*.*)|*.*"));
            },
            [&](QDialog &dialog) {
                const QTreeView *list = rows(dialog);
                if (!list)
                    return false;
                const QRect screen = dialog.screen()->availableGeometry();
                for (int row = 0; row < 2; ++row) {
                    QStringList texts;
                    for (int column = 0; column < 4; ++column) {
                        const QModelIndex at = list->model()->index(row, column, list->rootIndex());
                        texts << at.data().toString();
                        // Each text has room in its column, unless the screen is too narrow.
                        if (dialog.frameGeometry().width() < screen.width() &&
                            list->fontMetrics().horizontalAdvance(texts.back()) >=
                                list->header()->sectionSize(column))
                            cut << texts.back();
                    }
                    (texts[0] == QLatin1String("sub") ? folderRow : fileRow) = texts;
                }
                return true;
            });
        QCOMPARE(folderRow.value(2), folder);
        QCOMPARE(fileRow.value(1), size);
        QCOMPARE(fileRow.value(3), dates.toString(modified, QLocale::ShortFormat));
        QCOMPARE(cut, QStringList());
    }

    // What the core says about a file or a table reaches the window in Russian; %1 is the file.
    void coreMessagesInRussian_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addRow("open a folder") << QStringLiteral("open folder")
                                       << QStringLiteral("Не удалось прочитать «%1»: это папка");
        QTest::addRow("open a FIFO")
            << QStringLiteral("open fifo")
            << QStringLiteral("Не удалось прочитать «%1»: это не обычный файл (а устройство, FIFO "
                              "или сокет)");
        QTest::addRow("open no cell file")
            << QStringLiteral("open text")
            << QStringLiteral("Не удалось прочитать «%1»: в нём нет блока ячеек (нет строки с "
                              "«--->»), так что это не файл .ucd");
        QTest::addRow("save over a folder")
            << QStringLiteral("save folder")
            << QStringLiteral("Не удалось записать «%1»: это папка");
        QTest::addRow("fit table with a bad line")
            << QStringLiteral("paste bad")
            << QStringLiteral("строка 2: ожидались плотность и значение, а не «1,1 x»");
        QTest::addRow("fit points of one density")
            << QStringLiteral("paste same")
            << QStringLiteral("у точек 1 и 2 одинаковая плотность 1.5");
    }

    void coreMessagesInRussian() {
        QFETCH(QString, action);
        QFETCH(QString, message);
        Program program(kRussian, false, true);
        const QString folder = program.dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        const QString fifo = program.dir.filePath(QStringLiteral("fifo.ucd"));
        mkfifoAt(fifo);
        const QString text = program.dir.filePath(QStringLiteral("text.ucd"));
        writeFile(text, "no cells here\n");
        QString shown;
        if (action.startsWith(QLatin1String("open"))) {
            const QString file = action.endsWith(QLatin1String("folder")) ? folder
                                 : action.endsWith(QLatin1String("fifo")) ? fifo
                                                                          : text;
            program.dialogs->openAnswer = file;
            program.click("OpenBtn");
            message = message.arg(QDir::toNativeSeparators(file));
            shown = program.dialogs->errors.value(0);
        } else if (action == QLatin1String("save folder")) {
            program.dialogs->saveAnswer = folder;
            program.click("SaveBtn");
            message = message.arg(QDir::toNativeSeparators(folder));
            shown = program.dialogs->errors.value(0);
        } else {
            Choose(program.find<QAction>("FitAct"));
            FitDialog *fit = program.window->views().fitView();
            QVERIFY(fit);
            const bool bad = action.endsWith(QLatin1String("bad"));
            QCOMPARE(fit->pasteText(bad ? QStringLiteral("1\t2\n1,1 x\n")
                                        : QStringLiteral("1.5\t2\n1.5\t3\n")),
                     !bad);
            shown = fit->findChild<QLabel *>(QStringLiteral("FitMessage"))->text();
        }
        QCOMPARE(shown, message);
    }

    // Station mode and the history of writes: their titles, columns, buttons and what they say,
    // from the language file.
    void stationAndHistoryInRussian() {
        Program program(kRussian, false, true);
        Choose(program.find<QAction>("StationAct"));
        StationDialog *station = program.window->station().dialog();
        QCOMPARE(station->windowTitle(), QStringLiteral("Режим станции"));
        auto *rows = station->findChild<QTableWidget *>(QStringLiteral("StationTable"));
        QCOMPARE(rows->horizontalHeaderItem(2)->text(), QStringLiteral("Итог"));
        QCOMPARE(station->findChild<QPushButton *>(QStringLiteral("StationAgainBtn"))->text(),
                 QStringLiteral("Записать &ещё раз"));
        QCOMPARE(station->findChild<QLabel *>(QStringLiteral("StationCountLbl"))->text(),
                 QStringLiteral("Записано: 0 · совпадает: 0 · неудачно: 0"));
        QCOMPARE(station->findChild<QLabel *>(QStringLiteral("StationAttachedLbl"))->text(),
                 QStringLiteral("Ни один прибор не подключён."));

        Choose(program.find<QAction>("HistoryAct"));
        HistoryDialog *history = program.window->history().dialog();
        QCOMPARE(history->windowTitle(), QStringLiteral("История записей"));
        QCOMPARE(history->findChild<QPushButton *>(QStringLiteral("HistoryLoadBtn"))->text(),
                 QStringLiteral("&Загрузить в список"));
        QTRY_VERIFY(history->findChild<QLabel *>(QStringLiteral("HistoryMessageLbl"))
                        ->text()
                        .startsWith(QStringLiteral("Записей ещё не было")));
        QCOMPARE(
            history->findChild<QLabel *>(QStringLiteral("HistoryReadingLbl"))->accessibleName(),
            QStringLiteral("Чтение истории"));
    }

    // The unit of the densities in the plot and in the fit dialog's plot.
    void densityUnitOfThePlots_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("suffix");
        QTest::addRow("ru") << kRussian << QStringLiteral(" г/см³");
        QTest::addRow("en") << QByteArray() << QStringLiteral(" g/cm³");
    }

    void densityUnitOfThePlots() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, suffix);
        Program program(ini, true, true);
        Choose(program.find<QAction>("PlotAct"));
        Choose(program.find<QAction>("FitAct"));
        for (QWidget *shown : {static_cast<QWidget *>(program.window->views().plotView()),
                               static_cast<QWidget *>(program.window->views().fitView())}) {
            QVERIFY(shown);
            for (const char *name : {"PlotFrom", "PlotTo"}) {
                QCOMPARE(shown->findChild<QDoubleSpinBox *>(QLatin1String(name))->suffix(), suffix);
            }
        }
    }

    // The caption, the menu caption and the unit as long as their fields hold them, in wide
    // capitals: the edits show them whole and the display view shows them whole at their places,
    // measured with the font in use; the display's fixed texts stand within their screens in
    // either language.
    void longestTextsFitTheirPlaces_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("menuCap");
        QTest::addColumn<QString>("unit");
        QTest::newRow("Latin") << QByteArray() << QString(20, u'W') << QString(13, u'M')
                               << QStringLiteral("G/100ML SOLN.");
        QTest::newRow("Cyrillic") << kRussian << QString(20, u'Щ') << QString(13, u'Ж')
                                  << QString(13, u'Ш');
        QTest::newRow("Cyrillic, widest letters")
            << kRussian << QString(Measurand::kCaptionLimit, u'Ш')
            << QString(Measurand::kMenuCapLimit, u'Ш') << QString(Measurand::kUnitLimit, u'Ш');
        QTest::newRow("short menu caption") << QByteArray() << QStringLiteral("Brix")
                                            << QStringLiteral("Brix") << QStringLiteral("%");
        QTest::newRow("digits") << QByteArray() << QString(20, u'8') << QString(13, u'0')
                                << QStringLiteral("%%%%%%%%%%%%%");
    }

    void longestTextsFitTheirPlaces() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, caption);
        QFETCH(QString, menuCap);
        QFETCH(QString, unit);
        Program program(ini, true, true);
        program.click("AddBtn");
        program.clickCell(1);
        const std::pair<const char *, QString> fields[] = {
            {"edCaption", caption}, {"edMenuCap", menuCap}, {"edUnit", unit}};
        for (const auto &[name, text] : fields) {
            QLineEdit *edit = program.edit(name);
            edit->selectAll();
            edit->insert(text); // as typed: through the field's length check
            QCOMPARE(edit->text(), text);
            // With the cursor behind the last character, the edit has not scrolled its start out
            // of view, and the cursor is inside the edit.
            edit->setCursorPosition(int(text.size()));
            edit->grab();
            const int cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            QVERIFY2(cursor >= edit->fontMetrics().horizontalAdvance(text), name);
            QVERIFY2(cursor < edit->width(), name);
        }
        program.click("ApplyBtn");

        const QWidget *display = program.find("DisplayPnl");
        const QRect reading = program.find("Bevel1")->geometry();
        const QRect menu = program.find("Bevel2")->geometry();
        QVERIFY(QRect(QPoint(), display->size()).contains(reading.united(menu)));
        QVERIFY(!reading.intersects(menu));
        auto fits = [&](const char *name, const QRect &screen) {
            const auto *shown = program.find<QLabel>(name);
            const int needed = shown->fontMetrics().horizontalAdvance(shown->text());
            return needed <= shown->width() && screen.contains(shown->geometry());
        };
        QCOMPARE(program.text("CaptionLbl"), caption);
        QCOMPARE(program.text("MenuLbl"), menuCap);
        QCOMPARE(program.text("UnitLbl"), unit);
        for (const char *name : {"CaptionLbl", "UnitLbl", "Label9", "Label10"})
            QVERIFY2(fits(name, reading), name);
        for (const char *name : {"MenuLbl", "Label2", "Label5", "Label1", "Label3", "Label4"})
            QVERIFY2(fits(name, menu), name);
        const auto at = [&](const char *name) { return program.find(name)->geometry(); };
        QVERIFY(!at("ValueLbl").intersects(at("UnitLbl")));
        QVERIFY(!at("Label5").intersects(at("MenuLbl")));
        QVERIFY(!at("Label9").intersects(at("Label10")));

        // The cell's button shows the menu caption whole under its number: on one line, or on
        // two, each within the button; in the button's own font where that holds it.
        const CellButton *button = program.window->cellBar().buttons()[0];
        const CellButton::Caption shown = button->caption();
        QVERIFY(shown.lines.size() == 1 || shown.lines.size() == 2);
        QCOMPARE(shown.lines.join(QString()), menuCap);
        const QFontMetrics metrics(shown.font);
        for (const QString &line : shown.lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= button->captionWidth(), qPrintable(line));
        if (button->fontMetrics().horizontalAdvance(menuCap) <= button->captionWidth()) {
            QCOMPARE(shown.lines, QStringList{menuCap});
            QCOMPARE(shown.font, button->font());
        }
    }

    // Fit's Use is not the editor's Apply, in Russian too: two words for two commands.
    void useAndApplyAreDistinctWords() {
        for (const QByteArray &ini : {QByteArray(), QByteArray("[UC]\nLang=RU\n")}) {
            Program program(ini, true, true);
            Choose(program.find<QAction>("FitAct"));
            auto *use = program.window->views().fitView()->findChild<QAbstractButton *>(
                QStringLiteral("FitUseBtn"));
            const QString apply = program.text("ApplyBtn");
            QVERIFY(!apply.isEmpty());
            QVERIFY2(QString(use->text()).remove(u'&') != QString(apply).remove(u'&'),
                     qPrintable(apply));
        }
    }

    // Fit names the button that puts the coefficients into the cell as the button says it, in
    // either language: Use, not the editor's Apply.
    void fitNamesItsUseButton_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("target"); // how the line above the coefficients begins
        QTest::addRow("en") << QByteArray()
                            << QStringLiteral("Use puts these coefficients into cell 1 (");
        QTest::addRow("ru") << kRussian
                            << QStringLiteral(
                                   "«Использовать» запишет эти коэффициенты в ячейку 1 (");
    }

    void fitNamesItsUseButton() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, target);
        Program program(ini, true, true);
        program.click("AddBtn");
        program.clickCell(1);
        Choose(program.find<QAction>("FitAct"));
        QWidget *fit = program.window->views().fitView();
        const QString shown = fit->findChild<QLabel *>(QStringLiteral("FitTargetLbl"))->text();
        QVERIFY2(shown.startsWith(target), qPrintable(shown));
        const QString use =
            fit->findChild<QAbstractButton *>(QStringLiteral("FitUseBtn"))->text().remove(u'&');
        QVERIFY2(shown.contains(use), qPrintable(use));
        QVERIFY(!shown.contains(QString(program.text("ApplyBtn")).remove(u'&')));
    }

    // In the room a 1280×800 screen at scale factor 2 gives a window (640×400), the fit dialog
    // shows each degree's largest residual whole, within sight: the table stands above the fits,
    // and the dialog scrolls only downwards. With room for both, they stand side by side again.
    void fitResidualsStandWholeInANarrowDialog_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addRow("en") << QByteArray();
        QTest::addRow("ru") << kRussian;
    }

    void fitResidualsStandWholeInANarrowDialog() {
        QFETCH(QByteArray, ini);
        Program program(ini, true, true);
        Choose(program.find<QAction>("FitAct"));
        FitDialog *fit = program.window->views().fitView();
        // Residuals of every notation: 1e-05 and below, and thousandths.
        QVERIFY(fit->pasteText(QStringLiteral("0.9982 0\n1.01785 5.00001\n1.03814 10\n"
                                              "1.05917 15.3\n1.08096 20\n1.10356 25.00002\n")));
        auto *area = fit->findChild<QScrollArea *>(QStringLiteral("ContentArea"));
        auto *table = fit->findChild<QWidget *>(QStringLiteral("FitTable"));
        auto *degrees = fit->findChild<QWidget *>(QStringLiteral("FitDegree1"))->parentWidget();
        auto settle = [] {
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
        };
        for (const QSize size : {QSize(640, 400), QSize(980, 520)}) {
            fit->resize(size);
            settle();
            const bool narrow = size.width() < 700;
            const QRect tableAt(table->mapTo(area->widget(), QPoint()), table->size());
            const QRect degreesAt(degrees->mapTo(area->widget(), QPoint()), degrees->size());
            QCOMPARE(degreesAt.top() > tableAt.bottom(), narrow);
            QCOMPARE(degreesAt.left() > tableAt.right(), !narrow);
            QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
            for (int degree = 1; degree <= 4; ++degree) {
                const auto *residual =
                    fit->findChild<QLabel *>(QStringLiteral("FitResidual%1").arg(degree));
                QVERIFY(!residual->text().isEmpty());
                const QRect at(residual->mapTo(area->viewport(), QPoint()), residual->size());
                QVERIFY2(residual->fontMetrics().horizontalAdvance(residual->text()) <=
                                 residual->width() &&
                             at.left() >= 0 && at.right() < area->viewport()->width(),
                         qPrintable(QStringLiteral("%1 at %2..%3 of %4")
                                        .arg(residual->text())
                                        .arg(at.left())
                                        .arg(at.right())
                                        .arg(area->viewport()->width())));
            }
        }
    }

    // Help > About: the version, what the program is for, the files it uses as --paths tells
    // them (%1 the program's folder) and the licence.
    void aboutBox_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("fifo"); // a FIFO in place of the settings beside the program
        QTest::addColumn<QString>("about");
        const QString version = QStringLiteral("KESTA-9 UC " KESTA_VERSION "\n\n");
        QTest::addRow("en") << QByteArray() << false
                            << version +
                                   QStringLiteral(
                                       "Configures the user cells of the KESTA-9 density meter.\n\n"
                                       "settings: %1/config/kesta9-uc/kesta9_uc.ini (not there)\n"
                                       "language: %1/kesta9_en.lng\n"
                                       "write log: %1/state/kesta9-uc/writes.jsonl\n\n"
                                       "Copyright 2026 KESTA-9 UC developers. All rights reserved. "
                                       "This program may be used with KESTA-9 density meters; it "
                                       "may not be redistributed without the permission of its "
                                       "developers.");
        QTest::addRow("ru, no write log")
            << QByteArray("[UC]\nLang=RU\n[Log]\nEnabled=0\n") << false
            << version +
                   QStringLiteral("Настройка пользовательских ячеек плотномера KESTA-9.\n\n"
                                  "настройки: %1/kesta9_uc.ini\n"
                                  "язык: %1/kesta9_ru.lng\n"
                                  "журнал записей: выключен\n\n"
                                  "© 2026 разработчики KESTA-9 UC. Все права защищены. Программу "
                                  "можно использовать с плотномерами KESTA-9; распространять её "
                                  "без разрешения разработчиков нельзя.");
        // A settings file that cannot be used is passed over, named with its reason; the next
        // one in the lookup order counts.
        QTest::addRow("en, settings beside passed over")
            << QByteArray() << true
            << version +
                   QStringLiteral(
                       "Configures the user cells of the KESTA-9 density meter.\n\n"
                       "settings: %1/config/kesta9-uc/kesta9_uc.ini (not there)\n"
                       "passed over: %1/kesta9_uc.ini (it is not a regular file (a device, FIFO "
                       "or socket))\n"
                       "language: %1/kesta9_en.lng\n"
                       "write log: %1/state/kesta9-uc/writes.jsonl\n\n"
                       "Copyright 2026 KESTA-9 UC developers. All rights reserved. "
                       "This program may be used with KESTA-9 density meters; it "
                       "may not be redistributed without the permission of its "
                       "developers.");
    }

    void aboutBox() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, fifo);
        QFETCH(QString, about);
        Program program(ini, true, true, QByteArray(), [&](const QDir &dir) {
            if (fifo)
                mkfifoAt(dir.filePath(QStringLiteral("kesta9_uc.ini")));
        });
        // The settings file passed over is told at once.
        const QString passed = program.dir.filePath(QStringLiteral("kesta9_uc.ini"));
        const QString told = StatusText(*program.window, 1);
        QCOMPARE(told.contains(passed) && !told.contains(QStringLiteral("[Simulator]")), fifo);
        Choose(program.find<QAction>("AboutAct"));
        QCOMPARE(program.dialogs->informed,
                 QStringList{QStringLiteral("KESTA-9 UC\n") + about.arg(program.dir.path())});
    }
};

KESTA_WINDOW_TEST_MAIN(WindowTextsTest)

#include "test_window_texts.moc"
