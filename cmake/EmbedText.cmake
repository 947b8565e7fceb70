# lumex_embed_text(<target> <symbol> <file>): compiles <file> into <target> as a constant
# `extern const std::string_view <symbol>` in namespace lumex::embedded, so page scripts are read
# from constant data and never from disk at run time. The shared page names are rendered into it
# at build time (cmake/PageNames.cmake).
function(lumex_embed_text target symbol file)
  get_filename_component(_abs "${file}" ABSOLUTE)
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND ${CMAKE_COMMAND} -DIN=${_abs} -DOUT=${_out} -DSYMBOL=${symbol}
            -DNAMES=${LUMEX_PAGE_NAMES} -P "${PROJECT_SOURCE_DIR}/cmake/EmbedTextFile.cmake"
    DEPENDS "${_abs}" "${LUMEX_PAGE_NAMES}" "${PROJECT_SOURCE_DIR}/cmake/EmbedTextFile.cmake"
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE "${_out}")
endfunction()
