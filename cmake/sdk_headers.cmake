# cmake -DSOURCE=<source tree> -DOUT=<folder> -P sdk_headers.cmake
#
# Copies the headers of the client's libraries (not those of their tests) below OUT, keeping their
# paths; a header that did not change keeps its time stamp, so modules built against it need no rebuild.
foreach(folder engine binding core resources net render platform frame)
  file(GLOB_RECURSE headers RELATIVE ${SOURCE} ${SOURCE}/${folder}/*.h)
  foreach(header ${headers})
    if(header MATCHES "/test/")
      continue()
    endif()
    get_filename_component(dir ${OUT}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${SOURCE}/${header} ${OUT}/${header} ONLY_IF_DIFFERENT)
  endforeach()
endforeach()
