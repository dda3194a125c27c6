// An output stream buffer for a script's output that passes everything on
// and notices the brief state lines (those of `show brief` and of
// `trace on`): at the end of each line it asks whether the line is the
// loaded gauge's brief state line as it is now, and if so calls a function
// with the panel. The script runner is not changed for it.
#pragma once

#include <functional>
#include <streambuf>
#include <string>

namespace host {
class Panel;
}

namespace host::render {

class BriefLineTap : public std::streambuf {
public:
    using PanelSource = std::function<const Panel*()>;
    using BriefHandler = std::function<void(const Panel&)>;

    BriefLineTap(std::streambuf* target, PanelSource panel, BriefHandler on_brief);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    void end_line();

    std::streambuf* target_;
    PanelSource panel_;
    BriefHandler on_brief_;
    std::string line_;
};

}  // namespace host::render
