# Checks that every source of the layers includes only the project headers
# its layer may: run as
#   cmake -DNORVO_ROOT=<source tree> [-DNORVO_LAYERS_PENDING=<list>] -P check_layers.cmake
# It names each include that breaks the rules (file:line and the header)
# and fails; the build runs it whenever a source changes.
#
# A project header is an #include "..." that names a file of one of the
# project's top folders, beside the source or from the top of the tree;
# other includes (<...>, Qt's, generated files) are not checked. Nor are
# the sources of folders no row covers (tests/, bench/).
cmake_minimum_required(VERSION 3.25)

# The layers, lowest first: "folder : what its sources may include". A
# source belongs to the row of the deepest folder that holds it. A pattern
#   dir/      is a header in dir itself (sim/: the core, not its subfolders),
#   dir/**    is a header anywhere under dir,
#   dir/f.h   is that header alone.
set(norvo_layers
  "sim          : sim/"
  "sim/scenario : sim/ sim/scenario/**"
  "sim/dataset  : sim/ sim/scenario/** sim/dataset/**"
  "display      : sim/** display/**"
  "app/common   : sim/** display/** app/common/**"
  # The bag module is opened at run time; its entry point is the header.
  "app/batch    : sim/** display/** app/common/** app/batch/** bag/bag_module_entry.h"
  "app/window   : sim/** display/** app/common/** app/window/**"
  # The program's main, which puts the front ends together.
  "app          : sim/** display/** bag/** app/**"
  "python       : sim/** display/** python/** bag/bag_writer.h"
  "bag          : sim/** bag/**"
)

# Includes the rules forbid that the tree still has, let through until
# the moves under way are done, in the rows' form. Empty this list once
# they are: it is the only place such an include may be allowed.
set(norvo_layers_pending_in_tree
)

set(norvo_project_folders sim display app python bag tests bench)

if(NOT DEFINED NORVO_ROOT)
  message(FATAL_ERROR "check_layers.cmake: NORVO_ROOT, the source tree to check, is not set")
endif()
if(DEFINED NORVO_LAYERS_PENDING)
  set(norvo_layers_pending "${NORVO_LAYERS_PENDING}")
else()
  set(norvo_layers_pending "${norvo_layers_pending_in_tree}")
endif()

# Splits the rows of `table` into the folders (in `out_folders`) and, per
# folder, the patterns (in `${prefix}<folder>`).
function(norvo_read_rows table prefix out_folders)
  set(folders "")
  foreach(row IN LISTS ${table})
    if(NOT row MATCHES "^[ ]*([^ :]+)[ ]*:(.*)$")
      message(FATAL_ERROR "check_layers.cmake: a row is not \"folder : patterns\": ${row}")
    endif()
    set(folder "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" patterns)
    separate_arguments(patterns UNIX_COMMAND "${patterns}")
    list(APPEND folders "${folder}")
    set(${prefix}${folder} "${${prefix}${folder}};${patterns}" PARENT_SCOPE)
  endforeach()
  set(${out_folders} "${folders}" PARENT_SCOPE)
endfunction()

# Whether `header` matches one of the patterns in `patterns`.
function(norvo_matches header patterns out)
  get_filename_component(dir "${header}" DIRECTORY)
  foreach(pattern IN LISTS patterns)
    if(pattern MATCHES "^(.*)/\\*\\*$")
      string(LENGTH "${CMAKE_MATCH_1}/" length)
      string(SUBSTRING "${header}" 0 ${length} start)
      if(start STREQUAL "${CMAKE_MATCH_1}/")
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    elseif(pattern MATCHES "^(.*)/$")
      if(dir STREQUAL "${CMAKE_MATCH_1}")
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    elseif(header STREQUAL pattern)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The deepest of `folders` that is `dir` or holds it; empty for none.
function(norvo_row_of dir folders out)
  set(best "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}/" length)
    string(LENGTH "${best}/" best_length)
    string(LENGTH "${dir}/" dir_length)
    if(length GREATER dir_length OR NOT length GREATER best_length)
      continue()
    endif()
    string(SUBSTRING "${dir}/" 0 ${length} start)
    if(start STREQUAL "${folder}/")
      set(best "${folder}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

norvo_read_rows(norvo_layers allowed_ folders)
norvo_read_rows(norvo_layers_pending pending_ pending_folders)
list(JOIN norvo_project_folders "|" project_alternatives)

set(sources "")
foreach(folder IN LISTS norvo_project_folders)
  file(GLOB_RECURSE found RELATIVE "${NORVO_ROOT}" "${NORVO_ROOT}/${folder}/*.h" "${NORVO_ROOT}/${folder}/*.hpp"
       "${NORVO_ROOT}/${folder}/*.cpp" "${NORVO_ROOT}/${folder}/*.cc")
  list(APPEND sources ${found})
endforeach()
list(SORT sources)

set(violations 0)
set(let_through 0)
foreach(source IN LISTS sources)
  get_filename_component(dir "${source}" DIRECTORY)
  norvo_row_of("${dir}" "${folders}" row)
  if(row STREQUAL "")
    continue()
  endif()
  norvo_row_of("${dir}" "${pending_folders}" pending_row)
  file(STRINGS "${NORVO_ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  if(NOT lines)
    continue()
  endif()
  file(READ "${NORVO_ROOT}/${source}" rest)
  set(line_number 1)
  foreach(line IN LISTS lines)
    # The line's number: the newlines before it, counted from the last one
    # found (the same include may come twice).
    string(FIND "${rest}" "${line}" at)
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines count)
    math(EXPR line_number "${line_number} + ${count}")
    string(LENGTH "${line}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)

    if(NOT line MATCHES "include[ \t]*\"([^\"]*)\"")
      continue()
    endif()
    set(written "${CMAKE_MATCH_1}")
    # As the compiler looks for it: beside the source first, then from the
    # top of the tree.
    if(EXISTS "${NORVO_ROOT}/${dir}/${written}")
      cmake_path(SET header NORMALIZE "${dir}/${written}")
    else()
      cmake_path(SET header NORMALIZE "${written}")
    endif()
    if(NOT header MATCHES "^(${project_alternatives})/")
      continue()
    endif()
    norvo_matches("${header}" "${allowed_${row}}" allowed)
    if(allowed)
      continue()
    endif()
    if(NOT pending_row STREQUAL "")
      norvo_matches("${header}" "${pending_${pending_row}}" pending)
      if(pending)
        math(EXPR let_through "${let_through} + 1")
        continue()
      endif()
    endif()
    string(REPLACE ";" " " patterns "${allowed_${row}}")
    string(STRIP "${patterns}" patterns)
    set(shown "\"${written}\"")
    if(NOT written STREQUAL header)
      set(shown "${shown} (${header})")
    endif()
    message("${source}:${line_number}: includes ${shown}, which ${row}/ may not include "
            "(it may include ${patterns})")
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()

if(let_through GREATER 0)
  message(STATUS "Layer check: ${let_through} include(s) let through by the pending list in check_layers.cmake")
endif()
if(violations GREATER 0)
  message(FATAL_ERROR "Layer check: ${violations} include(s) of a layer their folder may not include")
endif()
