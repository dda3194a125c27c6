#include "host/simulation_variable_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "host/host_error.h"

namespace host {
namespace {

// A name a script can write where a token goes: a letter first, so that it
// never reads as a number, then letters, digits and underscores.
bool is_variable_name(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A whole number as digits, anything else as the shortest text that reads back.
std::string number_text(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e18) return std::to_string(static_cast<long long>(value));
    char text[32];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

std::string token_text(std::int32_t token) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(token));
    return std::to_string(token) + " (" + hex + ")";
}

}  // namespace

SimulationVariableTable::SimulationVariableTable(std::vector<BenchField> fields,
                                                 std::vector<SimulationVariable> variables)
    : fields_(std::move(fields)), variables_(std::move(variables)) {
    std::set<std::string> field_names;
    for (const BenchField& field : fields_)
        if (!field_names.insert(field.name).second)
            throw HostError("the variable table names the bench field \"" + field.name + "\" twice");
    std::set<std::int32_t> tokens;
    std::set<std::string> names;
    for (const SimulationVariable& variable : variables_) {
        if (variable.token <= 0) throw HostError("the variable " + variable.name + " has no token above 0");
        if (!tokens.insert(variable.token).second)
            throw HostError("the variable table holds token " + token_text(variable.token) + " twice");
        if (!is_variable_name(variable.name))
            throw HostError("the variable name \"" + variable.name +
                            "\" is not a letter followed by letters, digits and underscores");
        if (!names.insert(variable.name).second)
            throw HostError("the variable table holds the name " + variable.name + " twice");
        if (!variable.field.empty() && !field_names.count(variable.field))
            throw HostError("the variable " + variable.name + " names no bench field of the table (\"" +
                            variable.field + "\")");
        if (!(variable.numerator != 0 && variable.denominator != 0 && std::isfinite(variable.numerator) &&
              std::isfinite(variable.denominator)))
            throw HostError("the variable " + variable.name + " has no finite conversion from its field");
    }
    for (const BenchField& field : fields_)
        if (variables_of(field.name).empty())
            throw HostError("the bench field \"" + field.name + "\" sets no variable");
}

const SimulationVariable* SimulationVariableTable::find(std::int32_t token) const {
    for (const SimulationVariable& variable : variables_)
        if (variable.token == token) return &variable;
    return nullptr;
}

const SimulationVariable* SimulationVariableTable::find(std::string_view name) const {
    for (const SimulationVariable& variable : variables_)
        if (variable.name == name) return &variable;
    return nullptr;
}

const BenchField* SimulationVariableTable::field(std::string_view name) const {
    for (const BenchField& field : fields_)
        if (field.name == name) return &field;
    return nullptr;
}

std::vector<const SimulationVariable*> SimulationVariableTable::variables_of(std::string_view field) const {
    std::vector<const SimulationVariable*> found;
    for (const SimulationVariable& variable : variables_)
        if (variable.field == field) found.push_back(&variable);
    return found;
}

std::vector<std::string> SimulationVariableTable::gauges() const {
    std::vector<std::string> gauges;
    for (const SimulationVariable& variable : variables_)
        for (const std::string& gauge : variable.gauges)
            if (std::find(gauges.begin(), gauges.end(), gauge) == gauges.end()) gauges.push_back(gauge);
    return gauges;
}

std::string SimulationVariableTable::markdown() const {
    std::ostringstream out;
    out << "| gauge | token | variable | unit | bench field |\n|---|---|---|---|---|\n";
    for (const std::string& gauge : gauges()) {
        std::vector<const SimulationVariable*> read;
        for (const SimulationVariable& variable : variables_)
            if (std::find(variable.gauges.begin(), variable.gauges.end(), gauge) != variable.gauges.end())
                read.push_back(&variable);
        std::stable_sort(read.begin(), read.end(),
                         [](const SimulationVariable* a, const SimulationVariable* b) { return a->token < b->token; });
        for (const SimulationVariable* variable : read) {
            std::string shown = "none";
            if (const BenchField* field = this->field(variable->field)) {
                shown = "`" + field->name + "`: " + field->label + ", " + field->unit;
                if (variable->numerator != 1 || variable->denominator != 1)
                    shown += ", times " + number_text(variable->numerator) +
                             (variable->denominator == 1 ? "" : "/" + number_text(variable->denominator));
            }
            out << "| `" << gauge << "` | " << token_text(variable->token) << " | `" << variable->name << "` | "
                << variable->unit << " | " << shown << " |\n";
        }
    }
    return out.str();
}

const SimulationVariableTable& simulation_variable_table() {
    // The gauges' tokens are those their modules declare (wind/wind_gauge.cpp,
    // navigator/wayfix_gauge.cpp); the radio reads no simulation variable.
    // The two headings are one field of the bench: it has one aircraft.
    static const SimulationVariableTable table(
        {
            {.name = "heading", .label = "Heading", .unit = "°", .step = 1},
            {.name = "latitude", .label = "Latitude", .unit = "° (N +)", .step = 0.01},
            {.name = "longitude", .label = "Longitude", .unit = "° (E +)", .step = 0.01},
            {.name = "wind_direction", .label = "Wind from", .unit = "°", .step = 1},
            {.name = "wind_speed", .label = "Wind speed", .unit = "kt", .step = 0.1, .has_minimum = true},
        },
        {
            {.token = 81,
             .name = "HEADING_WIND_GAUGE",
             .unit = "degrees",
             .gauges = {"ZOLV_WIND_GAUGE"},
             .field = "heading"},
            {.token = 343,
             .name = "WIND_SPEED",
             .unit = "knots",
             .gauges = {"ZOLV_WIND_GAUGE"},
             .field = "wind_speed"},
            {.token = 344,
             .name = "WIND_DIRECTION",
             .unit = "degrees, where the wind blows from",
             .gauges = {"ZOLV_WIND_GAUGE"},
             .field = "wind_direction"},
            {.token = 0x47,
             .name = "AIRCRAFT_LATITUDE",
             .unit = "metres north, 10001750 = 90 degrees",
             .gauges = {"wayfix"},
             .field = "latitude",
             .numerator = 10001750,
             .denominator = 90},
            {.token = 0x48,
             .name = "AIRCRAFT_LONGITUDE",
             .unit = "2^48 a turn eastward",
             .gauges = {"wayfix"},
             .field = "longitude",
             .numerator = 281474976710656.0,
             .denominator = 360},
            {.token = 0x56,
             .name = "HEADING_NAVIGATOR",
             .unit = "degrees",
             .gauges = {"wayfix"},
             .field = "heading"},
        });
    return table;
}

}  // namespace host
