// CsvTable: every sample of a window's probes as comma-separated text: a
// header of the probe names, each after a column "<name>.time", then one
// row per sample index with a time and a value column per probe (empty
// where a probe has fewer samples). Times are ISO 8601 in local time with
// milliseconds and the UTC offset. Numbers are written
// with nine significant digits, so that each reads back as the very float
// that arrived.
#ifndef ZENTREL_CSV_TABLE_H
#define ZENTREL_CSV_TABLE_H

#include <string>

class GraphView;

class CsvTable {
public:
    static std::string FromProbes(GraphView* probes);
    // A name as a CSV field: after a ' when it begins with =, +, - or @, and
    // quoted where CSV needs it: in double quotes, quotes doubled.
    static std::string Field(const std::string& name);
};

#endif
