// An exporter-like text exposition of `series` series: families of 50 with
// HELP and TYPE, counters and gauges in turn, three labels each.
#ifndef ZENTREL_BENCH_EXPORTER_TEXT_H
#define ZENTREL_BENCH_EXPORTER_TEXT_H

#include <cstdio>
#include <string>

// Also the unit of rounding: 120 series asked for give 2 families, so 100 series, and fewer than
// 50 give an empty text.
inline constexpr int kSeriesPerFamily = 50;

inline std::string ExporterText(int series)
{
    std::string text;
    // Reused for both pieces of text. The HELP and TYPE lines are formatted together and must fit
    // as a pair, since snprintf cuts off what is too long.
    char line[256];
    for (int family = 0; family < series / kSeriesPerFamily; family++) {
        const bool counter = family % 2 == 0;
        std::snprintf(line, sizeof line,
                      "# HELP node_subsystem%d_%s Statistic number %d of this machine.\n"
                      "# TYPE node_subsystem%d_%s %s\n",
                      family, counter ? "bytes_total" : "bytes", family, family,
                      counter ? "bytes_total" : "bytes", counter ? "counter" : "gauge");
        text += line;
        for (int i = 0; i < kSeriesPerFamily; i++) {
            // The device number alone keeps the series of a family distinct. In family 0, i = 0
            // gives sda0, system, host-0 and 1234567 / 3, printed as 411522.
            std::snprintf(
                line, sizeof line,
                "node_subsystem%d_%s{device=\"sda%d\",mode=\"%s\",instance=\"host-%d:9100\"}"
                " %.6g\n",
                family, counter ? "bytes_total" : "bytes", i, i % 3 ? "user" : "system", i % 7,
                1234567.0 * (i + 1) / (family + 3));
            text += line;
        }
    }
    return text;
}

#endif
