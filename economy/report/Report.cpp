#include "economy/report/Report.h"

namespace brimo::economy {

bool WriteReport(const std::vector<std::string>&, const std::vector<std::string>*,
                 const ReportOptions&, std::ostream&, std::string* error) {
    if (error) *error = "the report is not built yet";
    return false;
}

ProgressBar::ProgressBar(std::ostream& out, int total, bool enabled)
    : out_(out), total_(total), enabled_(enabled) {}
void ProgressBar::Advance(int done) { done_ += done; }
void ProgressBar::Finish() { finished_ = true; }
void ProgressBar::Draw() {}

}  // namespace brimo::economy
