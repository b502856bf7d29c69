# docs/scene-classes.md is what `ironhaul --classes` prints today.
execute_process(COMMAND ${EXE} --classes OUTPUT_VARIABLE printed RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "ironhaul --classes exited with ${code}")
endif()
file(READ ${DOC} committed)
if(NOT printed STREQUAL committed)
  message(FATAL_ERROR "docs/scene-classes.md is stale: run build/src/app/ironhaul --classes > docs/scene-classes.md")
endif()
