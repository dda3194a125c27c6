// The `picture` command in the command table of every build: it draws through
// take_picture, which the renderer, its plugin loader or (in a build without
// the renderer) a stand-in that refuses provides.
#include "host/panel.h"
#include "host/render/picture_command.h"
#include "host/script/script_runner.h"

namespace host::render {

void add_picture_command(script::CommandTable& table) {
    script::Command command = picture_command_entry();
    command.run = [](script::Invocation& at) {
        at.script.out() << take_picture(at.script.require_panel(at), std::vector<std::string>(at.args.begin(), at.args.end()))
                        << "\n";
    };
    table.add(std::move(command));
}

}  // namespace host::render
