# The windows' pictures, built into the program as byte arrays (picture_data.cpp in the build
# folder; see src/pictures.h).
set(quillet_pictures Splash.jpg Driver.jpg Icon.bmp Logo.bmp Open.bmp Save.bmp Clear.bmp View.bmp
  Find.bmp Help.bmp)
set(quillet_pictures_cpp ${CMAKE_CURRENT_BINARY_DIR}/picture_data.cpp)
set(content "// Made from monitor/pictures by pictures.cmake.\n#include \"pictures.h\"\n\nnamespace {\n")
set(table "")
foreach(picture IN LISTS quillet_pictures)
  set(file ${CMAKE_CURRENT_LIST_DIR}/${picture})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(MAKE_C_IDENTIFIER ${picture} id)
  string(APPEND content "const char ${id}[] = {${bytes}};\n")
  string(APPEND table "    if (name == \"${picture}\") return {${id}, sizeof ${id}};\n")
endforeach()
string(APPEND content "}  // namespace\n\nstd::string_view PictureBytes(std::string_view name) {\n${table}    return {};\n}\n")
file(CONFIGURE OUTPUT ${quillet_pictures_cpp} CONTENT "${content}" @ONLY)
target_sources(kit_monitor PRIVATE ${quillet_pictures_cpp})
