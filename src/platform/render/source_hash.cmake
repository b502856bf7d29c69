# Writes a header holding the SHA-256 of SOURCE as kTextureGenSourceHash, only
# when it changed (so an unchanged generator rebuilds nothing).
file(SHA256 "${SOURCE}" hash)
string(SUBSTRING "${hash}" 0 16 hash)
set(text "// Generated at build time from texture_gen.cpp: do not edit.\n#pragma once\nnamespace ih {\ninline constexpr const char* kTextureGenSourceHash = \"${hash}\";\n}\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
