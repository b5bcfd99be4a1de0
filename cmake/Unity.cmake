# Unity builds (CMAKE_UNITY_BUILD=ON, as test.sh configures them) compile each target's sources in
# batches of CMAKE_UNITY_BUILD_BATCH_SIZE, so the JSON, registry, test and standard headers are
# parsed once a batch instead of once a file: about 40% less compile time for the whole tree.
# The sources below keep file-local names (helpers, fixtures, scenes) that a neighbour in their
# batch also has; they compile on their own. A new clash shows as a redefinition error in a
# Unity/unity_N_cxx.cxx file: rename the helper or add its file here.
set(BUSGAME_UNITY_ALONE_ENGINE
  platform/nav/NavMeshAgent.cpp platform/nav/NavMeshBuilder.cpp
  platform/desktop/SdlLibrary.cpp
  menus/LevelSelection.cpp menus/MainMenu.cpp)
set(BUSGAME_UNITY_ALONE_FUZZ ZipEntry.cpp)
set(BUSGAME_UNITY_ALONE_TESTS
  level/GameplayScreenTest.cpp level/HumanDriverTest.cpp level/LayoutsTest.cpp level/ReplayTest.cpp
  level/SceneFuzzTest.cpp level/StationRoadTest.cpp level/TrafficLayoutTest.cpp
  menus/StartupMenuFlowTest.cpp
  platform/core/TimeRandomLogTest.cpp platform/media/MediaTest.cpp platform/media/ScreenCameraTest.cpp
  platform/paths/RoutePathTest.cpp platform/paths/SplinePathTest.cpp platform/physics/PhysicsTest.cpp
  platform/services/HouseAdsTest.cpp platform/services/HttpClientTest.cpp
  platform/services/LocalDateTest.cpp platform/services/ProgressStoreTest.cpp
  platform/ui/KeyboardControlsTest.cpp platform/ui/RichTextTest.cpp
  promotion/UpdateManagerTest.cpp route/PassengerHandlingTest.cpp)

# busgame_unity_alone(FOLDER FILES...): FILES (relative to FOLDER, whose CMakeLists made their target)
# compile outside the batches.
function(busgame_unity_alone folder)
  set(files ${ARGN})
  list(TRANSFORM files PREPEND "${PROJECT_SOURCE_DIR}/${folder}")
  set_source_files_properties(${files} DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}"
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

busgame_unity_alone("" ${BUSGAME_UNITY_ALONE_ENGINE})
busgame_unity_alone("fuzz/" ${BUSGAME_UNITY_ALONE_FUZZ})
if(BUSGAME_TESTS)
  busgame_unity_alone("tests/" ${BUSGAME_UNITY_ALONE_TESTS})
endif()
