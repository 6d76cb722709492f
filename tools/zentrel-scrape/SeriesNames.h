// The two names of a series: its full text, which --match and --drop see,
// and the probe name that the viewer shows. Both list the labels sorted by
// name.
#ifndef ZENTREL_SCRAPE_SERIES_NAMES_H
#define ZENTREL_SCRAPE_SERIES_NAMES_H

#include "Exposition.h"

#include <string>
#include <string_view>
#include <vector>

namespace tools::scrape {

class SeriesNames {
public:
    // Sorts the sample's labels once for both names below.
    void Take(const Sample& sample);

    // name{label="value",...} with the values escaped as in the exposition;
    // just the name without labels.
    void FullText(std::string* text) const;
    // name{k=v,...}, the values unquoted, without the label `leftOut`.
    void ProbeName(std::string_view leftOut, std::string* text) const;
    // The value of label `name`; empty when there is none.
    std::string_view Value(std::string_view name) const;

private:
    std::string_view fName;
    std::vector<const Label*> fSorted;
};

} // namespace tools::scrape

#endif
