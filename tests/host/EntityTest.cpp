/*
 * Fixes the sharing and storage rules of the mission entities: targets, waypoints, action points,
 * routes, plans and the parts of a plan. Entities behave as handles, so a copy or an assignment
 * refers to the same state and a later write through one is seen by the other. Their values sit in
 * a property map under fixed names; constructors leave out some arguments that are at their
 * defaults, and named accessors add a missing key when first read. Features and geometries are the
 * exception, being copied by value. Because a read can change the map, the order of the checks
 * matters in several tests.
 */
#include "kv/wen/msn/Actpoint.h"
#include "kv/wen/msn/Mission.h"
#include "kv/wen/msn/Route.h"
#include "kv/wen/msn/Target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using namespace kv::wen::msn;

// Both ways of copying are covered, copy construction and assignment, and both copies are made
// before the writes, so the values can only arrive through shared state.
TEST(EntityTest, AssignmentThroughAnAccessorIsSeenByEveryCopy) {
  Target target;
  const Target copy = target;
  Target assigned;
  assigned = target;
  target.stripeCount() = 3;
  target.routeSpacing() = 400.0;
  EXPECT_EQ(copy.properties().at("stripeCount").getAsGInt32(), 3);
  EXPECT_EQ(assigned.routeSpacing().getAsDouble(), 400.0);
  EXPECT_TRUE(copy.sharesStateWith(target));

  // List elements are handles too.
  Waypoint waypoint(8.4, 40.0, 100.0, 0.0);
  const std::vector<Waypoint> list{waypoint};
  waypoint.motionType() = 128;
  waypoint.properties()["isPreturn"] = 1;
  Waypoint element = list[0];
  EXPECT_EQ(element.motionType().getAsGInt32(), 128);
  // The flag was stored as the integer 1 and reads back as true.
  EXPECT_TRUE(element.properties().at("isPreturn").getAsBoolean());
}

TEST(EntityTest, NamedAccessorsInsertTheirKeyOnFirstRead) {
  Target target;
  // This count has to come before the accessor call, which itself adds the key and turns 0 into 1.
  EXPECT_EQ(target.properties().count("adaptiveLine"), 0u);
  EXPECT_TRUE(target.adaptiveLine().isEmpty());
  EXPECT_EQ(target.properties().count("adaptiveLine"), 1u);
  EXPECT_EQ(target.entityType(), "ENT_Target");
}

