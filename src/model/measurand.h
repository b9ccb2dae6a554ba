#pragma once

#include <QString>

#include <array>
#include <cstdint>

// One user cell of the instrument: the five coefficients of the polynomial that turns the
// measured density into the cell's quantity, and the texts and display settings with which the
// instrument shows it.
//
// A plain value. Every setter keeps its field within its limits: it corrects a value (clamps,
// cuts or substitutes the default text, turns control characters into spaces) and never rejects
// it. The default texts are the message
// texts rsUserMenuCap, rsUserCap and rsUserUnit as loaded at start-up.
class Measurand {
public:
    // The polynomial's coefficients, of ρ⁰ to ρ⁴.
    static constexpr int kCoefCount = 5;
    using Coefficients = std::array<float, kCoefCount>;
    static constexpr int kMenuCapLimit = 13;
    static constexpr int kCaptionLimit = 20;
    static constexpr int kUnitLimit = 13;
    static constexpr float kMinTemperature = 10.0f;
    static constexpr float kMaxTemperature = 60.0f;
    static constexpr uint32_t kMaxPrec = 6;

    // Every field at its default; the three texts are copies of the default texts as they
    // stand, neither trimmed nor cut.
    Measurand();

    // Whether the setter of the menu caption, the caption or the unit keeps `text` whole, up to
    // the control characters it turns into spaces and (for the unit) the blanks it trims: what
    // an edit of the field may hold without anything of it being cut.
    static bool KeepsMenuCap(const QString &text);
    static bool KeepsCaption(const QString &text);
    static bool KeepsUnit(const QString &text);

    float getCoef(int index) const;
    void setCoef(int index, float value);
    const Coefficients &getCoefs() const { return coef; }
    void setCoefs(const Coefficients &values) { coef = values; }
    QString getMenuCap() const { return menuCap; }
    void setMenuCap(const QString &text);
    QString getCaption() const { return caption; }
    void setCaption(const QString &text);
    float getMinT() const { return minT; }
    void setMinT(float value);
    float getMaxT() const { return maxT; }
    void setMaxT(float value);
    uint8_t getLarge() const { return large; }
    void setLarge(uint8_t flag) { large = flag; }
    QString getUnit() const { return unit; }
    void setUnit(const QString &text);
    uint32_t getPrec() const { return prec; }
    void setPrec(uint32_t digits);

    // The cell's quantity at a density: its polynomial by EvalPolynomial; not finite where the
    // polynomial overflows.
    double valueAt(double density) const;

    friend bool operator==(const Measurand &a, const Measurand &b);

private:
    Coefficients coef{};
    QString menuCap;
    QString caption;
    float minT = 20.0f;
    float maxT = 20.0f;
    uint8_t large = 0;
    QString unit;
    uint32_t prec = 2;
};

// The value of the polynomial sum(c[i] * x^i, i = 0..n-1) by Horner's scheme from the highest
// power down; each product and sum is taken at extended precision and the sum then rounded to
// double. n = 0 gives 0.
double EvalPolynomial(const double *c, int n, double x);

// The value at density x of the polynomial with a cell's coefficients, by EvalPolynomial.
double EvalCoefficients(const Measurand::Coefficients &c, double x);
