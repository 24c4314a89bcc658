/*
 * Looks up settings through a caller-supplied getter and reads them as text, an on/off switch or
 * the form messages quote.
 */
#include "host/settings.h"

#include <cstdlib>

namespace host {

const char* Environment(const char* variable) { return std::getenv(variable); }

std::string ValueOf(const Setting& setting, const HostSetting& row) {
  // A row without a variable, like kDropFile, never reaches the getter.
  const char* value = row.variable ? setting(row.variable) : nullptr;
  return value ? value : "";
}

bool IsOn(const Setting& setting, const HostSetting& row) {
  const std::string value = ValueOf(setting, row);
  return !value.empty() && value != "0" && value != "off";
}

std::string Assignment(const HostSetting& row, const std::string& value) {
  return std::string(row.variable) + "=" + value;
}

}  // namespace host
