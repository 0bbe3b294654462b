# Installs ${BUILD} into a prefix under ${WORK}, moves the prefix, checks that
# the desktop files are in place and no program names the build tree, then
# runs pindora-sim --autoplay-all and, when ${WINDOW} is set, a screenshot of
# pindora from the moved prefix with no content path in the environment.

function(check_run what)
  cmake_parse_arguments(RUN "" "REGEX" "COMMAND" ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PINDORA_CONTENT --unset=PINDORA_STORE
      HOME=${WORK}/home XDG_DATA_HOME=${WORK}/home/data XDG_CACHE_HOME=${WORK}/home/cache
      XDG_PICTURES_DIR=${WORK}/home/pictures ${RUN_COMMAND}
    WORKING_DIRECTORY ${WORK}/home
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} exited with ${rc}:\n${out}${err}")
  endif()
  if(RUN_REGEX AND NOT "${out}${err}" MATCHES "${RUN_REGEX}")
    message(FATAL_ERROR "${what}: the output does not match '${RUN_REGEX}':\n${out}${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/staged --strip
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}${err}")
endif()
file(RENAME ${WORK}/staged ${WORK}/moved)
set(prefix ${WORK}/moved)

set(expected
  bin/pindora-sim
  share/pindora/scene/game.json
  share/pindora/levels/levels.json
  share/pindora/sounds/click.wav
  share/applications/pindora.desktop
  share/metainfo/pindora.metainfo.xml
  share/icons/hicolor/scalable/apps/pindora.svg
  share/icons/hicolor/48x48/apps/pindora.png
  share/icons/hicolor/256x256/apps/pindora.png
  share/man/man6/pindora.6.gz
  share/man/man6/pindora-sim.6.gz)
if(WINDOW)
  list(APPEND expected bin/pindora)
endif()
foreach(f ${expected})
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "the installation has no ${f}")
  endif()
endforeach()
if(IS_SYMLINK ${prefix}/share/pindora/scene)
  message(FATAL_ERROR "share/pindora/scene is a link into the sources, not a copy")
endif()

foreach(program pindora-sim ${WINDOW})
  file(STRINGS ${prefix}/bin/${program} named REGEX "${BUILD}")
  if(named)
    list(GET named 0 first)
    message(FATAL_ERROR "bin/${program} names the build tree: ${first}")
  endif()
  check_run("${program} --version" COMMAND ${prefix}/bin/${program} --version
    REGEX "^${program} [0-9]+\\.[0-9]+\\.[0-9]+\n$")
endforeach()

check_run("pindora-sim --autoplay-all" COMMAND ${prefix}/bin/pindora-sim --autoplay-all
  REGEX "all [0-9]+ levels done")

if(WINDOW)
  find_program(XVFB_RUN xvfb-run)
  set(shot ${WORK}/home/menu.png)
  set(game ${prefix}/bin/pindora --frames 120 --screenshot ${shot})
  if(XVFB_RUN)
    check_run("pindora --frames" COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" ${game})
  else()
    check_run("pindora --frames" COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ${game})
  endif()
  # A frame of the menu with its pictures and text; one without content is a
  # plain colour and compresses to a few kilobytes.
  file(SIZE ${shot} bytes)
  if(bytes LESS 20000)
    message(FATAL_ERROR "the screenshot from the installed game holds almost nothing (${bytes} bytes)")
  endif()
endif()
