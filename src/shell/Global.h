// Global: the application's fixed values: its title, version and producer, and the size of
// the stage its screens are drawn for. The local save store is named after the title.
#pragma once

#include <string>

namespace tw {

struct Global {
    static constexpr const char* GAME_NAME = "Tarrowind";
    static constexpr const char* VERSION = "1.2";
    static constexpr const char* PRODUCER = "Kelvadry Inc.";
    static constexpr double WIDTH = 800;
    static constexpr double HEIGHT = 550;

    // The title without blanks, tabs, carriage returns or line feeds.
    static std::string storeName();
};

}  // namespace tw
