# cmake -DFOLDER=... -DMODULES=folder,... -DNAMES=radio,radio_probe [-DSETTINGS=file] [-DCLICK=file]
#       -P isolate_module.cmake
#
# Lays a fresh folder out with copies of the named gauge modules (a .gau, or
# a .so with its resource folder), each found in one of the MODULES folders, so that a script's radio keeps its
# settings file beside its own copy, starts without one (or with a copy of
# SETTINGS), and shares it with no other test. With CLICK, each copied
# resource folder's click sound (the RCDATA resource CLICK_RCD) is a copy of
# that file, and the folder's pack is left out so that its files are read.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
string(REPLACE "," ";" NAMES "${NAMES}")
string(REPLACE "," ";" MODULES "${MODULES}")
foreach(name IN LISTS NAMES)
  foreach(part IN ITEMS "${name}.gau" "${name}.so" "${name}.res")
    foreach(modules IN LISTS MODULES)
      if(EXISTS "${modules}/${part}")
        file(COPY "${modules}/${part}" DESTINATION "${FOLDER}")
        if(SETTINGS AND NOT part MATCHES "[.]res$")
          string(REGEX REPLACE "[.]gau$" "" settings_name "${part}")
          configure_file("${SETTINGS}" "${FOLDER}/${settings_name}.dat" COPYONLY)
        endif()
        if(CLICK AND part MATCHES "[.]res$")
          configure_file("${CLICK}" "${FOLDER}/${part}/10/CLICK_RCD" COPYONLY)
          # Without its pack the module's resources are read from the
          # folder's files, the click sound among them.
          file(REMOVE "${FOLDER}/${part}/pack")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
