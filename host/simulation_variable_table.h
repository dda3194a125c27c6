// The simulation variables the gauges read, written once: each variable's
// token, the name scripts may write for it, its unit, the gauges that read
// it, and the field of the live bench that sets it. The bench's
// /api/variables routes and its page, the scripts' `set` and `ramp` (a
// variable by name as well as by token) and the README's table of the
// variables each gauge reads are all made from it. The values themselves
// live in SimulationVariables, by token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A field of the live bench: a number the user types, in the field's unit,
// which sets one or more variables.
struct BenchField {
    std::string name;   // in the bench's JSON and the page's element id: "wind_speed"
    std::string label;  // what the page writes before it: "Wind speed"
    std::string unit;   // what the page writes after it: "kt"
    double step = 1;    // the page's step between values
    bool has_minimum = false;
    double minimum = 0;  // the lowest value the page offers, when has_minimum
};

struct SimulationVariable {
    std::int32_t token = 0;
    std::string name;  // the host's name for it, which scripts may write for the token: "AIRCRAFT_LATITUDE"
    std::string unit;  // the variable's own unit: "metres north, 10001750 = 90 degrees"
    std::vector<std::string> gauges;  // the gauges that read it, by the names their modules declare
    std::string field;  // the bench field that sets it
    // The variable's value for a field value: field value times
    // numerator / denominator (the variable's units in one field unit).
    double numerator = 1, denominator = 1;

    double from_field(double field_value) const { return field_value * numerator / denominator; }
    double to_field(double value) const { return value * denominator / numerator; }
};

class SimulationVariableTable {
public:
    SimulationVariableTable(std::vector<BenchField> fields, std::vector<SimulationVariable> variables);

    const std::vector<BenchField>& fields() const { return fields_; }
    // In the order of the table: by gauge, then by token.
    const std::vector<SimulationVariable>& variables() const { return variables_; }

    const SimulationVariable* find(std::int32_t token) const;
    // By its name, written exactly as the table writes it.
    const SimulationVariable* find(std::string_view name) const;
    const BenchField* field(std::string_view name) const;
    // The variables a field sets, in table order.
    std::vector<const SimulationVariable*> variables_of(std::string_view field) const;
    // The gauges the table names, in table order, each once.
    std::vector<std::string> gauges() const;

    // The README's table of the variables each gauge reads, in Markdown.
    std::string markdown() const;

private:
    std::vector<BenchField> fields_;
    std::vector<SimulationVariable> variables_;
};

// The variables of the gauges this project ships.
const SimulationVariableTable& simulation_variable_table();

}  // namespace host
