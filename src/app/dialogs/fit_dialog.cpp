#include "fit_dialog.h"

#include "app/widgets/plot_view.h"
#include "app/widgets/screen_fit.h"
#include "base/number_column.h"
#include "base/number_text.h"
#include "files/file_io.h"
#include "files/measurement_table.h"
#include "model/display_view.h"
#include "window_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
enum Column { kDensity, kValue, kFitted, kResidual };

// A measurement as it was read: every digit that tells it apart.
QString numberText(double value) {
    return QString::fromLatin1(ShortestNumber(value));
}

// A degree's largest residual: six significant digits, as much as a reader compares.
QString computedText(double value) {
    return QString::number(value, 'g', 6);
}

// How wide a degree's largest residual is at its widest in `metrics`, after `before`: six
// significant digits, in either notation, each digit the widest one.
int widestResidual(const QFontMetrics &metrics, const QString &before) {
    QChar digit = u'0';
    for (char16_t c = u'1'; c <= u'9'; ++c) {
        if (metrics.horizontalAdvance(QChar(c)) > metrics.horizontalAdvance(digit))
            digit = QChar(c);
    }
    int width = 0;
    for (const char16_t *form : {u"0.000000000", u"0.00000e-00", u"0.00000e+00"}) {
        width = std::max(width, metrics.horizontalAdvance(
                                    before + QString::fromUtf16(form).replace(u'0', digit)));
    }
    return width;
}
} // namespace

