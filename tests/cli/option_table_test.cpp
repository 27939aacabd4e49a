#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "temp_tree.h"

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
  EXPECT_EQ(ModeNames(kEveryMode, "或"), "--list、--trash、--delete 或 --undo");
  EXPECT_EQ(ModeNames(kRemovalModes, "與"), "--trash 與 --delete");
  EXPECT_EQ(ModeNames(Modes({CommandLineMode::kUndo}), "與"), "--undo");
  EXPECT_EQ(ModeNames({}, "與"), "");
}

// The manual page's options, as its tagged paragraphs name them: each name
// (`.BR \-0 ", " \-\-null` gives -0 and --null; a comma inside a value stays) with the value
// that follows the names, if any.
std::map<std::string, std::string> ManualOptions(const std::string& page) {
  std::map<std::string, std::string> options;
  std::istringstream lines(page);
  bool tag = false;
  for (std::string line; std::getline(lines, line);) {
    const bool tagged = tag;
    tag = line == ".TP";
    if (!tagged || !line.starts_with(".B")) continue;
    std::string plain;
    for (std::size_t i = line.find(' ') + 1; i < line.size(); ++i) {
      if (line.compare(i, 2, "\\-") == 0) {
        plain += '-';
        ++i;
      } else if (line[i] != '"' && !(line[i] == ',' && (i + 1 == line.size() || line[i + 1] == ' '))) {
        plain += line[i];
      }
    }
    std::istringstream words(plain);
    std::vector<std::string> names;
    std::string value;
    for (std::string word; words >> word;) {
      if (word.starts_with('-') && value.empty()) {
        names.push_back(word);
      } else {
        value += (value.empty() ? "" : " ") + word;
      }
    }
    for (const std::string& name : names) options[name] = value;
  }
  return options;
}

TEST(OptionTable, TheManualPageTellsOfEachOptionAsHelpDoes) {
  const std::optional<std::string> page = testing::ReadBytes(QUILLFEN_MANUAL_PAGE);
  ASSERT_TRUE(page);
  const std::map<std::string, std::string> manual = ManualOptions(*page);
  std::set<std::string> named;
  for (const OptionSpec& entry : OptionTable()) {
    const std::string value = entry.folder ? "FOLDER" : std::string(entry.value);
    for (const std::string_view name : {entry.name, entry.shortName}) {
      if (name.empty()) continue;
      SCOPED_TRACE(name);
      named.insert(std::string(name));
      const auto found = manual.find(std::string(name));
      if (found == manual.end()) {
        ADD_FAILURE() << "not in the manual page";
        continue;
      }
      EXPECT_EQ(found->second, value);
    }
  }
  // And nothing the program does not take.
  for (const auto& [name, value] : manual) EXPECT_TRUE(named.contains(name)) << name;
}

}  // namespace
}  // namespace quillfen
