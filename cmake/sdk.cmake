# What a hot-update module built outside this tree compiles against, in one folder that every build
# leaves (target sdk): sdk/include holds the client's headers as the source tree lays them out, and
# sdk/lib/pkgconfig/vandrel-module.pc the compiler flags (pkg-config --cflags vandrel-module).
set(VANDREL_SDK_DIR ${CMAKE_BINARY_DIR}/sdk CACHE INTERNAL "")
file(STRINGS ${PROJECT_SOURCE_DIR}/engine/code_module.h abi REGEX "kModuleAbiVersion = [0-9]+")
string(REGEX REPLACE ".*= ([0-9]+).*" "\\1" VANDREL_MODULE_ABI "${abi}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/vandrel-module.pc.in ${VANDREL_SDK_DIR}/lib/pkgconfig/vandrel-module.pc
               @ONLY)
add_custom_target(sdk ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DOUT=${VANDREL_SDK_DIR}/include
          -P ${PROJECT_SOURCE_DIR}/cmake/sdk_headers.cmake
  COMMENT "Laying out the client's headers for modules in ${VANDREL_SDK_DIR}"
  VERBATIM)
