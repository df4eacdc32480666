# The name the loader finds a shared library by: its ELF SONAME, or its file
# name up to the major version. Used by the main build and the fuzz targets'.
function(bcnews_soname library out)
  get_filename_component(file "${library}" REALPATH)
  file(READ_ELF "${file}" SONAME soname)
  if(NOT soname)
    get_filename_component(soname "${file}" NAME)
    string(REGEX REPLACE "^(.*\\.so\\.[0-9]+)\\..*$" "\\1" soname "${soname}")
  endif()
  set(${out} "${soname}" PARENT_SCOPE)
endfunction()
