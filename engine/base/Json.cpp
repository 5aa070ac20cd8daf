/*
 * Builds, reads, edits and writes Json values. Arrays and objects keep their contents behind a
 * shared_ptr, so copying a value shares them, and set and push clone a shared container before
 * changing it. Readers answer a wrong type, index or key with the static empty values below
 * instead of failing. parse lets nlohmann's SAX events drive a Builder that assembles the tree on
 * a stack, and dump walks the tree recursively.
 */
#include "base/Json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unordered_map>

namespace eng {

namespace {
// The accessors return references, so a miss needs an object that outlives the call.
const std::string kEmptyString;
const std::vector<Json> kEmptyItems;
const std::vector<std::pair<std::string, Json>> kEmptyMembers;
const Json kNull;
// Nesting deeper than this is refused so a hostile line cannot exhaust the stack of whoever
// walks the value afterwards.
constexpr size_t kMaxDepth = 65;

void dumpString(std::string& out, const std::string& s) {
    // nlohmann's writer escapes what JSON needs and turns every byte sequence that is not
    // UTF-8 (a lone surrogate's three bytes included) into U+FFFD, so a reply is always UTF-8.
    out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// nlohmann's messages open with a bracketed tag such as "[json.exception.parse_error.101] "; a
// message without one passes unchanged.
std::string withoutExceptionPrefix(const char* what) {
    std::string_view w(what);
    if (!w.empty() && w.front() == '[') {
        const size_t close = w.find("] ");
        if (close != std::string_view::npos) w.remove_prefix(close + 2);
    }
    return std::string(w);
}
}  // namespace

Json Json::array(std::initializer_list<Json> items) {
    Json j;
    j.type_ = Type::Array;
    // Allocated even for an empty list, because items, size and push dereference arr_ on the
    // strength of type_ alone.
    j.arr_ = std::make_shared<std::vector<Json>>(items);
    return j;
}

Json Json::object() {
    Json j;
    j.type_ = Type::Object;
    j.obj_ = std::make_shared<std::vector<std::pair<std::string, Json>>>();
    return j;
}

const std::string& Json::asString() const {
    return isString() ? str_ : kEmptyString;
}
const std::vector<Json>& Json::items() const {
    return isArray() ? *arr_ : kEmptyItems;
}
const std::vector<std::pair<std::string, Json>>& Json::members() const {
    return isObject() ? *obj_ : kEmptyMembers;
}

size_t Json::size() const {
    if (isArray()) return arr_->size();
    if (isObject()) return obj_->size();
    return 0;
}

const Json& Json::operator[](size_t i) const {
    if (!isArray() || i >= arr_->size()) return kNull;
    return (*arr_)[i];
}

// A linear scan; set and parse both keep keys unique, so the first match is the sole one.
const Json& Json::operator[](std::string_view key) const {
    for (auto& [k, v] : members())
        if (k == key) return v;
    // Null has no members either, so a chained lookup like v["a"]["b"] ends in null when "a" is
    // missing.
    return kNull;
}

bool Json::has(std::string_view key) const {
    for (auto& m : members())
        if (m.first == key) return true;
    return false;
}

Json& Json::set(std::string_view key, Json value) {
    // Any non-object, not just null, is discarded here. A shared object is cloned first so other
    // holders keep their view; in a.set("self", a) the argument is a second owner, so the clone
    // also prevents a cycle.
    if (!isObject())
        *this = object();
    else if (obj_.use_count() > 1)
        obj_ = std::make_shared<std::vector<std::pair<std::string, Json>>>(*obj_);
    for (auto& m : *obj_)
        if (m.first == key) {
            // A replaced member keeps its original position.
            m.second = std::move(value);
            return *this;
        }
    obj_->emplace_back(std::string(key), std::move(value));
    return *this;
}

Json& Json::push(Json value) {
    // The same rule as in set. The clone is one level deep: nested containers stay shared.
    if (!isArray())
        *this = array();
    else if (arr_.use_count() > 1)
        arr_ = std::make_shared<std::vector<Json>>(*arr_);
    arr_->push_back(std::move(value));
    return *this;
}

// Appends to one buffer throughout the recursion, which goes as deep as the value is nested;
// kMaxDepth bounds that for parsed values.
void Json::dumpTo(std::string& out, int digits) const {
    switch (type_) {
        case Type::Null:
            out += "null";
            break;
        case Type::Bool:
            out += bool_ ? "true" : "false";
            break;
        case Type::Number: {
            if (!std::isfinite(num_)) {
                out += "null";  // JSON has no NaN or infinity
            } else if (std::nearbyint(num_) == num_ && std::fabs(num_) < 1e15) {
                // Below 1e15 a whole double fits int64_t exactly, so 3.0 is written as 3 whatever
                // digits says, and -0.0 as 0. Larger whole numbers take the branch below:
                // 1234567890123456 with 7 digits gives 1.234568e+15.
                out += std::to_string(int64_t(num_));
            } else {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.*g", std::clamp(digits, 1, 17), num_);
                out += buf;
            }
            break;
        }
        case Type::String:
            dumpString(out, str_);
            break;
        case Type::Array: {
            out += '[';
            bool first = true;
            for (auto& v : *arr_) {
                if (!first) out += ',';
                first = false;
                v.dumpTo(out, digits);
            }
            out += ']';
            break;
        }
        case Type::Object: {
            out += '{';
            bool first = true;
            for (auto& [k, v] : *obj_) {
                if (!first) out += ',';
                first = false;
                dumpString(out, k);
                out += ':';
                v.dumpTo(out, digits);
            }
            out += '}';
            break;
        }
    }
}

std::string Json::dump(int digits) const {
    std::string out;
    dumpTo(out, digits);
    return out;
}

std::optional<Json> Json::parse(std::string_view text, std::string* error) {
    // No JSON text holds a raw NUL (in a string it must be escaped), and nlohmann's reader takes
    // one for the end of its input: the bytes after it would be dropped unseen.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) *error = "a NUL byte at offset " + std::to_string(nul);
        return std::nullopt;
    }
    // nlohmann's SAX parser validates UTF-8 and reads in one pass; this builder appends each
    // value where it belongs, finding a repeated key through an index, so parsing stays linear.
    struct Builder {
        // One open container. key holds the name read last, and index maps names to positions in
        // the member list; arrays use neither.
        struct Level {
            Json value;
            std::string key;
            std::unordered_map<std::string, size_t> index;
        };
        std::vector<Level> stack;
        std::optional<Json> root;
        std::string why;

