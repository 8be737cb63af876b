// The documents a user reads name each control's keys as the controls' table has them (the
// table, not a copy of it, is the expectation): the README's table, the manual page's CONTROLS
// and the Windows zip's HOW-TO-RUN.txt. A failure names the document and the control.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "key_names.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The README's controls table: the second cell of each row under "| control | keys |".
std::vector<std::string> ReadmeKeys(const std::vector<std::string>& lines) {
  std::vector<std::string> keys;
  bool inTable = false;
  for (const std::string& line : lines) {
    if (line.rfind("| control | keys |", 0) == 0) {
      inTable = true;
    } else if (inTable && line.rfind("|---", 0) != 0) {
      if (line.rfind("| ", 0) != 0) break;
      const std::size_t second = line.find('|', 1) + 1;
      keys.push_back(Trimmed(line.substr(second, line.find('|', second) - second)));
    }
  }
  return keys;
}

// The manual page's CONTROLS section: the words in parentheses that end each tag line
// (`.BR GO " (G or Return)"`), roff's "\-" read as "-".
std::vector<std::string> ManualKeys(const std::vector<std::string>& lines) {
  static const std::regex TAG(R"re(\(([^()]*)\)"$)re");
  std::vector<std::string> keys;
  bool inControls = false;
  bool tagLine = false;
  for (const std::string& line : lines) {
    if (line.rfind(".SH ", 0) == 0) inControls = line == ".SH CONTROLS";
    std::smatch found;
    if (inControls && tagLine && std::regex_search(line, found, TAG)) {
      keys.push_back(std::regex_replace(found[1].str(), std::regex(R"(\\-)"), "-"));
    }
    tagLine = line == ".TP";
  }
  return keys;
}

// HOW-TO-RUN.txt's controls: "(keys G or Return)" or "(key R)".
std::vector<std::string> HowToRunKeys(const std::vector<std::string>& lines) {
  static const std::regex KEYS(R"(\(keys? ([^()]*)\))");
  std::vector<std::string> keys;
  for (const std::string& line : lines) {
    for (auto at = std::sregex_iterator(line.begin(), line.end(), KEYS);
         at != std::sregex_iterator(); ++at) {
      keys.push_back((*at)[1].str());
    }
  }
  return keys;
}

struct DocumentCase {
  const char* name;
  const char* path;  // under the sources
  std::vector<std::string> (*keysIn)(const std::vector<std::string>&);
};

void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.path; }

std::string Listed(const std::vector<std::string>& keys) {
  std::string listed;
  for (const std::string& k : keys) listed += " \"" + k + "\"";
  return listed;
}

class DocumentKeysTest : public ::testing::TestWithParam<DocumentCase> {};

// Each control's keys once, and no keys that no control has.
TEST_P(DocumentKeysTest, NameEachControlsKeysAsTheTableHasThem) {
  const DocumentCase& d = GetParam();
  const std::vector<std::string> lines = Lines(std::string(KAPRENIA_SOURCE_DIR) + "/" + d.path);
  ASSERT_FALSE(lines.empty()) << d.path << " cannot be read";
  const std::vector<std::string> found = d.keysIn(lines);
  std::vector<std::string> unclaimed = found;
  for (const Control& c : CONTROLS) {
    const std::string keys = KeysOf(c);
    const auto at = std::find(unclaimed.begin(), unclaimed.end(), keys);
    if (at == unclaimed.end()) {
      ADD_FAILURE() << d.path << " does not name the keys of " << NameOf(c) << " as \"" << keys
                    << "\" (panels/controls.h); the keys it names:" << Listed(found);
      continue;
    }
    unclaimed.erase(at);
  }
  EXPECT_TRUE(unclaimed.empty()) << d.path << " names keys that no control has (panels/controls.h):"
                                 << Listed(unclaimed);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentKeysTest,
    ::testing::Values(DocumentCase{"Readme", "README.md", ReadmeKeys},
                      DocumentCase{"ManualPage", "data/kaprenia.6", ManualKeys},
                      DocumentCase{"HowToRun", "data/windows/HOW-TO-RUN.txt", HowToRunKeys}),
    [](const ::testing::TestParamInfo<DocumentCase>& p) { return std::string(p.param.name); });

}  // namespace
