# The layer check (cmake/check_layers.cmake) on small trees written here:
# each case is a tree, the pending list it runs with, and whether the
# check must pass or fail naming each file:line and header given.
#   cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P layer_check_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures 0)

# norvo_case(NAME name PENDING list PASS | FAIL "file:line header"...
#            [SAYS text...] FILES path content path content ...)
# with the header as the include writes it; SAYS, more the output holds.
function(norvo_case)
  cmake_parse_arguments(PARSE_ARGV 0 arg "PASS" "NAME" "PENDING;FAIL;SAYS;FILES")
  set(root "${WORK}/${arg_NAME}")
  file(REMOVE_RECURSE "${root}")
  set(files ${arg_FILES})
  while(files)
    list(POP_FRONT files path content)
    file(WRITE "${root}/${path}" "${content}")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} "-DNORVO_ROOT=${root}" "-DNORVO_LAYERS_PENDING=${arg_PENDING}" -P "${CHECK}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(wrong "")
  if(arg_PASS AND NOT status EQUAL 0)
    set(wrong "failed on a tree that keeps the rules")
  elseif(NOT arg_PASS AND status EQUAL 0)
    set(wrong "passed a tree that breaks the rules")
  endif()
  foreach(expected IN LISTS arg_FAIL)
    string(REPLACE " " ": includes \"" named "${expected}")
    string(FIND "${output}" "${named}\"" at)
    if(at LESS 0)
      string(APPEND wrong " does not name ${expected};")
    endif()
  endforeach()
  foreach(expected IN LISTS arg_SAYS)
    string(FIND "${output}" "${expected}" at)
    if(at LESS 0)
      string(APPEND wrong " does not say ${expected};")
    endif()
  endforeach()
  if(NOT arg_FAIL STREQUAL "")
    # Only the includes given are named.
    string(REGEX MATCHALL "[^\n]*: includes \"" named "${output}")
    list(LENGTH named named_count)
    list(LENGTH arg_FAIL expected_count)
    if(NOT named_count EQUAL expected_count)
      string(APPEND wrong " names ${named_count} includes, not ${expected_count};")
    endif()
  endif()
  if(NOT wrong STREQUAL "")
    message(SEND_ERROR "${arg_NAME}: the check ${wrong}\n--- its output:\n${output}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

norvo_case(NAME clean_tree PASS PENDING ""
  FILES
  sim/pose.h "#pragma once\n#include <vector>\n#include \"sim/units.h\"\n"
  sim/units.h "#pragma once\n// #include \"app/window/main_window.h\" is only a comment\n"
  sim/scenario/reader.cpp "#include \"sim/scenario/reader.h\"\n#include \"sim/pose.h\"\n"
  sim/dataset/export.cpp "#include \"sim/scenario/reader.h\"\n#include \"sim/dataset/export.h\"\n"
  display/views.cpp "#include \"display/views.h\"\n#include <QImage>\n#include \"sim/dataset/export.h\"\n"
  app/common/pace.cpp "#include \"display/views.h\"\n#include \"app/common/pace.h\"\n"
  app/batch/run.cpp "#include \"app/common/pace.h\"\n#include \"bag/bag_module_entry.h\"\n"
  app/window/session/session.cpp "#include \"app/window/main_window.h\"\n#include \"app/common/pace.h\"\n"
  app/main.cpp "#include \"app/batch/run.h\"\n#include \"app/window/main_window.h\"\n"
  python/module.cpp "#include \"display/views.h\"\n#include \"bag/bag_writer.h\"\n#include \"python/value.h\"\n"
  bag/writer.cpp "#include \"bag/writer.h\"\n#include \"sim/pose.h\"\n"
  # Not a layer: anything goes.
  tests/window_test.cpp "#include \"app/window/main_window.h\"\n#include \"app/batch/run.h\"\n")

norvo_case(NAME display_takes_the_window PENDING ""
  FAIL "display/views.cpp:3 app/window/main_window.h"
  FILES display/views.cpp "#include \"display/views.h\"\n\n#include \"app/window/main_window.h\"\n")

norvo_case(NAME core_takes_its_readers PENDING ""
  FAIL "sim/runner.cpp:2 sim/scenario/scenario.h" "sim/runner.cpp:3 sim/dataset/recorder.h"
  FILES sim/runner.cpp "#include \"sim/runner.h\"\n#include \"sim/scenario/scenario.h\"\n#  include \"sim/dataset/recorder.h\"\n")

# Every one is named, the same header twice by each of its lines.
norvo_case(NAME many_in_many_folders PENDING ""
  FAIL "python/module.cpp:1 app/common/pace.h" "bag/writer.cpp:2 display/views.h" "bag/writer.cpp:5 display/views.h"
       "app/window/main_window.cpp:1 app/batch/start.h" "app/common/pace.cpp:1 app/window/timeline.h"
       "sim/scenario/reader.cpp:1 sim/dataset/export.h"
  FILES
  python/module.cpp "#include \"app/common/pace.h\"\n"
  bag/writer.cpp "#include \"bag/writer.h\"\n#include \"display/views.h\"\n\nint a = 0, b = 1\n#include \"display/views.h\"\n"
  app/window/main_window.cpp "#include \"app/batch/start.h\"\n"
  app/common/pace.cpp "#include \"app/window/timeline.h\"\n"
  sim/scenario/reader.cpp "#include \"sim/dataset/export.h\"\n")

# A header named through another folder, or from beside the source, is
# the file the compiler finds.
norvo_case(NAME paths_that_climb PENDING ""
  FAIL "display/views.cpp:2 display/../app/window/x.h" "display/views.cpp:3 ../app/window/x.h"
       "sim/runner.cpp:1 scenario/reader.h"
  SAYS "(app/window/x.h)" "(sim/scenario/reader.h)"
  FILES
  display/views.cpp "#include \"views.h\"\n#include \"display/../app/window/x.h\"\n#include \"../app/window/x.h\"\n"
  display/views.h "#pragma once\n"
  app/window/x.h "#pragma once\n"
  sim/runner.cpp "#include \"scenario/reader.h\"\n"
  sim/scenario/reader.h "#pragma once\n")

# The pending list lets its includes through, and only those.
norvo_case(NAME pending_window_on_batch PASS PENDING "app/window : app/batch/**"
  FILES app/window/run.cpp "#include \"app/batch/start.h\"\n#include \"display/views.h\"\n")
norvo_case(NAME pending_does_not_reach_other_folders PENDING "app/window : app/batch/**"
  FAIL "app/common/pace.cpp:1 app/batch/start.h"
  FILES app/common/pace.cpp "#include \"app/batch/start.h\"\n")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layer check case(s) failed")
endif()
