// The cell editor: the selected cell's fields in edit controls, stored by Apply.

#include "base/number_text.h"
#include "base/text_rules.h"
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
    for (QLineEdit *edit : numberEdits())
        markRefused(edit, QString());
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
    // The number texts were checked by Apply; a decimal comma reads as the point.
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        cell.setCoef(i, ParseTypedSingle(coefEdits[static_cast<size_t>(i)]->text()).value_or(0.0f));
    cell.setMenuCap(edMenuCap->text());
    cell.setCaption(edCaption->text());
    cell.setMinT(ParseTypedSingle(edMinT->text()).value_or(-1.0f));
    cell.setMaxT(ParseTypedSingle(edMaxT->text()).value_or(-1.0f));
    cell.setLarge(cbLarge->isChecked() ? 1 : 0);
    cell.setUnit(edUnit->text());
    cell.setPrec(static_cast<uint32_t>(TextToInteger(edPrec->text(), 0)));
}

void TMainFrm::EnableEditor() {
    for (QWidget *control : editorControls)
        setEnabledWithLabel(control, true);
}

void TMainFrm::ClearEditor() {
    editorCell = -1;
    for (QLineEdit *edit : numberEdits())
        markRefused(edit, QString());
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
    updateFitTarget();
}

void TMainFrm::ApplyBtnClick() {
    applyEdits();
}

bool TMainFrm::applyEdits() {
    // The cell the editor shows: the selected one, also while a click on another cell asks.
    if (editorCell < 0 || static_cast<size_t>(editorCell) >= cells.count())
        return false;
    Measurand *cell = &cells.item(static_cast<size_t>(editorCell));
    // A number edit whose text is no number stops Apply: nothing of the cell changes, the edit
    // is marked and the status bar names it. A guess (0) would go into the instrument unseen.
    QStringList refused;
    for (QLineEdit *edit : numberEdits()) {
        const bool number = ParseTypedSingle(edit->text()).has_value();
        markRefused(edit, number ? QString() : Messages().rsNotANumber + fieldName(edit));
        if (!number)
            refused << fieldName(edit);
    }
    if (!refused.isEmpty()) {
        setStatus(1, Messages().rsNotANumber + refused.join(QStringLiteral(", ")));
        for (QLineEdit *edit : numberEdits()) {
            if (!edit->accessibleDescription().isEmpty()) {
                edit->setFocus();
                edit->selectAll();
                break;
            }
        }
        return false;
    }
    const ListState before = captureState();
    const EditorTexts typed = editorTexts();
    EditsToCell(*cell);
    CellToEdits(*cell);
    // What the limits changed is told: a caption cut, a temperature raised, an empty text
    // replaced by its default.
    const QStringList limited = limitedFields(typed, *cell);
    if (!limited.isEmpty())
        setStatus(1, Messages().rsApplyLimited + limited.join(QStringLiteral(", ")));
    ShowDisplayView(*cell);
    recordChange(before, ApplyBtn->text());
    updatePendingMark();
    return true;
}

bool TMainFrm::editsPending() const {
    if (editorCell < 0 || static_cast<size_t>(editorCell) >= cells.count() ||
        !ApplyBtn->isEnabled())
        return false;
    const Measurand &cell = cells.item(static_cast<size_t>(editorCell));
    for (int i = 0; i < Measurand::kCoefCount; ++i) {
        if (coefEdits[static_cast<size_t>(i)]->text() != FormatCoef(cell.getCoef(i)))
            return true;
    }
    return edMenuCap->text() != cell.getMenuCap() || edCaption->text() != cell.getCaption() ||
           edMinT->text() != FormatTemp(cell.getMinT()) ||
           edMaxT->text() != FormatTemp(cell.getMaxT()) ||
           cbLarge->isChecked() != (cell.getLarge() != 0) || edUnit->text() != cell.getUnit() ||
           edPrec->value() != static_cast<int>(cell.getPrec());
}

void TMainFrm::updatePendingMark() {
    // The button of the cell whose edits are pending carries a "*", as the title does for a
    // changed list.
    const bool pending = editsPending();
    for (CellButton *button : cellButtons) {
        if (button->tag < 0)
            continue;
        const QString number = QString::number(button->tag + 1);
        button->setText(pending && button->tag == editorCell ? number + u'*' : number);
    }
}

bool TMainFrm::mayDropEdits() {
    if (!editsPending())
        return true;
    switch (dialogs->askApply(this, Messages().rsApplyEdits)) {
    case WindowDialogs::ApplyAnswer::Apply:
        return applyEdits(); // a text that is no number stops here, told
    case WindowDialogs::ApplyAnswer::Discard:
        CellToEdits(cells.item(static_cast<size_t>(editorCell)));
        updatePendingMark();
        return true;
    case WindowDialogs::ApplyAnswer::Cancel:
        break;
    }
    return false;
}

std::array<QLineEdit *, 7> TMainFrm::numberEdits() const {
    return {coefEdits[0], coefEdits[1], coefEdits[2], coefEdits[3], coefEdits[4], edMinT, edMaxT};
}

QString TMainFrm::fieldName(const QLineEdit *edit) const {
    for (size_t i = 0; i < coefEdits.size(); ++i) {
        if (coefEdits[i] == edit)
            return QStringLiteral("\u03C1") + QChar(i == 1   ? 0x00B9
                                                    : i == 2 ? 0x00B2
                                                    : i == 3 ? 0x00B3
                                                             : 0x2070 + static_cast<int>(i));
    }
    const auto *label =
        edit->parentWidget()->findChild<QLabel *>(edit->objectName() + QStringLiteral("Label"));
    return label ? label->text() : edit->objectName();
}

void TMainFrm::markRefused(QLineEdit *edit, const QString &why) {
    // Marked by colour and told to assistive technology; unmarked by a good text or another cell.
    edit->setStyleSheet(why.isEmpty() ? QString()
                                      : QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    edit->setAccessibleDescription(why);
}

TMainFrm::EditorTexts TMainFrm::editorTexts() const {
    EditorTexts texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = limitedEdits()[i]->text();
    return texts;
}

std::array<QLineEdit *, 5> TMainFrm::limitedEdits() const {
    return {edMenuCap, edCaption, edMinT, edMaxT, edUnit};
}

QStringList TMainFrm::limitedFields(const EditorTexts &typed, const Measurand &stored) const {
    // In the order of limitedEdits(); blanks around a unit go without a word, as do control
    // characters (they cannot be typed into a line).
    const std::array<bool, 5> same = {
        WithoutControls(typed[0]) == stored.getMenuCap(),
        WithoutControls(typed[1]) == stored.getCaption(),
        ParseTypedSingle(typed[2]) == stored.getMinT(),
        ParseTypedSingle(typed[3]) == stored.getMaxT(),
        TrimBlanks(WithoutControls(typed[4])) == stored.getUnit(),
    };
    QStringList names;
    for (size_t i = 0; i < same.size(); ++i) {
        if (!same[i])
            names << fieldName(limitedEdits()[i]);
    }
    return names;
}

void TMainFrm::Pow3BtnClick() {
    edUnit->setText(edUnit->text() + QStringLiteral("^3"));
}

void TMainFrm::DegreeBtnClick() {
    edUnit->setText(edUnit->text() + QStringLiteral("\u00B0"));
}
