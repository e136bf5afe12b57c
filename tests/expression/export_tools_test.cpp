// The real tools accept the exports: Graphviz's dot renders every DOT file that
// the export tests write, and LaTeX with pstricks compiles the LaTeX documents and
// a document of box drawings, which dvips, ps2pdf and pdftoppm turn into pictures
// whose pixels show the drawn lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "expression/expression.h"
#include "tests/support/export_cases.h"

namespace {

namespace fs = std::filesystem;

bool have_tools(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) != 0) return false;
  }
  return true;
}

// Runs command in folder with its output in folder/log; true on exit status 0.
bool run_in(const fs::path& folder, const std::string& command, const std::string& log) {
  const std::string line =
      "cd '" + folder.string() + "' && " + command + " > '" + log + "' 2>&1 < /dev/null";
  return std::system(line.c_str()) == 0;
}

struct Pixel {
  int r, g, b;
};

// The pixels of a binary PPM (P6, maxval 255) as written by pdftoppm.
std::vector<Pixel> read_ppm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  std::vector<Pixel> pixels;
  if (magic != "P6" || maxval != 255) return pixels;
  std::vector<unsigned char> data(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!in) return pixels;
  for (std::size_t i = 0; i < data.size(); i += 3)
    pixels.push_back({data[i], data[i + 1], data[i + 2]});
  return pixels;
}

long count_pixels(const std::vector<Pixel>& pixels, const std::function<bool(Pixel)>& pick) {
  long n = 0;
  for (const Pixel& p : pixels) n += pick(p) ? 1 : 0;
  return n;
}

bool dark(Pixel p) {
  return p.r < 100 && p.g < 100 && p.b < 100;
}
bool red(Pixel p) {
  return p.r > 150 && p.g < 100 && p.b < 100;
}
bool green(Pixel p) {
  return p.g > 150 && p.r < 100 && p.b < 100;
}
bool blue(Pixel p) {
  return p.b > 150 && p.r < 100 && p.g < 100;
}

// LaTeX, dvips, ps2pdf and pdftoppm on folder/stem.tex; the pixels of its first
// page (empty when a step failed, with the failing step's log in the message).
std::vector<Pixel> render_latex(const fs::path& folder, const std::string& stem) {
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"latex -interaction=nonstopmode -halt-on-error " + stem + ".tex", stem + ".latex.log"},
      {"dvips -q " + stem + ".dvi -o " + stem + ".ps", stem + ".dvips.log"},
      {"ps2pdf " + stem + ".ps " + stem + ".pdf", stem + ".ps2pdf.log"},
      // No anti-aliasing: thin lines keep their pure colour.
      {"pdftoppm -r 100 -aa no -aaVector no -f 1 -l 1 -singlefile " + stem + ".pdf " + stem,
       stem + ".pdftoppm.log"},
  };
  for (const auto& [command, log] : steps) {
    if (!run_in(folder, command, log)) {
      ADD_FAILURE() << command << " failed:\n" << read_file(folder / log);
      return {};
    }
  }
  return read_ppm(folder / (stem + ".ppm"));
}

class ExportToolsTest : public testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    dir_ = fresh_temp_dir();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  const ExportCase& export_case() const { return export_cases()[GetParam()]; }
  fs::path dir_;
};

TEST_P(ExportToolsTest, GraphvizRendersTheDotFile) {
  if (!have_tools({"dot"})) GTEST_SKIP() << "Graphviz dot is not installed";
  const ExportCase& c = export_case();
  expression e = c.expr;
  e.ToDot((dir_ / (c.name + ".dot")).c_str());
  ASSERT_TRUE(run_in(dir_, "dot -Tpng " + c.name + ".dot -o " + c.name + ".png", "dot.log"))
      << read_file(dir_ / "dot.log");
  // No warning either: dot names syntax trouble on standard error.
  EXPECT_EQ(read_file(dir_ / "dot.log"), "");
  EXPECT_EQ(read_file(dir_ / (c.name + ".png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_P(ExportToolsTest, LatexCompilesTheDocumentToAPicture) {
  if (!have_tools({"latex", "dvips", "ps2pdf", "pdftoppm"})) GTEST_SKIP() << "TeX tools missing";
  const ExportCase& c = export_case();
  expression e = c.expr;
  e.ToLatex((dir_ / (c.name + ".tex")).c_str());
  const std::vector<Pixel> page = render_latex(dir_, c.name);
  ASSERT_FALSE(page.empty());
  // The formula and the table are black text; the tree's edges are green lines
  // whenever the root has an operand.
  EXPECT_GT(count_pixels(page, dark), 0);
  const bool has_edges = !e.tree.empty() && e.tree.back().left != -1;
  EXPECT_EQ(count_pixels(page, green) > 0, has_edges);
}

std::string case_name(const testing::TestParamInfo<std::size_t>& param) {
  return export_cases()[param.param].name;
}

INSTANTIATE_TEST_SUITE_P(EveryCase, ExportToolsTest,
                         testing::Range<std::size_t>(0, export_cases().size()), case_name);

// Box outlines appended by domain::latex inside a pspicture: the cells of a 2 by 2
// cut of the unit square in red and one box in blue.
TEST(BoxDrawingTools, LatexCompilesTheBoxOutlines) {
  if (!have_tools({"latex", "dvips", "ps2pdf", "pdftoppm"})) GTEST_SKIP() << "TeX tools missing";
  const fs::path dir = fresh_temp_dir();
  ASSERT_FALSE(dir.empty());
  const fs::path tex = dir / "boxes.tex";
  {
    std::ofstream head(tex);
    head << "\\documentclass{article}\n\\usepackage{pstricks}\n\\pagestyle{empty}\n"
            "\\begin{document}\n\\psset{unit=4cm}\n\\begin{pspicture}(0,0)(1,1)\n";
  }
  const out_latex target(tex.string());
  for (double x : {0.0, 0.5}) {
    for (double y : {0.0, 0.5}) {
      domain cell;
      cell.intervals["x"] = interval(x, x + 0.5);
      cell.intervals["y"] = interval(y, y + 0.5);
      cell.latex(target, "red");
    }
  }
  domain box;
  box.intervals["x"] = interval(0.2, 0.7);
  box.intervals["y"] = interval(0.1, 0.4);
  box.intervals["z"] = interval(-1, 1);
  box.latex(target, "blue");
  {
    std::ofstream tail(tex, std::ios::app);
    tail << "\\end{pspicture}\n\\end{document}\n";
  }
  const std::vector<Pixel> page = render_latex(dir, "boxes");
  ASSERT_FALSE(page.empty());
  EXPECT_GT(count_pixels(page, red), 0);
  EXPECT_GT(count_pixels(page, blue), 0);
  fs::remove_all(dir);
}

}  // namespace
