// eng::Json on nlohmann-json: the protocol's wire format (compact, numbers as integers or
// seven significant digits, insertion order kept), what the reader accepts and refuses, and
// text that is always UTF-8 on the way out.

#include "base/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using eng::Json;

TEST(Json, WritesTheWireFormat) {
    // Whole values lose their decimal point, as -2.0 gives -2, and the others are rounded to seven
    // significant digits, so 12345678.5 becomes 1.234568e+07. NaN and infinity have no JSON form
    // and turn into null. In the last case the second set of "b" replaces 1 with 3 where it
    // stands, ahead of "a".
    const struct {
        Json value;
        const char* text;
    } cases[] = {
        {Json(), "null"},
        {Json(true), "true"},
        {Json(3), "3"},
        {Json(-2.0), "-2"},
        {Json(0.1f), "0.1"},
        {Json(1.0 / 3.0), "0.3333333"},
        {Json(12345678.5), "1.234568e+07"},
        {Json(2.5e15), "2.5e+15"},
        {Json(1e-7), "1e-07"},
        {Json(std::nan("")), "null"},
        {Json(std::numeric_limits<double>::infinity()), "null"},
        {Json("a\"b\\c\n\t/"), R"("a\"b\\c\n\t/")"},
        {Json(std::string("\x01", 1)), R"("\u0001")"},
        {Json("caff\xC3\xA8"), "\"caff\xC3\xA8\""},
        {Json::array({1, "x", Json::array()}), R"([1,"x",[]])"},
        {Json::object().set("b", 1).set("a", 2).set("b", 3), R"({"b":3,"a":2})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.dump(), c.text);
}

TEST(Json, SeventeenDigitsGiveBackEveryBitOfTheNumber) {
    // Seventeen significant digits tell any two doubles apart. The value next above 1.0 would
    // collapse to 1 at seven, and 0.1f widened to double is not the double 0.1.
    const double values[] = {1.0 / 3.0,           0.1f,   240.00000000000003,
                             -86.389419555664062, 1e-300, std::nextafter(1.0, 2.0),
                             123456789.123456789};
    for (double v : values) {
        const std::string text = Json(v).dump(17);
        // Compared exactly, since a tolerance would hide a lost last bit.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
    EXPECT_EQ(Json::array({1.0 / 3.0, 2}).dump(17), "[0.33333333333333331,2]") << "nested values too";
    EXPECT_EQ(Json(1.0 / 3.0).dump(), "0.3333333") << "seven unless asked";
}

TEST(Json, WritesUtf8WhateverTheStringHolds) {
    // Each byte that fits no valid sequence becomes its own U+FFFD, so the three bytes ED A0 80
    // give three of them. The literals around \xFF are split because b is a hex digit and would be
    // read into the escape.
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate's bytes
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"caf\xC3", "\"caf\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        const std::string out = Json(c.bytes).dump();
        // A second parser checks the output, so the test does not rest on eng::Json's own reader.
        EXPECT_TRUE(nlohmann::json::accept(out)) << out;
        EXPECT_EQ(out, c.text);
    }
}

TEST(Json, ReadsWhatItWroteBackEqual) {
    Json v = Json::object();
    v.set("cmd", "touch").set("x", 240.5).set("list", Json::array({true, nullptr, -7, "\xE2\x82\xAC"}));
    v.set("nested", Json::object().set("k", Json::array({Json::object()})));
    const std::string text = v.dump();
    const auto back = Json::parse(text);
    ASSERT_TRUE(back);
    // Equal text stands for equal values here because every number fits in seven digits; 1.0 / 3.0
    // would come back changed.
    EXPECT_EQ(back->dump(), text);
    EXPECT_EQ((*back)["list"][3].asString(), "\xE2\x82\xAC");
    EXPECT_EQ((*back)["x"].asNumber(), 240.5);
    EXPECT_EQ(back->members().front().first, "cmd") << "keys keep their order";
}

TEST(Json, RefusesWhatIsNotJsonOrNotUtf8) {
    const std::string bad[] = {
        "",
        "nul",
        "{\"a\":}",
        "[1,]",
        "{\"a\" 1}",
        "01",
        "1e400",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\xFF\"",
        "\"\xED\xA0\x80\"",
        "\"a\tb\"",
        "[1] x",
        std::string(66, '[') + std::string(66, ']'),
        // Bytes after a NUL are still part of the line: it is refused, not cut short.
        std::string(R"({"cmd":"step","frames":3})") + '\0' + "garbage",
        std::string(R"({"a":"x)") + '\0' + R"(y"})",
        std::string("[1]") + '\0',
    };
    for (const std::string& text : bad) {
        // Fresh for each text, so a reason left by an earlier refusal cannot pass for this one's.
        std::string why;
        EXPECT_FALSE(Json::parse(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    // One level fewer than the refused 66, which pins the nesting limit from both sides.
    EXPECT_TRUE(Json::parse(std::string(65, '[') + std::string(65, ']')));
    EXPECT_TRUE(Json::parse(" {\"a\" : [ 1 , 2.5e1 ] } \n"));
}

TEST(Json, ARepeatedKeyKeepsItsPlaceAndTheLastValue) {
    const auto v = Json::parse(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(v);
    // The later 3 takes over the first "a"'s place, just as a repeated set does.
    EXPECT_EQ(v->dump(), R"({"a":3,"b":2})");
}

}  // namespace
