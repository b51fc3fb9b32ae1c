// A report as the programs and the page build it: its lines in order,
// each without its line end.
#ifndef HUESPIN_TEXT_REPORT_LINES_H
#define HUESPIN_TEXT_REPORT_LINES_H

#include <string>
#include <vector>

using ReportLines = std::vector<std::string>;

#endif
