# Build helpers of the DOS machine, for every folder that builds DOS programs or font tables.

set(KIT_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Folder of the console-setup fonts")

# kit_font_table(OUTPUT file.cpp SYMBOL name [NAMESPACE ns] HEIGHT 8|14
#                LAYOUT cp437|egafont [FIRST code] [COUNT n])
# Writes, at build time, a C++ source that defines `const unsigned char name[COUNT*HEIGHT]`:
# glyphs FIRST.. of the layout, drawn from the console fonts of that height by their Unicode
# tables, and beside it name.pgm, a zoomed sheet of the cells. One family of fonts gives every
# table its letters; the other fonts fill in what it lacks (the Greek letters, a few accented
# ones).
function(kit_font_table)
  cmake_parse_arguments(F "" "OUTPUT;SYMBOL;NAMESPACE;HEIGHT;LAYOUT;FIRST;COUNT" "" ${ARGN})
  if(NOT F_FIRST)
    set(F_FIRST 0)
  endif()
  if(NOT F_COUNT)
    set(F_COUNT 256)
  endif()
  get_filename_component(out_dir ${F_OUTPUT} DIRECTORY)
  file(MAKE_DIRECTORY ${out_dir})
  set(dir ${KIT_CONSOLE_FONTS})
  if(F_HEIGHT EQUAL 14)
    set(fonts ${dir}/FullCyrSlav-VGA14.psf.gz ${dir}/Uni2-VGA14.psf.gz ${dir}/Uni1-VGA14.psf.gz)
    set(sources --psf ${dir}/Uni2-VGA14.psf.gz@391-3C9 --psf ${dir}/FullCyrSlav-VGA14.psf.gz
                --psf ${dir}/Uni1-VGA14.psf.gz)
  else()
    set(fonts ${dir}/FullCyrSlav-VGA${F_HEIGHT}.psf.gz ${dir}/Uni2-VGA${F_HEIGHT}.psf.gz)
    set(sources --psf ${dir}/FullCyrSlav-VGA${F_HEIGHT}.psf.gz
                --psf ${dir}/Uni2-VGA${F_HEIGHT}.psf.gz)
  endif()
  set(args ${sources} --height ${F_HEIGHT} --layout ${F_LAYOUT} --first ${F_FIRST}
      --count ${F_COUNT} --symbol ${F_SYMBOL} --out ${F_OUTPUT}
      --sheet ${out_dir}/${F_SYMBOL}.pgm)
  if(F_NAMESPACE)
    list(APPEND args --namespace ${F_NAMESPACE})
  endif()
  add_custom_command(OUTPUT ${F_OUTPUT}
    BYPRODUCTS ${out_dir}/${F_SYMBOL}.pgm
    COMMAND kit_fontgen ${args}
    DEPENDS kit_fontgen ${fonts}
    COMMENT "Font table ${F_SYMBOL} (${F_LAYOUT}, 8x${F_HEIGHT})"
    VERBATIM)
endfunction()

# kit_check_dos_texts(TARGET target SOURCES ...)
# Before TARGET is built, its sources and the headers beside them are searched for texts with
# UTF-8 bytes that no _cp866 suffix converts; one stops the build. $<TARGET_OBJECTS:lib> stands
# for the sources of lib.
function(kit_check_dos_texts)
  cmake_parse_arguments(C "" "TARGET" "SOURCES" ${ARGN})
  set(files)
  foreach(src IN LISTS C_SOURCES)
    if(src MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
      get_target_property(lib_sources ${CMAKE_MATCH_1} SOURCES)
      get_target_property(lib_dir ${CMAKE_MATCH_1} SOURCE_DIR)
      foreach(s IN LISTS lib_sources)
        if(NOT IS_ABSOLUTE ${s})
          set(s ${lib_dir}/${s})
        endif()
        list(APPEND files ${s})
      endforeach()
    elseif(NOT src MATCHES "^\\$<")
      if(NOT IS_ABSOLUTE ${src})
        set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      endif()
      list(APPEND files ${src})
    endif()
  endforeach()
  set(dirs)
  foreach(f IN LISTS files)
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d IN LISTS dirs)
    file(GLOB headers CONFIGURE_DEPENDS ${d}/*.h)
    list(APPEND files ${headers})
  endforeach()
  list(FILTER files EXCLUDE REGEX "^${CMAKE_BINARY_DIR}/")
  list(REMOVE_DUPLICATES files)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${C_TARGET}.texts-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND kit_check_texts ${stamp} ${files}
    DEPENDS kit_check_texts ${files}
    COMMENT "Texts of ${C_TARGET} in code page 866"
    VERBATIM)
  add_custom_target(${C_TARGET}_texts DEPENDS ${stamp})
  add_dependencies(${C_TARGET} ${C_TARGET}_texts)
endfunction()

# kit_add_dos_program(NAME name SOURCES ... [LIBS ...] [TEST])
# A DOS program image: NAME.so beside pcdos in the bin folder, with the entry point written by
# DOS_PROGRAM_MAIN (dos/program.h). Building it builds pcdos too and checks its texts
# (kit_check_dos_texts). A TEST program lands in KIT_TEST_PROGRAM_DIR instead, which the tests
# give pcdos in KIT_DOS_PATH.
function(kit_add_dos_program)
  cmake_parse_arguments(P "TEST" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${P_NAME} MODULE ${P_SOURCES})
  kit_check_dos_texts(TARGET ${P_NAME} SOURCES ${P_SOURCES})
  set(out ${KIT_BIN_DIR})
  if(P_TEST)
    set(out ${KIT_TEST_PROGRAM_DIR})
  endif()
  set_target_properties(${P_NAME} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${P_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${out}
    CXX_VISIBILITY_PRESET hidden)
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS} kit_dos)
  target_link_options(${P_NAME} PRIVATE -Wl,--no-undefined)
  add_dependencies(${P_NAME} pcdos)
endfunction()
