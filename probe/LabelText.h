// LabelText: the texts of a probe row's labels, made to fit their label
// without ever cutting a number. A number is shown with "%.5g"; when that
// is too wide it gets fewer significant digits (down to 2), then an SI
// suffix (k, M, G, m, µ), then a short exponent; a name too wide ends with
// "…". Text that fits is left exactly as it is.
#ifndef ZENTREL_LABEL_TEXT_H
#define ZENTREL_LABEL_TEXT_H

#include <functional>
#include <string>

class LabelText {
public:
    // The width of a text in the label's font, in pixels.
    using Measure = std::function<float(const char*)>;

    LabelText(float width, Measure measure);

    // One number.
    std::string Value(double value) const;
    // "minimum|maximum".
    std::string Range(double minimum, double maximum) const;
    // A name, ended with "…" when it has to be shortened.
    std::string Name(const std::string& name) const;

private:
    bool Fits(const std::string& text) const;
    // The first form of the numbers that fits, joined by '|'; the narrowest
    // when none does.
    std::string Numbers(const double* values, int count) const;

    float fWidth;
    Measure fMeasure;
};

#endif