// After the four coordinates the constructor takes motion type, speed, hold time, heading and
// sequence, in that order.
TEST(EntityTest, WaypointConstructorStoresItsArgumentsByName) {
  const Waypoint defaults;
  const Coordinate none = defaults.position();
  // An unset position has NaN for x, y and z, which only isnan can detect, while w has a real
  // default.
  EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z));
  EXPECT_EQ(none.w, kv::wen::qel::kDefaultW);
  EXPECT_EQ(kv::wen::qel::kDefaultW, 631065600.0);  // the value the host's positions default to

  const Waypoint waypoint(8.4, 40.0, 120.0, 7.0);
  EXPECT_EQ(waypoint.entityType(), "ENT_Waypoint");
  ASSERT_EQ(waypoint.shape().vertices().size(), 1u);
  const Coordinate position = waypoint.position();
  EXPECT_EQ(position.x, 8.4);
  EXPECT_EQ(position.y, 40.0);
  EXPECT_EQ(position.z, 120.0);
  EXPECT_EQ(position.w, 7.0);
  const kv::wen::qel::PropertyMap& map = waypoint.properties();
  EXPECT_EQ(map.at("motionType").type(), OFTInteger);
  // The motion type is stored even when it is 0, unlike the optional arguments below.
  EXPECT_EQ(map.at("motionType").getAsGInt32(), 0);
  // A plain waypoint has no action type; only action points carry that key.
  EXPECT_EQ(map.count("actionType"), 0u);
  // At their defaults (0 m/s, 0 s, NaN, -1) the other arguments are not stored: an absent key
  // reads as its default.
  for (const char* key : {"speed", "holdTime", "heading", "sequence"}) {
    EXPECT_EQ(map.count(key), 0u) << key;
  }

  const Waypoint full(8.4, 40.0, 120.0, 7.0, 128, 25.0, 3.0, 90.0, 4);
  const kv::wen::qel::PropertyMap& stored = full.properties();
  EXPECT_EQ(stored.at("motionType").getAsGInt32(), 128);
  EXPECT_EQ(stored.at("speed").type(), OFTReal);
  EXPECT_EQ(stored.at("speed").getAsDouble(), 25.0);
  EXPECT_EQ(stored.at("holdTime").getAsDouble(), 3.0);
  EXPECT_EQ(stored.at("heading").getAsDouble(), 90.0);
  EXPECT_EQ(stored.at("sequence").type(), OFTInteger);
  EXPECT_EQ(stored.at("sequence").getAsGInt32(), 4);

  // A zero of the other sign is another value than the default, and is kept as given.
  const Waypoint negativeZero(8.4, 40.0, 120.0, 7.0, 0, -0.0, -0.0, 0.0, -1);
  // -0.0 == 0.0 is true, so only the sign bit shows that the negative zero was stored and kept its
  // sign.
  EXPECT_TRUE(std::signbit(negativeZero.properties().at("speed").getAsDouble()));
  EXPECT_TRUE(std::signbit(negativeZero.properties().at("holdTime").getAsDouble()));
  // Zero is a real heading, because the default for heading is NaN; the sequence of -1 is the
  // default and stays out.
  EXPECT_EQ(negativeZero.properties().at("heading").getAsDouble(), 0.0);
  EXPECT_EQ(negativeZero.properties().count("sequence"), 0u);
}

TEST(EntityTest, ActpointConstructorStoresItsArgumentsByName) {
  Actpoint actpoint(8.4, 40.0, 120.0, 7.0);
  EXPECT_EQ(actpoint.entityType(), "ENT_Actpoint");
  EXPECT_EQ(actpoint.position().z, 120.0);
  // This reference follows the live map, so keys that the accessors insert further down become
  // visible through it.
  const kv::wen::qel::PropertyMap& map = actpoint.properties();
  EXPECT_EQ(map.at("actionType").type(), OFTInteger);
  EXPECT_EQ(actpoint.actionType().getAsGInt32(), 0);
  EXPECT_EQ(map.at("motionType").getAsGInt32(), 0);  // the waypoint part's as well
  // The defaults (0, no attitude, -1, no point) are not stored; the accessors read them.
  for (const char* key : {"actionParam", "attitude", "targetPointIndex", "targetPoint"}) {
    EXPECT_EQ(map.count(key), 0u) << key;
  }
  // A missing key reads as a typed default, here the integer 0, and not as an empty field.
  EXPECT_EQ(actpoint.actionParam().type(), OFTInteger);
  EXPECT_EQ(actpoint.actionParam().getAsGInt32(), 0);
  EXPECT_EQ(actpoint.targetPointIndex().type(), OFTInteger);
  EXPECT_EQ(actpoint.targetPointIndex().getAsGInt32(), -1);
  EXPECT_EQ(actpoint.targetPoint().type(), OFTRealList);
  const std::vector<double> aimed = actpoint.targetPoint().getAsDoubles();
  // Stops the test before the indexing below if the list is not three long.
  ASSERT_EQ(aimed.size(), 3u);
  EXPECT_TRUE(std::isnan(aimed[0]) && std::isnan(aimed[1]) && std::isnan(aimed[2]));
  EXPECT_EQ(map.at("targetPointIndex").getAsGInt32(), -1);  // inserted on read

  const Actpoint full(1.0, 2.0, 3.0, 4.0, 5, 6, EulerAngles{10.0, 20.0, 30.0}, 7,
                      Coordinate{11.0, 12.0, 13.0, 14.0});
  EXPECT_EQ(full.properties().at("actionType").getAsGInt32(), 5);
  EXPECT_EQ(full.properties().at("actionParam").getAsGInt32(), 6);
  EXPECT_EQ(full.properties().at("attitude").getAsDoubles(),
            (std::vector<double>{10.0, 20.0, 30.0}));
  EXPECT_EQ(full.properties().at("targetPointIndex").getAsGInt32(), 7);
  // Only x, y and z of the aimed point are stored; its w, 14 here, is dropped.
  EXPECT_EQ(full.properties().at("targetPoint").getAsDoubles(),
            (std::vector<double>{11.0, 12.0, 13.0}));

  // One attitude angle or one coordinate off its default is enough to store the whole list.
  const Actpoint tilted(1.0, 2.0, 3.0, 4.0, 1, 0, EulerAngles{0.0, 5.0, 0.0}, -1,
                        Coordinate{11.0, Coordinate{}.y, Coordinate{}.z, 14.0});
  EXPECT_EQ(tilted.properties().at("attitude").getAsDoubles(),
            (std::vector<double>{0.0, 5.0, 0.0}));
  const std::vector<double> partial = tilted.properties().at("targetPoint").getAsDoubles();
  ASSERT_EQ(partial.size(), 3u);
  EXPECT_EQ(partial[0], 11.0);
  // Coordinates left at their default stay in the list as NaN, so the positions of x, y and z do
  // not shift.
  EXPECT_TRUE(std::isnan(partial[1]) && std::isnan(partial[2]));

  // Put into a list of waypoints, it keeps its own data.
  const std::vector<Waypoint> list{actpoint};
  // The entity type and the action keys live in the shared state, so holding the object as a
  // Waypoint loses neither.
  EXPECT_EQ(list[0].entityType(), "ENT_Actpoint");
  EXPECT_EQ(list[0].properties().count("actionType"), 1u);
}

