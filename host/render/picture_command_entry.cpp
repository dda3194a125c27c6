// The `picture` command, registered with the script's command table by the
// programs that link this file: panel-host in both builds, and the tests and
// benches through panel_host. It draws through take_picture, which the
// renderer, its plugin loader or (in a build without the renderer) a stand-in
// that refuses provides. The script layer does not know the command by name.
#include "host/panel.h"
#include "host/render/picture_command.h"
#include "host/script/script_runner.h"

namespace host::render {
namespace {

void add_picture_command(script::CommandTable& table) {
    script::Command command = picture_command_entry();
    command.run = [](script::Invocation& at) {
        at.script.out() << take_picture(at.script.require_panel(at), std::vector<std::string>(at.args.begin(), at.args.end()))
                        << "\n";
    };
    table.add(std::move(command));
}

// Added as the program starts, before main and so before any script makes
// the table.
[[maybe_unused]] const bool registered = (script::add_command_registration(add_picture_command), true);

}  // namespace
}  // namespace host::render
