/*
 * Tests the box geometry of domain: corners chosen by an integer's bits or by per-name flags, the
 * faces from boundary and visibility, and the outline that latex appends to a file. Expected boxes
 * are built with box_of and compared with same_box or same_boxes. The Drawing fixture gives each
 * drawing test its own temporary folder. SetUp creates it and TearDown removes it, so files
 * written by one test never meet another's.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "tests/support/boxes.h"

namespace {

const domain kRectangle = box_of({{"x", {0, 1}}, {"y", {2, 3}}});

TEST(Corner, BitsPickTheBoundsInNameOrder) {
  struct Case {
    int i;
    domain vertex;
  };
  // Bit 0 picks the bound of the first name, x, and bit 1 the bound of y, with a set bit meaning
  // the upper bound; so 2 gives x = 0 and y = 3.
  const std::vector<Case> cases = {
      {0, box_of({{"x", {0, 0}}, {"y", {2, 2}}})},
      {1, box_of({{"x", {1, 1}}, {"y", {2, 2}}})},
      {2, box_of({{"x", {0, 0}}, {"y", {3, 3}}})},
      {3, box_of({{"x", {1, 1}}, {"y", {3, 3}}})},
      {7, box_of({{"x", {1, 1}}, {"y", {3, 3}}})},  // bits past the names are ignored
      // The quotient truncates toward zero: the low bit is set, then i is 0.
      {-1, box_of({{"x", {1, 1}}, {"y", {2, 2}}})},
      {-2, box_of({{"x", {0, 0}}, {"y", {3, 3}}})},  // -2 -> -1: the second bit is read as 1
      {-3, box_of({{"x", {1, 1}}, {"y", {3, 3}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_TRUE(same_box(kRectangle.corner(c.i), c.vertex));
  }
  // A box with no components yields an empty corner whatever the index.
  EXPECT_TRUE(same_box(domain().corner(5), domain()));
}

TEST(Corner, FlagsPickTheBoundsOfTheNamedComponents) {
  struct Case {
    const char* name;
    std::map<std::string, bool> choice;
    domain vertex;
    domain box_after;
  };
  // Picking a corner by flags can change the box: a name it lacks is added as [0, 0], as the last
  // case's box_after shows.
  const std::vector<Case> cases = {
      {"one flag", {{"x", true}}, box_of({{"x", {1, 1}}}), kRectangle},
      {"both flags",
       {{"x", false}, {"y", true}},
       box_of({{"x", {0, 0}}, {"y", {3, 3}}}),
       kRectangle},
      {"no flags", {}, {}, kRectangle},
      {"name the box lacks",
       {{"z", true}},
       box_of({{"z", {0, 0}}}),
       box_of({{"x", {0, 1}}, {"y", {2, 3}}, {"z", {0, 0}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    domain box = kRectangle;
    EXPECT_TRUE(same_box(box.corner(c.choice), c.vertex));
    EXPECT_TRUE(same_box(box, c.box_after));
  }
}

TEST(Boundary, LowerThenUpperFaceOfEachNameInOrder) {
  // Faces come in name order, lower before upper, each fixing one component at a bound and keeping
  // the others whole.
  EXPECT_TRUE(
      same_boxes(kRectangle.boundary(),
                 {box_of({{"x", {0, 0}}, {"y", {2, 3}}}), box_of({{"x", {1, 1}}, {"y", {2, 3}}}),
                  box_of({{"x", {0, 1}}, {"y", {2, 2}}}), box_of({{"x", {0, 1}}, {"y", {3, 3}}})}));
  const domain point = box_of({{"x", {4, 4}}});
  // A point component still yields two faces, both equal to the point.
  EXPECT_TRUE(same_boxes(point.boundary(), {point, point}));
  EXPECT_TRUE(domain().boundary().empty());
}

TEST(Visibility, KeepsTheFacesAwayFromTheVertex) {
  struct Case {
    const char* name;
    domain box;
    int i;
    std::vector<domain> faces;
  };
  const domain flat = box_of({{"x", {0, 1}}, {"y", {5, 5}}});
  // The kept faces are those not touching the vertex: vertex 0 lies at x = 0, y = 2, so the faces
  // x = 1 and y = 3 remain. For flat, the point component y contributes no face, leaving one.
  const std::vector<Case> cases = {
      {"vertex 0",
       kRectangle,
       0,
       {box_of({{"x", {1, 1}}, {"y", {2, 3}}}), box_of({{"x", {0, 1}}, {"y", {3, 3}}})}},
      {"vertex 3",
       kRectangle,
       3,
       {box_of({{"x", {0, 0}}, {"y", {2, 3}}}), box_of({{"x", {0, 1}}, {"y", {2, 2}}})}},
      {"vertex 1",
       kRectangle,
       1,
       {box_of({{"x", {0, 0}}, {"y", {2, 3}}}), box_of({{"x", {0, 1}}, {"y", {3, 3}}})}},
      {"point component, vertex 0", flat, 0, {box_of({{"x", {1, 1}}, {"y", {5, 5}}})}},
      {"point component, vertex 3", flat, 3, {box_of({{"x", {0, 0}}, {"y", {5, 5}}})}},
      {"no components", {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_boxes(c.box.visibility(c.i), c.faces));
  }
}

// A fresh folder of its own for the files a test writes, removed afterwards.
class Drawing : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "box_drawing_XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, hence data(); on failure the fatal assertion ends
    // SetUp before folder_ is set.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // getline strips the newlines, so the final newline is checked separately from raw bytes.
  static std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::filesystem::path folder_;
};

TEST_F(Drawing, AppendsOneOutlineLinePerCall) {
  const std::filesystem::path file = folder_ / "boxes.tex";
  domain first = box_of({{"x", {0, 1}}, {"y", {0, 0.5}}, {"z", {7, 8}}});
  first.latex(out_latex(file.string()), "red");
  domain second = box_of({{"x", {-0.25, 1.0 / 3}}, {"y", {2.5e-7, 1234567}}});
  second.latex(out_latex(file.string()), "blue!50");
  // The outline runs lower-left, lower-right, upper-right, upper-left and back to the start; z is
  // not drawn. Numbers use six significant digits, so 1/3 prints as 0.333333 and 1234567 as
  // 1.23457e+06. Each call appends to the same file.
  EXPECT_EQ(lines_of(file),
            (std::vector<std::string>{
                "\\psline[linewidth=0.005,linecolor=red]{-}(0,0)(1,0)(1,0.5)(0,0.5)(0,0)",
                "\\psline[linewidth=0.005,linecolor=blue!50]{-}(-0.25,2.5e-07)(0.333333,2.5e-07)"
                "(0.333333,1.23457e+06)(-0.25,1.23457e+06)(-0.25,2.5e-07)"}));
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.back(), '\n');
}

TEST_F(Drawing, MissingXOrYIsDrawnAtZeroAndJoinsTheBox) {
  const std::filesystem::path file = folder_ / "boxes.tex";
  domain box = box_of({{"y", {1, 2}}});
  box.latex(out_latex(file.string()), "black");
  EXPECT_EQ(lines_of(file), (std::vector<std::string>{"\\psline[linewidth=0.005,linecolor=black]"
                                                      "{-}(0,1)(0,1)(0,2)(0,2)(0,1)"}));
  // The missing x is drawn at 0 and also written into the box as [0, 0].
  EXPECT_TRUE(same_box(box, box_of({{"x", {0, 0}}, {"y", {1, 2}}})));
}

TEST_F(Drawing, AFileThatCannotBeOpenedGetsNothing) {
  const std::filesystem::path file = folder_ / "no_such_folder" / "boxes.tex";
  domain box = kRectangle;
  box.latex(out_latex(file.string()), "red");
  // When the folder does not exist, no file is created and the box keeps its components.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(same_box(box, kRectangle));
}

}  // namespace
