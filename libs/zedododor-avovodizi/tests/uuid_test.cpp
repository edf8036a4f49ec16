/*
 * Tests parsing and printing of the Uuid type and of the typed ids built on it. Uuid::parse
 * accepts several spellings and prints the lower-case hyphenated form. Its refusals carry
 * structured errors whose messages the tables fix word for word, and rows with several faults show
 * which fault is reported. Typed ids such as TenantId and KeyId are distinct types around a Uuid.
 * They parse through it, adding their kind name to the error, and KeyId generates random version 4
 * values.
 */
#include <zedododor_avovodizi/ids.hpp>
#include <zedododor_avovodizi/uuid.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

namespace {

using orrincore_error::CoreError;
using orrincore_error::InvalidIdentifier;
using namespace zedododor_avovodizi::ids;

constexpr std::string_view kCanonical = "67e55044-10b1-426f-9247-bb680e5fe0c8";

// Distinct types: no id converts to another or is built from a bare Uuid.
static_assert(!std::is_convertible_v<TenantId, KeyId>);
static_assert(!std::is_constructible_v<KeyId, TenantId>);
static_assert(!std::is_convertible_v<Uuid, TenantId>);
static_assert(!std::is_same_v<WorkspaceId, TenantId>);

// A case's name, which the test's name ends with.
constexpr auto case_name = [](const auto& info) { return info.param.name; };

struct UuidForm {
    std::string name;
    std::string text;
};

class UuidForms : public testing::TestWithParam<UuidForm> {};

TEST_P(UuidForms, ReadAsTheSameUuid) {
    const auto& text = GetParam().text;
    // Every spelling must parse to the same value in the canonical form, and TenantId::from_str
    // must agree with wrapping the parsed Uuid.
    const auto parsed = Uuid::parse(text);
    // The streamed error() runs only when the assertion fails, which is when parsing gave no
    // value.
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(parsed->to_string(), kCanonical);
    const auto tenant = TenantId::from_str(text);
    ASSERT_TRUE(tenant.has_value());
    EXPECT_EQ(tenant->to_string(), kCanonical);
    EXPECT_EQ(*tenant, TenantId::from_uuid(*parsed));
}

// Hex digits may be in either case, while the braces and the lower-case urn:uuid: prefix wrap only
// the hyphenated form.
INSTANTIATE_TEST_SUITE_P(Cases, UuidForms,
                         testing::Values(UuidForm{"Hyphenated", "67e55044-10b1-426f-9247-bb680e5fe0c8"},
                                         UuidForm{"HyphenatedUpperCase", "67E55044-10B1-426F-9247-BB680E5FE0C8"},
                                         UuidForm{"Simple", "67e5504410b1426f9247bb680e5fe0c8"},
                                         UuidForm{"SimpleUpperCase", "67E5504410B1426F9247BB680E5FE0C8"},
                                         UuidForm{"Braced", "{67e55044-10b1-426f-9247-bb680e5fe0c8}"},
                                         UuidForm{"BracedMixedCase", "{67E55044-10b1-426F-9247-bb680e5fe0C8}"},
                                         UuidForm{"Urn", "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"},
                                         UuidForm{"UrnUpperCaseDigits",
                                                  "urn:uuid:67E55044-10B1-426F-9247-BB680E5FE0C8"}),
                         case_name);

struct BadUuid {
    std::string name;
    std::string text;
    std::string message;
};

class UuidErrors : public testing::TestWithParam<BadUuid> {};

TEST_P(UuidErrors, GiveTheParserMessage) {
    const auto& [name, text, message] = GetParam();
    const auto parsed = Uuid::parse(text);
    // to_string in the message runs only when a value was parsed, which is what the assertion
    // reports as the failure.
    ASSERT_FALSE(parsed.has_value()) << parsed->to_string();
    EXPECT_EQ(parsed.error().message(), message);
}

// A bad length is reported before a bad character, as with the URN with a trailing blank at 46
// bytes. Offsets count any prefix: the bad last digit is at 9 + 35 = 44 in the URN form and at 1 +
// 35 = 36 in braces. A multi-byte character is shown whole at the offset of its first byte. A bad
// character wins over a wrong group count. Groups are numbered from 0 and must have 8, 4, 4, 4 and
// 12 digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, UuidErrors,
    testing::Values(
        BadUuid{"Empty", "", "invalid length: found 0"},
        BadUuid{"UrnWithATrailingBlank", "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8 ", "invalid length: found 46"},
        BadUuid{"SimpleOneDigitShort", "67e5504410b1426f9247bb680e5fe0c", "invalid length: found 31"},
        BadUuid{"SimpleOneDigitLong", "67e5504410b1426f9247bb680e5fe0c8a", "invalid length: found 33"},
        BadUuid{"HyphenatedLengthWithoutHyphens", "67e5504410b1426f9247bb680e5fe0c8abcd", "invalid length: found 36"},
        // Positions are byte offsets from 0, into the whole text.
        BadUuid{"Word", "nope", "invalid character: found `n` at 0"},
        BadUuid{"NonHexDigitLast", "67e55044-10b1-426f-9247-bb680e5fe0cg", "invalid character: found `g` at 35"},
        BadUuid{"SimpleWithATrailingBlank", "67e5504410b1426f9247bb680e5fe0c ", "invalid character: found ` ` at 31"},
        BadUuid{"NonHexDigitInBraces", "{67e55044-10b1-426f-9247-bb680e5fe0cZ}", "invalid character: found `Z` at 36"},
        BadUuid{"NonHexDigitInUrn", "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0cx",
                "invalid character: found `x` at 44"},
        BadUuid{"UpperCaseUrnPrefix", "URN:UUID:67e55044-10b1-426f-9247-bb680e5fe0c8",
                "invalid character: found `U` at 0"},
        BadUuid{"UnclosedBrace", "{67e55044-10b1-426f-9247-bb680e5fe0c8", "invalid character: found `{` at 0"},
        BadUuid{"NonAsciiCharacter", "67e55044-10b1-426f-9247-bb680e5fe0\xC3\xA9",
                "invalid character: found `\xC3\xA9` at 34"},
        BadUuid{"InvalidUtf8",
                "67e55044\xFF"
                "10b1-426f-9247-bb680e5fe0c8",
                "invalid character: found `\xEF\xBF\xBD` at 8"},
        BadUuid{"FourGroups", "67e55044-10b1-426f-9247bb680e5fe0c8", "invalid group count: expected 5, found 4"},
        BadUuid{"SixGroups", "67e55044-10b1-426f-9247-bb68-0e5fe0c8", "invalid group count: expected 5, found 6"},
        BadUuid{"BracedSimple", "{67e5504410b1426f9247bb680e5fe0c8}", "invalid group count: expected 5, found 1"},
        BadUuid{"ShortFirstGroup", "67e5504-410b1-426f-9247-bb680e5fe0c8",
                "invalid group length in group 0: expected 8, found 7"},
        BadUuid{"ShortThirdGroup", "67e55044-10b1-426-f9247-bb680e5fe0c8",
                "invalid group length in group 2: expected 4, found 3"},
        BadUuid{"ShortLastGroup", "67e55044-10b1-426f-9247-bb680e5fe0c",
                "invalid group length in group 4: expected 12, found 11"},
        BadUuid{"LongLastGroupInBraces", "{67e55044-10b1-426f-9247-bb680e5fe0c8a}",
                "invalid group length in group 4: expected 12, found 13"}),
    case_name);

