// Family numbers live in one table (common/families.h). This test reads every source file below
// src/ and fails on a written-out family list elsewhere: a family variable compared with a number,
// a switch over a family variable with numbered cases, or a list of family codes compared one by
// one. A behaviour that depends on the family gets a column or a named predicate of the table.
// The detector itself is checked first against lines that must and must not be caught.
// The same reading of the tree checks that each library declares exactly the project libraries
// its sources include: one that includes another's header links it, and links no other.

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The checkout under test, named by ctest (a path compiled in would make every clone's object
// differ, and the compiler cache would never reuse it).
fs::path source_tree() {
  const char* dir = std::getenv("PM_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path();
}

// Names that hold a family code or an identification byte, as a variable or a member.
const char* const kFamilyNames =
    R"((?:model_code_?|family_?|family_code|mc|fam|id_byte|header_byte|model_id|model_id_var))";
// Short names that hold a family code in some files and a loop counter or a character in others:
// caught when tested for equality with a family code.
const char* const kShortFamilyNames = R"((?:c_|c|f))";

const std::set<int> kFamilyCodes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 16,
                                    19, 21, 24, 25, 27, 28, 29, 30, 14, 26, 46};

// Removes string and character literals and // comments, so that only code is looked at.
std::string code_of(const std::string& line) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quote) {
      if (ch == '\\') ++i;
      else if (ch == quote) quote = 0;
      continue;
    }
    if (ch == '"' || ch == '\'') {
      quote = ch;
      out += ' ';
      continue;
    }
    if (ch == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
    out += ch;
  }
  return out;
}

bool all_family_codes(const std::vector<int>& v) {
  for (int x : v)
    if (!kFamilyCodes.count(x)) return false;
  return !v.empty();
}

std::vector<int> numbers_in(const std::string& s) {
  std::vector<int> v;
  static const std::regex num(R"(\b\d+\b)");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), num); it != std::sregex_iterator(); ++it)
    v.push_back(std::stoi(it->str()));
  return v;
}

// Reasons a line of code is a family list; empty when it is none. `in_family_switch` carries the
// state of a switch over a family variable from line to line.
class Detector {
 public:
  std::string check(const std::string& raw) {
    const std::string line = code_of(raw);
    static const std::regex compare(std::string(R"((?:^|[^\w])(?:[\w]+(?:\.|->))?)") + kFamilyNames +
                                    R"(\s*(==|!=|<=|>=|<|>)\s*(\d+)\b)");
    static const std::regex compare_rev(std::string(R"(\b(\d+)\s*(==|!=|<=|>=|<|>)\s*(?:[\w]+(?:\.|->))?)") +
                                        kFamilyNames + R"(\b)");
    static const std::regex in_list(std::string(R"(\bin\(\s*(?:[\w]+(?:\.|->))?)") + kFamilyNames +
                                    R"(\s*,\s*\{([\d,\s]+)\})");
    static const std::regex short_compare(std::string(R"((?:^|[^\w.>])(?:[\w]+(?:\.|->))?)") +
                                          kShortFamilyNames + R"(\s*(==|!=)\s*(\d+)\b)");
    static const std::regex short_in_list(std::string(R"(\bin\(\s*)") + kShortFamilyNames +
                                          R"(\s*,\s*\{([\d,\s]+)\})");
    static const std::regex family_switch(std::string(R"(\bswitch\s*\(\s*(?:[\w]+(?:\.|->))?)") +
                                          kFamilyNames + R"(\s*\))");
    static const std::regex numbered_case(R"(\bcase\s+\d+\s*:)");

    std::smatch m;
    if (switch_depth_ >= 0) {
      if (std::regex_search(line, numbered_case)) return "numbered case of a switch over a family";
      for (char ch : line) {
        if (ch == '{') ++depth_;
        if (ch == '}' && --depth_ <= switch_depth_) switch_depth_ = -1;
      }
    } else {
      for (char ch : line) {
        if (ch == '{') ++depth_;
        if (ch == '}') --depth_;
      }
    }
    if (std::regex_search(line, family_switch)) switch_depth_ = depth_ - 1;

    for (auto it = std::sregex_iterator(line.begin(), line.end(), compare);
         it != std::sregex_iterator(); ++it)
      if (std::stoi((*it)[2].str()) != 0) return "family variable compared with a number";
    for (auto it = std::sregex_iterator(line.begin(), line.end(), compare_rev);
         it != std::sregex_iterator(); ++it)
      if (std::stoi((*it)[1].str()) != 0) return "family variable compared with a number";
    if (std::regex_search(line, m, in_list)) return "family variable looked up in a list";
    for (auto it = std::sregex_iterator(line.begin(), line.end(), short_compare);
         it != std::sregex_iterator(); ++it)
      if (kFamilyCodes.count(std::stoi((*it)[2].str()))) return "family variable compared with a number";
    if (std::regex_search(line, m, short_in_list) && all_family_codes(numbers_in(m[1].str())))
      return "family variable looked up in a list";
    return {};
  }

