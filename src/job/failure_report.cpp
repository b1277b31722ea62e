#include "job/failure_report.hpp"

#include "services/diagnostics.hpp"

namespace envelope {

std::string FailureLine(const Failure& failure) { return DiagnosticLine(failure.Detail()); }

void ReportFailure(const Failure& failure) { Say(failure.Detail()); }

}  // namespace envelope
