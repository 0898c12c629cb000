# Writes the AppStream metainfo from its template. AppStream takes screenshots only from
# the web, so they are listed when KVR_SCREENSHOT_URL names where docs/'s pictures are
# published. Included by the build; the install test runs it with -P as well.
#   IN, OUT: the template and the file written; KVR_APP_ID, PROJECT_VERSION: as the build's.
set(KVR_SCREENSHOTS "")
if(KVR_SCREENSHOT_URL)
    set(KVR_SCREENSHOTS "  <screenshots>\n")
    foreach(shot "page|A reaction as a flash card, its drawing revealed"
                 "selection|Choosing the reactions to study"
                 "options|The settings")
        string(REPLACE "|" ";" shot "${shot}")
        list(GET shot 0 file)
        list(GET shot 1 caption)
        set(type "")
        if(file STREQUAL "page")
            set(type " type=\"default\"")
        endif()
        string(APPEND KVR_SCREENSHOTS
            "    <screenshot${type}>\n"
            "      <caption>${caption}</caption>\n"
            "      <image>${KVR_SCREENSHOT_URL}/${file}.png</image>\n"
            "    </screenshot>\n")
    endforeach()
    string(APPEND KVR_SCREENSHOTS "  </screenshots>\n")
endif()
configure_file(${IN} ${OUT} @ONLY)
