# The Windows program's resources and package. Included by data/CMakeLists.txt on Windows.

# The icon: every hicolor PNG as one size of an .ico, made by a small program built for the
# machine that builds (tools/ico_from_pngs.cpp), not for the target.
find_program(KAPRENIA_HOST_CXX NAMES c++ g++ REQUIRED)
set(ico_tool ${CMAKE_CURRENT_BINARY_DIR}/ico_from_pngs)
set(KAPRENIA_ICO ${CMAKE_CURRENT_BINARY_DIR}/kaprenia.ico)
set(icon_pngs)
foreach(size IN LISTS KAPRENIA_ICON_SIZES)
  list(APPEND icon_pngs ${CMAKE_CURRENT_SOURCE_DIR}/icons/${size}/${KAPRENIA_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${ico_tool}
  COMMAND ${KAPRENIA_HOST_CXX} -std=c++20 -O2 -o ${ico_tool}
          ${PROJECT_SOURCE_DIR}/tools/ico_from_pngs.cpp
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/ico_from_pngs.cpp
  COMMENT "Building the icon maker for this machine")
add_custom_command(OUTPUT ${KAPRENIA_ICO}
  COMMAND ${ico_tool} ${KAPRENIA_ICO} ${icon_pngs}
  DEPENDS ${ico_tool} ${icon_pngs}
  COMMENT "Making the .exe's icon from data/icons/")
add_custom_target(kaprenia_windows_icon DEPENDS ${KAPRENIA_ICO})
add_dependencies(kaprenia kaprenia_windows_icon)

# The icon, the manifest (the Windows versions, DPI awareness) and the version information, from
# the project's version, as resources of the .exe.
set(KAPRENIA_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/windows/kaprenia.exe.manifest)
set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/kaprenia.rc)
configure_file(kaprenia.rc.in ${rc_file} @ONLY)
target_sources(kaprenia PRIVATE ${rc_file})
set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS "${KAPRENIA_ICO};${KAPRENIA_MANIFEST}")

# kaprenia-<version>-windows-x86_64.zip: `cmake --build --preset windows --target package`.
# The .exe is stripped: its debug information is most of its size.
install(TARGETS kaprenia RUNTIME DESTINATION .)
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} \"\${CMAKE_INSTALL_PREFIX}/kaprenia.exe\")")
install(FILES windows/HOW-TO-RUN.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kaprenia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME kaprenia-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