 private:
  int depth_ = 0;
  int switch_depth_ = -1;
};

TEST(FamilyLists, DetectorCatchesWrittenOutLists) {
  const char* const caught[] = {
      "  if (st.model_code == 24) {",
      "  const bool six = st_.model_code != 6;",
      "  if (mc == 6) p.biv_on = 1;",
      "  if ((c == 12 || c == 24 || c == 28) && i > 3.0) i -= 2.5;",
      "  if (family == 9) {",
      "  return st.model_code > 1 && ok;",
      "  if (st.model_code < 5) rules();",
      "  return b == Ctl::auto_measure_button && in(st_.model_code, {16, 19, 21, 24, 28});",
      "  const auto prefix = in(c, {21, 24, 28}) ? 1 : 0;",
      "  if (f == 13 || f == 25 || f == 27) return;",
      "    const bool special = c_ == 9 && st_.serial_no >= 9000;",
      "  if (9 == model_code) return;",
      "  if (code_->model_code == 21) return;",
  };
  for (const char* line : caught) {
    Detector d;
    EXPECT_FALSE(d.check(line).empty()) << line;
  }
  Detector d;
  EXPECT_TRUE(d.check("  switch (st.model_code) {").empty());
  EXPECT_FALSE(d.check("    case 21:").empty());
}

TEST(FamilyLists, DetectorLeavesOtherNumbersAlone) {
  const char* const left[] = {
      "  if (st.model_code == 0) return;",
      "  if (is_plus_family(st.model_code)) return;",
      "  if (mode == 16 || mode == 20 || mode == 24) return;",
      "  if (in(mode, {0, 2, 19, 21})) return Group::ventricular;",
      "  iBitCount = (depth == 16 || depth == 32) ? 24 : depth;",
      "  if (sel == 22 || sel == 24) return;",
      "  log(\"family 24 has c == 24\");  // family == 9 in a comment",
      "  if (tab == 4 || tab == 5) return;",
      "  const int kc = count == 12;",
      "  for (int c = 0; c < 12; ++c) {",
      "    } else if (c < 32 || c == 127) {",
      "  if (in(m, {2, 21, 6, 24})) {",
      "    return (mode_idx == 6 || mode_idx == 24) ? 1 : 0;",
  };
  for (const char* line : left) {
    Detector d;
    EXPECT_TRUE(d.check(line).empty()) << line;
  }
  Detector d;
  EXPECT_TRUE(d.check("  switch (family_group(st.model_code)) {").empty());
  EXPECT_TRUE(d.check("    case FamilyGroup::Plus: break;").empty());
  EXPECT_TRUE(d.check("  switch (page) {").empty());
  EXPECT_TRUE(d.check("    case 21: break;").empty());
}

TEST(FamilyLists, NoneOutsideTheFamilyTable) {
  const fs::path src = source_tree() / "src";
  const fs::path table = src / "common" / "families.h";
  ASSERT_TRUE(fs::exists(table)) << table;
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    if (fs::equivalent(e.path(), table)) continue;
    std::ifstream in(e.path());
    Detector d;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string why = d.check(line);
      if (!why.empty())
        found.push_back(fs::relative(e.path(), src).string() + ":" + std::to_string(n) + ": " +
                        why + ":" + line);
    }
  }
  std::ostringstream all;
  for (const auto& f : found) all << f << '\n';
  EXPECT_TRUE(found.empty()) << "a family list outside common/families.h; add a column or a "
                                "named predicate there:\n"
                             << all.str();
}

// --- Library dependencies -----------------------------------------------------------------

struct Library {
  std::string name;
  std::set<std::string> deps;  // project libraries only: imported targets (X11::X11) are left out
};

// pm_library(NAME [QT ...] [DEPS ...]) of one CMakeLists.txt text; no name when it has none.
std::optional<Library> library_declared(const std::string& cmake) {
  static const std::regex call(R"(pm_library\s*\(([^)]*)\))");
  std::smatch m;
  if (!std::regex_search(cmake, m, call)) return std::nullopt;
  std::istringstream words(m[1].str());
  Library lib;
  words >> lib.name;
  bool in_deps = false;
  for (std::string w; words >> w;) {
    if (w == "DEPS" || w == "QT" || w == "ALONE" || w == "SEPARATE") {
      in_deps = w == "DEPS";
      continue;
    }
    if (in_deps && w.find("::") == std::string::npos) lib.deps.insert(w);
  }
  return lib;
}

