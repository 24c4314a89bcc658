/*
 * Sets LC_CTYPE process-wide first, because nl_langinfo reports the current locale's codeset.
 */
#include "host/utf8_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace host {

bool Utf8Locale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace host
