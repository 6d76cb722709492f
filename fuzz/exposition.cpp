// Fuzzes the exposition parser and what reads its samples: any bytes, as a
// response body, go through the parser, the selection, the naming and the
// rates of two scrapes without a crash.
#include "ScrapeReader.h"
#include "WindowBook.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace tools::scrape;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept from input to input: a decision depends on the series alone.
    static SeriesSelector everything({}, {});
    static SeriesSelector some({"node_.*", "x_bucket"}, {".*mode=\"idle\".*"});
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string window = "fuzz:1";
    for (SeriesSelector* selector : {&everything, &some}) {
        ScrapeReader reader(*selector, "instance");
        WindowBook book(8, 4); // few windows, so that the cap is met too
        std::vector<const Reading*> repeated;
        std::vector<std::string> notices;
        for (double now : {1.0, 2.0})
            book.Apply(reader.Read(body, window).readings, now, &repeated, &notices);
    }
    return 0;
}
