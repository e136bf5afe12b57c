// The one line a run prints when an end of its enclosure is not finite.
#ifndef OTBOUNDS_CLI_UNBOUNDED_MESSAGE_H
#define OTBOUNDS_CLI_UNBOUNDED_MESSAGE_H

#include <string>

#include "otbounds/methods/transport_bounds.h"

namespace otbounds {

// Names the method, which end (or both) of bounds.value is not finite and why
// (bounds.unbounded_why, else the method's usual reason), and gives the end that
// is finite, rounded outward, as a bound that still holds. Without "otbounds: ".
std::string unbounded_message(const transport_bounds& bounds);

}  // namespace otbounds

#endif
