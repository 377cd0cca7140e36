/*
 * Fixes the JSON form of the lighting records in both directions: devices, properties, snapshots,
 * saved state, network hints, accounts and recipes. Readers take a parsed value or raw text and
 * give back either the record or an error that names the record and the key. A device or an
 * account with a missing key is refused, while a recipe fills the gap from its defaults. Written
 * text is compared literally, so the order of keys and the form of numbers count as part of the
 * format.
 */
#include "lighting/records_json.hpp"

#include <gtest/gtest.h>

#include "lighting/ipv4_text.hpp"

namespace vellora::lighting {
namespace {

// A text that does not parse is reported as a test failure, yet an empty value is returned so that
// the calling test can go on. A fatal assertion is not possible here, because it would need a
// function that returns nothing.
json::Value parsed(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.ok()) << text;
    return v.ok() ? *v : json::Value();
}

// A complete property with one choice, used where a valid record is needed as a starting point.
constexpr std::string_view kProperty =
    R"({"Name":"brightness","Service":2,"Id":3,"Readable":true,"Writable":true,"Minimum":1,"Maximum":100,)"
    R"("Step":1,"Choices":[{"Value":1,"Name":"low"}]})";

TEST(LightingRecords, DeviceNeedsEveryKeyAndSkipsUnknownOnes) {
    const auto ok = read_device(parsed(
        R"({"Id":"123","Name":"Desk","Model":"xiaomi.light.bed3","SpecType":"urn:x","Online":true,"extra":[1]})"));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->id, "123");
    EXPECT_EQ(ok->model, "xiaomi.light.bed3");
    EXPECT_TRUE(ok->online);

    // Each refused text differs from a valid device in one respect: "Online" missing, "Online" as
    // a number, "Id" as a number, "Id" twice, or no object at all. A value of the wrong type is
    // not converted, so 1 does not stand for true.
    EXPECT_FALSE(read_device(parsed(R"({"Id":"1","Name":"a","Model":"m","SpecType":"s"})")).ok());
    EXPECT_FALSE(
        read_device(parsed(R"({"Id":"1","Name":"a","Model":"m","SpecType":"s","Online":1})")).ok());
    EXPECT_FALSE(
        read_device(parsed(R"({"Id":1,"Name":"a","Model":"m","SpecType":"s","Online":true})"))
            .ok());
    // The JSON parser lets the repeated key through, as parsed() would otherwise report a failure;
    // it is the record reader that refuses it.
    EXPECT_FALSE(
        read_device(
            parsed(R"({"Id":"1","Id":"2","Name":"a","Model":"m","SpecType":"s","Online":true})"))
            .ok());
    EXPECT_FALSE(read_device(parsed("[]")).ok());
}

TEST(LightingRecords, UnsignedFieldsTakeOnlyPlainIntegersOfTheirWidth) {
    struct Case {
        // Put into the JSON text without quotes, so that spellings such as 1e2 or -0 reach the
        // parser exactly as they stand here.
        const char* service;
        bool readable;
    };
    // The field has 32 bits: 4294967295 is the largest value that fits and 4294967296 is one too
    // many. 1e2, 2.0 and -0 stand for whole numbers but are refused for their spelling, which only
    // digits can satisfy.
    const Case cases[] = {
        {"4294967295", true},  {"0", true},    {"-1", false}, {"1.5", false},
        {"4294967296", false}, {"1e2", false}, {"-0", false}, {"\"2\"", false},
        {"null", false},       {"2.0", false},
    };
    for (const auto& c : cases) {
        const std::string text =
            std::string(R"({"Name":"on","Service":)") + c.service +
            R"(,"Id":1,"Readable":true,"Writable":true,"Minimum":0,"Maximum":1,"Step":1,"Choices":[]})";
        EXPECT_EQ(read_property(parsed(text)).ok(), c.readable) << c.service;
    }
    // Without "Choices" the property is unreadable; extra keys are ignored.
    EXPECT_FALSE(
        read_property(
            parsed(
                R"({"Name":"on","Service":1,"Id":1,"Readable":true,"Writable":true,"Minimum":0,"Maximum":1,"Step":1})"))
            .ok());
    // Starts from a valid property, so the added key is the only thing that could make reading
    // fail.
    auto with_extra = parsed(kProperty);
    with_extra.set("format", json::Value::string("uint8"));
    EXPECT_TRUE(read_property(with_extra).ok());
}

