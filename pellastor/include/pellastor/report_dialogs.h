// The report's dialog templates, registered under the report's module.
#pragma once

namespace pellastor {

// Registers the templates once; later calls do nothing.
void RegisterReportDialogs();

}  // namespace pellastor
