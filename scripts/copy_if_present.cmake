# Copies SRC into the directory DST when it exists; a missing font only drops the last fallback.
# An empty SRC means a build that ships no font.
if(SRC STREQUAL "")
  return()
endif()
if(EXISTS "${SRC}")
  file(COPY "${SRC}" DESTINATION "${DST}")
else()
  message(WARNING "fallback font not found: ${SRC}")
endif()