TEST(LightingRecords, SnapshotRoundTripsAndWritesMapsInKeyOrder) {
    LampState state;
    // The connection and the latency are set to something other than their defaults, so that the
    // checks after reading back can show that neither is part of the snapshot.
    state.connection = LampConnection::Lan;
    state.latency_ms = 42;
    state.device = Device{"123", "Desk \"lamp\"", "xiaomi.light.bed3", "urn:miot", true};
    state.properties["on"] = *read_property(parsed(
        R"({"Name":"on","Service":2,"Id":1,"Readable":true,"Writable":true,"Minimum":0,"Maximum":0,"Step":0,"Choices":[]})"));
    state.properties["brightness"] = *read_property(parsed(kProperty));
    state.values["on"] = json::Value::boolean(true);
    // The keys are out of order at both levels, to show that nested objects are sorted too and not
    // just the outer map.
    state.values["color"] = parsed(R"({"z":1,"a":{"y":2,"b":3}})");
    state.values["brightness"] = json::Value::number_u64(40);

    const std::string text = json::to_compact(write_snapshot(state));
    EXPECT_NE(
        text.find(R"("Values":{"brightness":40,"color":{"a":{"b":3,"y":2},"z":1},"on":true})"),
        std::string::npos)
        << text;
    // Found at position 0 means that the text begins with this: the device in its declared order,
    // then the properties with "brightness" ahead of "on", although "on" was added first.
    EXPECT_EQ(
        text.find(
            R"({"Device":{"Id":"123","Name":"Desk \"lamp\"","Model":"xiaomi.light.bed3",)"
            R"("SpecType":"urn:miot","Online":true},"Properties":{"brightness":{"Name":"brightness",)"
            R"("Service":2,"Id":3,"Readable":true,"Writable":true,"Minimum":1,"Maximum":100,"Step":1,)"
            R"("Choices":[{"Value":1,"Name":"low"}]},"on":)"),
        0u)
        << text;

    const auto back = read_snapshot(parsed(text));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->connection, LampConnection::Unknown);
    EXPECT_EQ(back->latency_ms, 0u);
    EXPECT_EQ(back->device, state.device);
    EXPECT_EQ(back->properties, state.properties);
    // Writing the snapshot again must give the same text, which also covers the values, not
    // compared on their own above.
    EXPECT_EQ(json::to_compact(write_snapshot(*back)), text);
}

TEST(LightingRecords, SavedNeedsBothKeysAndExactlyOneValue) {
    LampState state;
    state.device = Device{"1", "a", "m", "s", false};
    // The state has no properties and no values, and both are still written, as empty objects.
    // Reading needs that, since a snapshot without either key is refused.
    const std::string text = saved_to_text({state.device}, state);
    EXPECT_EQ(
        text,
        R"({"Devices":[{"Id":"1","Name":"a","Model":"m","SpecType":"s","Online":false}],)"
        R"("Snapshot":{"Device":{"Id":"1","Name":"a","Model":"m","SpecType":"s","Online":false},)"
        R"("Properties":{},"Values":{}}})");
    EXPECT_TRUE(saved_from_text(text).ok());
    // White space around the one value is allowed. Anything else after it is not, be it a stray
    // letter or a second complete value, nor is a byte-order mark in front.
    EXPECT_TRUE(saved_from_text(" \r\n\t" + text + "\n ").ok());
    EXPECT_FALSE(saved_from_text(text + "x").ok());
    EXPECT_FALSE(saved_from_text(text + text).ok());
    EXPECT_FALSE(saved_from_text("\xEF\xBB\xBF" + text).ok());
    EXPECT_FALSE(saved_from_text(R"({"Devices":[]})").ok());
    // Here both outer keys are present, but the snapshot inside has no "Values", and that alone
    // makes the whole text unreadable.
    EXPECT_FALSE(
        saved_from_text(
            R"({"Devices":[],"Snapshot":{"Device":{"Id":"1","Name":"a","Model":"m","SpecType":"s","Online":false},"Properties":{}}})")
            .ok());
}

