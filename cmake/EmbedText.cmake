# lumex_embed_text(<target> <symbol> <file> [<file>...]): compiles the files, joined in the order
# given with a line break between them, into <target> as a constant
# `extern const std::string_view <symbol>` in namespace lumex::embedded, so page scripts are read
# from constant data and never from disk at run time. The shared page names are rendered into it
# at build time (cmake/PageNames.cmake).
function(lumex_embed_text target symbol)
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  set(_inputs "")
  set(_defines "")
  set(_index 0)
  foreach(_file IN LISTS ARGN)
    get_filename_component(_abs "${_file}" ABSOLUTE)
    list(APPEND _inputs "${_abs}")
    list(APPEND _defines "-DIN${_index}=${_abs}")
    math(EXPR _index "${_index} + 1")
  endforeach()
  if(_index EQUAL 0)
    message(FATAL_ERROR "lumex_embed_text(${symbol}): no file given")
  endif()
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND ${CMAKE_COMMAND} ${_defines} -DCOUNT=${_index} -DOUT=${_out} -DSYMBOL=${symbol}
            -DNAMES=${LUMEX_PAGE_NAMES} -P "${PROJECT_SOURCE_DIR}/cmake/EmbedTextFile.cmake"
    DEPENDS ${_inputs} "${LUMEX_PAGE_NAMES}" "${PROJECT_SOURCE_DIR}/cmake/EmbedTextFile.cmake"
    COMMENT "Embedding ${symbol}")
  target_sources(${target} PRIVATE "${_out}")
endfunction()
