#include "base/Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {
const std::string kEmptyString;
const std::vector<Json> kEmptyItems;
const std::vector<std::pair<std::string, Json>> kEmptyMembers;
const Json kNull;
// Nesting deeper than this is refused so a hostile line cannot exhaust the stack.
constexpr int kMaxDepth = 64;

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    std::optional<Json> run(std::string* error) {
        skipSpace();
        auto v = value(0);
        if (v) {
            skipSpace();
            if (pos_ != s_.size()) v = fail("unexpected text after the value");
        }
        if (!v && error) *error = error_ + " at offset " + std::to_string(pos_);
        return v;
    }

private:
    std::optional<Json> fail(const char* why) {
        if (error_.empty()) error_ = why;
        return std::nullopt;
    }
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }
    std::optional<Json> value(int depth) {
        if (depth > kMaxDepth) return fail("nesting too deep");
        if (pos_ >= s_.size()) return fail("unexpected end of input");
        char c = s_[pos_];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') {
            std::string str;
            if (!string(str)) return std::nullopt;
            return Json(std::move(str));
        }
        if (literal("true")) return Json(true);
        if (literal("false")) return Json(false);
        if (literal("null")) return Json(nullptr);
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        return fail("unexpected character");
    }
    std::optional<Json> number() {
        size_t start = pos_;
        if (s_[pos_] == '-') ++pos_;
        auto digits = [&] {
            size_t b = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ > b;
        };
        if (!digits()) return fail("malformed number");
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits()) return fail("malformed number");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) return fail("malformed number");
        }
        std::string text(s_.substr(start, pos_ - start));
        double v = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(v)) return fail("number out of range");
        return Json(v);
    }
    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(uint32_t& cp) {
        if (pos_ + 4 > s_.size()) return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            char h = s_[pos_++];
            cp <<= 4;
            if (h >= '0' && h <= '9') cp |= uint32_t(h - '0');
            else if (h >= 'a' && h <= 'f') cp |= uint32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') cp |= uint32_t(h - 'A' + 10);
            else return false;
        }
        return true;
    }
    bool string(std::string& out) {
        ++pos_;  // opening quote
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) { fail("control character in string"); return false; }
            if (c != '\\') { out += c; continue; }
            if (pos_ >= s_.size()) break;
            char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t cp;
                if (!hex4(cp)) { fail("bad \\u escape"); return false; }
                if (cp >= 0xD800 && cp < 0xDC00 && pos_ + 6 <= s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
                    pos_ += 2;
                    uint32_t lo;
                    if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) { fail("bad surrogate pair"); return false; }
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default: fail("bad escape"); return false;
            }
        }
        fail("unterminated string");
        return false;
    }
    std::optional<Json> array(int depth) {
        ++pos_;
        Json arr = Json::array();
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == ']') { ++pos_; return arr; }
        while (true) {
            skipSpace();
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            arr.push(std::move(*v));
            skipSpace();
            if (pos_ >= s_.size()) return fail("unterminated array");
            if (s_[pos_] == ',') { ++pos_; continue; }
            if (s_[pos_] == ']') { ++pos_; return arr; }
            return fail("expected , or ]");
        }
    }
    std::optional<Json> object(int depth) {
        ++pos_;
        Json obj = Json::object();
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == '}') { ++pos_; return obj; }
        while (true) {
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a member name");
            std::string key;
            if (!string(key)) return std::nullopt;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':') return fail("expected :");
            ++pos_;
            skipSpace();
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            obj.set(key, std::move(*v));
            skipSpace();
            if (pos_ >= s_.size()) return fail("unterminated object");
            if (s_[pos_] == ',') { ++pos_; continue; }
            if (s_[pos_] == '}') { ++pos_; return obj; }
            return fail("expected , or }");
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

void dumpString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}
} // namespace

Json Json::array(std::initializer_list<Json> items) {
    Json j;
    j.type_ = Type::Array;
    j.arr_ = std::make_shared<std::vector<Json>>(items);
    return j;
}

Json Json::object() {
    Json j;
    j.type_ = Type::Object;
    j.obj_ = std::make_shared<std::vector<std::pair<std::string, Json>>>();
    return j;
}

const std::string& Json::asString() const { return isString() ? str_ : kEmptyString; }
const std::vector<Json>& Json::items() const { return isArray() ? *arr_ : kEmptyItems; }
const std::vector<std::pair<std::string, Json>>& Json::members() const { return isObject() ? *obj_ : kEmptyMembers; }

size_t Json::size() const {
    if (isArray()) return arr_->size();
    if (isObject()) return obj_->size();
    return 0;
}

const Json& Json::operator[](size_t i) const {
    if (!isArray() || i >= arr_->size()) return kNull;
    return (*arr_)[i];
}

const Json& Json::operator[](std::string_view key) const {
    for (auto& [k, v] : members())
        if (k == key) return v;
    return kNull;
}

bool Json::has(std::string_view key) const {
    for (auto& m : members())
        if (m.first == key) return true;
    return false;
}

Json& Json::set(std::string_view key, Json value) {
    if (!isObject()) *this = object();
    else if (obj_.use_count() > 1) obj_ = std::make_shared<std::vector<std::pair<std::string, Json>>>(*obj_);
    for (auto& m : *obj_)
        if (m.first == key) { m.second = std::move(value); return *this; }
    obj_->emplace_back(std::string(key), std::move(value));
    return *this;
}

Json& Json::push(Json value) {
    if (!isArray()) *this = array();
    else if (arr_.use_count() > 1) arr_ = std::make_shared<std::vector<Json>>(*arr_);
    arr_->push_back(std::move(value));
    return *this;
}

void Json::dumpTo(std::string& out) const {
    switch (type_) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += bool_ ? "true" : "false"; break;
    case Type::Number: {
        if (!std::isfinite(num_)) {
            out += "null";  // JSON has no NaN or infinity
        } else if (std::nearbyint(num_) == num_ && std::fabs(num_) < 1e15) {
            out += std::to_string(int64_t(num_));
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.7g", num_);
            out += buf;
        }
        break;
    }
    case Type::String: dumpString(out, str_); break;
    case Type::Array: {
        out += '[';
        bool first = true;
        for (auto& v : *arr_) {
            if (!first) out += ',';
            first = false;
            v.dumpTo(out);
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
            v.dumpTo(out);
        }
        out += '}';
        break;
    }
    }
}

std::string Json::dump() const {
    std::string out;
    dumpTo(out);
    return out;
}

std::optional<Json> Json::parse(std::string_view text, std::string* error) { return Parser(text).run(error); }

} // namespace eng
