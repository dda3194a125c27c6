#include "host/panel_config.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "host/host_error.h"

namespace host {
namespace {

std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The line without its comment: "//" anywhere, or ";" at its start.
std::string without_comment(const std::string& line) {
    std::string text = line.substr(0, line.find("//"));
    if (const std::string kept = trimmed(text); !kept.empty() && kept[0] == ';') return {};
    return text;
}

std::vector<std::string> fields_of(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

std::optional<int> whole_number(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

bool is_window_section(const std::string& section) {
    const std::string name = lower(section);
    if (name.size() <= 6 || name.compare(0, 6, "window") != 0) return false;
    for (std::size_t n = 6; n < name.size(); ++n)
        if (!std::isdigit(static_cast<unsigned char>(name[n]))) return false;
    return true;
}

bool is_gauge_key(const std::string& key) {
    if (key.size() <= 5 || key.compare(0, 5, "gauge") != 0) return false;
    for (std::size_t n = 5; n < key.size(); ++n)
        if (!std::isdigit(static_cast<unsigned char>(key[n]))) return false;
    return true;
}

class Reader {
public:
    explicit Reader(std::string name) { config_.name = std::move(name); }

    void line(unsigned number, const std::string& raw) {
        number_ = number;
        const std::string text = trimmed(without_comment(raw));
        if (text.empty()) return;
        if (text.front() == '[') {
            if (text.back() != ']') throw error("a section line must end with ']': " + text);
            const std::string section = trimmed(text.substr(1, text.size() - 2));
            if (is_window_section(section)) {
                config_.windows.push_back({.line = number, .section = section});
                window_ = &config_.windows.back();
            } else {
                window_ = nullptr;
                in_other_section_ = true;
                note("section [" + section + "] is not used by this host");
            }
            return;
        }
        if (!window_) {
            if (!in_other_section_) note("lines outside a [WindowNN] section are not used by this host");
            in_other_section_ = true;
            return;
        }
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos) throw error("expected KEY=VALUE, found \"" + text + "\"");
        const std::string key = lower(trimmed(text.substr(0, equals)));
        const std::string value = trimmed(text.substr(equals + 1));
        if (is_gauge_key(key)) window_->gauges.push_back(gauge_line(key, value));
        else if (key == "background_color") window_->background_color = numbers<3>(key, value, 0, 255);
        else if (key == "size_mm") window_->size_mm = numbers<2>(key, value, 1, 16384);
        else if (key == "file") {
            window_->background_file = value;
            window_->background_file_line = number;
        } else if (key == "ident") window_->ident = value;
        else note(key + "= is not used by this host");
    }

    PanelConfig finish() { return std::move(config_); }

private:
    HostError error(const std::string& what) const {
        return HostError(config_.name + ":" + std::to_string(number_) + ": " + what);
    }
    void note(const std::string& what) { config_.notes.push_back(config_.name + ":" + std::to_string(number_) + ": " + what); }

    template <std::size_t N>
    std::array<int, N> numbers(const std::string& key, const std::string& value, int least, int most) const {
        const std::vector<std::string> fields = fields_of(value);
        if (fields.size() != N)
            throw error(key + "= takes " + std::to_string(N) + " numbers separated by commas, found \"" + value + "\"");
        std::array<int, N> result{};
        for (std::size_t n = 0; n < N; ++n) {
            const std::optional<int> number = whole_number(fields[n]);
            if (!number || *number < least || *number > most)
                throw error(key + "=: \"" + fields[n] + "\" is not a whole number from " + std::to_string(least) +
                            " to " + std::to_string(most));
            result[n] = *number;
        }
        return result;
    }

    PanelGaugeLine gauge_line(const std::string& key, const std::string& value) const {
        const std::vector<std::string> fields = fields_of(value);
        const std::string usage = key + "=module!gauge, x, y[, w[, h]]";
        if (fields.size() < 3 || fields.size() > 5)
            throw error("expected " + usage + ", found \"" + value + "\"");
        const std::size_t bang = fields[0].find('!');
        PanelGaugeLine gauge{.line = number_, .key = key};
        if (bang == std::string::npos || bang == 0 || bang + 1 == fields[0].size())
            throw error(key + ": \"" + fields[0] + "\" is not module!gauge");
        gauge.module = trimmed(fields[0].substr(0, bang));
        gauge.gauge = trimmed(fields[0].substr(bang + 1));
        const char* const names[] = {"x", "y", "width", "height"};
        std::array<int, 4> numbers{};
        for (std::size_t n = 1; n < fields.size(); ++n) {
            const std::optional<int> number = whole_number(fields[n]);
            const bool size = n >= 3;
            if (!number || *number < (size ? 1 : -16384) || *number > 16384)
                throw error(key + ": the " + names[n - 1] + " \"" + fields[n] + "\" is not a whole number" +
                            (size ? " from 1 to 16384" : " from -16384 to 16384"));
            numbers[n - 1] = *number;
        }
        gauge.x = numbers[0];
        gauge.y = numbers[1];
        if (fields.size() >= 4) gauge.width = numbers[2];
        if (fields.size() == 5) gauge.height = numbers[3];
        return gauge;
    }

    PanelConfig config_;
    PanelWindowConfig* window_ = nullptr;
    bool in_other_section_ = false;
    unsigned number_ = 0;
};

}  // namespace

PanelConfig read_panel_config(const std::string& text, const std::string& name) {
    Reader reader(name);
    std::istringstream lines(text);
    std::string line;
    unsigned number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        reader.line(number, line);
    }
    return reader.finish();
}

PanelConfig load_panel_config(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw HostError("cannot read the panel configuration " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return read_panel_config(text.str(), path);
}

}  // namespace host
