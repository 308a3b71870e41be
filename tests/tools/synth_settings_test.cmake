# brinemoor-synth refuses intro and music settings outside what it can make, with its
# message and a failing exit, before any of them becomes a count.
#   cmake -DSYNTH=<brinemoor-synth> -DWORK=<scratch folder> -P synth_settings_test.cmake
set(cases
  "width 1e300\nheight 240\nfps 15\nseconds 4\n|seconds 16\ntempo 96\n|bad intro settings"
  "width 320\nheight 240\nfps 15\nseconds -4\n|seconds 16\ntempo 96\n|bad intro settings"
  "width 16\nheight 16\nfps 1\nseconds 1\n|seconds 1e300\ntempo 96\n|bad music settings"
  "width 16\nheight 16\nfps 1\nseconds 1\n|seconds 16\ntempo 1e300\n|bad music settings")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 intro)
  list(GET parts 1 music)
  list(GET parts 2 expected)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/media ${WORK}/work ${WORK}/sounds)
  file(WRITE ${WORK}/media/sounds.txt "")
  file(WRITE ${WORK}/media/intro.txt "${intro}")
  file(WRITE ${WORK}/media/music.txt "${music}")
  execute_process(COMMAND ${SYNTH} ${WORK}/media ${WORK}/work ${WORK}/sounds
    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(NOT result EQUAL 1 OR NOT errors MATCHES "${expected}")
    message(FATAL_ERROR "for\n${intro}${music}expected '${expected}' and exit 1, got ${result}: ${errors}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
