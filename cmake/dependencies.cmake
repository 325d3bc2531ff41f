# Libraries the client builds on, all from Debian's packages (scripts/debian-packages.txt).
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(TBB REQUIRED)
# glm is header only.
find_package(glm REQUIRED)
# libpng: textures, screenshots and PNG files.
find_package(PNG REQUIRED)
# vandrel_find_library(<prefix> <alias> <header> <library> [PATH_SUFFIXES <dirs>...])
#
# A library found by one header and one library file, without a CMake package of its own: an
# interface target (vandrel_<prefix>, in lower case) under the name <alias>. <prefix>_INCLUDE_DIR and
# <prefix>_LIBRARY hold what was found.
function(vandrel_find_library prefix alias header library)
  find_path(${prefix}_INCLUDE_DIR ${header} ${ARGN} REQUIRED)
  find_library(${prefix}_LIBRARY ${library} REQUIRED)
  string(TOLOWER "vandrel_${prefix}" target)
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${${prefix}_INCLUDE_DIR})
  target_link_libraries(${target} INTERFACE ${${prefix}_LIBRARY})
  add_library(${alias} ALIAS ${target})
endfunction()

# libzip's own CMake file asks for its command-line tools, so the library is found directly.
vandrel_find_library(LIBZIP libzip::zip zip.h zip)
# utf8proc: the Unicode case mapping of paths.
vandrel_find_library(UTF8PROC vandrel::utf8proc utf8proc.h utf8proc)
# libsndfile: decoding of audio clips (WAV, Ogg Vorbis, FLAC).
vandrel_find_library(SNDFILE vandrel::sndfile sndfile.h sndfile)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Protobuf REQUIRED)
if(NOT TARGET protobuf::libprotobuf)
  message(FATAL_ERROR "libprotobuf not found")
endif()

# LuaJIT and the Lua modules are linked directly: their pkg-config files would pull in a second Lua.
find_path(LUAJIT_INCLUDE_DIR luajit.h PATH_SUFFIXES luajit-2.1 REQUIRED)
find_library(LUAJIT_LIBRARY luajit-5.1 REQUIRED)
find_library(LUA_CJSON_LIBRARY lua5.1-cjson REQUIRED)
find_library(LUA_LPEG_LIBRARY lua5.1-lpeg REQUIRED)
find_library(LUA_SOCKET_LIBRARY lua5.1-socket REQUIRED)
add_library(vandrel_lua INTERFACE)
target_include_directories(vandrel_lua SYSTEM INTERFACE ${LUAJIT_INCLUDE_DIR})
target_link_libraries(vandrel_lua INTERFACE ${LUA_CJSON_LIBRARY} ${LUA_LPEG_LIBRARY} ${LUA_SOCKET_LIBRARY}
  ${LUAJIT_LIBRARY} ${CMAKE_DL_LIBS} m)
add_library(vandrel::lua ALIAS vandrel_lua)

# Standalone Asio (header only).
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(vandrel_asio INTERFACE)
target_include_directories(vandrel_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(vandrel_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(vandrel_asio INTERFACE Threads::Threads)
add_library(vandrel::asio ALIAS vandrel_asio)

# OpenGL ES 3 through EGL (the GL backend).
find_library(EGL_LIBRARY EGL REQUIRED)
find_library(GLESV2_LIBRARY GLESv2 REQUIRED)
find_path(EGL_INCLUDE_DIR EGL/egl.h REQUIRED)
find_path(GLES3_INCLUDE_DIR GLES3/gl3.h REQUIRED)
add_library(vandrel_gles INTERFACE)
target_include_directories(vandrel_gles SYSTEM INTERFACE ${EGL_INCLUDE_DIR} ${GLES3_INCLUDE_DIR})
target_link_libraries(vandrel_gles INTERFACE ${EGL_LIBRARY} ${GLESV2_LIBRARY})
add_library(vandrel::gles ALIAS vandrel_gles)

# opencore-amr's AMR-NB library: the voice codec opens it at run time; only the codec's benchmark links
# it, to call it directly beside the codec.
vandrel_find_library(AMRNB vandrel::amrnb interf_enc.h opencore-amrnb PATH_SUFFIXES opencore-amrnb)
