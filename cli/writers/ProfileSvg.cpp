/*
 * Turns a route's profile samples into SVG text. An Axes built from the samples fixes the scale
 * once, and each draw function appends its elements to one shared string stream, asking the Axes
 * for pixels, so that everything drawn lines up. profileSvgElements runs the draw functions for a
 * box of the caller's size, and profileSvgText puts the same elements under a title in a document
 * of its own. Heights or ground that are not finite are left out of the scale and of the drawing.
 */
#include "writers/ProfileSvg.h"

#include "route/RouteSummary.h"
#include "writers/NumberText.h"
#include "writers/RouteStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace ribbon::cli {
namespace {

// The margins hold the labels: height figures end 6 pixels left of the plot, the caption sits 10
// above it, and the distance figures and their caption stand 16 and 32 below the axis. Moving a
// label further out needs a wider margin.
constexpr double left_px = 62.0;
constexpr double right_px = 16.0;
constexpr double top_px = 28.0;
constexpr double bottom_px = 40.0;
// Text styles inline, so that a style sheet of the picture the chart is placed in does not
// restyle it.
const std::string fontStyle = "style=\"font-family: 'DejaVu Sans', Helvetica, Arial, sans-serif; ";
// Each of these closes the style attribute that fontStyle leaves open. They must stay below
// fontStyle, since constants of one source file are initialised in order.
const std::string tickText = fontStyle + "font-size: 11px; fill: #555555\"";
const std::string warningText = fontStyle + "font-size: 11px; fill: #b2182b\"";
const std::string titleText = fontStyle + "font-size: 14px; font-weight: bold; fill: #222222\"";

std::string px(double value) { return fixedText(value, 1); }

// 1, 2 or 5 times a power of ten: about a fifth of `span`.
double tickStep(double span) {
  // The span must be above 0: for 0 the step would come out as 0 and the tick loops would never
  // end. Axes sees to that with its least length and least padding.
  const double wanted = span / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  // The smallest candidate that is not below the wanted step wins. A span of 1000 wants 200, so
  // the power is 100 and the step 200.
  for (double step : {1.0, 2.0, 5.0}) {
    if (step * power >= wanted) return step * power;
  }
  // Reached when the wanted step is over 5 times the power: a span of 4000 wants 800 and gets
  // 1000.
  return 10.0 * power;
}

// From distance and height to the chart's pixels.
class Axes {
 public:
  Axes(const RouteProfile& profile, double width_px, double height_px)
      : width_px_(width_px), height_px_(height_px) {
    // Starting from reversed infinities, the first finite value sets both bounds. If there is
    // none, both become 0 and the padding gives a range of -5 to 5.
    low_m_ = std::numeric_limits<double>::infinity();
    high_m_ = -low_m_;
    for (const ProfileSample& sample : profile.samples) {
      for (double value : {sample.flight_m, sample.ground_m}) {
        if (!std::isfinite(value)) continue;
        low_m_ = std::min(low_m_, value);
        high_m_ = std::max(high_m_, value);
      }
    }
    if (!std::isfinite(low_m_)) low_m_ = high_m_ = 0.0;
    // At least 5 m each way, so that a level flight without ground still has a range to divide by:
    // at 100 m the axis runs from 95 to 105.
    const double pad_m = std::max((high_m_ - low_m_) * 0.08, 5.0);
    low_m_ -= pad_m;
    high_m_ += pad_m;
    // A route of one waypoint has length 0, which x() would divide by.
    length_m_ = std::max(profile.length_m, 1.0);
  }
  double x(double distance_m) const {
    return left_px + distance_m / length_m_ * (width_px_ - left_px - right_px);
  }
  double y(double height_m) const {
    // SVG's y grows downwards, so the highest value lands on the top margin. In a box 320 high,
    // the heights run from y = 28 down to y = 280.
    return top_px + (high_m_ - height_m) / (high_m_ - low_m_) * (height_px_ - top_px - bottom_px);
  }
  double low_m() const { return low_m_; }
  double high_m() const { return high_m_; }
  double length_m() const { return length_m_; }
  double bottom() const { return height_px_ - bottom_px; }
  double right() const { return width_px_ - right_px; }

