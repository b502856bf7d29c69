# The layering, enforced by the build.
#
# Each library sees only its own headers and those of the libraries it links:
# there is no include path to the whole of src/. The build tree holds one
# folder per library, build/include/ih_NAME/, with a link to that library's
# source folder under its usual path (platform/core, level, ...), and linking
# a library adds its folder to the include path. An #include of a library
# that is not linked does not compile, so link lines match includes.
set(IH_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# ih_library_dir(DIR): the include folder of the library built from src/DIR.
function(ih_library_dir dir out)
  get_filename_component(name ${dir} NAME)
  set(${out} ${IH_INCLUDE_ROOT}/ih_${name} PARENT_SCOPE)
endfunction()

# ih_expose(DIR): makes the link for src/DIR and gives it to its library.
function(ih_expose dir)
  ih_library_dir(${dir} root)
  get_filename_component(parent ${root}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  # Relative, so that a build tree moved with its checkout still finds it.
  file(RELATIVE_PATH target ${parent} ${CMAKE_SOURCE_DIR}/src/${dir})
  file(CREATE_LINK ${target} ${root}/${dir} SYMBOLIC)
  get_filename_component(name ${dir} NAME)
  if(TARGET ih_${name})
    target_include_directories(ih_${name} PUBLIC ${root})
  endif()
endfunction()
