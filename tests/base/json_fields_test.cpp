#include "base/json_fields.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vellora {
namespace {

// Every error spelled out with all it was told, so a test sees which error was chosen and
// what it was handed.
std::string kind_name(FieldKind kind) {
    switch (kind) {
        case FieldKind::Flag:
            return "flag";
        case FieldKind::Text:
            return "text";
        case FieldKind::Unsigned:
            return "unsigned";
        case FieldKind::Number:
            return "number";
        case FieldKind::Array:
            return "array";
        default:
            return "object";
    }
}

constexpr FieldWording kPlain{
    .not_a_record =
        [](std::string_view record) { return Error(kEFail, "record " + std::string(record)); },
    .wrong_kind =
        [](std::string_view record, std::string_view key, FieldKind kind, std::size_t bits) {
            return Error(kEFail, "kind " + std::string(record) + "." + std::string(key) + " " +
                                     kind_name(kind) + " " + std::to_string(bits));
        },
    .given_twice =
        [](std::string_view record, std::string_view key) {
            return Error(kEFail, "twice " + std::string(record) + "." + std::string(key));
        },
    .missing =
        [](std::string_view record, std::string_view key) {
            return Error(kEFail, "missing " + std::string(record) + "." + std::string(key));
        },
    .wrong_length =
        [](std::string_view record, std::size_t count, std::size_t fields) {
            return Error(kEFail, "length " + std::string(record) + " " + std::to_string(count) +
                                     "/" + std::to_string(fields));
        },
};

constexpr FieldWording kNoSignedZero = [] {
    FieldWording w = kPlain;
    w.negative_zero_is_unsigned = false;
    return w;
}();

json::Value parsed(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.ok()) << text;
    return v.ok() ? *v : json::Value();
}

std::string message(const Result<void>& r) {
    return r.ok() ? "ok" : r.error().message();
}

// Reads `text` into a T that starts as `start`; the message, and the value left behind.
template <typename T>
std::pair<std::string, T> read_as(const FieldWording& wording, std::string_view text, T start) {
    const FieldReader reader(wording, "R");
    T out = start;
    const auto r = reader.read(parsed(text), "k", out);
    return {message(r), out};
}

TEST(FieldReader, EachOutputTypeTakesOnlyItsKindAndIsLeftAloneOtherwise) {
    EXPECT_EQ(read_as(kPlain, "true", false), std::make_pair(std::string("ok"), true));
    EXPECT_EQ(read_as(kPlain, "1", false), std::make_pair(std::string("kind R.k flag 0"), false));
    EXPECT_EQ(read_as(kPlain, "\"true\"", true).first, "kind R.k flag 0");

    EXPECT_EQ(read_as(kPlain, R"("a\u0000b")", std::string("x")),
              std::make_pair(std::string("ok"), std::string("a\0b", 3)));
    EXPECT_EQ(read_as(kPlain, "null", std::string("x")),
              std::make_pair(std::string("kind R.k text 0"), std::string("x")));

    EXPECT_EQ(read_as(kPlain, "1.5e2", 0.0), std::make_pair(std::string("ok"), 150.0));
    EXPECT_EQ(read_as(kPlain, "-0.25", 0.0), std::make_pair(std::string("ok"), -0.25));
    EXPECT_EQ(read_as(kPlain, "\"1\"", 7.0), std::make_pair(std::string("kind R.k number 0"), 7.0));

    const FieldReader reader(kPlain, "R");
    // The parser refuses such a number; a value built from raw text can still carry one.
    double number = 7.0;
    EXPECT_EQ(message(reader.read(json::Value::number_raw("1e400"), "k", number)),
              "kind R.k number 0");
    EXPECT_EQ(number, 7.0);
    SecretBuffer secret(std::string_view("old"));
    EXPECT_EQ(message(reader.read(parsed(R"("token")"), "k", secret)), "ok");
    EXPECT_EQ(secret.view(), "token");
    EXPECT_EQ(message(reader.read(parsed("5"), "k", secret)), "kind R.k text 0");
    EXPECT_EQ(secret.view(), "token");
}