FitDialog::FitDialog(QWidget *parent, const LanguageTexts &texts, WindowDialogs &dialogs,
                     std::function<void(const Measurand::Coefficients &)> use)
    : QDialog(parent), texts(texts), dialogs(dialogs), use(std::move(use)),
      table(new QTableWidget(1, 4, this)), message(new QLabel(this)), targetLabel(new QLabel(this)),
      coefficientsGrid(new QWidget(this)),
      useButton(new QPushButton(texts.control(QStringLiteral("FitUse")), this)),
      plot(new PlotView(this, 0.6, 2.0)) {
    auto text = [&](const char *key) { return texts.control(QString::fromLatin1(key)); };
    setObjectName(QStringLiteral("FitDialog"));
    setWindowTitle(text("FitTitle"));

    auto *paste = new QPushButton(text("FitPaste"), this);
    auto *open = new QPushButton(text("FitOpen"), this);
    auto *clear = new QPushButton(text("FitClear"), this);
    paste->setObjectName(QStringLiteral("FitPasteBtn"));
    open->setObjectName(QStringLiteral("FitOpenBtn"));
    clear->setObjectName(QStringLiteral("FitClearBtn"));
    connect(paste, &QPushButton::clicked, this,
            [this] { pasteText(QApplication::clipboard()->text()); });
    connect(open, &QPushButton::clicked, this, [this] { openTable(); });
    connect(clear, &QPushButton::clicked, this, [this] { setPoints({}); });

    table->setObjectName(QStringLiteral("FitTable"));
    table->setHorizontalHeaderLabels(
        {text("FitDensity"), text("FitValue"), text("FitFitted"), text("FitResidual")});
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Each column keeps room for a fitted value or residual as the table writes them: on a small
    // screen the dialog scrolls rather than cut a number short.
    const int column = table->fontMetrics().horizontalAdvance(QStringLiteral("-0.000000000")) + 12;
    table->horizontalHeader()->setMinimumSectionSize(column);
    table->setMinimumWidth(4 * column + table->verticalHeader()->sizeHint().width() +
                           2 * table->frameWidth() +
                           table->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    connect(table, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (filling || column > kValue)
            return;
        // One empty row stays at the end for the next point.
        if (row == table->rowCount() - 1)
            table->insertRow(table->rowCount());
        refit();
    });

    auto *degreeBox = new QGroupBox(text("FitDegreeBox"), this);
    auto *degreeLayout = new QGridLayout(degreeBox);
    auto *group = new QButtonGroup(this);
    for (int degree = 1; degree <= 4; ++degree) {
        // The button names the degree; the label beside it tells how well it fits.
        auto *button = new QRadioButton(text("FitDegree").arg(degree), degreeBox);
        button->setObjectName(QStringLiteral("FitDegree%1").arg(degree));
        auto *fitness = new QLabel(degreeBox);
        fitness->setObjectName(QStringLiteral("FitResidual%1").arg(degree));
        fitness->setTextFormat(Qt::PlainText);
        // As wide as its text is at its widest from the start: the column neither cuts a
        // residual nor moves as the residuals change.
        fitness->setMinimumWidth(
            widestResidual(fitness->fontMetrics(), text("FitMaxResidual") + u' '));
        degreeButtons[static_cast<size_t>(degree - 1)] = button;
        degreeResiduals[static_cast<size_t>(degree - 1)] = fitness;
        group->addButton(button, degree);
        degreeLayout->addWidget(button, degree - 1, 0);
        degreeLayout->addWidget(fitness, degree - 1, 1);
    }
    degreeLayout->setColumnStretch(1, 1);
    degreeButtons[3]->setChecked(true);
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            showFit();
    });

    message->setObjectName(QStringLiteral("FitMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    // Where Use puts which coefficients, as the instrument will hold them.
    targetLabel->setObjectName(QStringLiteral("FitTargetLbl"));
    targetLabel->setTextFormat(Qt::PlainText);
    targetLabel->setWordWrap(true);
    // The coefficients as a grid, a row per power: each text on one line beside its power.
    coefficientsGrid->setObjectName(QStringLiteral("FitCoefficients"));
    auto *grid = new QGridLayout(coefficientsGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    for (int k = 0; k < Measurand::kCoefCount; ++k) {
        auto *power = new QLabel(RhoPower(k), coefficientsGrid);
        auto *value = new QLabel(coefficientsGrid);
        value->setObjectName(QStringLiteral("FitCoef%1").arg(k));
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(RhoPower(k));
        coefficientTexts[static_cast<size_t>(k)] = value;
        grid->addWidget(power, k, 0);
        grid->addWidget(value, k, 1);
    }
    grid->setColumnStretch(1, 1);
    plot->setWindowFlags(Qt::Widget);
    plot->setTexts(text("PlotFrom"), text("PlotTo"), QString(), text("DensityUnit"));

    useButton->setObjectName(QStringLiteral("FitUseBtn"));
    useButton->setEnabled(false);
    connect(useButton, &QPushButton::clicked, this, [this] {
        if (chosen)
            this->use(chosen->coefficients);
    });
    auto *close = new QPushButton(text("FitClose"), this);
    close->setObjectName(QStringLiteral("FitCloseBtn"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *tools = new QHBoxLayout;
    tools->addWidget(paste);
    tools->addWidget(open);
    tools->addWidget(clear);
    tools->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(tools);
    left->addWidget(table, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(degreeBox);
    right->addWidget(message);
    right->addWidget(targetLabel);
    right->addWidget(coefficientsGrid);
    right->addWidget(plot, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(useButton);
    buttons->addWidget(close);
    columns = new QBoxLayout(QBoxLayout::LeftToRight);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    tableColumn = left;
    fitColumn = right;
    // The table and the plot scroll where the screen is smaller than they need; Use and Close
    // stay in reach below them.
    content = ScrollingContent(this);
    auto *layout = new QVBoxLayout(content);
    layout->addLayout(columns, 1);
    buttons->setContentsMargins(11, 0, 11, 11);
    static_cast<QVBoxLayout *>(this->layout())->addLayout(buttons);
    // Room for all of it where the screen allows (KeepOnScreen bounds it when shown).
    resize(sizeHint().expandedTo(QSize(980, 520)));
    refit();
}

bool FitDialog::pasteText(const QString &text) {
    const Result<std::vector<FitPoint>> pasted = ParseMeasurements(text);
    if (!pasted) {
        message->setText(pasted.error());
        return false;
    }
    setPoints(*pasted);
    return true;
}

int FitDialog::degree() const {
    for (int degree = 1; degree <= 4; ++degree) {
        if (degreeButtons[static_cast<size_t>(degree - 1)]->isChecked())
            return degree;
    }
    return 4;
}

void FitDialog::setDegree(int degree) {
    degreeButtons[static_cast<size_t>(std::clamp(degree, 1, 4) - 1)]->setChecked(true);
}

const std::optional<PolynomialFit> &FitDialog::currentFit() const {
    return chosen;
}

void FitDialog::keyPressEvent(QKeyEvent *event) {
    // Ctrl+V pastes a spreadsheet's cells into the table, not into one of its cells.
    if (event->matches(QKeySequence::Paste)) {
        pasteText(QApplication::clipboard()->text());
        return;
    }
    QDialog::keyPressEvent(event);
}

void FitDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    arrangeColumns();
}

void FitDialog::arrangeColumns() {
    // Narrower than the two columns side by side (a small screen, or a large one at scale 2):
    // the fits and the plot go under the table, and the dialog scrolls only downwards, so that no
    // column stands out of sight at the side. What the columns need does not change with how they
    // stand, so the choice does not swing back and forth.
    const QMargins around = content->layout()->contentsMargins();
    const int sideBySide = tableColumn->minimumSize().width() + columns->spacing() +
                           fitColumn->minimumSize().width() + around.left() + around.right();
    const auto direction =
        width() >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (columns->direction() == direction)
        return;
    columns->setDirection(direction);
    // Above the fits, the table keeps room for eight points in sight, as it has beside them.
    table->setMinimumHeight(direction == QBoxLayout::TopToBottom
                                ? table->horizontalHeader()->sizeHint().height() +
                                      8 * table->verticalHeader()->defaultSectionSize() +
                                      2 * table->frameWidth()
                                : 0);
}

void FitDialog::openTable() {
    const QString name =
        dialogs.openFileName(this, QString(), texts.control(QStringLiteral("FitOpenDlg")));
    if (name.isEmpty())
        return;
    const Result<QByteArray> bytes = ReadRegularFile(name);
    if (!bytes) {
        dialogs.error(this, bytes.error());
        return;
    }
    const Result<std::vector<FitPoint>> read = ParseMeasurements(QString::fromUtf8(*bytes));
    if (!read) {
        dialogs.error(this, name + QStringLiteral(": ") + read.error());
        return;
    }
    setPoints(*read);
}

void FitDialog::setPoints(const std::vector<FitPoint> &shown) {
    filling = true;
    table->setRowCount(static_cast<int>(shown.size()) + 1);
    for (int row = 0; row < table->rowCount(); ++row) {
        const bool point = row < static_cast<int>(shown.size());
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(
                point && column == kDensity ? numberText(shown[static_cast<size_t>(row)].density)
                : point && column == kValue ? numberText(shown[static_cast<size_t>(row)].value)
                                            : QString());
            if (column > kValue)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(row, column, item);
        }
    }
    filling = false;
    refit();
}

void FitDialog::refit() {
    // The points of the rows that hold something; a row with a missing or bad number stops the
    // fit and is named.
    points.clear();
    pointRows.clear();
    fits.reset();
    QString problem;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *density = table->item(row, kDensity);
        const QTableWidgetItem *value = table->item(row, kValue);
        const QString densityText = density ? density->text().trimmed() : QString();
        const QString valueText = value ? value->text().trimmed() : QString();
        if (densityText.isEmpty() && valueText.isEmpty())
            continue;
        const std::optional<double> d = ParseMeasurement(densityText);
        const std::optional<double> v = ParseMeasurement(valueText);
        if (!d || !v) {
            problem = texts.control(QStringLiteral("FitBadRow")).arg(row + 1);
            break;
        }
        points.push_back({*d, *v});
        pointRows.push_back(row);
    }
    if (problem.isEmpty() && !points.empty()) {
        Result<FitsByDegree> all = FitEveryDegree(points);
        if (all)
            fits = std::move(all).value();
        else
            problem = all.error();
    }
    for (int degree = 1; degree <= 4; ++degree) {
        const auto &fit = fits ? fits->fits[static_cast<size_t>(degree)] : std::nullopt;
        degreeResiduals[static_cast<size_t>(degree - 1)]->setText(
            fit ? texts.control(QStringLiteral("FitMaxResidual")) + u' ' +
                      computedText(fit->maxResidual)
                : QString());
    }
    message->setText(problem);
    showFit();
}

void FitDialog::setTarget(int cellNumber, const QString &caption, const QString &unit) {
    targetCell = cellNumber;
    if (unit != targetUnit) {
        targetUnit = unit;
        showFit();
    }
    // Use named as its button says it, in any language.
    targetLabel->setText(cellNumber > 0
                             ? texts.control(QStringLiteral("FitTarget"))
                                   .arg(QString::number(cellNumber), caption,
                                        texts.control(QStringLiteral("FitUse")).remove(u'&'))
                             : Messages().rsFitNoCell);
    useButton->setEnabled(chosen.has_value() && targetCell > 0);
}

void FitDialog::showUsed(const QString &text) {
    message->setText(text);
}

void FitDialog::showFit() {
    const int shown = degree();
    chosen.reset();
    if (fits && fits->fits[static_cast<size_t>(shown)])
        chosen = fits->fits[static_cast<size_t>(shown)];
    useButton->setEnabled(chosen.has_value() && targetCell > 0);
    // The coefficient texts a write will send, from ρ⁰ up.
    for (int k = 0; k < Measurand::kCoefCount; ++k) {
        const auto at = static_cast<size_t>(k);
        coefficientTexts[at]->setText(chosen ? FormatCoef(chosen->coefficients[at]) : QString());
    }

    // The fitted value and residual beside each point, each column in one notation; nothing
    // beside the other rows.
    filling = true;
    std::vector<std::array<QString, 2>> shownTexts(static_cast<size_t>(table->rowCount()));
    if (chosen) {
        const QStringList fitted = ColumnNumbers(chosen->fitted);
        const QStringList residuals = ColumnNumbers(chosen->residuals);
        for (size_t i = 0; i < pointRows.size(); ++i) {
            const auto at = static_cast<qsizetype>(i);
            shownTexts[static_cast<size_t>(pointRows[i])] = {fitted[at], residuals[at]};
        }
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column : {kFitted, kResidual}) {
            auto *item = new QTableWidgetItem(
                shownTexts[static_cast<size_t>(row)][static_cast<size_t>(column - kFitted)]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(row, column, item);
        }
    }
    filling = false;

    if (chosen && chosen->roundingHurts && fits) {
        message->setText(texts.control(QStringLiteral("FitRoundingHurts")).arg(fits->bestDegree));
    } else if (chosen) {
        message->setText(QString());
    } else if (fits && !fits->problems[static_cast<size_t>(shown)].isEmpty()) {
        // This degree cannot be fitted; the others can still be chosen.
        message->setText(fits->problems[static_cast<size_t>(shown)]);
    }

    // The curve of the held coefficients over the points, a little beyond them.
    plot->setPoints(points);
    if (!points.empty()) {
        const auto [low, high] = std::minmax_element(
            points.begin(), points.end(),
            [](const FitPoint &a, const FitPoint &b) { return a.density < b.density; });
        const double margin = std::max((high->density - low->density) * 0.05, 1e-4);
        plot->setRange(low->density - margin, high->density + margin);
    }
    std::optional<Measurand> curve;
    if (chosen) {
        Measurand cell;
        cell.setCoefs(chosen->coefficients);
        cell.setUnit(targetUnit.isEmpty() ? texts.control(QStringLiteral("FitValue")) : targetUnit);
        cell.setPrec(2);
        curve = cell;
    }
    plot->showCell(curve, std::nan(""));
}
