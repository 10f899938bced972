# SPDX-License-Identifier: MIT
# Writes OUTPUT: FOLDER/index.html with its style sheet and scripts put in
# place of their links, so that the page works as one file.
file(READ ${FOLDER}/index.html page)
string(REGEX MATCHALL "<link rel=\"stylesheet\" href=\"[^\"]+\">|<script src=\"[^\"]+\"></script>" links "${page}")
foreach(link ${links})
  string(REGEX REPLACE ".*(href|src)=\"([^\"]+)\".*" "\\2" name "${link}")
  file(READ ${FOLDER}/${name} content)
  if(content MATCHES "</script|</style")
    message(FATAL_ERROR "${name} cannot be inlined: it holds a closing tag")
  endif()
  if(link MATCHES "^<link")
    string(REPLACE "${link}" "<style>\n${content}</style>" page "${page}")
  else()
    string(REPLACE "${link}" "<script>\n${content}</script>" page "${page}")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${page}")