TEST(EntityTest, AnActpointIsMadeFromAWaypointOnlyOnceItsTypeSaysSo) {
  Waypoint waypoint(8.4, 40.0, 100.0, 0.0);
  try {
    const Actpoint refused(waypoint);
    // FAIL returns from the test, so nothing below runs if the conversion is wrongly accepted.
    FAIL() << "a plain waypoint was accepted as an action point";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("not an action point"), std::string::npos)
        << error.what();
  }

  // The type name alone decides whether the conversion is allowed; the new Actpoint then works on
  // the waypoint's own state instead of a copy.
  waypoint.setEntityType("ENT_Actpoint");
  Actpoint actpoint(waypoint);
  EXPECT_TRUE(actpoint.sharesStateWith(waypoint));
  actpoint.actionType() = 1;
  EXPECT_EQ(waypoint.properties().at("actionType").getAsGInt32(), 1);
  // Made an action point by its type alone, it reads the constructor's defaults: aimed at none.
  EXPECT_EQ(actpoint.targetPointIndex().getAsGInt32(), -1);
  EXPECT_EQ(actpoint.actionParam().getAsGInt32(), 0);
  EXPECT_EQ(actpoint.targetPoint().getAsDoubles().size(), 3u);
}

TEST(EntityTest, RouteSharesItsWaypointsInOrder) {
  std::vector<Waypoint> waypoints;
  for (int i = 0; i < 3; ++i) waypoints.emplace_back(8.0 + i, 40.0, 100.0, 0.0);
  Route route(waypoints);
  EXPECT_EQ(route.entityType(), "ENT_Route");
  ASSERT_EQ(route.count(), 3);
  for (int i = 0; i < 3; ++i) {
    // Comparing state rather than values proves that the route holds the same waypoints, in the
    // order given.
    EXPECT_TRUE(route.at(i).sharesStateWith(waypoints[static_cast<std::size_t>(i)])) << i;
  }
  // The write goes through the handle returned by the route and is read back from the original
  // vector.
  route.at(1).motionType() = 128;
  EXPECT_EQ(waypoints[1].motionType().getAsGInt32(), 128);
  EXPECT_EQ(route.waypoints().size(), 3u);
  // Valid indices run from 0 to count() - 1; both the first one past the end and a negative one
  // throw.
  EXPECT_THROW(route.at(3), std::out_of_range);
  EXPECT_THROW(route.at(-1), std::out_of_range);
  EXPECT_EQ(Route().count(), 0);

  route.altitudeFrame() = "terrain";
  const Route copy = route;
  EXPECT_EQ(copy.properties().at("altitudeFrame").getAsString(), "terrain");
}

