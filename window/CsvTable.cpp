/*
 * Builds the CSV text in two passes over the probes: the header pass also finds the longest probe
 * and opens one time cursor per probe, and the row pass then steps through all probes together.
 */
#include "CsvTable.h"

#include "ClockText.h"
#include "GraphView.h"
#include "Probe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

std::string CsvTable::Field(const std::string& name)
{
    // A spreadsheet runs a cell that starts so as a formula.
    std::string text = !name.empty() && std::strchr("=+-@", name[0]) != nullptr ? "'" + name : name;
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    // The name a,"b" comes out as "a,""b""".
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string CsvTable::FromProbes(GraphView* probes)
{
    std::vector<const Probe*> columns;
    for (int32 c = 0; c < probes->CountChildren(); c++) {
        // Null for children that are no probes, such as the "+N more" labels.
        if (const Probe* probe = probes->ProbeAt(c))
            columns.push_back(probe);
    }
    std::string table;
    int32 rows = 0;
    std::vector<TimeCodec::Cursor> times;
    for (size_t c = 0; c < columns.size(); c++) {
        const std::string name = columns[c]->Name();
        table += (c > 0 ? "," : "") + Field(name + ".time") + "," + Field(name);
        rows = std::max(rows, columns[c]->CountSamples());
        times.emplace_back(columns[c]->Samples().Times(), 0);
    }
    table += "\n";
    for (int32 row = 0; row < rows; row++) {
        for (size_t c = 0; c < columns.size(); c++) {
            if (c > 0)
                table += ",";
            if (row < columns[c]->CountSamples()) {
                char number[32];
                snprintf(number, sizeof number, "%.9g", double(columns[c]->Sample(row)));
                table += ClockText::Iso(times[c].Time()) + "," + number;
                // Moves on only after a sample is written, which keeps the cursor at index `row`.
                times[c].Next();
            } else {
                // Parts two empty cells, so that later probes stay under their own headers.
                table += ",";
            }
        }
        table += "\n";
    }
    return table;
}
