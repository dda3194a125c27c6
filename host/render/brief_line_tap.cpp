#include "host/render/brief_line_tap.h"

#include "host/gauge_state.h"
#include "host/panel.h"

namespace host::render {

BriefLineTap::BriefLineTap(std::streambuf* target, PanelSource panel, BriefHandler on_brief)
    : target_(target), panel_(std::move(panel)), on_brief_(std::move(on_brief)) {}

BriefLineTap::int_type BriefLineTap::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    if (traits_type::eq_int_type(target_->sputc(character), traits_type::eof())) return traits_type::eof();
    if (character == '\n') end_line();
    else line_ += character;
    return c;
}

std::streamsize BriefLineTap::xsputn(const char* text, std::streamsize count) {
    const std::streamsize written = target_->sputn(text, count);
    for (std::streamsize n = 0; n < written; ++n) {
        if (text[n] == '\n') end_line();
        else line_ += text[n];
    }
    return written;
}

int BriefLineTap::sync() { return target_->pubsync(); }

void BriefLineTap::end_line() {
    std::string line;
    line.swap(line_);
    // Brief lines start with the simulated time; anything else is not one.
    if (line.rfind("t=", 0) != 0) return;
    const Panel* panel = panel_ ? panel_() : nullptr;
    if (panel && line == to_brief(panel->state())) {
        target_->pubsync();
        on_brief_(*panel);
    }
}

}  // namespace host::render
