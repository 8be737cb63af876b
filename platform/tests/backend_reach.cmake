# Only platform/ includes backend.h: the program, its tests, the testing library and the tools
# reach the backend through the kit (window.h's Pause, command_line.h), never its window, its
# text engine or its frames. Run as `cmake -DSOURCE=<the tree> -P backend_reach.cmake`; names
# every file above platform/ that includes it. (The benchmarks measure the backend itself.)
set(above app automaton panels testing tools)
set(reaching "")
foreach(folder IN LISTS above)
  file(GLOB_RECURSE sources "${SOURCE}/${folder}/*.cpp" "${SOURCE}/${folder}/*.h")
  foreach(source IN LISTS sources)
    if(source MATCHES "/node_modules/")
      continue()
    endif()
    file(STRINGS "${source}" includes
         REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\"<>]*/)?backend\\.h[\">]")
    if(includes)
      list(APPEND reaching "${source}")
    endif()
  endforeach()
endforeach()
if(reaching)
  list(JOIN reaching "\n  " named)
  message(FATAL_ERROR "backend.h is included above platform/ in:\n  ${named}")
endif()
