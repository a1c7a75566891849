// RibbonPlanner: the host planner that plans a ribbon route over a target line: parallel
// stripes at signed multiples of the target's route spacing, flown one after another, with
// pre-turn loops where a stripe bends more sharply than the vehicle can turn, action points
// aimed along the target line, and corner routes between stripes that lie too close to turn.
//
// The class adds no data to Planner: copies share the private part as Planner's do. The host's
// planning frame (Planner::replan) reaches the route generation through planNormalRoute.
//
// Planner properties read (keys matched exactly): "signOffsetList" (list of reals, metres: the
// stripe offsets to use instead of computing them) and "needTarget" (boolean, absent = false:
// aim the action points at the target line's vertices).
//
// Diagnostics go through CPLError at class CE_Debug as timestamped lines. The three planning
// operations never throw: a failure inside one gives one "[Failure]" (std::exception) or
// "[Fatal]" (anything else) line naming the operation, and an empty result.
#pragma once

#include "ribbon/Export.h"

#include <kv/wen/msn/Planner.h>

#include <vector>

namespace ribbon::planner {
class NormalRoutePlanning;
}

namespace kv::wen::msn {

class RIBBON_API RibbonPlanner : public Planner {
 public:
  RibbonPlanner();  // a new private part of its own
  RibbonPlanner(const RibbonPlanner& other);
  RibbonPlanner& operator=(const RibbonPlanner& other);
  ~RibbonPlanner() override;

  // The "Ribbon" driver's replan entry. Plans on a new local RibbonPlanner that receives the
  // host planner's "signOffsetList" and "needTarget" properties (when present), its
  // followRoutine and `plan` (assigned, so `plan` sees the planned route), then runs replan on
  // it. The host planner is only read; the progress callback is passed on, never called.
  static void StaticReplan(Planner& hostPlanner, Plan& plan, Target& target, bool withFeeder,
                           ProgressFunc progress);

  // Runs the host's planning frame, Planner::replan, on this planner.
  Planner& replan(Target& target, bool withFeeder, ProgressFunc progress) override;

 protected:
  // The ribbon route over `target`, in flight order. Changes the target: it is replaced by the
  // ribbon tracker's prepared target for each stripe, reversed when the sweep starts backwards,
  // and, for a radar payload ("KvSAR...") without a "signOffsetList", given the turning side
  // and spacing sign of the radar's look direction; it gains "distance" and "epsilon" keys.
  // The progress callback is never called.
  std::vector<Waypoint> planNormalRoute(Target& target, ProgressFunc progress) override;

  // The signed stripe offsets, metres, from the positive side to the negative side, in steps of
  // the target's routeSpacing: for stripeCount n, multipliers n/2 down to -(n/2), 0 skipped for
  // an even n, and a single stripe at +1 spacing. `startsForward` becomes true when a positive
  // spacing goes with a right turn or a negative one with a left turn, false for the other two
  // cases, and keeps its value for a zero or NaN spacing. A stripeCount below 1: a Failure line
  // and an empty list. The name, spelling included, is fixed by the host's binary interface.
  std::vector<double> computerSignOffsetList(Target& target, bool& startsForward);

  // The points flown along `vertices`: one action point per vertex (motionType 128); a middle
  // vertex repeating its predecessor within 1e-12 is dropped unless "needTarget" is set; a
  // middle vertex whose included angle is below minTurnAngle_deg gets a pre-turn loop (three
  // "isPreturn" points, then the vertex again marked "isRepetitive") unless the vehicle model
  // begins with "PH" or "DJI" in any letter case. Writes "preTurnSide: <value> " to std::cout
  // per loop. Any non-finite radius_m, entryOffset_m or minTurnAngle_deg gives an empty list.
  std::vector<Waypoint> planSerialRoute(const std::vector<Coordinate>& vertices, double radius_m,
                                        double entryOffset_m, double minTurnAngle_deg);

 private:
  friend class ribbon::planner::NormalRoutePlanning;
};

}  // namespace kv::wen::msn
