// JSON for the bench's HTTP API: a small value type and a strict parser of
// request bodies. Texts and numbers are written into replies and sentences
// by the host's own writers, which this header brings.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/json_writer.h"
#include "host/number_text.h"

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

}  // namespace host::serve
