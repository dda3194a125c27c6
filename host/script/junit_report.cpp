#include "host/script/junit_report.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/number_text.h"

namespace host::script {
namespace {

std::string xml_text(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\t': case '\n': case '\r': out += static_cast<char>(c); break;
            default:
                // XML 1.0 cannot hold other control characters, even escaped.
                if (c < 0x20) out += '?';
                else out += static_cast<char>(c);
        }
    }
    return out;
}

std::string stem(const std::string& name) {
    std::string file = name.substr(name.find_last_of("/\\") + 1);
    const std::size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

std::string junit_xml(const std::vector<ScriptReport>& reports) {
    unsigned tests = 0, failures = 0, errors = 0, skipped = 0;
    std::ostringstream suites;
    for (const ScriptReport& report : reports) {
        const ScriptOutcome& outcome = report.outcome;
        const unsigned suite_tests = static_cast<unsigned>(outcome.checks.size()) + (outcome.error || outcome.skipped ? 1 : 0);
        const unsigned suite_errors = outcome.error ? 1 : 0, suite_skipped = outcome.skipped ? 1 : 0;
        tests += suite_tests;
        failures += outcome.failed;
        errors += suite_errors;
        skipped += suite_skipped;
        const std::string classname = xml_text(stem(report.name));
        suites << "  <testsuite name=\"" << xml_text(report.name) << "\" tests=\"" << suite_tests << "\" failures=\""
               << outcome.failed << "\" errors=\"" << suite_errors << "\" skipped=\"" << suite_skipped
               << "\" time=\"" << seconds_text(report.seconds) << "\">\n";
        for (const CheckRecord& check : outcome.checks) {
            std::string name = "line " + std::to_string(check.line);
            if (check.row != 0) name += " row " + std::to_string(check.row);
            name += ": " + check.command;
            suites << "    <testcase classname=\"" << classname << "\" name=\"" << xml_text(name) << "\"";
            if (check.passed) {
                suites << "/>\n";
            } else {
                suites << ">\n      <failure message=\"" << xml_text(check.message) << "\"/>\n    </testcase>\n";
            }
        }
        if (outcome.error)
            suites << "    <testcase classname=\"" << classname << "\" name=\"script\">\n      <error message=\""
                   << xml_text(outcome.error_message) << "\"/>\n    </testcase>\n";
        if (outcome.skipped)
            suites << "    <testcase classname=\"" << classname << "\" name=\"script\">\n      <skipped message=\""
                   << xml_text(outcome.skip_reason) << "\"/>\n    </testcase>\n";
        suites << "  </testsuite>\n";
    }
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"panel-host\" tests=\"" << tests
        << "\" failures=\"" << failures << "\" errors=\"" << errors << "\" skipped=\"" << skipped << "\">\n"
        << suites.str() << "</testsuites>\n";
    return out.str();
}

void write_junit(const std::string& path, const std::vector<ScriptReport>& reports) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << junit_xml(reports);
    file.close();
    if (!file) throw HostError("--junit: cannot write " + path);
}

}  // namespace host::script
