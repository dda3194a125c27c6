// The table of simulation variables against what reads it and what it
// describes: its own rules, the bench fields' conversions, the scripts'
// variable names, the README's table of the variables each gauge reads, and
// the tokens each shipped module declares, read through the host's model of
// the loaded module.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/layout.h"
#include "host/panel.h"
#include "host/script/script_words.h"
#include "host/simulation_variable_table.h"
#include "host/words.h"

namespace host {
namespace {

std::string module_path(const std::string& name) { return std::string(GAUGE_MODULE_DIR) + "/" + name + ".so"; }

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

SimulationVariable variable(std::int32_t token, std::string name, std::string field) {
    return {.token = token, .name = std::move(name), .unit = "units", .gauges = {"probe"}, .field = std::move(field)};
}

TEST(SimulationVariableTable, RefusesATableThatIsNotOneEntryAToken) {
    const std::vector<BenchField> one_field = {{.name = "speed", .label = "Speed", .unit = "kt"}};
    struct Case {
        const char* what;
        std::vector<BenchField> fields;
        std::vector<SimulationVariable> variables;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a token twice", one_field, {variable(5, "A", "speed"), variable(5, "B", "speed")}, "token 5 (0x5) twice"},
        {"a name twice", one_field, {variable(5, "A", "speed"), variable(6, "A", "speed")}, "the name A twice"},
        {"a name that reads as a number", one_field, {variable(5, "0x10", "speed")}, "is not a letter followed"},
        {"a name with a blank", one_field, {variable(5, "WIND SPEED", "speed")}, "is not a letter followed"},
        {"token 0", one_field, {variable(0, "A", "speed")}, "no token above 0"},
        {"a field the table lacks", one_field, {variable(5, "A", "speed"), variable(6, "B", "height")},
         "names no bench field"},
        {"a field that sets nothing", {one_field[0], {.name = "height"}}, {variable(5, "A", "speed")},
         "\"height\" sets no variable"},
        {"a field twice", {one_field[0], one_field[0]}, {variable(5, "A", "speed")}, "\"speed\" twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            SimulationVariableTable table(c.fields, c.variables);
            ADD_FAILURE() << "the table was taken";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

// What a bench field's value sets, in each variable's own unit.
TEST(SimulationVariableTable, FieldsSetTheirVariablesInTheVariablesUnits) {
    const SimulationVariableTable& table = simulation_variable_table();
    struct Case {
        const char* field;
        double value;
        std::vector<std::pair<std::int32_t, double>> sets;
    };
    const std::vector<Case> cases = {
        {"heading", 90, {{81, 90}, {0x56, 90}}},
        {"latitude", 90, {{0x47, 10001750}}},
        {"latitude", -45, {{0x47, -5000875}}},
        {"longitude", 360, {{0x48, 281474976710656.0}}},
        {"longitude", -90, {{0x48, -70368744177664.0}}},
        {"wind_direction", 315, {{344, 315}}},
        {"wind_speed", 12.5, {{343, 12.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        std::vector<std::pair<std::int32_t, double>> sets;
        for (const SimulationVariable* v : table.variables_of(c.field)) sets.push_back({v->token, v->from_field(c.value)});
        EXPECT_EQ(sets, c.sets);
        for (const SimulationVariable* v : table.variables_of(c.field))
            EXPECT_DOUBLE_EQ(v->to_field(v->from_field(c.value)), c.value);
    }
    // Every field of the page, in the page's order.
    std::vector<std::string> names;
    for (const BenchField& field : table.fields()) names.push_back(field.name);
    EXPECT_EQ(names, (std::vector<std::string>{"heading", "latitude", "longitude", "wind_direction", "wind_speed"}));
}

// Scripts name a variable by token or by its name, as the table
// writes it.
TEST(SimulationVariableTable, ScriptsNameAVariableByTokenOrByName) {
    struct Case {
        const char* word;
        std::int32_t token;
    };
    for (const Case& c : std::vector<Case>{{"AIRCRAFT_LATITUDE", 0x47},
                                           {"AIRCRAFT_LONGITUDE", 0x48},
                                           {"HEADING_WIND_GAUGE", 81},
                                           {"HEADING_NAVIGATOR", 0x56},
                                           {"WIND_SPEED", 343},
                                           {"WIND_DIRECTION", 344},
                                           {"0x47", 0x47},
                                           {"343", 343},
                                           {"1000", 1000}})
        EXPECT_EQ(script::parse_token(c.word, 3), c.token) << c.word;
    for (const char* word : {"heading", "aircraft_latitude", "AIRCRAFT_LATITUDE_", "nan"}) {
        SCOPED_TRACE(word);
        try {
            script::parse_token(word, 7);
            ADD_FAILURE() << "taken as a token";
        } catch (const script::LineError& error) {
            EXPECT_EQ(error.line, 7u);
            const std::string message = error.what();
            EXPECT_NE(message.find(std::string("no simulation variable is named \"") + word + "\""), std::string::npos)
                << message;
            EXPECT_NE(message.find("WIND_DIRECTION"), std::string::npos) << message;
        }
    }
}

TEST(SimulationVariableTable, TheReadmesTableOfVariablesIsTheTables) {
    const std::string readme = file_text(README_FILE);
    const std::string begin = "<!-- simulation variables: made by panel-host --variables-markdown -->\n";
    const std::string end = "<!-- end of simulation variables -->";
    const std::size_t first = readme.find(begin);
    const std::size_t last = readme.find(end);
    ASSERT_NE(first, std::string::npos) << README_FILE << " has no block " << begin;
    ASSERT_NE(last, std::string::npos) << README_FILE << " has no end of the block: " << end;
    ASSERT_LT(first, last);
    const std::string documented = readme.substr(first + begin.size(), last - first - begin.size());
    EXPECT_EQ(documented, simulation_variable_table().markdown())
        << "the README's table of simulation variables is not the variable table's; run "
           "scripts/update-readme-commands.sh after a build";
}

// The tokens a loaded gauge declares: its elements' source variables as the
// host reads them from the records, and, once it ran an update, the
// variables its routines looked up.
std::set<std::int32_t> declared_tokens(const Panel& panel) {
    std::set<std::int32_t> tokens;
    for (const ElementState& element : panel.state().elements)
        for (const SourceState& source : element.sources)
            if (source.token != 0) tokens.insert(source.token);
    for (const ServiceCall& call : panel.service_log()) {
        if (call.service != "lookup_var" && call.service != "initialize_var") continue;
        const std::int32_t token = Words(call.arguments.at(0)).signed_word(layout::variable::token);
        if (token != 0) tokens.insert(token);
    }
    return tokens;
}

TEST(SimulationVariableTable, EachShippedGaugeReadsTheVariablesTheTableGivesIt) {
    const SimulationVariableTable& table = simulation_variable_table();
    struct Case {
        const char* module;
        // The radio's start reads and writes its settings file beside the
        // module: its records are read without starting it.
        bool run = true;
    };
    std::set<std::string> gauges_seen;
    for (const Case& c : std::vector<Case>{{"ZOLV_WIND_GAUGE"}, {"wayfix"}, {"radio", false}}) {
        SCOPED_TRACE(c.module);
        PanelOptions options;
        options.log_services = true;
        Panel panel(module_path(c.module), options);
        if (c.run) {
            panel.start();
            panel.update();
        }
        const std::string gauge = panel.model().name;
        gauges_seen.insert(gauge);
        std::set<std::int32_t> listed;
        for (const SimulationVariable& v : table.variables())
            for (const std::string& reader : v.gauges)
                if (reader == gauge) listed.insert(v.token);
        EXPECT_EQ(declared_tokens(panel), listed) << "gauge " << gauge;
        if (c.run) panel.stop();
    }
    // The table names no gauge that is not shipped.
    for (const std::string& gauge : table.gauges()) EXPECT_TRUE(gauges_seen.count(gauge)) << gauge;
}

}  // namespace
}  // namespace host
