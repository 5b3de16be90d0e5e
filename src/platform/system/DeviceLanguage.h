// The device's language code in the form the advert and rating texts are chosen by:
// a two-letter language ("en", "de"), except Chinese, which names its script region
// ("zh-CN" for simplified, "zh-TW" for traditional).
#pragma once

#include <string>

namespace tw {

std::string deviceLanguage();
// The same rule applied to a locale name such as "zh_TW.UTF-8", "pt-BR" or "C"; "en" when
// it names no language.
std::string languageCodeOf(const std::string& locale);

}  // namespace tw
