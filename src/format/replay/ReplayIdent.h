#pragma once

#include <string>

namespace DodoFormat {

// The game's three-part identifier of a map, a decoration or a car.
struct ReplayIdent {
    std::string id;
    std::string collection;
    std::string author;

    friend bool operator==(const ReplayIdent&, const ReplayIdent&) = default;
};

}  // namespace DodoFormat
