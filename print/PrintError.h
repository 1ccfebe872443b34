// The one failure the print library reports: a message meant for the user
// (which preset, which key, which file), thrown by every part of it.
#pragma once

#include <stdexcept>
#include <string>

namespace rackbook::print {

class PrintError : public std::runtime_error {
public:
    explicit PrintError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace rackbook::print