TEST(UuidErrorVariants, CarryWhatTheMessageShows) {
    namespace e = uuid_parse_error;
    // Each error variant holds the values its message shows; InvalidGroupLength takes the group,
    // the expected length and the found length, in that order.
    EXPECT_EQ(Uuid::parse("abc").error(), UuidParseError(e::InvalidLength{3}));
    EXPECT_EQ(Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0\xC3\xA9").error(),
              UuidParseError(e::InvalidCharacter{"\xC3\xA9", 34}));
    EXPECT_EQ(Uuid::parse("67e55044-10b1-426f-9247bb680e5fe0c8").error(), UuidParseError(e::InvalidGroupCount{4}));
    EXPECT_EQ(Uuid::parse("67e55044-10b1-426-f9247-bb680e5fe0c8").error(),
              UuidParseError(e::InvalidGroupLength{2, 4, 3}));
}

TEST(UuidIdFromStr, NamesItsKindInTheError) {
    const auto tenant = TenantId::from_str("");
    ASSERT_FALSE(tenant.has_value());
    // from_str keeps the parser's message as the reason and adds the id kind, so the same fault
    // reads differently for TenantId and WorkspaceId.
    EXPECT_EQ(tenant.error(), CoreError(InvalidIdentifier{"TenantId", "invalid length: found 0"}));
    EXPECT_EQ(tenant.error().message(), "invalid TenantId identifier: invalid length: found 0");

    const auto workspace = WorkspaceId::from_str("nope");
    ASSERT_FALSE(workspace.has_value());
    EXPECT_EQ(workspace.error().message(), "invalid WorkspaceId identifier: invalid character: found `n` at 0");
}

// One at a time and drawn together, across the random source's 16 a draw.
TEST(UuidGeneration, GivesDistinctVersion4Ids) {
    std::set<std::string> seen;
    const auto check = [&](const KeyId& id) {
        const std::string text = id.to_string();
        // A failed ASSERT here returns from the lambda alone, so only the rest of that id's checks
        // are skipped while the loop goes on.
        ASSERT_EQ(text.size(), 36u);
        // Index 14 is the first digit of the third group, which holds the version; index 19 starts
        // the fourth group, whose first digit must be 8, 9, a or b.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string_view("89ab").find(text[19]), std::string_view::npos) << text;
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos) << text;
        const auto back = KeyId::from_str(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->to_string(), text);
        seen.insert(text);
    };
    for (int i = 0; i < 200; ++i) check(KeyId::generate());
    // All ids go into one set, so a size equal to the count shows that none repeats.
    EXPECT_EQ(seen.size(), 200u);
    // The batch sizes cover none, one, exactly 16 and one past 16. The 200 single ids plus 0 + 1 +
    // 16 + 17 + 200 drawn ones give the 434 distinct texts expected.
    for (const std::size_t count : {0uz, 1uz, 16uz, 17uz, 200uz}) {
        const auto drawn = KeyId::generate(count);
        ASSERT_EQ(drawn.size(), count);
        for (const auto& id : drawn) check(id);
    }
    EXPECT_EQ(seen.size(), 434u);
}

TEST(UuidText, IsLowerCaseHyphenatedInByteOrder) {
    const Uuid uuid(
        Uuid::Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff});
    // Each byte becomes two lower-case hex digits, in order, with hyphens after bytes 4, 6, 8 and
    // 10.
    EXPECT_EQ(uuid.to_string(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Uuid::parse("00112233445566778899AABBCCDDEEFF"), uuid);
}

}  // namespace
