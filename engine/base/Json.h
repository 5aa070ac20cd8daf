#pragma once
// A small JSON value for the automation protocol and the event record: null, bool,
// number, string, array and object (keys keep their insertion order), with a strict
// parser that reports errors instead of throwing, and a compact writer. Reading and string
// writing go through nlohmann-json: parsing is linear and validates UTF-8, and every text
// written is UTF-8 (bytes that are not become U+FFFD).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Json {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : type_(Type::Bool), bool_(b) {}
    Json(int v) : type_(Type::Number), num_(v) {}
    Json(int64_t v) : type_(Type::Number), num_(double(v)) {}
    Json(unsigned v) : type_(Type::Number), num_(v) {}
    Json(uint64_t v) : type_(Type::Number), num_(double(v)) {}
    Json(float v) : type_(Type::Number), num_(v) {}
    Json(double v) : type_(Type::Number), num_(v) {}
    Json(const char* s) : type_(Type::String), str_(s) {}
    Json(std::string s) : type_(Type::String), str_(std::move(s)) {}
    Json(std::string_view s) : type_(Type::String), str_(s) {}

    static Json array(std::initializer_list<Json> items = {});
    static Json object();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }

    bool asBool(bool fallback = false) const { return isBool() ? bool_ : fallback; }
    double asNumber(double fallback = 0) const { return isNumber() ? num_ : fallback; }
    const std::string& asString() const;

    /// Array items (empty for other types).
    const std::vector<Json>& items() const;
    /// Object members in insertion order (empty for other types).
    const std::vector<std::pair<std::string, Json>>& members() const;
    size_t size() const;
    const Json& operator[](size_t i) const;
    /// Member lookup; a missing key (or a non-object) gives a null value.
    const Json& operator[](std::string_view key) const;
    bool has(std::string_view key) const;

    /// Sets or replaces a member (turns a null value into an object).
    Json& set(std::string_view key, Json value);
    /// Appends an item (turns a null value into an array).
    Json& push(Json value);

    /// Compact text; numbers that are not whole get `digits` significant digits (17 round-trips a double).
    std::string dump(int digits = 7) const;
    /// Parses one JSON text; on failure returns nothing and, if given, writes the reason to error.
    static std::optional<Json> parse(std::string_view text, std::string* error = nullptr);

private:
    void dumpTo(std::string& out, int digits) const;

    Type type_ = Type::Null;
    bool bool_ = false;
    double num_ = 0;
    std::string str_;
    std::shared_ptr<std::vector<Json>> arr_;
    std::shared_ptr<std::vector<std::pair<std::string, Json>>> obj_;
};

}  // namespace eng