// The project header a line includes ("ecg/live_strip.h"), or "".
std::string included_header(const std::string& line) {
  static const std::regex inc(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::smatch m;
  return std::regex_search(line, m, inc) ? m[1].str() : std::string();
}

// The library a path below src/ belongs to: that of the deepest folder holding a library.
std::string owner_of(const fs::path& rel, const std::map<fs::path, Library>& libs) {
  for (fs::path dir = rel.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    auto it = libs.find(dir);
    if (it != libs.end()) return it->second.name;
  }
  return {};
}

TEST(LibraryDeps, ReadsDeclarationsAndIncludes) {
  const struct {
    const char* cmake;
    const char* name;
    std::set<std::string> deps;
  } decls[] = {
      {"pm_library(common DEPS resources)", "common", {"resources"}},
      {"pm_library(link_ui QT Widgets DEPS common)", "link_ui", {"common"}},
      {"pm_library(mainwin QT Widgets DEPS common models link mainwin_core X11::X11)",
       "mainwin",
       {"common", "models", "link", "mainwin_core"}},
      {"# all of them\npm_library(app_wiring QT Widgets DEPS\n  common models\n  ecg ecg_ui)",
       "app_wiring",
       {"common", "models", "ecg", "ecg_ui"}},
      {"pm_library(resources)", "resources", {}},
      {"pm_library(link QT SerialPort DEPS common models\n  ALONE a.cpp b.cpp)", "link", {"common", "models"}},
      {"pm_library(rules DEPS common SEPARATE)", "rules", {"common"}},
      {"pm_library(ecg_ui QT Widgets PrintSupport DEPS common logs ecg)\nset_target_properties(x)",
       "ecg_ui",
       {"common", "logs", "ecg"}},
  };
  for (const auto& d : decls) {
    const auto lib = library_declared(d.cmake);
    ASSERT_TRUE(lib) << d.cmake;
    EXPECT_EQ(lib->name, d.name) << d.cmake;
    EXPECT_EQ(lib->deps, d.deps) << d.cmake;
  }
  EXPECT_FALSE(library_declared("add_subdirectory(wiring)\nadd_executable(x main.cpp)"));

  const struct {
    const char* line;
    const char* header;
  } lines[] = {
      {"#include \"models/identification.h\"", "models/identification.h"},
      {"  #  include \"link/unknown_outcome.h\"  // why", "link/unknown_outcome.h"},
      {"#include <QString>", ""},
      {"// #include \"ecg/live_strip.h\"", ""},
      {"const char* s = \"#include \\\"a.h\\\"\";", ""},
  };
  for (const auto& l : lines) EXPECT_EQ(included_header(l.line), l.header) << l.line;
}

TEST(LibraryDeps, EachLibraryDeclaresExactlyWhatItIncludes) {
  const fs::path src = source_tree() / "src";
  std::map<fs::path, Library> libs;  // by folder below src/
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file() || e.path().filename() != "CMakeLists.txt") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    if (auto lib = library_declared(text.str()))
      libs[fs::relative(e.path().parent_path(), src)] = *lib;
  }
  ASSERT_GT(libs.size(), 20u);

  std::map<std::string, std::map<std::string, std::string>> used;  // library -> dep -> first use
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const fs::path rel = fs::relative(e.path(), src);
    const std::string lib = owner_of(rel, libs);
    if (lib.empty()) continue;  // the program's own main.cpp
    std::ifstream in(e.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string h = included_header(line);
      if (h.empty() || !fs::exists(src / h)) continue;
      const std::string dep = owner_of(fs::path(h), libs);
      if (!dep.empty() && dep != lib)
        used[lib].emplace(dep, rel.string() + ":" + std::to_string(n) + ": " + h);
    }
  }

  std::ostringstream faults;
  for (const auto& [dir, lib] : libs) {
    const auto& uses = used[lib.name];
    for (const auto& [dep, where] : uses)
      if (!lib.deps.count(dep))
        faults << lib.name << " includes " << dep << " without declaring it (" << where << ")\n";
    for (const auto& dep : lib.deps)
      if (!uses.count(dep))
        faults << lib.name << " declares " << dep << " but includes none of its headers\n";
  }
  EXPECT_TRUE(faults.str().empty()) << "in src/*/CMakeLists.txt, DEPS of pm_library:\n"
                                    << faults.str();
}

}  // namespace
