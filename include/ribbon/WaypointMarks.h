// The property names the plug-in marks waypoints of a pre-turn loop with, each set to the
// integer 1: the loop's own points carry kPreturnMark, and the crossing of the loop's vertex
// flown again after the loop carries kRepetitiveMark. Neither kind of point is aimed at the
// target; ribbon-plan reads the marks to tell loop points and repeated crossings from the rest.
#pragma once

namespace ribbon {

inline constexpr const char* kPreturnMark = "isPreturn";
inline constexpr const char* kRepetitiveMark = "isRepetitive";

}  // namespace ribbon
