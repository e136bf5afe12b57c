// The report of a run, as text for a reader or as one JSON object; every printed
// enclosure still encloses (problem/decimal_text.h).
#ifndef OTBOUNDS_CLI_REPORT_H
#define OTBOUNDS_CLI_REPORT_H

#include <string>

#include "otbounds/methods/transport_bounds.h"

namespace otbounds {

// The human-readable report: the texts, the enclosure, its width, the method,
// the note and the time of each phase.
std::string text_report(const transport_bounds& bounds, const std::string& mu,
                        const std::string& nu, const std::string& cost);

// One JSON object with the keys lower, upper (17 digits, directed), width, method,
// dim (only for two dimensions), n, seconds, note and phases.
std::string json_report(const transport_bounds& bounds);

}  // namespace otbounds

#endif
