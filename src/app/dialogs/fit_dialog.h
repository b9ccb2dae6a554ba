#pragma once

// Edit > Fit from measurements: a table of densities and values, typed, pasted from a
// spreadsheet or read from a file; the fit of each degree 1 to 4 with its largest residual once
// the coefficients are those the instrument holds; the residual of each point and the curve over
// the points for the chosen degree; Use hands the coefficients to the window. The table stands
// beside the fits and the plot where the dialog has room for both, above them where it has not.

#include "files/language_texts.h"
#include "model/polynomial_fit.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class PlotView;
class QBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;
class QTableWidget;
class WindowDialogs;

class FitDialog : public QDialog {
    Q_OBJECT

public:
    // `dialogs` asks for the table file and shows its errors; `use` takes the chosen
    // coefficients of ρ⁰…ρ⁴.
    FitDialog(QWidget *parent, const LanguageTexts &texts, WindowDialogs &dialogs,
              std::function<void(const Measurand::Coefficients &)> use);

    // Puts the points of a table's text in place of the table's rows; false, and the table as
    // it was, when the text holds none (the reason is shown).
    bool pasteText(const QString &text);
    // The degree chosen, 1 to 4.
    int degree() const;
    void setDegree(int degree);
    // The fit of the chosen degree, when the table allows one.
    const std::optional<PolynomialFit> &currentFit() const;
    // The cell Use puts the coefficients into, as the window's selection gives it: its number
    // (0: none selected, and Use waits for one) and its caption. Shown above the coefficients.
    // The value axis of the plot carries the cell's unit.
    void setTarget(int cellNumber, const QString &caption, const QString &unit = QString());
    // Use has put the coefficients into the cell: said in the dialog, where the operator looks.
    void showUsed(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Side by side, or one above the other when the dialog is narrower than both need.
    void arrangeColumns();
    void openTable();
    void refit();
    void showFit();
    void setPoints(const std::vector<FitPoint> &points);

    const LanguageTexts &texts;
    WindowDialogs &dialogs;
    std::function<void(const Measurand::Coefficients &)> use;
    QTableWidget *table;
    std::array<QRadioButton *, 4> degreeButtons{};
    std::array<QLabel *, 4> degreeResiduals{};
    QLabel *message;
    QLabel *targetLabel;
    QWidget *coefficientsGrid;
    std::array<QLabel *, Measurand::kCoefCount> coefficientTexts{};
    int targetCell = 0;
    QString targetUnit;
    QPushButton *useButton;
    PlotView *plot;
    QWidget *content;
    QBoxLayout *columns = nullptr;
    QLayout *tableColumn = nullptr;
    QLayout *fitColumn = nullptr;
    std::vector<FitPoint> points;
    std::vector<int> pointRows; // the table row of each point
    std::optional<FitsByDegree> fits;
    std::optional<PolynomialFit> chosen;
    bool filling = false; // the table is being filled: no refit per cell
};
