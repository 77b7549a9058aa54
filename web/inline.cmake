# Puts the page together: page.html with its style, its script and the
# worker (the compiled core followed by worker.js) inlined, so that one file
# holds everything and opens from disk as well as from a server.
cmake_minimum_required(VERSION 3.20) # "@NAME@" is plain text here, not a variable
file(READ ${SOURCE}/page.html html)
file(READ ${SOURCE}/page.css css)
file(READ ${SOURCE}/page.js script)
file(READ ${CORE} core)
file(READ ${SOURCE}/worker.js worker)
# The worker runs from a Blob made of this text; "</script" may not appear in it.
string(REPLACE "</script" "<\\/script" core "${core}")
string(REPLACE "</script" "<\\/script" worker "${worker}")
string(REPLACE "@STYLE@" "${css}" html "${html}")
string(REPLACE "@SCRIPT@" "${script}" html "${html}")
string(REPLACE "@WORKER@" "${core}\n${worker}" html "${html}")
string(REPLACE "@VERSION@" "${VERSION}" html "${html}")
file(WRITE ${OUTPUT} "${html}")
