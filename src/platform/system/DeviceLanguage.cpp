/*
 * Reduces a locale name to a language code. deviceLanguage takes SDL's first preferred locale,
 * then the environment variables, then "en", and passes what it finds through languageCodeOf.
 */
#include "platform/system/DeviceLanguage.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

namespace tw {

std::string languageCodeOf(const std::string& locale) {
    std::string language, country;
    std::size_t i = 0;
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i]))) {
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(locale[i++])));
    }
    // Only the letters right after the first separator count: "zh_TW.UTF-8" gives TW, and
    // "zh-Hant-HK" gives HANT.
    if (i < locale.size() && (locale[i] == '_' || locale[i] == '-')) {
        ++i;
        while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i]))) {
            country += static_cast<char>(std::toupper(static_cast<unsigned char>(locale[i++])));
        }
    }
    // The length check turns "C" and an empty name into "en"; three-letter codes pass through
    // unchanged.
    if (language.size() < 2 || language.size() > 3 || language == "posix") return "en";
    if (language == "zh") {
        // Traditional script in Taiwan, Hong Kong and Macau; simplified elsewhere.
        const bool traditional =
            country == "TW" || country == "HK" || country == "MO" || country == "HANT";
        return traditional ? "zh-TW" : "zh-CN";
    }
    return language;
}

std::string deviceLanguage() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string result;
        if (locales[0].language) {
            result = locales[0].language;
            if (locales[0].country) result += std::string("_") + locales[0].country;
        }
        SDL_free(locales);
        if (!result.empty()) return languageCodeOf(result);
    }
    // This is the POSIX order of precedence, in which an empty variable counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageCodeOf(value);
    }
    return "en";
}

}  // namespace tw
