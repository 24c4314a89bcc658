#include "host/settings.h"

#include <cstdlib>

namespace host {

const char* Environment(const char* variable) { return std::getenv(variable); }

std::string ValueOf(const Setting& setting, const HostSetting& row) {
  const char* value = row.variable ? setting(row.variable) : nullptr;
  return value ? value : "";
}

std::string Assignment(const HostSetting& row, const std::string& value) {
  return std::string(row.variable) + "=" + value;
}

}  // namespace host