TEST(LightingRecords, HintsReadAddressesStrictlyAndLeaveTokensUnexamined) {
    const auto hints = hints_from_text(
        R"([{"DeviceId":"123","Address":"192.168.1.20","Token":"not hex at all"},{"DeviceId":"9","Address":"10.0.0.1","Token":"00"}])");
    ASSERT_TRUE(hints.ok());
    ASSERT_EQ(hints->size(), 2u);
    // The token is kept as it came, even though it is not hexadecimal, so reading a hint says
    // nothing about whether its token can be used.
    EXPECT_EQ((*hints)[0].token.view(), "not hex at all");
    EXPECT_EQ(format_ipv4((*hints)[0].address), "192.168.1.20");

    for (const char* address :
         {"192.168.1", "192.168.1.256", "192.168.01.2", "1.2.3.4.5", " 1.2.3.4", "a.b.c.d", ""}) {
        const std::string text =
            std::string(R"([{"DeviceId":"1","Address":")") + address + R"(","Token":"x"}])";
        EXPECT_FALSE(hints_from_text(text).ok()) << address;
    }
    EXPECT_FALSE(hints_from_text(R"([{"DeviceId":123,"Address":"10.0.0.1","Token":"x"}])").ok());
    EXPECT_FALSE(hints_from_text(R"({"DeviceId":"1","Address":"10.0.0.1","Token":"x"})").ok());

    // The way back: the address is held in parsed form and must come out again in dotted form,
    // with the token unchanged beside it.
    std::vector<Hint> list(1);
    list[0].device_id = "42";
    list[0].address = *parse_ipv4("172.16.0.9");
    list[0].token = SecretBuffer(std::string_view("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(
        hints_to_text(list).view(),
        R"([{"DeviceId":"42","Address":"172.16.0.9","Token":"00112233445566778899aabbccddeeff"}])");
}

TEST(LightingRecords, AccountNeedsItsFiveTextsAndSkipsTheRest) {
    // Three of the keys are not among the five and are skipped whatever their type: "nonce" and
    // "userId" are even numbers here.
    const std::string full =
        R"({"cUserId":"cu","deviceId":"dev","nonce":5,"passToken":"p","serviceToken":"st","ssecurity":"c3M=","ua":"agent","userId":7})";
    const auto account = account_from_text(full);
    ASSERT_TRUE(account.ok());
    EXPECT_EQ(account->ssecurity.view(), "c3M=");
    EXPECT_EQ(account->c_user_id.view(), "cu");
    EXPECT_EQ(account->device_id.view(), "dev");
    EXPECT_EQ(account->service_token.view(), "st");
    EXPECT_EQ(account->ua.view(), "agent");

    EXPECT_FALSE(
        account_from_text(R"({"cUserId":"cu","deviceId":"dev","serviceToken":"st","ua":"a"})")
            .ok());
    // A null is refused just like a missing key, though for another reason: it is present but is
    // not a string.
    EXPECT_FALSE(
        account_from_text(
            R"({"cUserId":"cu","deviceId":"dev","serviceToken":"st","ssecurity":null,"ua":"a"})")
            .ok());
}

TEST(LightingRecords, RecipeDefaultsFillMissingKeys) {
    const auto empty = read_recipe(parsed("{}"));
    ASSERT_TRUE(empty.ok());
    // An empty object is a complete recipe. The checks after this one pin two of the defaults
    // themselves, which comparing with default_recipe() alone would not do.
    EXPECT_EQ(*empty, default_recipe());
    EXPECT_EQ(empty->colors, std::vector<std::string>{"#FFB566"});
    EXPECT_EQ(empty->temperature, 2700u);

    const auto named = read_recipe(parsed(R"({"Name":"Evening"})"));
    ASSERT_TRUE(named.ok());
    Recipe expected = default_recipe();
    expected.name = "Evening";
    EXPECT_EQ(*named, expected);

    // The effect is an eight-bit field: 255 is the largest number it can take, and 256 is refused
    // instead of wrapping round to 0.
    EXPECT_FALSE(read_recipe(parsed(R"({"Effect":256})")).ok());
    EXPECT_TRUE(read_recipe(parsed(R"({"Effect":255})")).ok());
    EXPECT_FALSE(read_recipe(parsed(R"({"Name":"a","Name":"b"})")).ok());
    // A default replaces a key that is absent, not one that is present with a null.
    EXPECT_FALSE(read_recipe(parsed(R"({"PeriodSeconds":null})")).ok());
    // 1e400 is beyond the range of a double. Either the parser or the recipe reader may refuse it,
    // so the text goes to json::parse directly; parsed() would count a refusal by the parser as a
    // failure.
    const auto huge = json::parse(R"({"PeriodSeconds":1e400})");
    EXPECT_TRUE(!huge.ok() || !read_recipe(*huge).ok());
    // A whole number is accepted for this field, even though writing gives it a decimal part, as
    // in 16.0.
    EXPECT_EQ(read_recipe(parsed(R"({"PeriodSeconds":3})"))->period_seconds, 3.0);

    EXPECT_EQ(
        json::to_compact(write_recipe(default_recipe())),
        R"({"Id":"","Name":"","Effect":0,"White":false,"Temperature":2700,"Colors":["#FFB566"],)"
        R"("Brightness":40,"MinimumBrightness":10,"PeriodSeconds":16.0})");
    // JSON has no way to write infinity, so it becomes null, which the reader then refuses. A
    // broken period is thus noticed on reading and does not quietly turn into the default of 16.
    Recipe broken = default_recipe();
    broken.period_seconds = std::numeric_limits<double>::infinity();
    const std::string text = json::to_compact(write_recipe(broken));
    EXPECT_NE(text.find(R"("PeriodSeconds":null)"), std::string::npos);
    EXPECT_FALSE(read_recipe(parsed(text)).ok());
}

// The texts reach the logs, so they are pinned word for word; the first faulty field in the
// record's declared order is the one reported.
TEST(LightingRecords, ErrorsNameTheRecordAndTheKey) {
    // Generic because each reader returns a result of its own type. If a reading succeeds against
    // expectation, the failure is recorded and an empty error is returned, so the comparison of
    // messages fails for that case too and the others still run.
    const auto error_of = [](const auto& result) {
        EXPECT_FALSE(result.ok());
        return result.ok() ? Error() : result.error();
    };
    // Leaves out the braces, "Id" and "Online", so that a case can give those two in any order,
    // twice or not at all.
    const std::string device_tail = R"("Name":"a","Model":"m","SpecType":"s")";
    const std::string property_head =
        R"({"Name":"on","Id":1,"Readable":true,"Writable":true,"Minimum":0,"Maximum":1,"Step":1,)";
    // With "Online":1 ahead of "Id":1 in the text, "Id" is still the one reported. A nested record
    // speaks under its own name: a choice without a name gives an error of "Scene", not of
    // "Property". An array element of the wrong type is reported under the key of the array, so a
    // 1 among the colours reads as "Colors" not being a string.
    const std::pair<Error, const char*> cases[] = {
        {error_of(read_device(parsed("[]"))), "Device: not a JSON object"},
        {error_of(read_device(parsed("{" + device_tail + R"(,"Id":"1"})"))),
         R"(Device: "Online" is missing)"},
        {error_of(read_device(parsed("{" + device_tail + R"(,"Id":"1","Online":1})"))),
         R"(Device: "Online" is not true or false)"},
        {error_of(read_device(parsed("{" + device_tail + R"(,"Online":1,"Id":1})"))),
         R"(Device: "Id" is not a string)"},
        {error_of(read_device(parsed("{" + device_tail + R"(,"Id":"1","Id":"2","Online":1})"))),
         R"(Device: "Id" is given twice)"},
        {error_of(read_property(parsed(property_head + R"("Service":-0,"Choices":[]})"))),
         R"(Property: "Service" is not an unsigned integer of the field's width)"},
        {error_of(read_property(parsed(property_head + R"("Service":1,"Choices":{}})"))),
         R"(Property: "Choices" is not an array)"},
        {error_of(read_property(parsed(property_head + R"("Service":1,"Choices":[{"Value":1}]})"))),
         R"(Scene: "Name" is missing)"},
        {error_of(read_snapshot(parsed(R"({"Device":{"Id":"1",)" + device_tail +
                                       R"(,"Online":true},"Properties":[]})"))),
         R"(Snapshot: "Properties" is not a JSON object)"},
        {error_of(read_saved(parsed(R"({"Snapshot":{}})"))), R"(Saved: "Devices" is missing)"},
        {error_of(read_recipe(parsed(R"({"PeriodSeconds":null})"))),
         R"(Recipe: "PeriodSeconds" is not a finite number)"},
        {error_of(read_recipe(parsed(R"({"Effect":256})"))),
         R"(Recipe: "Effect" is not an unsigned integer of the field's width)"},
        {error_of(read_recipe(parsed(R"({"Colors":"#FFFFFF"})"))),
         R"(Recipe: "Colors" is not an array)"},
        {error_of(read_recipe(parsed(R"({"Colors":["#FFFFFF",1]})"))),
         R"(Recipe: "Colors" is not a string)"},
        {error_of(read_recipe(parsed(R"({"White":true,"White":false})"))),
         R"(Recipe: "White" is given twice)"},
        {error_of(hints_from_text(R"([{"DeviceId":"1","Address":"1.2.3","Token":"x"}])")),
         R"(Hint: "Address" is not an IPv4 address)"},
        {error_of(hints_from_text(R"([{"DeviceId":"1","Address":"1.2.3.4"}])")),
         R"(Hint: "Token" is missing)"},
        {error_of(hints_from_text("{}")), "lan.dat: not a JSON array"},
        {error_of(account_from_text(
             R"({"cUserId":"cu","deviceId":"dev","serviceToken":"st","ssecurity":null,"ua":"a"})")),
         R"(Account: "ssecurity" is not a string)"},
    };
    for (const auto& [error, message] : cases) {
        EXPECT_EQ(error.message(), message);
        // The code is the same for each of these errors, so only the message tells them apart.
        EXPECT_EQ(error.hresult(), kEFail) << message;
    }
}

TEST(LightingRecords, RecordTextRefusesAnEmbeddedNul) {
    // The length is given explicitly because a view made from the bare literal would end at the
    // first NUL. In both refused texts a valid object stands before the NUL, so a reader that
    // stopped there would wrongly accept them. The first has 2 + 1 + 7 = 10 bytes.
    EXPECT_FALSE(parse_record_text(std::string_view("{}\0{\"x\":1}", 10)).ok());
    EXPECT_FALSE(parse_record_text(std::string_view("{}\0", 3)).ok());
    EXPECT_TRUE(parse_record_text(" {} ").ok());
}

}  // namespace
}  // namespace vellora::lighting