// Each getter in a chain must return the part that the plan keeps. If a getter made a new part on
// each call, the 500.0 written through one chain would be lost before the next chain reads it.
TEST(EntityTest, MissionPartsAreSharedAndCreatedOnFirstRead) {
  Plan plan;
  EXPECT_EQ(plan.entityType(), "ENT_Plan");
  EXPECT_EQ(Mission().entityType(), "ENT_Mission");
  plan.performer().mecha().orbitRadius() = 500.0;
  plan.performer().mecha().payload().model() = "KvSAR";
  EXPECT_EQ(plan.performer().mecha().orbitRadius().getAsDouble(), 500.0);
  EXPECT_EQ(plan.performer().mecha().payload().model().getAsString(), "KvSAR");
  EXPECT_EQ(plan.performer().entityType(), "ENT_Player");
  EXPECT_EQ(plan.performer().mecha().entityType(), "ENT_Vehicle");
  EXPECT_EQ(plan.performer().mecha().payload().entityType(), "ENT_Sensor");
  // A plan that was never given a route returns an empty one.
  EXPECT_EQ(plan.route().count(), 0);

  Vehicle vehicle;
  vehicle.model() = "PH-20";
  Player player;
  // The setters keep handles, so the order of attaching and editing does not matter: the model is
  // set before the vehicle is attached and the turn angle after, and both are read through the
  // plan.
  player.setMecha(vehicle);
  plan.setPerformer(player);
  vehicle.minTurnAngle() = 60.0;
  EXPECT_EQ(plan.performer().mecha().model().getAsString(), "PH-20");
  EXPECT_EQ(plan.performer().mecha().minTurnAngle().getAsDouble(), 60.0);
}

TEST(EntityTest, MissionAssignmentLetsTheSourceSeeTheRoutePlannedIntoTheTarget) {
  // Even a const plan sees the new route, because setRoute changes the state it shares with local
  // and does not detach local from it.
  const Plan plan;
  Plan local;
  local = plan;
  local.setRoute(Route({Waypoint(8.4, 40.0, 0.0, 0.0), Waypoint(8.5, 40.0, 0.0, 0.0)}));
  EXPECT_EQ(plan.route().count(), 2);
}

// Geometry does not share state, so changing one after it has been handed over leaves the stored
// one as it was.
TEST(EntityTest, FeaturesAndGeometryAreValues) {
  Target target;
  Geometry line({Coordinate{8.0, 40.0, 0.0, 0.0}, Coordinate{8.1, 40.0, 0.0, 0.0}});
  line.subsets().push_back(Geometry({Coordinate{8.0, 40.1, 0.0, 0.0}}));
  target.features().emplace_back(line);
  // Emptying the source after the feature was made must not reach the target: the feature keeps
  // its two vertices and the one subset added earlier.
  line.resetVertices({});
  const Feature feature = target.getFeatureAt(0);
  EXPECT_EQ(feature.shape().vertices().size(), 2u);
  EXPECT_EQ(feature.shape().subsets().size(), 1u);
  // With one feature only index 0 is valid, and the indices on either side of it throw.
  EXPECT_THROW(target.getFeatureAt(1), std::out_of_range);
  EXPECT_THROW(target.getFeatureAt(-1), std::out_of_range);

  Geometry copy = target.shape();
  // The copy gains a vertex while the target's own shape stays empty.
  copy.resetVertices({Coordinate{}});
  EXPECT_TRUE(target.shape().vertices().empty());
}

}  // namespace