TEST(FieldReader, UnsignedFieldsTakePlainIntegersWithinTheirWidth) {
    const struct {
        const char* text;
        bool fits_u8;
        bool fits_u16;
        bool fits_u64;
    } cases[] = {
        {"0", true, true, true},
        {"255", true, true, true},
        {"256", false, true, true},
        {"65536", false, false, true},
        {"18446744073709551615", false, false, true},
        {"18446744073709551616", false, false, false},
        {"-1", false, false, false},
        {"1.0", false, false, false},
        {"1e2", false, false, false},
        {"\"1\"", false, false, false},
        {"true", false, false, false},
    };
    for (const auto& c : cases) {
        const auto u8 = read_as<std::uint8_t>(kPlain, c.text, 9);
        EXPECT_EQ(u8.first, c.fits_u8 ? "ok" : "kind R.k unsigned 8") << c.text;
        if (!c.fits_u8) {
            EXPECT_EQ(u8.second, 9) << c.text;
        }
        EXPECT_EQ(read_as<std::uint16_t>(kPlain, c.text, 9).first,
                  c.fits_u16 ? "ok" : "kind R.k unsigned 16")
            << c.text;
        EXPECT_EQ(read_as<std::uint64_t>(kPlain, c.text, 9).first,
                  c.fits_u64 ? "ok" : "kind R.k unsigned 64")
            << c.text;
    }
    EXPECT_EQ(read_as<std::uint64_t>(kPlain, "18446744073709551615", 0).second,
              18446744073709551615ull);
    // "-0" is an integer in JSON's grammar; a wording may refuse any sign.
    EXPECT_EQ(read_as<std::uint32_t>(kPlain, "-0", 9), std::make_pair(std::string("ok"), 0u));
    EXPECT_EQ(read_as<std::uint32_t>(kNoSignedZero, "-0", 9),
              std::make_pair(std::string("kind R.k unsigned 32"), 9u));
    EXPECT_EQ(read_as<std::uint32_t>(kNoSignedZero, "0", 9), std::make_pair(std::string("ok"), 0u));
}

TEST(FieldReader, OptionalsTakeNullAndListsReadEveryItem) {
    EXPECT_EQ(read_as(kPlain, "null", std::optional<bool>(true)),
              std::make_pair(std::string("ok"), std::optional<bool>()));
    EXPECT_EQ(read_as(kPlain, "false", std::optional<bool>()),
              std::make_pair(std::string("ok"), std::optional<bool>(false)));
    EXPECT_EQ(read_as(kPlain, "0", std::optional<bool>(true)),
              std::make_pair(std::string("kind R.k flag 0"), std::optional<bool>(true)));

    using Texts = std::vector<std::string>;
    EXPECT_EQ(read_as(kPlain, R"(["a","b"])", Texts{"x"}),
              std::make_pair(std::string("ok"), Texts{"a", "b"}));
    EXPECT_EQ(read_as(kPlain, "[]", Texts{"x"}), std::make_pair(std::string("ok"), Texts{}));
    // An item's error names the list's key, and the list is kept as it was.
    EXPECT_EQ(read_as(kPlain, R"(["a",1])", Texts{"x"}),
              std::make_pair(std::string("kind R.k text 0"), Texts{"x"}));
    EXPECT_EQ(read_as(kPlain, R"("a")", Texts{"x"}),
              std::make_pair(std::string("kind R.k array 0"), Texts{"x"}));
    EXPECT_EQ(read_as(kPlain, "[1,300]", std::vector<std::uint8_t>{}).first, "kind R.k unsigned 8");
}

