/*
 * Checks slug validation through four entry points, Slug::validate, Slug::create, Slug::try_from
 * and ProductId::create, which must agree on every case, along with the compile-time check behind
 * ProductId literals. Each table row gives an input and a reason. An empty reason means all four
 * accept the input. Otherwise all four must refuse it with that same reason. Rows that break more
 * than one rule show which rule wins.
 */
#include <zedododor_avovodizi/ids.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using orrincore_error::CoreError;
using orrincore_error::InvalidIdentifier;
using zedododor_avovodizi::ids::ProductId;
using zedododor_avovodizi::ids::Slug;

// Joins piece times times; a count of zero or less gives an empty string.
std::string repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A case's name, which the test's name ends with.
constexpr auto case_name = [](const auto& info) { return info.param.name; };

struct SlugCase {
    std::string name;
    std::string text;
    std::string reason;  // empty: valid
};

class SlugRules : public testing::TestWithParam<SlugCase> {};

TEST_P(SlugRules, FirstBrokenRuleDecides) {
    const auto& [name, text, reason] = GetParam();
    const auto validated = Slug::validate(text);
    const auto created = Slug::create(text);
    const auto taken = Slug::try_from(text);
    const auto product = ProductId::create(text);
    // An empty reason marks a valid case: the created slug and product id must print exactly the
    // input, and try_from must give a slug equal to the one from create.
    if (reason.empty()) {
        EXPECT_TRUE(validated.has_value());
        ASSERT_TRUE(created.has_value());
        EXPECT_EQ(created->to_string(), text);
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(*taken, *created);
        ASSERT_TRUE(product.has_value());
        EXPECT_EQ(product->to_string(), text);
        return;
    }
    // ProductId errors also name the kind Slug, so one expected error serves all four results; its
    // message is the kind's prefix followed by the reason.
    const CoreError expected = InvalidIdentifier{"Slug", reason};
    ASSERT_FALSE(validated.has_value());
    EXPECT_EQ(validated.error(), expected);
    EXPECT_EQ(validated.error().message(), "invalid Slug identifier: " + reason);
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error(), expected);
    ASSERT_FALSE(taken.has_value());
    EXPECT_EQ(taken.error(), expected);
    ASSERT_FALSE(product.has_value());
    EXPECT_EQ(product.error(), expected);
}

const std::string kCharacters = "may contain only lowercase ASCII letters, digits and hyphens";
const std::string kEdge = "must not start or end with a hyphen";

// A valid slug is 1 to 64 bytes of lower-case ASCII letters, digits and single hyphens, with no
// hyphen first or last; a leading digit is allowed. The Nul case is built with an explicit length
// of 3, since a plain literal would end the string at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlugRules,
    testing::Values(SlugCase{"ProductName", "vuvadededoru", ""}, SlugCase{"OneLetter", "a", ""},
                    SlugCase{"LeadingDigit", "9-lives", ""}, SlugCase{"Hyphenated", "legal-hold", ""},
                    SlugCase{"Length64", repeat("a", 64), ""}, SlugCase{"Empty", "", "must not be empty"},
                    SlugCase{"Length65", repeat("a", 65), "must be at most 64 bytes, got 65"},
                    // Bytes are counted before characters are looked at.
                    SlugCase{"FortyAccentedLetters", repeat("\xC3\xA9", 40), "must be at most 64 bytes, got 80"},
                    SlugCase{"AccentedLetter", "\xC3\xA9", kCharacters}, SlugCase{"UpperCase", "Abc", kCharacters},
                    SlugCase{"Underscore", "a_b", kCharacters}, SlugCase{"Blank", "a b", kCharacters},
                    SlugCase{"Nul", std::string("a\0b", 3), kCharacters}, SlugCase{"LeadingHyphen", "-abc", kEdge},
                    SlugCase{"TrailingHyphen", "abc-", kEdge},
                    // The edge check comes before the double-hyphen check.
                    SlugCase{"TwoHyphens", "--", kEdge}, SlugCase{"OneHyphen", "-", kEdge},
                    SlugCase{"DoubleHyphen", "a--b", "must not contain consecutive hyphens"}),
    case_name);

}  // namespace

namespace {

// A literal is checked by the same rules, when the program is built.
static_assert(!zedododor_avovodizi::ids::first_slug_fault("vuvadededoru"));
// first_slug_fault runs at compile time: a valid literal gives a result that tests false, and a
// broken one names the rule it breaks.
static_assert(zedododor_avovodizi::ids::first_slug_fault("a--b") ==
              zedododor_avovodizi::ids::SlugFault::consecutive_hyphens);

TEST(ProductIdLiteral, EqualsTheValidatedId) {
    // from_literal takes the compile-time path, so its id must equal the one that the runtime
    // create builds.
    EXPECT_EQ(ProductId::from_literal("legal-hold"), *ProductId::create("legal-hold"));
}

}  // namespace
