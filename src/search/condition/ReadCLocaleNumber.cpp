#include "search/condition/ReadCLocaleNumber.h"

#include <locale.h>
#include <stdlib.h>

#include <new>

namespace quenwick {

namespace read_c_locale_number_detail {

locale_t CLocale()
{
    // Made once and never freed: conversions on every thread share it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (locale == nullptr) {
        throw std::bad_alloc();
    }
    return locale;
}

}  // namespace read_c_locale_number_detail

std::size_t ReadCLocaleNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = strtod_l(text, &end, read_c_locale_number_detail::CLocale());
    return static_cast<std::size_t>(end - text);
}

}  // namespace quenwick
