# Installs the desktop entry; runs at install time, when CMAKE_INSTALL_PREFIX is the prefix
# being installed into. The entry names the launcher by its absolute path, so that a menu
# starts it also where the prefix's bin/ is not on PATH.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(launcher "${prefix}/${KVR_BINDIR}/kalvenor32")
# An argument in double quotes escapes ", `, $ and \ with a backslash; the entry's string
# then escapes every backslash once more, and a command doubles a "%".
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${launcher}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(KVR_EXEC "\"${quoted}\"")
configure_file(${KVR_ENTRY_IN} ${KVR_ENTRY_OUT} @ONLY)
file(INSTALL ${KVR_ENTRY_OUT} DESTINATION "${prefix}/${KVR_DATADIR}/applications")