TEST(FieldReader, ByKeyTheFirstFaultInTheAskedOrderIsReported) {
    const FieldReader reader(kPlain, "R");
    const auto obj = parsed(R"({"b":1,"a":"x","a":"y","c":"z"})");
    std::string text;
    std::uint32_t n = 0;
    EXPECT_EQ(message(reader.required(obj, "a", text)), "twice R.a");
    EXPECT_EQ(message(reader.required(obj, "d", text)), "missing R.d");
    EXPECT_EQ(message(reader.required(obj, "b", text)), "kind R.b text 0");
    EXPECT_EQ(message(reader.required(obj, "c", text)), "ok");
    EXPECT_EQ(text, "z");
    EXPECT_EQ(message(reader.optional(obj, "d", text)), "ok");
    EXPECT_EQ(text, "z");
    EXPECT_EQ(message(reader.optional(obj, "a", text)), "twice R.a");
    EXPECT_EQ(message(reader.optional(obj, "b", n)), "ok");
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(message(reader.require_object(parsed("[]"))), "record R");
    EXPECT_EQ(message(reader.require_object(obj)), "ok");

    const auto records = parsed(R"({"list":[{"v":1},{"v":2}],"map":{"x":1,"y":2,"x":3}})");
    const auto read_v = [](const json::Value& item) -> Result<std::uint32_t> {
        const FieldReader inner(kPlain, "Item");
        std::uint32_t v = 0;
        VELLORA_TRY(inner.required(item, "v", v));
        return v;
    };
    std::vector<std::uint32_t> list;
    EXPECT_EQ(message(reader.required_records(records, "list", list, read_v)), "ok");
    EXPECT_EQ(list, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(message(reader.required_records(records, "map", list, read_v)), "kind R.map array 0");
    EXPECT_EQ(
        message(reader.required_records(parsed(R"({"list":[{"w":1}]})"), "list", list, read_v)),
        "missing Item.v");

    std::string seen;
    const auto collect = [&](const std::string& name, const json::Value& v) -> Result<void> {
        seen += name + std::to_string(*v.as_u64());
        return {};
    };
    EXPECT_EQ(message(reader.for_each_entry(*records.find("map"), "map", collect)), "ok");
    EXPECT_EQ(seen, "x1y2x3");
    EXPECT_EQ(message(reader.for_each_entry(*records.find("list"), "list", collect)),
              "kind R.list object 0");
}

struct Sample {
    bool on = false;
    std::uint8_t level = 5;
    std::string name = "default";
};

constexpr std::array<FieldKey, 3> kSampleFields{{{"On", "on"}, {"Level"}, {"Name"}}};

Result<void> read_sample_field(const FieldReader& f, std::size_t i, const json::Value& v,
                               Sample& s) {
    switch (i) {
        case 0:
            return f.read(v, "On", s.on);
        case 1:
            return f.read(v, "Level", s.level);
        default:
            return f.read(v, "Name", s.name);
    }
}

// "Name" has no default in the object form; "Level" none in the array form.
constexpr RecordLayout<Sample> kSample{
    .wording = &kPlain,
    .name = "S",
    .fields = kSampleFields,
    .required_in_object = 0b100,
    .required_in_array = 0b010,
    .read_field = read_sample_field,
};

std::string read_sample(std::string_view text, const RecordLayout<Sample>& layout = kSample) {
    const auto r = read_record(parsed(text), layout);
    if (!r) {
        return r.error().message();
    }
    return std::to_string(r->on) + "," + std::to_string(r->level) + "," + r->name;
}

TEST(ReadRecord, ObjectFormMatchesKeysOrAliasesInTheDocumentsOrder) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {R"({"Name":"n"})", "0,5,n"},
        {R"({"on":true,"Name":"n","other":[1],"other":2})", "1,5,n"},
        {R"({"On":true,"on":false,"Name":"n"})", "twice S.On"},
        {R"({"Level":1,"Level":2,"Name":"n"})", "twice S.Level"},
        {R"({"Level":256,"On":1,"Name":"n"})", "kind S.Level unsigned 8"},
        {R"({"On":1,"Level":256,"Name":"n"})", "kind S.On flag 0"},
        {R"({"Level":1})", "missing S.Name"},
        {R"({"level":1,"name":"x","Name":"n"})", "0,5,n"},
        {"null", "record S"},
        {R"("S")", "record S"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_sample(c.text), c.result) << c.text;
    }
}

TEST(ReadRecord, ArrayFormTakesFieldsByPlace) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {R"([true,7,"n"])", "1,7,n"},
        {"[true,7]", "1,7,default"},
        {"[true]", "length S 1/3"},
        {"[]", "length S 0/3"},
        {R"([true,7,"n",1])", "length S 4/3"},
        {"[1,7]", "kind S.On flag 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_sample(c.text), c.result) << c.text;
    }
    RecordLayout<Sample> objects_only = kSample;
    objects_only.array_form = false;
    EXPECT_EQ(read_sample("[true,7]", objects_only), "record S");
    EXPECT_EQ(read_sample(R"({"Name":"n"})", objects_only), "0,5,n");
}

}  // namespace
}  // namespace vellora
