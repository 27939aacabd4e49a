# The layers' include rules, kept by the compiler. Every include of ours is
# written from src/ ("core/search_run.h"), but no target gets src/ itself as an
# include directory: each gets a folder of its own in the build tree holding
# links to only what it shows, so a target reaches its own folder and the
# folders of the targets it links, and an include of any other layer is "file
# not found".
#
# quillfen_show(TARGET SCOPE PATH...) makes
# ${PROJECT_BINARY_DIR}/include/TARGET/PATH a link to src/PATH, for each PATH
# (a folder, or a single header), and adds that folder to TARGET's include
# directories with SCOPE (PUBLIC, or INTERFACE for a target of headers only).
function(quillfen_show target scope)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(path IN LISTS ARGN)
    set(source ${PROJECT_SOURCE_DIR}/src/${path})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "quillfen_show(${target}): src/${path} does not exist")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# A target of headers only is never compiled by itself, so its rules would
# hold only as far as its users' include paths reach. quillfen_check_headers
# (TARGET HEADER...) compiles each HEADER (a path under src/) alone, with only
# TARGET's include path, so that a header that includes another layer, or
# leans on its includer for what it needs, fails the build.
function(quillfen_check_headers target)
  set(checks)
  foreach(header IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER ${header} name)
    set(check ${PROJECT_BINARY_DIR}/header_checks/${target}/${name}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
    list(APPEND checks ${check})
  endforeach()
  add_library(${target}_header_check OBJECT ${checks})
  target_link_libraries(${target}_header_check PRIVATE ${target})
endfunction()
