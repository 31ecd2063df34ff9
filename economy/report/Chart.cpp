#include "economy/report/Sessions.h"

namespace brimo::economy {
bool WriteChart(const SessionSet&, const SessionSet*, const std::string&, std::string* error) {
    if (error) *error = "chart not drawn yet";
    return false;
}
}  // namespace brimo::economy
