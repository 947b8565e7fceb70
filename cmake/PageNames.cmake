# The names that page scripts and native code share (global names, header names, the channel
# prefix, event names) are defined once, in src/bridge/page_names.json. This renders them into a
# C++ header (lumex::names::kBridgeGlobal, ...) at configure time; lumex_embed_text renders them
# into the page scripts, where each appears as the token __LUMEX_NAME_<KEY>__ and becomes a JSON
# string literal.
set(LUMEX_PAGE_NAMES "${PROJECT_SOURCE_DIR}/src/bridge/page_names.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${LUMEX_PAGE_NAMES}")

function(_lumex_constant_name key out)
  string(TOLOWER "${key}" _lower)
  string(REPLACE "_" ";" _parts "${_lower}")
  set(_name "k")
  foreach(_part IN LISTS _parts)
    string(SUBSTRING "${_part}" 0 1 _first)
    string(TOUPPER "${_first}" _first)
    string(SUBSTRING "${_part}" 1 -1 _rest)
    string(APPEND _name "${_first}${_rest}")
  endforeach()
  set(${out} "${_name}" PARENT_SCOPE)
endfunction()

file(READ "${LUMEX_PAGE_NAMES}" _names_json)
string(JSON _count LENGTH "${_names_json}")
math(EXPR _last "${_count} - 1")
set(_header "#pragma once\n// Generated from src/bridge/page_names.json: names shared with the page scripts.\n\n#include <string_view>\n\nnamespace lumex::names {\n\n")
foreach(_i RANGE ${_last})
  string(JSON _key MEMBER "${_names_json}" ${_i})
  string(JSON _value GET "${_names_json}" "${_key}")
  # Plain characters only, so the value reads the same as a C++ and a JavaScript literal.
  if(NOT _value MATCHES "^[A-Za-z0-9_:|/-]+$")
    message(FATAL_ERROR "page name ${_key} has characters that need escaping: ${_value}")
  endif()
  _lumex_constant_name("${_key}" _constant)
  string(APPEND _header "inline constexpr std::string_view ${_constant} = \"${_value}\";\n")
endforeach()
string(APPEND _header "\n}  // namespace lumex::names\n")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/generated/bridge/page_names.h" CONTENT "${_header}" @ONLY)
