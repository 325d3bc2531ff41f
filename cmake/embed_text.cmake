# cmake -DIN=<file> -DOUT=<file.cpp> -DNAMESPACE=<namespace> -DNAME=<identifier> -P embed_text.cmake
#
# Writes a C++ source defining `extern const char NAME[]` in NAMESPACE with the file's text, so the text
# ships inside the executable that links it.
foreach(var IN ITEMS IN OUT NAMESPACE NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_text.cmake: ${var} is not set")
  endif()
endforeach()
file(READ ${IN} text)
set(delimiter "vandrel_embedded")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw-string delimiter )${delimiter}\"")
endif()
file(WRITE ${OUT} "// Generated from ${IN}; edit that file instead.\n"
  "namespace ${NAMESPACE} {\n"
  "extern const char ${NAME}[];\n"
  "extern const char ${NAME}[] = R\"${delimiter}(${text})${delimiter}\";\n"
  "}  // namespace ${NAMESPACE}\n")
