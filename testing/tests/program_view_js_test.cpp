// The scripts that work the page read the tests' view of the layout from program_view.h through
// browser/program_view.js: run by node, it gives the header's own values, and the same clicking
// points and box corners as Middle and InsideCorner.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>

#include "program_view.h"

namespace {

using namespace kaptest;

// What node prints for `script`, run with program_view.js's exports as `v`.
std::string NodeSays(const std::string& script) {
  const std::string command = std::string("'") + KAPRENIA_NODE +
                              "' -e 'const v = require(process.argv[1]); " + script + "' '" +
                              KAPRENIA_PROGRAM_VIEW_JS + "' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) out += chunk.data();
    pclose(pipe);
  }
  return out;
}

struct RegionCase {
  const char* name;
  Region region;
};

TEST(ProgramViewJsTest, GivesTheHeadersSizesAndRegions) {
  std::ostringstream expected;
  expected << WIDTH << " " << HEIGHT << " " << FIGURE_ROWS << " " << MAX_COLORS << "\n";
  EXPECT_EQ(NodeSays("console.log(v.WIDTH, v.HEIGHT, v.FIGURE_ROWS, v.MAX_COLORS)"),
            expected.str());
  for (const RegionCase& c :
       {RegionCase{"GO_REGION", GO_REGION}, RegionCase{"EXIT_REGION", EXIT_REGION},
        RegionCase{"BACK_REGION", BACK_REGION}, RegionCase{"UP_REGION", UP_REGION},
        RegionCase{"DOWN_REGION", DOWN_REGION}, RegionCase{"REDRAW_REGION", REDRAW_REGION}}) {
    const Region& r = c.region;
    const Point middle = Middle(r);
    const Point inside = InsideCorner(BoxOf(r));
    std::ostringstream want;
    want << r.left << " " << r.right << " " << r.top << " " << r.bottom << " " << middle.x << " "
         << middle.y << " " << inside.x << " " << inside.y << "\n";
    EXPECT_EQ(NodeSays(std::string("const r = v.") + c.name +
                       ", m = v.middle(r), i = v.insideCorner(r); " +
                       "console.log(r.left, r.right, r.top, r.bottom, m.x, m.y, i.x, i.y)"),
              want.str())
        << c.name;
  }
}

}  // namespace
