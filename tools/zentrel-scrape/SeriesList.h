// zentrel-scrape --list: one scrape of every target, and the series it
// would show, one per line as its probe is named (with its window before a
// tab when there are several windows). Needs no viewer.
#ifndef ZENTREL_SCRAPE_SERIES_LIST_H
#define ZENTREL_SCRAPE_SERIES_LIST_H

#include "Notes.h"
#include "ScrapeOptions.h"

#include <cstdio>

namespace tools::scrape {

// The exit status: 1 when a target could not be scraped (`notes` says why).
int ListSeries(const ScrapeOptions& options, const Writer& notes, std::FILE* out);

} // namespace tools::scrape

#endif
