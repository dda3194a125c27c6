#include "host/serve/json.h"

#include <cstdlib>
#include <cstring>

#include "platform/code_page.h"

namespace host::serve {
namespace {

class Parser {
public:
    Parser(const std::string& text, std::string& error) : text_(text), error_(error) {}

    bool whole(JsonValue& value) {
        if (!parse_value(0, value)) return false;
        skip_blanks();
        if (at_ != text_.size()) return fail("text after the JSON value");
        return true;
    }

private:
    bool fail(const std::string& what) {
        error_ = "malformed JSON: " + what + " at byte " + std::to_string(at_);
        return false;
    }

    void skip_blanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool take(const char* word) {
        const std::size_t length = std::strlen(word);
        if (text_.compare(at_, length, word) != 0) return false;
        at_ += length;
        return true;
    }

    bool parse_value(int depth, JsonValue& out) {
        if (depth > 32) return fail("nesting too deep");
        skip_blanks();
        if (at_ >= text_.size()) return fail("a value missing");
        const char c = text_[at_];
        if (c == '{') return parse_object(depth, out);
        if (c == '[') return parse_array(depth, out);
        if (c == '"') {
            std::optional<std::string> text = parse_string();
            if (!text) return false;
            out = JsonValue(std::move(*text));
            return true;
        }
        if (take("true")) out = JsonValue(true);
        else if (take("false")) out = JsonValue(false);
        else if (take("null")) out = JsonValue();
        else return parse_number(out);
        return true;
    }

    bool parse_number(JsonValue& out) {
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (!digits()) return fail("not a value");
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits()) return fail("digits missing after the decimal point");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return fail("digits missing in the exponent");
        }
        const std::string number = text_.substr(start, at_ - start);
        out = JsonValue(std::strtod(number.c_str(), nullptr));
        return true;
    }

    std::optional<unsigned> hex4() {
        if (text_.size() - at_ < 4) return std::nullopt;
        unsigned code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9') code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= static_cast<unsigned>(c - 'A' + 10);
            else return std::nullopt;
        }
        return code;
    }

    std::optional<std::string> parse_string() {
        ++at_;  // the opening quote
        std::string out;
        while (true) {
            if (at_ >= text_.size()) {
                fail("a text without its closing quote");
                return std::nullopt;
            }
            const char c = text_[at_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("a control character inside a text");
                return std::nullopt;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) break;
            const char escape = text_[at_++];
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::optional<unsigned> code = hex4();
                if (!code) break;
                if (*code >= 0xD800 && *code < 0xDC00 && text_.compare(at_, 2, "\\u") == 0) {
                    at_ += 2;
                    std::optional<unsigned> low = hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) break;
                    *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*code >= 0xD800 && *code <= 0xDFFF) {
                    *code = 0xFFFD;
                }
                code_page::append_utf8(out, *code);
                continue;
            }
            default: break;
            }
            if (escape == 'u' || !std::strchr("\"\\/bfnrt", escape)) {
                fail("a bad escape inside a text");
                return std::nullopt;
            }
        }
        fail("a text without its closing quote");
        return std::nullopt;
    }

    bool parse_array(int depth, JsonValue& out) {
        ++at_;
        JsonValue::Array items;
        skip_blanks();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            out = JsonValue(std::move(items));
            return true;
        }
        while (true) {
            items.emplace_back();
            if (!parse_value(depth + 1, items.back())) return false;
            skip_blanks();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                out = JsonValue(std::move(items));
                return true;
            }
            return fail("',' or ']' expected");
        }
    }

    bool parse_object(int depth, JsonValue& out) {
        ++at_;
        JsonValue::Object members;
        skip_blanks();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            out = JsonValue(std::move(members));
            return true;
        }
        while (true) {
            skip_blanks();
            if (at_ >= text_.size() || text_[at_] != '"') return fail("a member name expected");
            std::optional<std::string> name = parse_string();
            if (!name) return false;
            skip_blanks();
            if (at_ >= text_.size() || text_[at_] != ':') return fail("':' expected");
            ++at_;
            if (members.count(*name) != 0) return fail("the member \"" + *name + "\" given twice");
            if (!parse_value(depth + 1, members[*name])) return false;
            skip_blanks();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                out = JsonValue(std::move(members));
                return true;
            }
            return fail("',' or '}' expected");
        }
    }

    const std::string& text_;
    std::string& error_;
    std::size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::find(const std::string& name) const {
    if (!is_object()) return nullptr;
    const Object& members = as_object();
    auto found = members.find(name);
    return found == members.end() ? nullptr : &found->second;
}

std::optional<JsonValue> parse_json(const std::string& text, std::string& error) {
    std::optional<JsonValue> value(std::in_place);
    if (!Parser(text, error).whole(*value)) value.reset();
    return value;
}

}  // namespace host::serve
