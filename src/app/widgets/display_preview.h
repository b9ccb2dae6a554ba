#pragma once

// The display view: how the instrument will show a cell (its caption, the polynomial's value at
// a test density, its unit and menu caption, each at its own place on the instrument's two
// screens), with the density edit beside it.

#include "files/language_texts.h"
#include "model/measurand.h"

#include <QGroupBox>

#include <optional>

class QLabel;
class QLineEdit;

// Threads: the window's thread.
class DisplayPreview : public QGroupBox {
    Q_OBJECT

public:
    explicit DisplayPreview(QWidget *parent);
    void applyLanguage(const LanguageTexts &texts);

    // Shows `cell` at the density the edit holds: a density that is no number is not guessed,
    // it stays, marked and told, and the value is computed at the density taken last. No cell:
    // dashes where the texts stand.
    void ShowDisplayView(const Measurand *cell);
    // The density taken last (the preview and the plot show the value at it).
    double density() const { return taken; }
    QLineEdit *densityEdit() const { return edDensity; }

signals:
    // A density was typed and taken (or refused): the plot follows.
    void densityEntered();
    // What the status bar says of a density that is no number.
    void told(const QString &status);
    // The density refused last reads as a number now: what was said of it may go.
    void mended();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    // Places the texts on the two screens, measured with the font in use.
    void arrange();
    // The value's font, place and alignment, and its unit's place, by `large`.
    void placeValue();
    // A line of the screens in the font in use, never less than the display was drawn with.
    int lineHeight() const;
    // The density edit's text, on Enter or when it is left.
    void takeDensity();
    void refuseDensity(bool refused);

    std::optional<Measurand> shown; // the cell in view
    double taken;
    bool large = false; // the value shown large
    QWidget *display = nullptr;
    QLabel *CaptionLbl = nullptr;
    QLabel *ValueLbl = nullptr;
    QLabel *UnitLbl = nullptr;
    QLabel *MenuLbl = nullptr;
    QLineEdit *edDensity = nullptr;
    QLabel *Label6 = nullptr;
};