        bool put(Json v) {
            if (stack.empty()) {
                root = std::move(v);
                return true;
            }
            Level& top = stack.back();
            if (top.value.type_ == Type::Array) {
                top.value.arr_->push_back(std::move(v));
                return true;
            }
            auto& members = *top.value.obj_;
            // try_emplace copies the key, leaving top.key intact for the move below. In
            // {"a":1,"b":2,"a":3} the second "a" finds position 0, giving a=3, b=2 in that order.
            auto [it, fresh] = top.index.try_emplace(top.key, members.size());
            if (fresh)
                members.emplace_back(std::move(top.key), std::move(v));
            else
                members[it->second].second = std::move(v);  // the last of repeated keys wins
            return true;
        }
        bool open(Json container) {
            // Up to 65 containers may be open at once; the 66th returns false, which stops the
            // parser.
            if (stack.size() >= kMaxDepth) {
                why = "nesting too deep";
                return false;
            }
            stack.push_back({std::move(container), {}, {}});
            return true;
        }
        bool close() {
            // Popped before put runs, so the finished container lands in its parent, or becomes
            // root if it was the outermost.
            Json v = std::move(stack.back().value);
            stack.pop_back();
            return put(std::move(v));
        }
        bool null() { return put(Json(nullptr)); }
        bool boolean(bool b) { return put(Json(b)); }
        // Numbers are stored as double, so integers beyond 2^53 may be rounded: 9007199254740993
        // becomes 9007199254740992.
        bool number_integer(nlohmann::json::number_integer_t v) { return put(Json(int64_t(v))); }
        bool number_unsigned(nlohmann::json::number_unsigned_t v) { return put(Json(uint64_t(v))); }
        bool number_float(nlohmann::json::number_float_t v, const std::string&) { return put(Json(double(v))); }
        bool string(std::string& s) { return put(Json(std::move(s))); }
        bool binary(nlohmann::json::binary_t&) { return false; }
        bool start_object(size_t) { return open(Json::object()); }
        bool key(std::string& k) {
            // The key waits in its own level while a nested value is built above it, and is used
            // when that value closes.
            stack.back().key = std::move(k);
            return true;
        }
        bool end_object() { return close(); }
        bool start_array(size_t) { return open(Json::array()); }
        bool end_array() { return close(); }
        bool parse_error(size_t, const std::string&, const nlohmann::json::exception& e) {
            why = withoutExceptionPrefix(e.what());
            return false;
        }
    };
    Builder builder;
    bool parsed = false;
    try {
        // The last two arguments make text after the value an error and refuse comments.
        parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                           true, false);
    } catch (const std::exception& e) {
        // An exception thrown during parsing becomes an error text, so the caller sees it as an
        // empty result.
        builder.why = withoutExceptionPrefix(e.what());
    }
    if (parsed && builder.root && builder.stack.empty()) return std::move(builder.root);
    // The generic text covers a failure that recorded no reason.
    if (error) *error = builder.why.empty() ? std::string("malformed JSON") : builder.why;
    return std::nullopt;
}

}  // namespace eng