 private:
  double width_px_;
  double height_px_;
  double low_m_;
  double high_m_;
  double length_m_;
};

void drawAxes(std::ostringstream& svg, const Axes& axes, bool aboveSeaLevel) {
  svg << "<g class=\"axes\" stroke=\"#888888\" stroke-width=\"1\">\n"
      << "<line x1=\"" << px(left_px) << "\" y1=\"" << px(axes.bottom()) << "\" x2=\""
      << px(axes.right()) << "\" y2=\"" << px(axes.bottom()) << "\"/>\n"
      << "<line x1=\"" << px(left_px) << "\" y1=\"" << px(top_px) << "\" x2=\"" << px(left_px)
      << "\" y2=\"" << px(axes.bottom()) << "\"/>\n</g>\n";
  svg << "<g class=\"ticks\">\n";
  const double distanceStep_m = tickStep(axes.length_m());
  // The small allowance keeps a tick that falls on the route's end when the added steps round to
  // slightly more than the length.
  for (double d = 0.0; d <= axes.length_m() + 1e-6; d += distanceStep_m) {
    svg << "<line x1=\"" << px(axes.x(d)) << "\" y1=\"" << px(axes.bottom()) << "\" x2=\""
        << px(axes.x(d)) << "\" y2=\"" << px(axes.bottom() + 4) << "\" stroke=\"#888888\"/>"
        << "<text " << tickText << " x=\"" << px(axes.x(d)) << "\" y=\"" << px(axes.bottom() + 16)
        << "\" text-anchor=\"middle\">" << formatDistance(d) << "</text>\n";
  }
  const double heightStep_m = tickStep(axes.high_m() - axes.low_m());
  // Begins at the first multiple of the step inside the range, so the figures are round: from 95
  // to 105 the step is 2 and the ticks are 96, 98 and so on to 104.
  for (double h = std::ceil(axes.low_m() / heightStep_m) * heightStep_m; h <= axes.high_m();
       h += heightStep_m) {
    svg << "<line x1=\"" << px(left_px) << "\" y1=\"" << px(axes.y(h)) << "\" x2=\""
        << px(axes.right()) << "\" y2=\"" << px(axes.y(h))
        << "\" stroke=\"#e4e1da\" stroke-width=\"0.6\"/>"
        << "<text " << tickText << " x=\"" << px(left_px - 6) << "\" y=\"" << px(axes.y(h) + 4)
        << "\" text-anchor=\"end\">" << fixedText(h, 0) << " m</text>\n";
  }
  svg << "<text " << tickText << " x=\"" << px(axes.right()) << "\" y=\"" << px(axes.bottom() + 32)
      << "\" text-anchor=\"end\">distance flown</text>\n"
      << "<text " << tickText << " x=\"" << px(left_px) << "\" y=\"" << px(top_px - 10) << "\">"
      << (aboveSeaLevel ? "height above sea level" : "height above the take-off point")
      << "</text>\n</g>\n";
}

void drawStripes(std::ostringstream& svg, const RouteProfile& profile, const Axes& axes) {
  svg << "<g class=\"stripes\">\n";
  for (const StripeSpan& span : profile.stripes) {
    const char* colour = stripeColour(span.stripe);
    // A stripe with a single waypoint begins and ends at the same distance; the least width of 1
    // pixel keeps its bar visible.
    svg << "<rect x=\"" << px(axes.x(span.from_m)) << "\" y=\"" << px(axes.bottom() - 5)
        << "\" width=\"" << px(std::max(axes.x(span.to_m) - axes.x(span.from_m), 1.0))
        << "\" height=\"5\" fill=\"" << colour << "\"/>\n";
    for (double at_m : {span.from_m, span.to_m}) {
      svg << "<line class=\"stripe-boundary\" data-stripe=\"" << span.stripe << "\" x1=\""
          << px(axes.x(at_m)) << "\" y1=\"" << px(top_px) << "\" x2=\"" << px(axes.x(at_m))
          << "\" y2=\"" << px(axes.bottom()) << "\" stroke=\"" << colour
          << "\" stroke-width=\"0.8\" stroke-dasharray=\"3 3\" stroke-opacity=\"0.7\"/>\n";
    }
  }
  svg << "</g>\n";
}

void drawGround(std::ostringstream& svg, const RouteProfile& profile, const Axes& axes) {
  // One polygon per stretch with ground under it, closed along the chart's foot.
  std::vector<const ProfileSample*> run;
  // Writes the collected stretch as a polygon that starts on the axis below its first sample and
  // ends on it below its last. A lone sample encloses no area and is dropped. The run is emptied
  // either way, ready for the next stretch.
  const auto flush = [&] {
    if (run.size() >= 2) {
      svg << "<polygon class=\"ground\" fill=\"#c9b99a\" fill-opacity=\"0.8\" stroke=\"#8c7a5b\" "
             "stroke-width=\"0.8\" points=\""
          << px(axes.x(run.front()->distance_m)) << ',' << px(axes.bottom()) << ' ';
      for (const ProfileSample* sample : run) {
        svg << px(axes.x(sample->distance_m)) << ',' << px(axes.y(sample->ground_m)) << ' ';
      }
      svg << px(axes.x(run.back()->distance_m)) << ',' << px(axes.bottom()) << "\"/>\n";
    }
    run.clear();
  };
  for (const ProfileSample& sample : profile.samples) {
    if (std::isfinite(sample.ground_m)) {
      run.push_back(&sample);
    } else {
      // A sample without ground ends the stretch, so a gap in the elevation model stays open
      // instead of being bridged by a false slope.
      flush();
    }
  }
  // The last stretch has no gap after it to end it.
  flush();
}

void drawFlight(std::ostringstream& svg, const RouteProfile& profile, const Axes& axes) {
  svg << "<polyline class=\"flight\" fill=\"none\" stroke=\"#1f3b73\" stroke-width=\"1.6\" "
         "stroke-linejoin=\"round\" points=\"";
  for (const ProfileSample& sample : profile.samples) {
    // Unlike the ground, the flight stays one line: a sample without a height is skipped and its
    // neighbours are joined straight across.
    if (!std::isfinite(sample.flight_m)) continue;
    svg << px(axes.x(sample.distance_m)) << ',' << px(axes.y(sample.flight_m)) << ' ';
  }
  svg << "\"/>\n";
}

void drawLowestClearance(std::ostringstream& svg, const RouteProfile& profile, const Axes& axes) {
  // Unset when no sample has both a flight height and ground under it, so the subtraction below
  // has finite heights on both sides.
  if (!profile.lowestClearance) return;
  const ProfileSample& lowest = *profile.lowestClearance;
  const double clearance_m = lowest.flight_m - lowest.ground_m;
  const double x = axes.x(lowest.distance_m);
  // The label goes to the side with more room. In a box 1000 wide the middle of the plot is x =
  // 523, so a mark at 600 gets its text ending at 594.
  const bool labelLeft = x > (left_px + axes.right()) / 2.0;
  svg << "<g class=\"lowest-clearance\" data-clearance-m=\"" << fixedText(clearance_m, 2)
      << "\" data-distance-m=\"" << fixedText(lowest.distance_m, 1) << "\" fill=\"#b2182b\">\n"
      << "<line x1=\"" << px(x) << "\" y1=\"" << px(axes.y(lowest.ground_m)) << "\" x2=\"" << px(x)
      << "\" y2=\"" << px(axes.y(lowest.flight_m))
      << "\" stroke=\"#b2182b\" stroke-width=\"1.6\"/>\n"
      << "<circle cx=\"" << px(x) << "\" cy=\"" << px(axes.y(lowest.flight_m)) << "\" r=\"3\"/>\n"
      << "<text " << warningText << " x=\"" << px(labelLeft ? x - 6 : x + 6) << "\" y=\""
      << px(top_px + 12) << "\" text-anchor=\"" << (labelLeft ? "end" : "start")
      << "\">lowest clearance " << fixedText(clearance_m, 1) << " m at "
      << formatDistance(lowest.distance_m) << "</text>\n</g>\n";
}

}  // namespace

