# Signs the demo's digest list (the hot-update modules and the container's files) and writes the
# package's settings with the list's public key. The key pair is made on first use in KEYS.
foreach(var VTOOL KEYS DATA CONTAINER MODULES SETTINGS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "sign.cmake: ${var} is not set")
  endif()
endforeach()

if(NOT EXISTS ${KEYS}/demo.key)
  file(MAKE_DIRECTORY ${KEYS})
  execute_process(COMMAND ${VTOOL} digests keygen ${KEYS}/demo.key ${KEYS}/demo.pub
                  OUTPUT_QUIET RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "cannot make the demo's key pair")
  endif()
endif()

execute_process(
  COMMAND ${VTOOL} digests sign ${KEYS}/demo.key ${DATA}/digests.json 1 ${CONTAINER}
          internal/script/loading.dll.txt=${MODULES}/loading.dll.txt
          hotfix/hotfix.dll.txt=${MODULES}/hotfix.dll.txt
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "cannot sign the demo's digest list")
endif()

file(READ ${KEYS}/demo.pub DIGEST_PUBLIC_KEY)
string(STRIP "${DIGEST_PUBLIC_KEY}" DIGEST_PUBLIC_KEY)
configure_file(${SETTINGS} ${DATA}/settings.json @ONLY)
