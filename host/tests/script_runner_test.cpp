// The script runner in process: the command table's help and README table,
// tables of cases, variables and the JUnit report.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "host/script/junit_report.h"
#include "host/script/script_runner.h"

namespace host::script {
namespace {

struct ScriptRun {
    std::ostringstream out, errors;
    ScriptOutcome outcome;
};

ScriptRun run_script(const std::string& text, const std::string& name = "/work/cases/test.phs") {
    ScriptRun run;
    ScriptOptions options;
    options.module_path = {GAUGE_MODULE_DIR, TEST_GAUGE_DIR};
    ScriptRunner runner(run.out, run.errors, options);
    run.outcome = runner.run(text, name);
    return run;
}

TEST(CommandTable, HelpAndReadmeTableListEveryCommandOnce) {
    const CommandTable& table = script_commands();
    const std::string help = table.help();
    const std::string markdown = table.markdown();
    for (const Command& command : table.commands()) {
        const std::string synopsis = command.usage.empty() ? command.name : command.name + " " + command.usage;
        EXPECT_NE(help.find("  " + synopsis), std::string::npos) << synopsis;
        std::string escaped;
        for (char c : synopsis) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
        EXPECT_NE(markdown.find("| `" + escaped + "` |"), std::string::npos) << synopsis;
        std::size_t name_words = 0;
        std::vector<std::string> words;
        std::istringstream name(command.name);
        for (std::string word; name >> word;) words.push_back(word);
        EXPECT_EQ(table.find(words, &name_words), &command) << command.name << " is listed twice";
    }
}

// The picture command comes from outside the script layer, registered by
// this program linking panel_host; once the table is made, a registration
// can no longer reach it and is refused, and no name is taken twice.
TEST(CommandTable, TakesRegistrationsOnlyBeforeItIsFirstUsed) {
    const CommandTable& table = script_commands();
    std::size_t name_words = 0;
    const Command* picture = table.find({"picture", "out.png"}, &name_words);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->section, Section::pictures);
    EXPECT_TRUE(picture->run);
    EXPECT_THROW(add_command_registration([](CommandTable&) {}), std::logic_error);

    CommandTable own;
    own.add({.name = "spin"});
    EXPECT_THROW(own.add({.name = "spin"}), std::logic_error);
    EXPECT_EQ(own.commands().size(), 1u);
}

TEST(ScriptRunner, TableRunsItsBlockOncePerRowWithTheRowsValues) {
    const ScriptRun run = run_script(
        "table word count\n"
        "  alpha 1\n"
        "  \"two words\" 2\n"
        "do\n"
        "  echo [$word] ${count}x $$5\n"
        "end\n");
    EXPECT_FALSE(run.outcome.error) << run.errors.str();
    EXPECT_EQ(run.out.str(), "[alpha] 1x $5\n[two words] 2x $5\n");
}

TEST(ScriptRunner, ScriptFolderIsAWindowsPathOnZ) {
    const ScriptRun run = run_script("echo $SCRIPT_DIR\n", "/work/cases/test.phs");
    EXPECT_EQ(run.out.str(), "Z:\\work\\cases\n");
}

TEST(ScriptRunner, TableMistakesNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"table a\n  1\nend\n", "test.phs:1: the table has no \"do\" line after its rows"},
        {"table a\ndo\nend\n", "test.phs:1: the table has no rows"},
        {"table a a\n  1 2\ndo\nend\n", "test.phs:1: table: the name a is there twice"},
        {"table a\n  1\ndo\n  echo $b\nend\n", "test.phs:4 (row 2): unknown variable $b (the table names a)"},
        {"do\n", "test.phs:1: \"do\" without a table"},
        {"table a\n  1\ndo\n  echo\n", "test.phs:1: the table's block has no \"end\" line"},
    };
    for (const Case& c : cases) {
        const ScriptRun run = run_script(c.text);
        EXPECT_TRUE(run.outcome.error) << c.text;
        EXPECT_NE(run.errors.str().find(c.message), std::string::npos) << run.errors.str();
    }
}

TEST(JunitReport, HoldsEachCheckAndTheScriptError) {
    ScriptRun run = run_script(
        "load probe700\n"
        "update\n"
        "table icon\n  0\n  1\ndo\n  expect element 2 icon $icon\nend\n"
        "spin <3>\n");
    ASSERT_TRUE(run.outcome.error);
    ASSERT_EQ(run.outcome.checks.size(), 2u);
    const std::string xml = junit_xml({{"cases/test.phs", run.outcome, 0.25}});
    EXPECT_NE(xml.find("<testsuite name=\"cases/test.phs\" tests=\"3\" failures=\"1\" errors=\"1\" skipped=\"0\" "
                       "time=\"0.25\">"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<testcase classname=\"test\" name=\"line 7 row 4: expect element 2 icon 0\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("name=\"line 7 row 5: expect element 2 icon 1\">\n      <failure message=\"element 2 icon "
                       "is 0, expected 1\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<error message=\"/work/cases/test.phs:9: unknown command &quot;spin&quot;"), std::string::npos)
        << xml;
}

}  // namespace
}  // namespace host::script