std::string profileSvgElements(const RouteProfile& profile, double width_px, double height_px) {
  const Axes axes(profile, width_px, height_px);
  std::ostringstream svg;
  svg << "<g class=\"profile\">\n<rect x=\"0\" y=\"0\" width=\"" << px(width_px) << "\" height=\""
      << px(height_px) << "\" fill=\"#ffffff\" stroke=\"#c8c4ba\"/>\n";
  // SVG paints in document order, so this is the stacking: the ground covers the grid lines, and
  // the flight line and the clearance mark stay on top.
  drawAxes(svg, axes, profile.aboveSeaLevel);
  drawGround(svg, profile, axes);
  drawStripes(svg, profile, axes);
  drawFlight(svg, profile, axes);
  drawLowestClearance(svg, profile, axes);
  svg << "</g>\n";
  return svg.str();
}

std::string profileSvgText(const RouteProfile& profile, const std::string& title) {
  constexpr double width_px = 1000.0;
  // The chart's own height. The document is 30 pixels taller, 350 in all, and the chart is moved
  // down by those 30 to leave the title its strip.
  constexpr double height_px = 320.0;
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << px(width_px) << "\" height=\""
      << px(height_px + 30) << "\" viewBox=\"0 0 " << px(width_px) << ' ' << px(height_px + 30)
      << "\">\n<title>" << xmlEscaped(title) << "</title>\n"
      << "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" << px(width_px) << "\" height=\""
      << px(height_px + 30) << "\" fill=\"#f7f5f0\"/>\n"
      << "<text x=\"10\" y=\"20\" " << titleText << ">" << xmlEscaped(title)
      << "</text>\n<g transform=\"translate(0,30)\">\n"
      << profileSvgElements(profile, width_px, height_px) << "</g>\n</svg>\n";
  return svg.str();
}

}  // namespace ribbon::cli
