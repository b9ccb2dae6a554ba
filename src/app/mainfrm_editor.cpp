// The cell editor: the selected cell's fields in edit controls, stored by Apply.

#include "base/number_text.h"
#include "main.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {
// A labelled edit's label is greyed together with its edit.
void setEnabledWithLabel(QWidget *control, bool enabled) {
    control->setEnabled(enabled);
    if (QWidget *parent = control->parentWidget()) {
        if (auto *caption =
                parent->findChild<QLabel *>(control->objectName() + QStringLiteral("Label")))
            caption->setEnabled(enabled);
    }
}
} // namespace

void TMainFrm::CellToEdits(const Measurand &cell) {
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        coefEdits[static_cast<size_t>(i)]->setText(FormatCoef(cell.getCoef(i)));
    edMenuCap->setText(cell.getMenuCap());
    edCaption->setText(cell.getCaption());
    edMinT->setText(FormatTemp(cell.getMinT()));
    edMaxT->setText(FormatTemp(cell.getMaxT()));
    cbLarge->setChecked(cell.getLarge() != 0);
    edUnit->setText(cell.getUnit());
    edPrec->setValue(static_cast<int>(cell.getPrec()));
}

void TMainFrm::EditsToCell(Measurand &cell) {
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        cell.setCoef(i, TextToSingle(coefEdits[static_cast<size_t>(i)]->text(), 0.0f));
    cell.setMenuCap(edMenuCap->text());
    cell.setCaption(edCaption->text());
    cell.setMinT(TextToSingle(edMinT->text(), -1.0f));
    cell.setMaxT(TextToSingle(edMaxT->text(), -1.0f));
    cell.setLarge(cbLarge->isChecked() ? 1 : 0);
    cell.setUnit(edUnit->text());
    cell.setPrec(static_cast<uint32_t>(TextToInteger(edPrec->text(), 0)));
}

void TMainFrm::EnableEditor() {
    for (QWidget *control : editorControls)
        setEnabledWithLabel(control, true);
}

void TMainFrm::ClearEditor() {
    for (QLineEdit *edit : coefEdits)
        edit->clear();
    edMenuCap->clear();
    edCaption->clear();
    edMinT->clear();
    edMaxT->clear();
    cbLarge->setChecked(false);
    edUnit->clear();
    edPrec->setValue(0);
    for (QWidget *control : editorControls)
        setEnabledWithLabel(control, false);
    CaptionLbl->setText(QString(28, u'-'));
    ValueLbl->setText(QString(10, u'-'));
    UnitLbl->setText(QString(7, u'-'));
    MenuLbl->setText(QString(13, u'-'));
    updatePlot();
}

void TMainFrm::ApplyBtnClick() {
    Measurand *cell = selectedCell();
    if (!cell)
        return;
    const ListState before = captureState();
    EditsToCell(*cell);
    CellToEdits(*cell);
    ShowDisplayView(*cell);
    recordChange(before, ApplyBtn->text());
}

void TMainFrm::Pow3BtnClick() {
    edUnit->setText(edUnit->text() + QStringLiteral("^3"));
}

void TMainFrm::DegreeBtnClick() {
    edUnit->setText(edUnit->text() + QStringLiteral("\u00B0"));
}
