# One static library per layer of the game: every .cpp in the folders it
# names (by default src/<name>) belongs to pindora_<name>. Globbing keeps
# adding a component to adding its two files.
function(pindora_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS ${name})
  endif()
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(pindora_${name} STATIC ${sources})
  target_include_directories(pindora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(pindora_${name} PUBLIC ${ARG_DEPS})
  add_library(pindora::${name} ALIAS pindora_${name})
endfunction()

# A test, benchmark or fuzz program on the game libraries: linked with them
# and the runner, it registers every component type when it starts (the
# programs do it through the Runner).
function(pindora_link_game target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  set(game ${ARGN})
  list(REMOVE_ITEM game pindora_platform)
  if(game)
    target_link_libraries(${target} PRIVATE pindora_runner)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/app/RegisterAtStart.cpp)
  endif()
endfunction()

# One test executable per folder under tests/.
function(pindora_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock pindora_testsupport)
  pindora_link_game(test_${name} ${ARG_DEPS})
  target_compile_definitions(test_${name} PRIVATE
    PINDORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PINDORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name} WORKING_DIRECTORY ${PROJECT_BINARY_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endfunction()
