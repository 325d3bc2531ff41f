# cmake -DSHADERS=<this folder> -DOUT=<folder> -P embed.cmake
#
# Writes OUT/<name>.json for every <name>.shader.json here: the shader entry of a bundle, each pass's
# "source" file put in as its "program" text.
file(GLOB descriptions ${SHADERS}/*.shader.json)
file(MAKE_DIRECTORY ${OUT})
foreach(description ${descriptions})
  get_filename_component(name ${description} NAME)
  string(REGEX REPLACE "\\.shader\\.json$" "" name ${name})
  file(READ ${description} json)
  string(JSON count LENGTH "${json}" passes)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON source GET "${json}" passes ${i} source)
    file(READ ${SHADERS}/${source} text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(JSON json SET "${json}" passes ${i} program "\"${text}\"")
    string(JSON json REMOVE "${json}" passes ${i} source)
  endforeach()
  file(WRITE ${OUT}/${name}.json "${json}\n")
endforeach()
