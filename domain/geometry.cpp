#include <fstream>

#include "domain/domain.h"

namespace {

interval lower_point(const interval& a) {
  return interval(a.inf(), a.inf());
}
interval upper_point(const interval& a) {
  return interval(a.sup(), a.sup());
}

}  // namespace

domain domain::corner(int i) const {
  domain vertex;
  for (const auto& [name, component] : intervals) {
    vertex.intervals.emplace_hint(vertex.intervals.end(), name,
                                  (i & 1) ? upper_point(component) : lower_point(component));
    // Remainder and quotient both truncate toward zero, so a negative i reads its
    // two's-complement low bit first and then heads to 0 (corner(-1) sets only the
    // first name's bit). i - i % 2 is even and between i and 0: no overflow.
    i = (i - i % 2) / 2;
  }
  return vertex;
}

domain domain::corner(std::map<std::string, bool> choice) {
  domain vertex;
  for (const auto& [name, upper] : choice) {
    // Subscript on the receiver: a name it lacks is kept as [0, 0].
    const interval& component = intervals[name];
    vertex.intervals.emplace_hint(vertex.intervals.end(), name,
                                  upper ? upper_point(component) : lower_point(component));
  }
  return vertex;
}

std::vector<domain> domain::boundary() const {
  std::vector<domain> faces;
  faces.reserve(2 * intervals.size());
  for (const auto& [name, component] : intervals) {
    faces.push_back(*this);
    faces.back().intervals[name] = lower_point(component);
    faces.push_back(*this);
    faces.back().intervals[name] = upper_point(component);
  }
  return faces;
}

std::vector<domain> domain::visibility(int i) const {
  const domain vertex = corner(i);
  std::vector<domain> visible;
  for (domain& face : boundary()) {
    if (!vertex.subset(face)) visible.push_back(std::move(face));
  }
  return visible;
}

void domain::latex(out_latex target, std::string colour) {
  // Looked up before the file is opened: a missing x or y joins the box as [0, 0]
  // whether or not the file can be written.
  const interval x = intervals["x"];
  const interval y = intervals["y"];
  std::ofstream file(target.file, std::ios::app);
  if (!file) return;
  const double x0 = x.inf(), x1 = x.sup(), y0 = y.inf(), y1 = y.sup();
  file << "\\psline[linewidth=0.005,linecolor=" << colour << "]{-}(" << x0 << "," << y0 << ")("
       << x1 << "," << y0 << ")(" << x1 << "," << y1 << ")(" << x0 << "," << y1 << ")(" << x0 << ","
       << y0 << ")\n";
}
