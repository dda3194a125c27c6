// JSON for the bench's HTTP API: a small value type, a strict parser of
// request bodies and the writing of texts and numbers into replies and into
// their sentences.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host::serve {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue>;

    JsonValue() = default;  // null
    explicit JsonValue(bool value) : value_(value) {}
    explicit JsonValue(double value) : value_(value) {}
    explicit JsonValue(std::string value) : value_(std::move(value)) {}
    explicit JsonValue(Array value) : value_(std::move(value)) {}
    explicit JsonValue(Object value) : value_(std::move(value)) {}

    bool is_null() const { return std::holds_alternative<std::monostate>(value_); }
    bool is_bool() const { return std::holds_alternative<bool>(value_); }
    bool is_number() const { return std::holds_alternative<double>(value_); }
    bool is_string() const { return std::holds_alternative<std::string>(value_); }
    bool is_object() const { return std::holds_alternative<Object>(value_); }

    bool as_bool() const { return std::get<bool>(value_); }
    double as_number() const { return std::get<double>(value_); }
    const std::string& as_string() const { return std::get<std::string>(value_); }
    const Object& as_object() const { return std::get<Object>(value_); }

    // The member `name` of an object, or nothing (also when this is no object).
    const JsonValue* find(const std::string& name) const;

private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> value_;
};

// Parses a whole JSON text; nothing, with `error` saying what is wrong and
// where, when it is not one JSON value (nesting deeper than 32 is refused).
std::optional<JsonValue> parse_json(const std::string& text, std::string& error);

// A text as a JSON string, quotes included; bytes that are not valid UTF-8
// are written as U+FFFD.
std::string json_text(const std::string& text);
// A finite number as JSON (shortest form that reads back the same); null
// for not-a-number and the infinities.
std::string json_number(double value);
// A finite number as a person writes it in a sentence: the fewest digits
// that read back the same, never in exponent form (600, 12.5, 0.001);
// "not a number", "infinity" or "-infinity" otherwise.
std::string number_text(double value);

}  // namespace host::serve
