// LabelText: the texts of a probe row's labels, made to fit their label
// without ever cutting a number. A number is shown with "%.5g"; when that
// is too wide it gets fewer significant digits (down to 2), then an SI
// suffix (k, M, G, m, µ), then a short exponent. The ends of a range that
// differ never read alike: a form that would make them equal is passed
// over, and where no form keeps them apart the range reads as its low end
// and its span ("1013 +0.4"). A name too wide keeps its start and its end
// with "…" between; a title keeps its start. Text that fits is left
// exactly as it is.
#ifndef ZENTREL_LABEL_TEXT_H
#define ZENTREL_LABEL_TEXT_H

#include <functional>
#include <string>

class LabelText {
public:
    // The width of a text in the label's font, in pixels.
    using Measure = std::function<float(const char*)>;

    LabelText(float width, Measure measure);

    // How numbers are written: plain ("%.5g" down to two digits) or compact
    // (SI suffixes, short exponents).
    enum class Notation { Plain, Compact };

    // One number, in that notation when it fits: a value beside a range
    // reads as the range does.
    std::string Value(double value, Notation notation = Notation::Plain) const;
    // "minimum|maximum", or "minimum +span"; `notation`, when given, is set
    // to the notation the numbers took.
    std::string Range(double minimum, double maximum, Notation* notation = nullptr) const;
    // A name, its middle replaced by "…" when it has to be shortened.
    std::string Name(const std::string& name) const;
    // A title, ended with "…" when it has to be shortened.
    std::string Title(const std::string& title) const;

private:
    bool Fits(const std::string& text) const;
    // The numbers in the first form from `first` on that fits and, with
    // `apart`, shows differing numbers differently, joined by `separator`;
    // empty when none does.
    std::string Numbers(const double* values, int count, const char* separator, int first,
                        bool apart, int* form) const;
    // What is shown when no form fits: the numbers that fit whole, "…" for
    // the rest.
    std::string Shortest(const double* values, int count) const;

    float room;
    Measure measure_text;
};

#endif
