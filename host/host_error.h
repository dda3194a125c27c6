#pragma once

#include <stdexcept>
#include <string>

namespace host {

// A module or a request the host cannot go on with; the message says what and
// where, for a gauge author to act on.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
