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

# Components register themselves from static initialisers, so executables
# take every object of the game libraries, used or not.
function(pindora_link_game target)
  set(archives)
  foreach(lib ${ARGN})
    list(APPEND archives "$<TARGET_FILE:${lib}>")
    add_dependencies(${target} ${lib})
  endforeach()
  # The raw archive paths between the flags pull in every object; the normal
  # link items after them bring include paths and outside dependencies.
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive ${ARGN})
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
