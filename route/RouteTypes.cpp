/*
 * Gathers the route components' registrations in one call. Each header included here has one
 * matching bind call, which gives the Registry the type's name and whatever fields and methods it
 * exposes.
 */
#include "route/RouteTypes.h"

#include "route/Animations.h"
#include "route/CivilianDropMove.h"
#include "route/CivilianMove.h"
#include "route/CrossFunctionality.h"
#include "route/CrossingSetting.h"
#include "route/DropPassenger.h"
#include "route/GroupOnly.h"
#include "route/HintLine.h"
#include "route/LampStyle.h"
#include "route/Parking.h"
#include "route/PassengerHandling.h"
#include "route/PickPassenger.h"
#include "route/RotateParking.h"
#include "route/SignalViolence.h"
#include "route/SignalsHandling.h"
#include "route/SoundManager.h"
#include "route/TrafficAI.h"
#include "route/TrafficProblem.h"
#include "route/TrafficStop.h"
#include "route/TurnSymbol.h"
#include "route/TutorialHandling.h"
#include "route/TyresMove.h"
#include "route/UITrafficSignalTrigger.h"
#include "route/VehicleManager.h"
#include "route/WeatherHandling.h"

// A new route component needs both its include above and a bind line here; without the bind, the
// Registry does not learn its name from this function. The names are set inside the bind
// functions, as in Parking::bind, so renaming one there affects the scene files that use it.
void registerRouteTypes(Registry& r) {
    Animations::bind(r);
    CivilianDropMove::bind(r);
    CivilianMove::bind(r);
    CrossFunctionality::bind(r);
    LampStyle::bind(r);
    CrossingSetting::bind(r);
    DropPassenger::bind(r);
    GroupOnly::bind(r);
    Parking::bind(r);
    PassengerHandling::bind(r);
    PickPassenger::bind(r);
    RotateParking::bind(r);
    SignalViolence::bind(r);
    SignalsHandling::bind(r);
    SoundManager::bind(r);
    TrafficAI::bind(r);
    TrafficProblem::bind(r);
    TrafficStop::bind(r);
    HintLine::bind(r);
    TurnSymbol::bind(r);
    TutorialHandling::bind(r);
    TyresMove::bind(r);
    UITrafficSignalTrigger::bind(r);
    VehicleManager::bind(r);
    WeatherHandling::bind(r);
}
