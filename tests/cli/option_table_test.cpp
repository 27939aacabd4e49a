#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillfen {
namespace {

TEST(OptionTable, EachNameAndEachOptionOnce) {
  // A name given twice would leave the second entry unreachable.
  std::set<std::string_view> names;
  std::set<Option> options;
  for (const OptionSpec& entry : OptionTable()) {
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(names.insert(entry.name).second);
    EXPECT_TRUE(options.insert(entry.option).second);
    EXPECT_EQ(FindOption(entry.name), &entry);
    if (!entry.shortName.empty()) {
      EXPECT_TRUE(names.insert(entry.shortName).second);
      EXPECT_EQ(FindOption(entry.shortName), &entry);
    }
    // Only a run's option takes a value or applies to some runs.
    EXPECT_TRUE(entry.kind == OptionKind::kRun || (entry.value.empty() && entry.appliesTo.bits == 0));
    if (entry.kind == OptionKind::kRun) {
      EXPECT_NE(entry.appliesTo.bits, 0U);
    }
    // A flag the table sets takes no value, and sets its member away from
    // the default: otherwise every run would count it as given (and refuse
    // it where it does not apply), or none would.
    if (entry.sets.member != nullptr) {
      EXPECT_EQ(entry.kind, OptionKind::kRun);
      EXPECT_TRUE(entry.value.empty());
      EXPECT_NE(CommandLineOptions{}.*entry.sets.member, entry.sets.to);
    }
  }
  EXPECT_EQ(FindOption("--listing"), nullptr);
  EXPECT_EQ(FindOption(""), nullptr);
}

TEST(OptionTable, WhatAnArgumentOfARunNames) {
  const std::vector<std::pair<std::string, const char*>> table = {
      {"--list", "--list"},    {"--masks", "--masks"},       {"--masks=*.o", "--masks"},
      {"--masks=", "--masks"}, {"--sort=a=b", "--sort"},     {"-0", "--null"},
      {"--null", "--null"},    {"--desc=yes", nullptr},      {"--list=x", nullptr},
      {"-0=x", nullptr},       {"--null=x", nullptr},        {"--help", nullptr},
      {"--version", nullptr},  {"--bogus=--masks", nullptr}, {"-", nullptr},
  };
  for (const auto& [argument, name] : table) {
    SCOPED_TRACE(argument);
    const OptionSpec* entry = RunOptionNamed(argument);
    if (name == nullptr) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->name, name);
    }
  }
}

TEST(OptionTable, ModeNamesAsASentenceListsThem) {
  EXPECT_EQ(ModeNames(kEveryMode, "or"), "--list, --trash, --delete or --undo");
  EXPECT_EQ(ModeNames(kRemovalModes, "and"), "--trash and --delete");
  EXPECT_EQ(ModeNames(Modes({CommandLineMode::kUndo}), "and"), "--undo");
  EXPECT_EQ(ModeNames({}, "and"), "");
}

}  // namespace
}  // namespace quillfen
