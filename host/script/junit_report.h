// Script outcomes as JUnit XML, the form CI systems read: one test suite a
// script, one test case a check, a script error as an error case and a
// skipped script as a skipped case.
#pragma once

#include <string>
#include <vector>

#include "host/script/script_runner.h"

namespace host::script {

struct ScriptReport {
    std::string name;  // the script's file name
    ScriptOutcome outcome;
    double seconds = 0.0;  // wall time it took
};

std::string junit_xml(const std::vector<ScriptReport>& reports);
// Writes the XML to `path`; throws HostError when it cannot.
void write_junit(const std::string& path, const std::vector<ScriptReport>& reports);

}  // namespace host::script
