# Writes a C++ source holding the bytes of IN as a string_view named SYMBOL.
file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _bytes "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," _chars "${_hex}")
file(WRITE "${OUT}" "#include <string_view>\nnamespace lumex::embedded {\nstatic constexpr char ${SYMBOL}_data[] = {${_chars} 0};\nextern const std::string_view ${SYMBOL};\nconst std::string_view ${SYMBOL}{${SYMBOL}_data, ${_bytes}};\n}\n")
